#include "core/WorkFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx {

namespace {

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLength = 6;
// What sets our work files apart from other programs' of the same pattern.
constexpr char kMark[] = "vrmx-";

[[noreturn]] void fail(int error)
{
    throw std::system_error(error, std::generic_category());
}

bool isRandomPart(QByteArrayView part)
{
    if (part.size() != kRandomLength)
        return false;
    for (const char c : part)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool isPlainFile(int folder, const QByteArray& name)
{
    struct stat st { };
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

} // namespace

WorkFolder::WorkFolder(int folder, const QByteArray& targetName, QByteArrayList companions)
    : m_targetName(targetName)
    , m_companions(std::move(companions))
{
    // Opened again through `folder`, for listing and syncing: the same folder
    // whatever its names meanwhile.
    m_fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder one may write in but not list still takes files.
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0)
        fail(errno);
    const long longest = ::fpathconf(m_fd, _PC_NAME_MAX);
    const qsizetype room = (longest > 0 ? longest : NAME_MAX) - 2 - qsizetype(sizeof kMark - 1) - kRandomLength;
    qsizetype kept = std::min(targetName.size(), std::max<qsizetype>(room, 0));
    // Cut before a character, never inside one (UTF-8 continuation bytes are 10xxxxxx).
    while (kept > 0 && kept < targetName.size() && (quint8(targetName[kept]) & 0xC0) == 0x80)
        --kept;
    m_prefix = '.' + targetName.first(kept) + '.' + kMark;
}

WorkFolder::~WorkFolder()
{
    ::close(m_fd);
}

void WorkFolder::removeStrays() const
{
    // Its own descriptor: a listing reads on from where the last one stopped.
    const int listing = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    QByteArrayList names;
    while (const dirent* entry = ::readdir(dir))
        if (QByteArrayView(entry->d_name).startsWith(m_prefix))
            names << QByteArray(entry->d_name);
    ::closedir(dir);

    for (const QByteArray& name : std::as_const(names)) {
        const QByteArrayView rest = QByteArrayView(name).sliced(m_prefix.size());
        if (!isRandomPart(rest.first(std::min<qsizetype>(rest.size(), kRandomLength))) || !isPlainFile(m_fd, name))
            continue;
        if (rest.size() > kRandomLength) {
            // A companion goes when its work file is gone.
            const QByteArray work = name.first(m_prefix.size() + kRandomLength);
            if (m_companions.contains(rest.sliced(kRandomLength)) && ::faccessat(m_fd, work.constData(), F_OK, 0) != 0
                && errno == ENOENT)
                ::unlinkat(m_fd, name.constData(), 0);
            continue;
        }
        const int fd = ::openat(m_fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(m_fd, name.constData(), 0);
            for (const QByteArray& companion : m_companions)
                ::unlinkat(m_fd, (name + companion).constData(), 0);
        }
        ::close(fd);
    }
}

QByteArray WorkFolder::newName() const
{
    QByteArray name = m_prefix;
    for (int i = 0; i < kRandomLength; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name;
}

void WorkFolder::sync() const
{
    // A folder that takes no sync (some file systems refuse one) leaves the
    // names' lasting to the system.
    ::fsync(m_fd);
}

LockedWorkFile::LockedWorkFile(const WorkFolder& folder, mode_t mode)
    : m_folder(folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_name = folder.newName();
        const int fd = ::openat(folder.fd(), m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            fail(errno);
        // Another write removing strays may take the file between its making
        // and its locking: then it is made again under another name. A file
        // system without these locks leaves it unlocked, and no write there
        // removes another's work file.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat opened { };
        struct stat named { };
        if (!taken && ::fstat(fd, &opened) == 0
            && ::fstatat(folder.fd(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    fail(EEXIST);
}

LockedWorkFile::~LockedWorkFile()
{
    if (!m_kept)
        ::unlinkat(m_folder.fd(), m_name.constData(), 0);
    ::close(m_fd);
}

} // namespace vrmx
