#include "core/DescriptorDatabase.h"

#include "core/Database.h"
#include "core/EngineVfs.h"

#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vrmx {

struct DescriptorDatabase::Opened {
    int fd = -1;
    int error = 0; // the first failure's errno value
};

namespace {

using Opened = DescriptorDatabase::Opened;

// The engine's names of the open files, ours alone: a name the engine asks
// for is looked up here, never opened as a path.
QMutex registryLock;
QHash<QByteArray, Opened*> registry;

constexpr char kVfsName[] = "vrmx-descriptor";
constexpr int kLongestName = 64;

// The engine's file object: the engine's part first, as it expects.
struct DescriptorFile {
    sqlite3_file base;
    Opened* opened;
};

Opened& openedOf(sqlite3_file* file)
{
    return *reinterpret_cast<DescriptorFile*>(file)->opened;
}

int failed(sqlite3_file* file, int error, int rc)
{
    Opened& o = openedOf(file);
    if (o.error == 0)
        o.error = error;
    return rc;
}

// The descriptor stays its owner's.
int closeFile(sqlite3_file*)
{
    return SQLITE_OK;
}

// A read past the end gives zeros, as the engine expects of a short read.
int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    char* bytes = static_cast<char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(openedOf(file).fd, bytes + done, size_t(amount - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(file, errno, SQLITE_IOERR_READ);
        if (n == 0)
            break;
        done += int(n);
    }
    if (done == amount)
        return SQLITE_OK;
    std::memset(bytes + done, 0, size_t(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

// A full disk is SQLITE_FULL, as the engine's own files tell it.
int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    const char* bytes = static_cast<const char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(openedOf(file).fd, bytes + done, size_t(amount - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            return failed(file, error, error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE);
        }
        done += int(n);
    }
    return SQLITE_OK;
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    return ::ftruncate(openedOf(file).fd, size) == 0 ? SQLITE_OK : failed(file, errno, SQLITE_IOERR_TRUNCATE);
}

int syncFile(sqlite3_file* file, int)
{
    return ::fsync(openedOf(file).fd) == 0 ? SQLITE_OK : failed(file, errno, SQLITE_IOERR_FSYNC);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    struct stat st { };
    if (::fstat(openedOf(file).fd, &st) != 0)
        return failed(file, errno, SQLITE_IOERR_FSTAT);
    *size = st.st_size;
    return SQLITE_OK;
}

// No one else has the file: every lock is granted.
int lockFile(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int checkReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int fileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

// What the engine's own files say of an ordinary disk.
int sectorSize(sqlite3_file*)
{
    return 4096;
}

int deviceCharacteristics(sqlite3_file*)
{
    return SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}

const sqlite3_io_methods kMethods = [] {
    sqlite3_io_methods m {};
    m.iVersion = 1;
    m.xClose = closeFile;
    m.xRead = readFile;
    m.xWrite = writeFile;
    m.xTruncate = truncateFile;
    m.xSync = syncFile;
    m.xFileSize = fileSize;
    m.xLock = lockFile;
    m.xUnlock = lockFile;
    m.xCheckReservedLock = checkReservedLock;
    m.xFileControl = fileControl;
    m.xSectorSize = sectorSize;
    m.xDeviceCharacteristics = deviceCharacteristics;
    return m;
}();

// The main database file alone, by a name of the registry; a journal or any
// other file, named or not, is refused.
int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr;
    if (!name || !(flags & SQLITE_OPEN_MAIN_DB))
        return SQLITE_CANTOPEN;
    Opened* opened = nullptr;
    {
        QMutexLocker lock(&registryLock);
        opened = registry.value(QByteArray(name));
    }
    if (!opened)
        return SQLITE_CANTOPEN;
    reinterpret_cast<DescriptorFile*>(file)->opened = opened;
    file->pMethods = &kMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

// Nothing is removed by a name.
int deleteFile(sqlite3_vfs*, const char*, int)
{
    return SQLITE_IOERR_DELETE;
}

// No journal and no write-ahead log is there.
int noSuchFile(sqlite3_vfs*, const char*, int, int* result)
{
    *result = 0;
    return SQLITE_OK;
}

int fullPathname(sqlite3_vfs*, const char* name, int room, char* out)
{
    if (int(std::strlen(name)) >= room)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

// Registered once, beside the default, which stays the default.
const char* vfsName()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v = enginevfs::over(sqlite3_vfs_find(nullptr), kVfsName, int(sizeof(DescriptorFile)));
        v.mxPathname = kLongestName;
        v.xOpen = openFile;
        v.xDelete = deleteFile;
        v.xAccess = noSuchFile;
        v.xFullPathname = fullPathname;
        return v;
    }();
    static const bool registered = (enginevfs::add(&vfs), true);
    Q_UNUSED(registered);
    return kVfsName;
}

} // namespace

DescriptorDatabase::DescriptorDatabase(int fd, Access access)
    : m_opened(std::make_unique<Opened>())
{
    static std::atomic<quint64> opened { 0 };
    m_opened->fd = fd;
    m_name = "vrmx-fd-" + QByteArray::number(++opened);
    const char* vfs = vfsName();
    {
        QMutexLocker lock(&registryLock);
        registry.insert(m_name, m_opened.get());
    }
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(m_name.constData(), &m_handle, flags, vfs);
    // Set before the first statement reads the schema.
    if (rc == SQLITE_OK && access == Access::ReadDamaged)
        rc = sqlite3_db_config(m_handle, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    // Exclusive first: a change of the journal mode then removes no journal by its name.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_handle, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA temp_store=MEMORY;",
            nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int code = m_handle ? sqlite3_extended_errcode(m_handle) : rc;
        close();
        db::failOn(nullptr, code);
    }
}

DescriptorDatabase::~DescriptorDatabase()
{
    close();
}

void DescriptorDatabase::close()
{
    sqlite3_close(m_handle);
    m_handle = nullptr;
    QMutexLocker lock(&registryLock);
    registry.remove(m_name);
}

int DescriptorDatabase::fileError() const
{
    return m_opened->error;
}

} // namespace vrmx
