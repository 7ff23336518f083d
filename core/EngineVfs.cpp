/*
 * Builds version-1 VFS tables whose services other than files forward to a base VFS kept in
 * pAppData, so each file layer supplies only its own file methods. Every forwarder below finds the
 * base again through baseOf on each call. The caller fills a table with over, sets its xOpen,
 * xDelete, xAccess and xFullPathname, then registers it with add, and the default VFS stays
 * unchanged.
 */
#include "core/EngineVfs.h"

#include "core/Database.h"

#include <sqlite3.h>

namespace vrmx::enginevfs {

namespace {

void* dlOpen(sqlite3_vfs* vfs, const char* name)
{
    return baseOf(vfs)->xDlOpen(baseOf(vfs), name);
}

void dlError(sqlite3_vfs* vfs, int room, char* out)
{
    baseOf(vfs)->xDlError(baseOf(vfs), room, out);
}

void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void)
{
    return baseOf(vfs)->xDlSym(baseOf(vfs), library, symbol);
}

void dlClose(sqlite3_vfs* vfs, void* library)
{
    baseOf(vfs)->xDlClose(baseOf(vfs), library);
}

int randomness(sqlite3_vfs* vfs, int room, char* out)
{
    return baseOf(vfs)->xRandomness(baseOf(vfs), room, out);
}

int sleepFor(sqlite3_vfs* vfs, int microseconds)
{
    return baseOf(vfs)->xSleep(baseOf(vfs), microseconds);
}

int currentTime(sqlite3_vfs* vfs, double* now)
{
    return baseOf(vfs)->xCurrentTime(baseOf(vfs), now);
}

int lastError(sqlite3_vfs* vfs, int room, char* out)
{
    return baseOf(vfs)->xGetLastError(baseOf(vfs), room, out);
}

} // namespace

sqlite3_vfs over(sqlite3_vfs* base, const char* name, int fileSize)
{
    // Zero-initialised, so any method the caller does not set stays null.
    sqlite3_vfs v {};
    v.iVersion = 1;
    v.szOsFile = fileSize;
    v.mxPathname = base->mxPathname;
    v.zName = name;
    // Each forwarder reads the base back from here, so base must stay valid while this VFS is
    // registered.
    v.pAppData = base;
    v.xDlOpen = dlOpen;
    v.xDlError = dlError;
    v.xDlSym = dlSym;
    v.xDlClose = dlClose;
    v.xRandomness = randomness;
    v.xSleep = sleepFor;
    v.xCurrentTime = currentTime;
    v.xGetLastError = lastError;
    return v;
}

sqlite3_vfs* baseOf(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

void add(sqlite3_vfs* vfs)
{
    const int rc = sqlite3_vfs_register(vfs, 0);
    if (rc != SQLITE_OK)
        db::failOn(nullptr, rc);
}

} // namespace vrmx::enginevfs
