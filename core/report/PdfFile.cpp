#include "core/report/PdfFile.h"

#include <algorithm>
#include <cerrno>

namespace vrmx::report {

PdfFile::PdfFile(const QString& target, bool unnamedWorkFile)
    : m_file(target,
        { .failure = QStringLiteral("PDF文件“%1”未能写成（%2）"),
            .title = QStringLiteral("错误提示"),
            .unnamedWorkFiles = unnamedWorkFile })
    , m_path(m_file.path())
{
    if (!m_path.isEmpty())
        return;
    // The printer opens by its name whatever it paints into, and no name but
    // /proc's may lead it to the work file: another would be looked up again
    // through the target's folder.
    m_own.emplace();
    if (!m_own->isValid())
        m_file.refuseError(errno);
    m_path = m_own->filePath(QStringLiteral("打印.pdf"));
}

QString PdfFile::path() const
{
    return m_path;
}

void PdfFile::replaceTarget(const TextLayerRepair& repair)
{
    if (m_own)
        m_file.copyFrom(m_path);
    const QByteArray painted = m_file.content();
    QByteArray pdf = painted;
    repairTextLayer(pdf, repair);
    // Qt's writer tells of no failed write: an unfinished file is how one shows.
    if (!pdfIsWhole(pdf))
        m_file.refuse(m_file.whyUnfinished());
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
