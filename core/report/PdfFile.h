#pragma once

// A PDF written whole or not at all, its text layer mended to name the
// characters printed.

#include "core/WholeFile.h"
#include "core/report/PdfText.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vrmx::report {

// A PDF file written whole or not at all (WholeFile). Qt's PDF writer
// empties its file when painting starts and tells of no failed write, so a
// print paints into the work file (path()), and replaceTarget() mends it and
// puts it in the target's place once it is whole and on the disk. Where the
// system shows no /proc, no name opens the work file: the print is painted
// into a file of a folder of our own (0700) in the temporary folder, whose
// bytes go into the work file through its descriptor. Whatever
// fails, the earlier file stays as it was, byte for byte, nothing is left in
// its folder, and a RefusalError (under "错误提示", with the exclamation
// icon) names the target and why:
// "PDF文件“/path/x.pdf”未能写成（磁盘空间不足），原有的文件没有改动。"
class PdfFile {
public:
    // Refuses at once a target that cannot be written (a missing folder, a
    // read-only file, a name too long). `unnamedWorkFile` false (tests)
    // paints into a named work file, as where the system has no unnamed ones.
    explicit PdfFile(const QString& target, bool unnamedWorkFile = true);

    // The file for the printer to paint into: the work file, or our own.
    QString path() const;

    // Reads the painted file (copied into the work file first, where it is
    // our own), mends its text layer (repairTextLayer),
    // checks that it is whole (pdfIsWhole), writes the bytes the mending
    // changed (none when it changed nothing) and puts it in the target's
    // place (WholeFile::commit).
    void replaceTarget(const TextLayerRepair& repair);

private:
    WholeFile m_file;
    std::optional<QTemporaryDir> m_own; // where no name opens the work file
    QString m_path;
};

} // namespace vrmx::report
