/*
 * Puts a test's files into states where writing fails, and undoes them. The faults are a lowered
 * file-size limit, a tmpfs filled to capacity or a read-only bind mount in a private mount
 * namespace, and a folder made read-only while the capabilities that bypass file modes are
 * dropped. Other helpers cause a save to be cut off halfway while running as another user, or
 * start a child that keeps exchanging two names. FolderFault chooses one fault by Kind: the
 * constructor prepares any mounts, arm() applies the fault and reports whether it took, and
 * disarm() or the destructor undoes the limit, the capabilities and the folder mode. Helpers that
 * switch user fork first, so only the child changes identity.
 */
#include "support/FileFaults.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vrmx::test {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_own);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    // The old handler is kept for the destructor.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_own;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // limit back.
    lowered.rlim_cur = rlim_t(bytes);
    m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_own);
    std::signal(SIGXFSZ, m_handler);
}

QString pdfNameOfBytes(int bytes)
{
    // Builds a name of exactly `bytes` UTF-8 bytes: 账 takes three bytes, x takes one and ".pdf"
    // takes four. For 255: stem 251 gives 83 of 账 (249 bytes), then 2 x, then 4, which makes 255.
    const int stem = bytes - 4;
    return QString(stem / 3, QChar(u'账')) + QString(stem % 3, QChar(u'x')) + QStringLiteral(".pdf");
}

bool fillUp(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/占满.bin"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // Unbuffered writes reach the file at once, and writing stops at the first short write, when
    // the filesystem is full. The result only says whether the file could be opened.
    while (filler.write(block) == block.size()) { }
    return true;
}

namespace {

// These capabilities let a process bypass file mode and ownership checks. Without them in the
// effective set, even root obeys a folder's mode bits.
constexpr int kOverriding[] = { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER };

bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Capability version 3 uses two 32-bit data words, and a pid of 0 means the calling thread.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

HeldToPermissions::HeldToPermissions()
{
    __user_cap_data_struct data[2] {};
    if (!capabilities(data, false))
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    for (const int cap : kOverriding)
        data[cap / 32].effective &= ~(1u << (cap % 32));
    m_dropped = capabilities(data, true);
    // Held is true when the drop succeeded or when the effective user is not root anyway.
    m_held = m_dropped || ::geteuid() != 0;
}

HeldToPermissions::~HeldToPermissions()
{
    __user_cap_data_struct data[2] {};
    // Restores only when the drop took. Only the saved effective sets are written back; everything
    // else is what capget reports now.
    if (!m_dropped || !capabilities(data, false))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    capabilities(data, true);
}

PrivateMounts::PrivateMounts()
{
    // Once per process: the namespace stays the thread's.
    static const QString unshared = [] {
        // unshare gives the calling thread a new mount namespace. Making / recursively private
        // then stops mounts made here from reaching other namespaces. The static keeps the first
        // outcome: empty on success, otherwise the reason for failure.
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (::mount(nullptr, "/", nullptr, MS_PRIVATE | MS_REC, nullptr) != 0)
            return QStringLiteral("mounts not made private (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    m_why = unshared;
}

PrivateMounts::~PrivateMounts()
{
    // Mounts come off in reverse order, so one stacked on another comes off first. MNT_DETACH
    // detaches even while files on the mount are still open.
    for (auto it = m_mounted.crbegin(); it != m_mounted.crend(); ++it)
        ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
}

bool PrivateMounts::tmpfs(const QString& folder, qint64 bytes, bool readOnly)
{
    // The size option caps the tmpfs at `bytes`, which is the point where fillUp stops.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData())
        != 0)
        return false;
    // Only successful mounts are recorded, so the destructor unmounts only those.
    m_mounted << folder;
    return true;
}

bool PrivateMounts::bind(const QString& from, const QString& to, bool readOnly)
{
    const QByteArray target = QFile::encodeName(to);
    if (::mount(QFile::encodeName(from).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // Recorded before the remount, so the bind mount is still undone if the remount fails.
    m_mounted << to;
    // A bind mount starts with the flags of the mount it shows (a file of a
    // read-only one is read-only) and takes its own when mounted again.
    return ::mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr)
        == 0;
}

FolderFault::FolderFault(Kind kind, const QString& folder, qint64 bytes)
    : m_kind(kind)
    , m_folder(folder)
    , m_bytes(bytes)
{
    // Only these two kinds need mounts. For FullDisk the tmpfs covers the folder from construction
    // onward, and arm() only fills it.
    if (kind == Kind::FullDisk || kind == Kind::ReadOnlyDisk)
        m_mounts.emplace();
    if (kind == Kind::FullDisk && m_mounts->isAvailable())
        m_mounted = m_mounts->tmpfs(folder, bytes);
}

FolderFault::~FolderFault()
{
    disarm();
}

QString FolderFault::unavailable() const
{
    // Empty when this kind needs no mounts, otherwise the reason the namespace could not be set
    // up.
    return m_mounts ? m_mounts->why() : QString();
}

bool FolderFault::arm()
{
    const QByteArray folder = QFile::encodeName(m_folder);
    switch (m_kind) {
    case Kind::FullDisk:
        return m_mounted && fillUp(m_folder);
    case Kind::SizeLimit:
        // emplace destroys any earlier limit first, which restores the old limit before setting
        // the new one.
        return m_limit.emplace(m_bytes).isSet();
    case Kind::ReadOnlyFolder: {
        struct stat st { };
        // 0555 takes away write permission for everyone. The old mode is saved only after both
        // stat and chmod succeed. Arming then depends on root also being held to the mode bits.
        if (::stat(folder.constData(), &st) != 0 || ::chmod(folder.constData(), 0555) != 0)
            return false;
        m_folderMode = int(st.st_mode & 07777);
        return m_held.emplace().isHeld();
    }
    case Kind::ReadOnlyDisk:
        // Binding the folder onto itself and remounting that bind read-only makes the folder
        // read-only. The PrivateMounts destructor undoes it, not disarm().
        return m_mounts->bind(m_folder, m_folder, true);
    }
    return false;
}

void FolderFault::disarm()
{
    m_limit.reset();
    // Capabilities come back before the chmod, so root can restore the mode of a folder it does
    // not own. A value of -1 means there is no mode to restore, so a second disarm leaves the mode
    // alone.
    m_held.reset();
    if (m_folderMode >= 0)
        ::chmod(QFile::encodeName(m_folder).constData(), mode_t(m_folderMode));
    m_folderMode = -1;
}

int asUser(uid_t uid, gid_t gid, const QList<gid_t>& groups, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups and gid have to change while the process is still privileged, because setuid
        // gives that privilege up.
        const bool became
            = ::setgroups(size_t(groups.size()), groups.constData()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(became ? work() : 255);
    }
    int status = 0;
    // Exit code 255 marks a failed switch of user, so work() returning 255 is also reported as -1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

bool killedSave(const QString& path, uid_t uid, gid_t gid, const QList<gid_t>& groups)
{
    return asUser(uid, gid, groups, [&] {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 1;
        // A cache of 10 pages makes SQLite write pages out during the transaction. 2000 rows of
        // 400 bytes fill the rollback journal well beyond that cache.
        const int rc = sqlite3_exec(h,
            "PRAGMA cache_size = 10; BEGIN; CREATE TABLE 半途 (x); "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO 半途 SELECT randomblob(400) FROM n;",
            nullptr, nullptr, nullptr);
        // Ended here, as a killed program ends: no rollback, no close.
        return rc == SQLITE_OK && QFileInfo(path + QStringLiteral("-journal")).size() > 0 ? 0 : 2;
    }) == 0;
}

NameSwapper::NameSwapper(const QString& folder, const QString& one, const QString& other, uid_t uid, gid_t gid)
{
    // An anonymous shared mapping stays the same memory after fork, so the parent sees the child's
    // count.
    void* shared = ::mmap(nullptr, sizeof(quint64), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return;
    m_swaps = static_cast<quint64*>(shared);
    *m_swaps = 0;
    const QByteArray at = QFile::encodeName(folder);
    const QByteArray first = QFile::encodeName(one);
    const QByteArray second = QFile::encodeName(other);
    m_child = ::fork();
    // The parent returns here. If fork fails, m_child is negative and no swapper runs.
    if (m_child != 0)
        return;
    // The child ends with its parent, should the test be killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        ::_exit(255);
    // If this open fails, every renameat2 fails and the count stays at 0.
    const int dir = ::open(at.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (;;)
        if (::renameat2(dir, first.constData(), dir, second.constData(), RENAME_EXCHANGE) == 0)
            __atomic_add_fetch(m_swaps, 1, __ATOMIC_RELAXED);
}

NameSwapper::~NameSwapper()
{
    // The child is reaped before the shared page is unmapped.
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    if (m_swaps)
        ::munmap(m_swaps, sizeof(quint64));
}

quint64 NameSwapper::swaps() const
{
    return m_swaps ? __atomic_load_n(m_swaps, __ATOMIC_RELAXED) : 0;
}

bool NameSwapper::swappedBeyond(quint64 count) const
{
    if (!isRunning())
        return false;
    // The processor given up at each look, so that the swapper has it.
    for (const QDeadlineTimer deadline(60000); swaps() <= count; ::sched_yield())
        if (deadline.hasExpired())
            return false;
    return true;
}

namespace {

const char kProtectedLinks[] = "/proc/sys/fs/protected_symlinks";

} // namespace

ProtectedLinks::ProtectedLinks(int value)
    : m_value(value)
{
    const int own = current();
    // The setting is written only when it can be read and differs from `value`. m_own is set only
    // when the write took, so the destructor restores only a setting this object changed.
    if (own < 0 || own == value)
        return;
    QFile setting(QString::fromLatin1(kProtectedLinks));
    if (setting.open(QIODevice::WriteOnly) && setting.write(QByteArray::number(value)) > 0)
        m_own = QByteArray::number(own);
}

ProtectedLinks::~ProtectedLinks()
{
    if (m_own.isEmpty())
        return;
    QFile setting(QString::fromLatin1(kProtectedLinks));
    if (setting.open(QIODevice::WriteOnly))
        setting.write(m_own);
}

int ProtectedLinks::current()
{
    QFile setting(QString::fromLatin1(kProtectedLinks));
    bool read = false;
    // Returns -1 when the file cannot be read or does not hold a number.
    const int value = setting.open(QIODevice::ReadOnly) ? setting.readAll().trimmed().toInt(&read) : -1;
    return read ? value : -1;
}

void ProtectedLinks::addRows()
{
    // Gives a QTest data function two rows, so each test runs with both settings.
    QTest::addColumn<int>("protect");
    QTest::newRow("protected links 0") << 0;
    QTest::newRow("protected links 1") << 1;
}

QString ProtectedLinks::whyNot() const
{
    // An empty result means the process is root and the setting holds `value`; otherwise it is the
    // reason to skip.
    if (::geteuid() != 0)
        return QStringLiteral("another user's program needs root");
    if (current() != m_value)
        return QStringLiteral("the protected-links setting is %1 here").arg(current());
    return QString();
}

SwappedFolderLink::SwappedFolderLink(const QString& folder, uid_t uid, gid_t gid)
    : m_shared(folder + QStringLiteral("/shared"))
    , m_mine(folder + QStringLiteral("/mine"))
{
    const QByteArray shared = QFile::encodeName(m_shared);
    const QByteArray his = shared + "/sw";
    const QByteArray link = shared + "/swalt";
    // Builds mine at 0755 and shared as sticky and world-writable (01777). Inside shared it makes
    // the directory sw and the symlink swalt to mine, both owned by the given user. The chain
    // stops at the first failed step, and the swapper starts only if every step succeeded.
    const bool made = ::chmod(QFile::encodeName(folder).constData(), 0755) == 0
        && ::mkdir(QFile::encodeName(m_mine).constData(), 0755) == 0 && ::mkdir(shared.constData(), 0755) == 0
        && ::chmod(shared.constData(), 01777) == 0 && ::mkdir(his.constData(), 0777) == 0
        && ::chmod(his.constData(), 0777) == 0 && ::chown(his.constData(), uid, gid) == 0
        && ::symlink(QFile::encodeName(m_mine).constData(), link.constData()) == 0
        && ::lchown(link.constData(), uid, gid) == 0;
    if (made)
        m_swapper.emplace(m_shared, QStringLiteral("sw"), QStringLiteral("swalt"), uid, gid);
}

QString SwappedFolderLink::target(const QString& name) const
{
    // The path goes through whichever entry currently has the name sw: the directory or the link
    // to mine.
    return m_shared + QStringLiteral("/sw/") + name;
}

QString SwappedFolderLink::hisFolder() const
{
    const QString sw = m_shared + QStringLiteral("/sw");
    struct stat st { };
    // lstat does not follow links, so S_ISDIR is true only while sw is the real directory.
    // Otherwise the directory is at swalt. The answer can change right after the call while the
    // swapper runs.
    return ::lstat(QFile::encodeName(sw).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        ? sw
        : m_shared + QStringLiteral("/swalt");
}

} // namespace vrmx::test
