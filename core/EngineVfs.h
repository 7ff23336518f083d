#pragma once

// What the database engine's file layers of ours share: each is a VFS over
// the system's own (the engine's "unix" files), from which it takes the
// services that have nothing to do with files (shared libraries,
// randomness, sleep, the clock, the last error).

struct sqlite3_vfs;

namespace vrmx::enginevfs {

// A VFS named `name` whose file objects are `fileSize` bytes, over `base`
// (kept in pAppData): the services above are base's, the file methods
// (xOpen, xDelete, xAccess, xFullPathname) the caller's to set.
sqlite3_vfs over(sqlite3_vfs* base, const char* name, int fileSize);

// The VFS under `vfs` (its pAppData).
sqlite3_vfs* baseOf(sqlite3_vfs* vfs);

// Registers `vfs` beside the default, which stays the default; a failure
// is a DbError.
void add(sqlite3_vfs* vfs);

} // namespace vrmx::enginevfs
