#include "core/DatabaseVfs.h"

#include "core/EngineVfs.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx::databasevfs {

namespace {

constexpr char kVfsName[] = "vrmx-unix";

// The engine's object of a database file opened here: ours first, as the
// engine expects, the unix file's object after it. A side file or a
// temporary file is the unix file's object alone, at the start.
struct MainFile {
    sqlite3_file base;
    sqlite3_file* real; // the unix file, right after this
    const char* name; // as the engine gave it; lives as long as the file
    int fd; // the unix file's descriptor; -1 where none was seen open
    Identity identity;
};

constexpr int kMainSize = int((sizeof(MainFile) + 7) & ~size_t(7));

sqlite3_vfs* unixVfs(sqlite3_vfs* vfs)
{
    return enginevfs::baseOf(vfs);
}

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<MainFile*>(file)->real;
}

// The database files open here, by the engine's name of each, where its
// side files (whose names the engine keeps in the same block) find it.
QMutex registryLock;
QHash<const void*, MainFile*> registry;

thread_local std::optional<Refusal> lastRefusal;

// ---- the open system call

using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;

// What this thread is opening through the unix files, while it is.
struct Opening {
    enum class Kind { Database, SideFile };
    Kind kind;
    const char* name; // the file expected: `name` followed by `suffix`
    const char* suffix;
    MainFile* database = nullptr; // a side file's database
    int fd = -1; // Database: the descriptor the unix files opened
};

thread_local Opening* opening = nullptr;

class Marked {
public:
    explicit Marked(Opening* o)
        : m_outer(opening)
    {
        opening = o;
    }
    ~Marked() { opening = m_outer; }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;

private:
    Opening* m_outer;
};

bool isExpected(const Opening& o, const char* path)
{
    const size_t n = std::strlen(o.name);
    return std::strncmp(path, o.name, n) == 0 && std::strcmp(path + n, o.suffix) == 0;
}

// Whether user `uid` is a member of group `group`, by the system's user
// database.
bool isMember(uid_t uid, gid_t group)
{
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(hint > 0 ? hint : 16384));
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (entry.pw_gid == group)
        return true;
    std::vector<gid_t> groups(32);
    for (;;) {
        int count = int(groups.size());
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) >= 0)
            return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
        if (count <= int(groups.size()))
            return false;
        groups.resize(size_t(count));
    }
}

// The database file as it stands, by its descriptor; by its name where no
// descriptor was seen, when that still names the file the engine holds.
bool databaseNow(const MainFile& database, struct stat* st)
{
    if (database.fd >= 0)
        return ::fstat(database.fd, st) == 0;
    return ::stat(database.name, st) == 0 && st->st_dev == database.identity.device
        && st->st_ino == database.identity.inode;
}

// Whether user `uid` may write the database file: root, its owner, anyone
// where its mode lets all write, a member of its group where it lets the
// group write. Where the file cannot be examined, root and the running
// user alone.
bool mayWrite(uid_t uid, const MainFile& database)
{
    if (uid == 0)
        return true;
    struct stat st { };
    if (!databaseNow(database, &st))
        return uid == ::geteuid();
    return uid == st.st_uid || (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && isMember(uid, st.st_gid));
}

// Whether side file `path`, examined as `st`, may hold a save: a journal or
// log with content.
bool mayHoldSave(const char* path, const struct stat& st)
{
    const auto endsWith = [path](const char* suffix) {
        const size_t n = std::strlen(path);
        const size_t m = std::strlen(suffix);
        return n >= m && std::strcmp(path + n - m, suffix) == 0;
    };
    return S_ISREG(st.st_mode) && st.st_size > 0 && (endsWith("-journal") || endsWith("-wal"));
}

void refuse(const char* path, Refusal::Why why, const struct stat& st)
{
    lastRefusal = Refusal { QFile::decodeName(path), why, st.st_uid == ::geteuid(), mayHoldSave(path, st) };
}

// Why side file `st` (of the database `database`) may not be used; none
// where it may.
std::optional<Refusal::Why> refused(const struct stat& st, const MainFile& database)
{
    if (S_ISLNK(st.st_mode))
        return Refusal::Why::Link;
    if (!S_ISREG(st.st_mode))
        return Refusal::Why::NotAFile;
    if (st.st_nlink != 1)
        return Refusal::Why::HardLink;
    if (!mayWrite(st.st_uid, database))
        return Refusal::Why::OtherUser;
    return std::nullopt;
}

// A journal or log that the system refused to open for reading: the
// engine, which tries to open it for reading where it cannot write it, can
// neither play it back nor do without it. The shared memory is no log.
bool isUnreadableLog(const Opening& o, const char* path, int error)
{
    return (error == EACCES || error == EPERM) && std::strcmp(o.suffix, "-shm") != 0
        && ::faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) != 0;
}

// A side file opened as asked, never through a link and never waiting for
// a FIFO's other end, examined by its descriptor; closed again, errno
// EACCES, where refused. Where the system refuses the open itself (a link,
// a file it protects), what is there is looked at for the message alone.
int openSideFile(const Opening& o, const char* path, int flags, int mode)
{
    const int fd = systemOpen(path, flags | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0) {
        const int error = errno;
        struct stat there { };
        if (::lstat(path, &there) == 0) {
            if (const auto why = refused(there, *o.database))
                refuse(path, *why, there);
            else if (isUnreadableLog(o, path, error))
                refuse(path, Refusal::Why::Unreadable, there);
        }
        errno = error;
        return -1;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (const auto why = refused(st, *o.database)) {
        ::close(fd);
        refuse(path, *why, st);
        errno = EACCES;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openCall(const char* path, int flags, int mode)
{
    Opening* o = opening;
    if (!o || !path || !isExpected(*o, path))
        return systemOpen(path, flags, mode);
    if (o->kind == Opening::Kind::SideFile)
        return openSideFile(*o, path, flags, mode);
    const int fd = systemOpen(path, flags, mode);
    if (fd >= 0)
        o->fd = fd;
    return fd;
}

// ---- the database file's methods: the unix file's, its shared memory checked

int closeFile(sqlite3_file* file)
{
    auto* f = reinterpret_cast<MainFile*>(file);
    {
        QMutexLocker lock(&registryLock);
        registry.remove(static_cast<const void*>(f->name));
    }
    return f->real->pMethods->xClose(f->real);
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int syncFile(sqlite3_file* file, int flags)
{
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int lockFile(sqlite3_file* file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int unlockFile(sqlite3_file* file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int checkReservedLock(sqlite3_file* file, int* reserved)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), op, argument);
}

int sectorSize(sqlite3_file* file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int deviceCharacteristics(sqlite3_file* file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// The "-shm" is opened by the unix files here, at the first mapping.
int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    auto* f = reinterpret_cast<MainFile*>(file);
    if (f->real->pMethods->iVersion < 2 || !f->real->pMethods->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    Opening o { Opening::Kind::SideFile, f->name, "-shm", f };
    const Marked marked(&o);
    return f->real->pMethods->xShmMap(f->real, region, size, extend, mapped);
}

int shmLock(sqlite3_file* file, int offset, int count, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, count, flags);
}

void shmBarrier(sqlite3_file* file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int shmUnmap(sqlite3_file* file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page)
{
    const sqlite3_io_methods* m = realOf(file)->pMethods;
    if (m->iVersion < 3 || !m->xFetch) {
        *page = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(realOf(file), offset, amount, page);
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    const sqlite3_io_methods* m = realOf(file)->pMethods;
    if (m->iVersion < 3 || !m->xUnfetch)
        return SQLITE_OK;
    return m->xUnfetch(realOf(file), offset, page);
}

const sqlite3_io_methods kMainMethods = [] {
    sqlite3_io_methods m {};
    m.iVersion = 3;
    m.xClose = closeFile;
    m.xRead = readFile;
    m.xWrite = writeFile;
    m.xTruncate = truncateFile;
    m.xSync = syncFile;
    m.xFileSize = fileSize;
    m.xLock = lockFile;
    m.xUnlock = unlockFile;
    m.xCheckReservedLock = checkReservedLock;
    m.xFileControl = fileControl;
    m.xSectorSize = sectorSize;
    m.xDeviceCharacteristics = deviceCharacteristics;
    m.xShmMap = shmMap;
    m.xShmLock = shmLock;
    m.xShmBarrier = shmBarrier;
    m.xShmUnmap = shmUnmap;
    m.xFetch = fetch;
    m.xUnfetch = unfetch;
    return m;
}();

// ---- the VFS

int openDatabase(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<MainFile*>(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kMainSize);
    f->name = name;
    f->fd = -1;
    f->identity = {};
    Opening o { Opening::Kind::Database, name, "" };
    int rc;
    {
        const Marked marked(&o);
        rc = unixVfs(vfs)->xOpen(unixVfs(vfs), name, f->real, flags, outFlags);
    }
    if (rc != SQLITE_OK)
        return rc;
    struct stat st { };
    bool known = false;
    if (o.fd >= 0) {
        known = ::fstat(o.fd, &st) == 0;
    } else {
        // A descriptor kept open from another connection of this process.
        int moved = 1;
        known = ::stat(name, &st) == 0
            && f->real->pMethods->xFileControl(f->real, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved;
    }
    if (!known) {
        f->real->pMethods->xClose(f->real);
        return SQLITE_CANTOPEN;
    }
    f->fd = o.fd;
    f->identity = { st.st_dev, st.st_ino };
    {
        QMutexLocker lock(&registryLock);
        registry.insert(static_cast<const void*>(name), f);
    }
    f->base.pMethods = &kMainMethods;
    return SQLITE_OK;
}

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    if (name && (flags & SQLITE_OPEN_MAIN_DB))
        return openDatabase(vfs, name, file, flags, outFlags);
    MainFile* database = nullptr;
    if (name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) {
        QMutexLocker lock(&registryLock);
        database = registry.value(static_cast<const void*>(sqlite3_filename_database(name)));
    }
    if (!database)
        return unixVfs(vfs)->xOpen(unixVfs(vfs), name, file, flags, outFlags);
    Opening o { Opening::Kind::SideFile, name, "", database };
    const Marked marked(&o);
    return unixVfs(vfs)->xOpen(unixVfs(vfs), name, file, flags, outFlags);
}

int deleteFile(sqlite3_vfs* vfs, const char* name, int syncFolder)
{
    return unixVfs(vfs)->xDelete(unixVfs(vfs), name, syncFolder);
}

int access(sqlite3_vfs* vfs, const char* name, int what, int* result)
{
    return unixVfs(vfs)->xAccess(unixVfs(vfs), name, what, result);
}

int fullPathname(sqlite3_vfs* vfs, const char* name, int room, char* out)
{
    return unixVfs(vfs)->xFullPathname(unixVfs(vfs), name, room, out);
}

int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    return unixVfs(vfs)->xCurrentTimeInt64(unixVfs(vfs), now);
}

int setSystemCall(sqlite3_vfs* vfs, const char* call, sqlite3_syscall_ptr to)
{
    return unixVfs(vfs)->xSetSystemCall(unixVfs(vfs), call, to);
}

sqlite3_syscall_ptr getSystemCall(sqlite3_vfs* vfs, const char* call)
{
    return unixVfs(vfs)->xGetSystemCall(unixVfs(vfs), call);
}

const char* nextSystemCall(sqlite3_vfs* vfs, const char* call)
{
    return unixVfs(vfs)->xNextSystemCall(unixVfs(vfs), call);
}

} // namespace

const char* name()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        sqlite3_vfs v = enginevfs::over(unix, kVfsName, kMainSize + std::max(unix->szOsFile, 0));
        v.iVersion = std::min(unix->iVersion, 3);
        v.xOpen = openFile;
        v.xDelete = deleteFile;
        v.xAccess = access;
        v.xFullPathname = fullPathname;
        v.xCurrentTimeInt64 = currentTimeInt64;
        v.xSetSystemCall = setSystemCall;
        v.xGetSystemCall = getSystemCall;
        v.xNextSystemCall = nextSystemCall;
        // Once, before any file of this VFS opens: every other caller of
        // the unix files goes on to the system's call unchanged.
        systemOpen = reinterpret_cast<OpenCall>(unix->xGetSystemCall(unix, "open"));
        unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(openCall));
        return v;
    }();
    static const bool registered = (enginevfs::add(&vfs), true);
    Q_UNUSED(registered);
    return kVfsName;
}

std::optional<Identity> identity(sqlite3* handle)
{
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || file->pMethods != &kMainMethods)
        return std::nullopt;
    return reinterpret_cast<MainFile*>(file)->identity;
}

std::optional<Refusal> takeRefusal()
{
    std::optional<Refusal> r;
    r.swap(lastRefusal);
    return r;
}

void clearRefusal()
{
    lastRefusal.reset();
}

} // namespace vrmx::databasevfs
