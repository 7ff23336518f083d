#pragma once

#include "core/report/PdfText.h"

#include <QByteArray>
#include <QString>

namespace vrmx::report {

// A PDF file written whole or not at all. Qt's PDF writer empties its file
// when painting starts and tells of no failed write, so a print paints into
// a hidden work file beside the target ("<folder>/.<name>.XXXXXX", path())
// and replaceTarget() puts it in the target's place once it is whole and on
// the disk. Whatever fails, a file of the target's name stays as it was,
// byte for byte, the work file is removed, and a RefusalError (under
// "错误提示", with the exclamation icon) names the target and why.
class PdfFile {
public:
    // Makes the work file, empty, in the target's folder.
    explicit PdfFile(const QString& target);
    // Removes the work file unless it has become the target.
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // The work file, for the printer to paint into.
    QString path() const;

    // Reads the painted work file, mends its text layer (repairTextLayer),
    // checks that it is whole (pdfIsWhole), writes the bytes the mending
    // changed (none when it changed nothing), syncs the file to the disk,
    // renames it over the target and syncs the folder.
    void replaceTarget(const TextLayerRepair& repair);

private:
    [[noreturn]] void refuse(const QString& why) const;
    [[noreturn]] void refuseSystemError() const;

    QString m_target; // absolute
    QString m_folder;
    QByteArray m_name; // the work file's, in the folder
    int m_folderFd = -1;
    bool m_replaced = false;
};

} // namespace vrmx::report
