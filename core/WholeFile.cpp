#include "core/WholeFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx {

namespace {

using Fault = std::function<int(const WholeFile::Step&)>;

// The test hook's errno value for `step`, set as errno; false when it lets
// the step be taken.
bool isFailed(const Fault& fault, const WholeFile::Step& step)
{
    if (!fault)
        return false;
    const int error = fault(step);
    if (error != 0)
        errno = error;
    return error != 0;
}

// Writes `size` bytes from `data` at `at` on, each write a `step` for the
// hook; false with errno set when a write fails, `done` then counting the
// bytes written.
bool writeFully(int fd, const char* data, qint64 size, qint64 at, qint64& done, const Fault& fault,
    WholeFile::Step step = { FileStep::Write })
{
    done = 0;
    while (done < size) {
        step.at = at + done;
        if (isFailed(fault, step))
            return false;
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
bool copyFully(int from, int to, qint64& written, const Fault& fault, WholeFile::Step step)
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
        const bool ok = writeFully(to, piece.constData(), n, written, done, fault, step);
        written += done;
        if (!ok)
            return false;
    }
}

bool isRefusedByTheFolder(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// A new file's permission bits: 0666 less the umask, which the system shows
// in /proc (umask() would change it for every thread while it is read).
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return 0666 & ~mode_t(line.sliced(6).trimmed().toUInt(nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The name of open file `fd` in /proc, which opens the file itself.
QByteArray selfName(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// The target from the working folder when relative; its ".." are left to
// the walk, which takes them as the system does, after links too.
QString fromTheWorkingFolder(const QString& target)
{
    return QDir::isAbsolutePath(target) ? target : QDir::currentPath() + u'/' + target;
}

} // namespace

WholeFile::WholeFile(const QString& target, Options options)
    : m_target(fromTheWorkingFolder(target))
    , m_options(std::move(options))
    , m_unnamed(m_options.unnamedWorkFiles)
{
    // A name the program chooses is made in the folder, never looked up:
    // the folder is walked alone.
    const qsizetype slash = m_target.lastIndexOf(u'/');
    const QByteArray chosen = QFile::encodeName(m_target.sliced(slash + 1));
    try {
        m_walk = m_options.nextName
            ? std::make_unique<PathWalk>(m_target.first(std::max<qsizetype>(slash, 1)), PathWalk::Ends::InAFolder)
            : std::make_unique<PathWalk>(m_target);
    } catch (const WalkStop& stop) {
        if (m_options.walkStopped)
            m_options.walkStopped(stop);
        // Another user's file stands there as it was; of anything else met on
        // the way, or a FIFO or socket of his, nothing is said.
        refuse(
            stop.why(), stop.step == FileStep::OthersFile && S_ISREG(stop.found) ? Earlier::AsItIs : Earlier::Unsaid);
    }
    m_earlier = m_walk->found();
    if (m_earlier && !S_ISREG(m_earlier->st_mode))
        refuse(notARegularFileText(), Earlier::Unsaid);
    const QByteArray& name = m_options.nextName ? chosen : m_walk->name();
    try {
        m_folder = std::make_unique<WorkFolder>(m_walk->folder(), name, m_options.companions);
    } catch (const std::system_error& e) {
        refuseError(e.code().value());
    }
    // A file its user may not write is not replaced either.
    if (m_earlier && ::faccessat(m_folder->fd(), name.constData(), W_OK, AT_EACCESS) != 0)
        refuseError(errno);
    m_folder->removeStrays();
    if (!makeWorkFileBeside())
        makeWorkFileElsewhere();
}

WholeFile::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

bool WholeFile::injected(const Step& step) const
{
    return isFailed(m_options.fault, step);
}

// An unnamed work file in `folder`, which no one else can open; false where
// the file system has none, or where the system shows no /proc to give it a
// name by (it is then closed again).
bool WholeFile::makeUnnamedWorkFile(int folder)
{
    m_fd.fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd.fd < 0)
        return false;
    if (::access(selfName(m_fd.fd).constData(), F_OK) == 0)
        return true;
    ::close(m_fd.fd);
    m_fd.fd = -1;
    m_unnamed = false;
    errno = EOPNOTSUPP;
    return false;
}

// The work file in the target's folder, which only its owner can read
// before the commit; false when the folder takes no new file but the target
// may be written.
bool WholeFile::makeWorkFileBeside()
{
    const auto takesNoFile = [this](int error) {
        if (!isRefusedByTheFolder(error) || !m_earlier)
            refuseError(error);
        return false;
    };
    if (m_unnamed) {
        if (makeUnnamedWorkFile(m_folder->fd())) {
            // Locked, so that another write removing strays leaves it alone
            // once it has a work file's name.
            ::flock(m_fd.fd, LOCK_EX);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return takesNoFile(errno);
    }
    try {
        m_named.emplace(*m_folder, 0600);
    } catch (const std::system_error& e) {
        return takesNoFile(e.code().value());
    }
    return true;
}

// The work file in the temporary folder: unnamed, or a named one there as
// beside the target; and the target open to copy it in.
void WholeFile::makeWorkFileElsewhere()
{
    openTarget();
    Descriptor temporary;
    temporary.fd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (temporary.fd < 0)
        refuseError(errno);
    if (m_unnamed && makeUnnamedWorkFile(temporary.fd))
        return;
    try {
        m_elsewhere = std::make_unique<WorkFolder>(temporary.fd, m_folder->targetName(), m_options.companions);
        m_elsewhere->removeStrays();
        m_named.emplace(*m_elsewhere, 0600);
    } catch (const std::system_error& e) {
        refuseError(e.code().value());
    }
}

// The target open for the work file to be copied in: the file examined, not
// one put in its place since, nor one made where there was none.
void WholeFile::openTarget()
{
    try {
        try {
            m_targetFd.fd = m_walk->openFound(O_RDWR);
        } catch (const WalkStop& stop) {
            // A file one may write but not read: its earlier bytes cannot be kept.
            if (stop.error != EACCES)
                throw;
            m_targetFd.fd = m_walk->openFound(O_WRONLY);
        }
    } catch (const WalkStop& stop) {
        refuseError(stop.error, stop.error == ESTALE ? FileStep::Reopen : FileStep::Open);
    }
}

int WholeFile::fd() const
{
    return m_named ? m_named->fd() : m_fd.fd;
}

QString WholeFile::path() const
{
    const QByteArray self = selfName(fd());
    return ::access(self.constData(), F_OK) == 0 ? QFile::decodeName(self) : QString();
}

QString WholeFile::whyUnfinished() const
{
    static const char zeros[4096] = {};
    const int fd = this->fd();
    struct stat st { };
    qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = ::pwrite(fd, zeros, sizeof zeros, size);
        if (n < 0 && errno != EINTR)
            return fileErrorText(errno, FileStep::Write);
        size += std::max<ssize_t>(n, 0);
    }
    return QStringLiteral("文件没有写完整");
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
    if (from < to && !writeFully(fd(), bytes.constData() + from, to - from, from, done, m_options.fault))
        refuseError(errno, FileStep::Write);
}

void WholeFile::cut(qint64 size) const
{
    if (injected({ FileStep::Cut, size }) || ::ftruncate(fd(), size) != 0)
        refuseError(errno, FileStep::Cut);
}

void WholeFile::copyFrom(const QString& source) const
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    qint64 written = 0;
    const bool copied = from >= 0 && copyFully(from, fd(), written, m_options.fault, { FileStep::Write });
    const int error = errno;
    if (from >= 0)
        ::close(from);
    if (!copied)
        refuseError(error, FileStep::Write);
}

void WholeFile::sync() const
{
    if (injected({ FileStep::Sync }) || ::fsync(fd()) != 0)
        refuseError(errno, FileStep::Sync);
}

void WholeFile::commit()
{
    // A work file beside the target that may not take its place (another
    // user's file in a shared folder) is copied in as one made elsewhere.
    if (m_targetFd.fd < 0) {
        if (putInPlace())
            return;
        openTarget();
    }
    copyIn();
}

// Renames the work file, synced, over the target and syncs the folder; false,
// with the target as it was, when the folder refuses to replace a file the
// user may write.
bool WholeFile::putInPlace()
{
    const int fd = this->fd();
    // Colleagues of the earlier file's group keep it, where the user may set
    // that group; where not, the file is written all the same.
    if (m_earlier) {
        struct stat work { };
        if (::fstat(fd, &work) == 0 && work.st_gid != m_earlier->st_gid)
            (void)::fchown(fd, uid_t(-1), m_earlier->st_gid);
    }
    // Given last: a mode without the owner's write would keep the writer out.
    // An unnamed work file, which no one else can open, was made with a new
    // file's mode already.
    if (m_options.ownerOnly)
        ::fchmod(fd, 0600);
    else if (m_earlier)
        ::fchmod(fd, m_earlier->st_mode & 0777);
    else if (m_named)
        ::fchmod(fd, newFileMode());
    sync();
    if (m_options.nextName)
        return makeNewName();
    const int folder = m_folder->fd();
    QByteArray name;
    if (m_named) {
        name = m_named->name();
    } else {
        // Between its linking and its renaming the file has a work file's
        // name, which the next write removes should this one be killed there.
        const QByteArray self = selfName(fd);
        int linked = -1;
        for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
            name = m_folder->newName();
            linked = injected({ FileStep::Link })
                ? -1
                : ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST)
                refuseError(errno, FileStep::Link);
        }
        if (linked != 0)
            refuseError(EEXIST, FileStep::Link);
    }
    if (injected({ FileStep::Rename })
        || (m_options.replacing ? replaceSeen(folder, name)
                                : ::renameat(folder, name.constData(), folder, m_folder->targetName().constData()))
            != 0) {
        const int error = errno;
        if (!m_named)
            ::unlinkat(folder, name.constData(), 0);
        if (error == EPERM && m_earlier)
            return false;
        refuseError(error, FileStep::Rename);
    }
    if (m_named)
        m_named->keep();
    // A failed sync of the folder leaves the names' lasting to the system
    // (WorkFolder::sync).
    if (!injected({ FileStep::SyncFolder }))
        m_folder->sync();
    return true;
}

// Puts work file `work` of `folder` in the target's place as a rename does,
// but shows the file it displaces to the caller first (Options::replacing):
// the two exchange names, and take them back where the caller refuses. A
// target that is not there takes the work file's name without replacing
// anything, one put there meanwhile is exchanged with. 0, or -1 with errno
// set, as renameat().
int WholeFile::replaceSeen(int folder, const QByteArray& work)
{
    const QByteArray& target = m_folder->targetName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::renameat2(folder, work.constData(), folder, target.constData(), RENAME_EXCHANGE) != 0) {
            if (errno == EINVAL)
                return ::renameat(folder, work.constData(), folder, target.constData());
            if (errno != ENOENT || ::faccessat(folder, work.constData(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
                return -1;
            // Nothing under the target's name: the work file takes it, unless
            // something has taken it meanwhile.
            if (::renameat2(folder, work.constData(), folder, target.constData(), RENAME_NOREPLACE) == 0)
                return 0;
            if (errno == EINVAL)
                return ::renameat(folder, work.constData(), folder, target.constData());
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // The displaced file now has the work file's name.
        struct stat displaced { };
        if (::fstatat(folder, work.constData(), &displaced, AT_SYMLINK_NOFOLLOW) != 0)
            return 0; // gone already: nothing left to remove
        try {
            m_options.replacing(displaced);
        } catch (...) {
            if (::renameat2(folder, work.constData(), folder, target.constData(), RENAME_EXCHANGE) == 0) {
                if (!m_named)
                    ::unlinkat(folder, work.constData(), 0);
            } else if (m_named) {
                // The work file's name is not known to be the work file's now.
                m_named->keep();
            }
            throw;
        }
        ::unlinkat(folder, work.constData(), 0);
        return 0;
    }
    errno = EEXIST;
    return -1;
}

// Gives the work file, synced, the first of the names chosen that nothing in
// the folder has: made by a link, or a rename, that fails where the name is
// taken (by a file, a link, anyone's, to no file yet), never replacing; the
// next name tried then. Syncs the folder.
bool WholeFile::makeNewName()
{
    const int folder = m_folder->fd();
    const QByteArray self = selfName(fd());
    QByteArray name = m_folder->targetName();
    for (int n = 2;; ++n) {
        int made = -1;
        if (!m_named) {
            made = injected({ FileStep::Link })
                ? -1
                : ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
        } else if (!injected({ FileStep::Rename })) {
            const QByteArray& work = m_named->name();
            made = ::renameat2(folder, work.constData(), folder, name.constData(), RENAME_NOREPLACE);
            // A file system that renames no other way still links.
            if (made != 0 && errno == EINVAL
                && (made = ::linkat(folder, work.constData(), folder, name.constData(), 0)) == 0)
                ::unlinkat(folder, work.constData(), 0);
        }
        if (made == 0)
            break;
        if (errno != EEXIST)
            refuseError(errno, m_named ? FileStep::Rename : FileStep::Link);
        name = QFile::encodeName(m_options.nextName(n));
    }
    if (m_named)
        m_named->keep();
    const qsizetype slash = m_target.lastIndexOf(u'/');
    m_target = m_target.first(slash + 1) + QFile::decodeName(name);
    if (!injected({ FileStep::SyncFolder }))
        m_folder->sync();
    return true;
}

// The new bytes over the earlier ones from the start, synced, then the rest
// cut off; on a failure the earlier bytes written back and the file cut to
// their length: as far as the new ones reached, or all of them once the
// file may have been cut.
void WholeFile::copyIn()
{
    const int work = fd();
    QByteArray earlier;
    const bool readable = (::fcntl(m_targetFd.fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    if (readable && !readFully(m_targetFd.fd, earlier))
        refuseError(errno);
    struct stat st { };
    struct stat target { };
    if (::fstat(work, &st) != 0 || ::fstat(m_targetFd.fd, &target) != 0)
        refuseError(errno);
    // The user's own file that must stay his alone is closed to others before
    // it holds the new bytes; another user's keeps the mode he gave it.
    const bool closed = m_options.ownerOnly && target.st_uid == ::geteuid() && (target.st_mode & 07777) != 0600;
    if (closed && ::fchmod(m_targetFd.fd, 0600) != 0)
        refuseError(errno);
    FileStep step = FileStep::Write;
    const auto take = [&](const Step& next, const auto& call) {
        step = next.what;
        return !injected(next) && call() == 0;
    };
    const auto sync = [&](bool restoring) {
        return take({ FileStep::Sync, 0, true, restoring }, [&] { return ::fsync(m_targetFd.fd); });
    };
    const auto cutTo = [&](qint64 size, bool restoring) {
        return take({ FileStep::Cut, size, true, restoring }, [&] { return ::ftruncate(m_targetFd.fd, size); });
    };
    qint64 written = 0;
    const bool copied
        = copyFully(work, m_targetFd.fd, written, m_options.fault, { FileStep::Write, 0, true }) && sync(false);
    if (copied && cutTo(st.st_size, false) && sync(false))
        return;
    const int error = errno;
    const FileStep failed = step;
    // Nothing written, nothing to give back: the file is as it was.
    bool kept = !copied && written == 0;
    if (readable && !kept) {
        const qint64 reached = copied ? earlier.size() : std::min<qint64>(written, earlier.size());
        qint64 restored = 0;
        kept = writeFully(m_targetFd.fd, earlier.constData(), reached, 0, restored, m_options.fault,
                   { FileStep::Write, 0, true, true })
            && cutTo(earlier.size(), true) && sync(true);
    }
    if (kept && closed)
        kept = ::fchmod(m_targetFd.fd, target.st_mode & 07777) == 0;
    refuse(fileErrorText(error, failed), kept ? Earlier::AsItIs : Earlier::Lost);
}

void WholeFile::refuse(const QString& why) const
{
    refuse(why, Earlier::AsItIs);
}

void WholeFile::refuseError(int error, FileStep step) const
{
    refuse(fileErrorText(error, step));
}

void WholeFile::refuse(const QString& why, Earlier earlier) const
{
    // Before the walk has ended, only another user's file found under the
    // name is said to be as it was.
    const bool fileThere = !m_walk || (m_earlier && S_ISREG(m_earlier->st_mode));
    const QString ending = earlier == Earlier::Lost ? QStringLiteral("，原有的文件已被改写，未能恢复。")
        : earlier == Earlier::AsItIs && fileThere   ? QStringLiteral("，原有的文件没有改动。")
                                                    : QStringLiteral("。");
    throw Refused(Refusal { m_options.failure.arg(QDir::toNativeSeparators(m_target), why) + ending,
                      m_options.title, MsgIcon::Exclamation, QString() },
        why);
}

} // namespace vrmx
