#include "core/report/PdfFile.h"

#include "core/Refusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx::report {

namespace {

// What a user can do something about, said briefly; the system's own text
// for the rest.
QString reason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("文件超过允许的大小");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘只读");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// A descriptor closed when it goes out of scope, unless closed before
// (where the close's own failure counts).
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool close() { return ::close(std::exchange(fd, -1)) == 0; }
};

// Writes the bytes from `from` up to `to` at the same place in the file.
bool writeAt(int fd, const QByteArray& bytes, qsizetype from, qsizetype to)
{
    while (from < to) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + from, size_t(to - from), from);
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            from += n;
    }
    return true;
}

// Qt's writer keeps its failed writes to itself: writing on at the end of
// what it left meets what stopped it.
QString whyUnfinished(int fd, qint64 size)
{
    static const char zeros[4096] = {};
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = ::pwrite(fd, zeros, sizeof zeros, size);
        if (n < 0 && errno != EINTR)
            return reason(errno);
        size += std::max<ssize_t>(n, 0);
    }
    return QStringLiteral("文件没有写完整");
}

} // namespace

PdfFile::PdfFile(const QString& target)
    : m_target(QFileInfo(target).absoluteFilePath())
    , m_folder(QFileInfo(m_target).absolutePath())
{
    m_folderFd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        refuseSystemError();
    // Named as mkstemp names, but made as a new file is (mkstemp's are
    // 0600): readable as the writer's own file would be, and with the mode
    // of the file it is to replace when there is one.
    const QByteArray prefix = QFile::encodeName(u'.' + QFileInfo(m_target).fileName() + u'.');
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    Descriptor file;
    while (file.fd < 0) {
        m_name = prefix;
        for (int i = 0; i < 6; ++i)
            m_name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        file.fd = ::openat(m_folderFd, m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST) {
            const int error = errno;
            ::close(std::exchange(m_folderFd, -1));
            errno = error;
            refuseSystemError();
        }
    }
    struct stat old { };
    if (::stat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file.fd, old.st_mode & 07777);
}

PdfFile::~PdfFile()
{
    if (m_folderFd < 0)
        return;
    if (!m_replaced)
        ::unlinkat(m_folderFd, m_name.constData(), 0);
    ::close(m_folderFd);
}

QString PdfFile::path() const
{
    return m_folder + u'/' + QFile::decodeName(m_name);
}

void PdfFile::replaceTarget(const TextLayerRepair& repair)
{
    Descriptor file { ::openat(m_folderFd, m_name.constData(), O_RDWR | O_CLOEXEC) };
    struct stat st { };
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        refuseSystemError();
    QByteArray painted(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype read = 0;
    while (read < painted.size()) {
        const ssize_t n = ::pread(file.fd, painted.data() + read, size_t(painted.size() - read), read);
        if (n < 0 && errno != EINTR)
            refuseSystemError();
        if (n == 0)
            break;
        read += std::max<ssize_t>(n, 0);
    }
    painted.truncate(read);

    QByteArray pdf = painted;
    repairTextLayer(pdf, repair);
    if (!pdfIsWhole(pdf))
        refuse(whyUnfinished(file.fd, painted.size()));
    // Only the bytes the mending changed are written: it changes the fonts'
    // maps, which the writer puts at the end, and the offsets after them.
    const qsizetype from
        = std::mismatch(pdf.cbegin(), pdf.cend(), painted.cbegin(), painted.cend()).first - pdf.cbegin();
    qsizetype to = pdf.size();
    if (pdf.size() == painted.size())
        to -= std::mismatch(pdf.crbegin(), pdf.crend(), painted.crbegin()).first - pdf.crbegin();
    if (!writeAt(file.fd, pdf, from, to))
        refuseSystemError();
    if (pdf.size() < painted.size() && ::ftruncate(file.fd, pdf.size()) != 0)
        refuseSystemError();
    if (::fsync(file.fd) != 0 || !file.close())
        refuseSystemError();
    const QByteArray target = QFile::encodeName(QFileInfo(m_target).fileName());
    if (::renameat(m_folderFd, m_name.constData(), m_folderFd, target.constData()) != 0)
        refuseSystemError();
    m_replaced = true;
    // The file is in place: a folder that takes no sync (some file systems
    // refuse one) leaves the name's lasting to the system.
    ::fsync(m_folderFd);
}

void PdfFile::refuse(const QString& why) const
{
    const QString kept = QFileInfo::exists(m_target) ? QStringLiteral("，原有的文件没有改动。") : QStringLiteral("。");
    throw RefusalError(
        Refusal { QStringLiteral("PDF文件“%1”未能写成（%2）").arg(QDir::toNativeSeparators(m_target), why) + kept,
            QStringLiteral("错误提示"), MsgIcon::Exclamation, QString() });
}

void PdfFile::refuseSystemError() const
{
    refuse(reason(errno));
}

} // namespace vrmx::report
