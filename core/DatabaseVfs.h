#pragma once

// The file layer under the program's connection: each side file the engine
// opens is checked before a byte of it is used, and the database file is
// known by the descriptor the engine opened.

#include <QString>

#include <optional>

#include <sys/types.h>

struct sqlite3;

// The engine's files of the program's database, as a VFS of ours over the
// system's ("unix"): the engine opens, locks, reads and writes them as it
// always does; what this layer adds is a check of every side file it opens
// and the file the connection works on, known by its descriptor.
//
// Side files. The engine takes a "-journal", "-wal" or "-shm" beside the
// database by its name alone: a hot journal is played back into the file, a
// write-ahead log read as part of it, and a journal that is there receives
// the pages a save changes. In a folder others may write in (as /tmp is),
// another user could put one there. So every opening of a side file, not only
// at start (a journal opens at each save), is checked on the descriptor
// actually opened, before the engine reads or writes a byte of it: it must
// be a regular file of one link (opened without following a link, and
// without waiting on a FIFO), made by a user who may write the database
// file itself (its owner, root, anyone where the file's mode lets everyone
// write, a member of its group where its mode lets the group write). Any
// other is closed again unread and the engine told it cannot be opened; the
// reason stays here (takeRefusal()) for the database layer, which tells it
// in Chinese. A journal the user's own killed save left, or a group
// writer's, is played back as before; a group writer's that the system does
// not let the user read is told as such (takeRefusal()), as it cannot be.
//
// How the check reaches the descriptor: the unix files open every file
// through their "open" system call, which this layer replaces once (the
// engine's xSetSystemCall) by one that does nothing more than the system's
// unless this thread is inside this VFS's opening of a side file: then it
// opens with O_NOFOLLOW and O_NONBLOCK, examines the descriptor with
// fstat() and closes it if refused. The "-shm" is opened by the unix files
// inside xShmMap of the database file, not through xOpen: this layer's
// xShmMap marks the thread the same way, so the same check applies to it
// (once per file per process, as the unix files keep that descriptor for
// every later mapping). There is no window between a check and an open, as
// the check is of the open descriptor.
//
// Identity. The database's device and inode come from the descriptor the
// unix files opened for the connection (the same replaced call sees it
// open), so what asks "is this the database?" asks of the file the
// connection works on, never of its name looked up again. Where the unix
// files hand a connection a descriptor another connection of this process
// left open (they keep it, so as not to drop that one's locks), no open is
// seen: then the name is looked up as the engine just did and taken only
// where the engine confirms it still names the file it holds.
namespace vrmx::databasevfs {

// The VFS's name for a "file:" URI ("vfs=…"), registered on first use.
const char* name();

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// The file database "main" of `handle` is, where the connection was opened
// through this VFS.
std::optional<Identity> identity(sqlite3* handle);

// A side file refused on this thread, taken: none when none was since the
// last take.
struct Refusal {
    enum class Why {
        OtherUser, // made by a user who may not write the database
        NotAFile, // a FIFO, socket, device or folder
        Link, // a symbolic link
        HardLink, // one name of a file that has others
        // A journal or log of a user who may write the database, which the
        // running user may not read (a group member's, made in a folder
        // that does not hand its group on to new files)
        Unreadable,
    };
    QString path;
    Why why = Why::OtherUser;
    bool ownedByUs = false; // the running user's own: he may remove it himself
    // A journal or log (not the shared memory) of a regular file with
    // content: it may hold a save that did not end, or one not yet in the
    // database, which removing it would lose. Its size alone tells: a
    // refused file is never read.
    bool holdsSave = false;
};
std::optional<Refusal> takeRefusal();
void clearRefusal();

} // namespace vrmx::databasevfs
