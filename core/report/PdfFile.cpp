#include "core/report/PdfFile.h"

#include "core/FileErrors.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace vrmx::report {

namespace {

// Qt's writer keeps its failed writes to itself: writing on at the end of
// what it left meets what stopped it.
QString whyUnfinished(int fd, qint64 size)
{
    static const char zeros[4096] = {};
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = ::pwrite(fd, zeros, sizeof zeros, size);
        if (n < 0 && errno != EINTR)
            return fileErrorText(errno);
        size += std::max<ssize_t>(n, 0);
    }
    return QStringLiteral("文件没有写完整");
}

} // namespace

PdfFile::PdfFile(const QString& target, bool unnamedWorkFile)
    : m_file(target,
        { .failure = QStringLiteral("PDF文件“%1”未能写成（%2）"),
            .title = QStringLiteral("错误提示"),
            .unnamedWorkFiles = unnamedWorkFile })
{
}

QString PdfFile::path() const
{
    return m_file.path();
}

void PdfFile::replaceTarget(const TextLayerRepair& repair)
{
    const QByteArray painted = m_file.content();
    QByteArray pdf = painted;
    repairTextLayer(pdf, repair);
    if (!pdfIsWhole(pdf))
        m_file.refuse(whyUnfinished(m_file.fd(), painted.size()));
    // Only the bytes the mending changed are written: it changes the fonts'
    // maps, which the writer puts at the end, and the offsets after them.
    const qsizetype from
        = std::mismatch(pdf.cbegin(), pdf.cend(), painted.cbegin(), painted.cend()).first - pdf.cbegin();
    qsizetype to = pdf.size();
    if (pdf.size() == painted.size())
        to -= std::mismatch(pdf.crbegin(), pdf.crend(), painted.crbegin()).first - pdf.crbegin();
    m_file.writeAt(pdf, from, to);
    if (pdf.size() < painted.size())
        m_file.cut(pdf.size());
    m_file.commit();
}

} // namespace vrmx::report
