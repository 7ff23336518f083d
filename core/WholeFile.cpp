#include "core/WholeFile.h"

#include "core/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx {

namespace {

using Fault = std::function<int(qint64 at, bool restoring)>;

// Writes `size` bytes from `data` at `at` on; false with errno set when a
// write fails, `done` then counting the bytes written.
bool writeFully(
    int fd, const char* data, qint64 size, qint64 at, qint64& done, const Fault& fault = {}, bool restoring = false)
{
    done = 0;
    while (done < size) {
        if (fault)
            if (const int error = fault(at + done, restoring)) {
                errno = error;
                return false;
            }
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), at + done);
        if (n < 0 && errno != EINTR)
            return false;
        done += std::max<ssize_t>(n, 0);
    }
    return true;
}

// The whole of a file, as long as it is; false with errno set when a read
// fails.
bool readFully(int fd, QByteArray& bytes)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(qsizetype(st.st_size));
    qsizetype read = 0;
    while (read < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + read, size_t(bytes.size() - read), read);
        if (n < 0 && errno != EINTR)
            return false;
        if (n == 0)
            break;
        read += std::max<ssize_t>(n, 0);
    }
    bytes.truncate(read);
    return true;
}

// Copies a file from its start into another at the same places, a piece at
// a time; false with errno set when a read or write fails, `written`
// counting the bytes written.
bool copyFully(int from, int to, qint64& written, const Fault& fault = {})
{
    constexpr qint64 Piece = 1 << 20;
    QByteArray piece(Piece, Qt::Uninitialized);
    written = 0;
    for (;;) {
        const ssize_t n = ::pread(from, piece.data(), size_t(Piece), written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        qint64 done = 0;
        const bool ok = writeFully(to, piece.constData(), n, written, done, fault);
        written += done;
        if (!ok)
            return false;
    }
}

bool isRefusedByTheFolder(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

WholeFile::WholeFile(const QString& target, Options options)
    : m_target(QFileInfo(target).absoluteFilePath())
    , m_options(std::move(options))
{
    QString folder;
    QByteArray name;
    resolveLinks(folder, name);
    try {
        m_folder = std::make_unique<WorkFolder>(folder, name);
    } catch (const std::system_error& e) {
        refuseError(e.code().value());
    }
    if (name.isEmpty() || name == "." || name == "..")
        refuseError(EISDIR);
    struct stat earlier { };
    if (::fstatat(m_folder->fd(), name.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(earlier.st_mode))
            refuseError(EISDIR);
        // A file its user may not write is not replaced either.
        if (::faccessat(m_folder->fd(), name.constData(), W_OK, AT_EACCESS) != 0)
            refuseError(errno);
        m_earlierMode = earlier.st_mode & 0777;
    } else if (errno != ENOENT) {
        refuseError(errno);
    }
    m_folder->removeStrays();
    if (!makeWorkFileBeside())
        makeWorkFileElsewhere();
}

WholeFile::~WholeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_targetFd >= 0)
        ::close(m_targetFd);
}

// Follows the target's links one by one, as the system would (a relative
// one from the folder of the link), to the file the last one names, there or
// not.
void WholeFile::resolveLinks(QString& folder, QByteArray& name) const
{
    constexpr int MostLinks = 40; // the system's own limit
    QByteArray path = QFile::encodeName(m_target);
    for (int links = 0;; ++links) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), link, sizeof link);
        if (n < 0 && (errno == EINVAL || errno == ENOENT))
            break; // a file, or none yet
        if (n < 0)
            refuseError(errno);
        if (n == ssize_t(sizeof link))
            refuseError(ENAMETOOLONG);
        if (links == MostLinks)
            refuseError(ELOOP);
        path = link[0] == '/' ? QByteArray(link, n) : path.first(path.lastIndexOf('/') + 1) + QByteArray(link, n);
    }
    const qsizetype slash = path.lastIndexOf('/');
    folder = slash > 0 ? QFile::decodeName(path.first(slash)) : QStringLiteral("/");
    name = path.sliced(slash + 1);
}

// The work file in the target's folder; false when the folder takes no new
// file but the target may be written.
bool WholeFile::makeWorkFileBeside()
{
    const auto takesNoFile = [this](int error) {
        if (!isRefusedByTheFolder(error) || !m_earlierMode)
            refuseError(error);
        return false;
    };
    if (m_options.unnamedWorkFiles) {
        m_fd = ::openat(m_folder->fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            // Locked, so that another write removing strays leaves it alone
            // once it has a work file's name.
            ::flock(m_fd, LOCK_EX);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return takesNoFile(errno);
    }
    try {
        m_named.emplace(*m_folder, 0666);
    } catch (const std::system_error& e) {
        return takesNoFile(e.code().value());
    }
    return true;
}

// The work file in the temporary folder, without a name (unlinked at once
// where there are no unnamed files), and the target open to copy it in.
void WholeFile::makeWorkFileElsewhere()
{
    const QByteArray name = m_folder->targetName();
    m_targetFd = ::openat(m_folder->fd(), name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // A file one may write but not read: its earlier bytes cannot be kept.
    if (m_targetFd < 0 && errno == EACCES)
        m_targetFd = ::openat(m_folder->fd(), name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_targetFd < 0)
        refuseError(errno);
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    if (m_options.unnamedWorkFiles)
        m_fd = ::open(temporary.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        QByteArray pattern = temporary + "/.vrmx-work.XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::unlink(pattern.constData());
    }
    if (m_fd < 0)
        refuseError(errno);
}

int WholeFile::fd() const
{
    return m_named ? m_named->fd() : m_fd;
}

QString WholeFile::path() const
{
    return m_named ? m_named->path() : QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

QByteArray WholeFile::content() const
{
    QByteArray bytes;
    if (!readFully(fd(), bytes))
        refuseError(errno);
    return bytes;
}

void WholeFile::writeAt(const QByteArray& bytes, qsizetype from, qsizetype to) const
{
    qint64 done = 0;
    if (from < to && !writeFully(fd(), bytes.constData() + from, to - from, from, done))
        refuseError(errno);
}

void WholeFile::copyFrom(const QString& source) const
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    qint64 written = 0;
    const bool copied = from >= 0 && copyFully(from, fd(), written);
    const int error = errno;
    if (from >= 0)
        ::close(from);
    if (!copied)
        refuseError(error);
}

void WholeFile::commit()
{
    if (m_targetFd >= 0) {
        copyIn();
        return;
    }
    const int fd = this->fd();
    // Given last: a mode without the owner's write would keep the writer out.
    if (m_earlierMode)
        ::fchmod(fd, *m_earlierMode);
    if (::fsync(fd) != 0)
        refuseError(errno);
    const int folder = m_folder->fd();
    const QByteArray& target = m_folder->targetName();
    if (m_named) {
        if (::renameat(folder, m_named->name().constData(), folder, target.constData()) != 0)
            refuseError(errno);
        m_named->keep();
    } else {
        // Between its linking and its renaming the file has a work file's
        // name, which the next write removes should this one be killed there.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        QByteArray name;
        int linked = -1;
        for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
            name = m_folder->newName();
            linked = ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST)
                refuseError(errno);
        }
        if (linked != 0)
            refuseError(EEXIST);
        if (::renameat(folder, name.constData(), folder, target.constData()) != 0) {
            const int error = errno;
            ::unlinkat(folder, name.constData(), 0);
            refuseError(error);
        }
    }
    m_folder->sync();
}

// The new bytes over the earlier ones from the start, synced, then the rest
// cut off; on a failure the earlier bytes written back as far as the new
// ones reached, and cut to their size.
void WholeFile::copyIn()
{
    QByteArray earlier;
    const bool readable = (::fcntl(m_targetFd, F_GETFL) & O_ACCMODE) == O_RDWR;
    if (readable && !readFully(m_targetFd, earlier))
        refuseError(errno);
    struct stat work { };
    if (::fstat(m_fd, &work) != 0)
        refuseError(errno);
    qint64 written = 0;
    const bool copied = copyFully(m_fd, m_targetFd, written, m_options.copyInFault) && ::fsync(m_targetFd) == 0;
    const bool cut = copied && ::ftruncate(m_targetFd, work.st_size) == 0;
    if (cut && ::fsync(m_targetFd) == 0)
        return;
    const int error = errno;
    bool kept = written == 0 && !cut;
    if (readable) {
        qint64 restored = 0;
        kept = writeFully(m_targetFd, earlier.constData(), std::min<qint64>(written, earlier.size()), 0, restored,
                   m_options.copyInFault, true)
            && ::ftruncate(m_targetFd, earlier.size()) == 0 && ::fsync(m_targetFd) == 0;
    }
    refuse(fileErrorText(error), kept ? Earlier::AsItIs : Earlier::Lost);
}

void WholeFile::refuse(const QString& why) const
{
    refuse(why, Earlier::AsItIs);
}

void WholeFile::refuseError(int error) const
{
    refuse(fileErrorText(error));
}

void WholeFile::refuse(const QString& why, Earlier earlier) const
{
    const QString ending = earlier == Earlier::Lost ? QStringLiteral("，原有的文件已被改写，未能恢复。")
        : QFileInfo(m_target).isFile()              ? QStringLiteral("，原有的文件没有改动。")
                                                    : QStringLiteral("。");
    throw RefusalError(Refusal { m_options.failure.arg(QDir::toNativeSeparators(m_target), why) + ending,
        m_options.title, MsgIcon::Exclamation, QString() });
}

} // namespace vrmx
