#include "core/ui/report/ExportToExcel.h"

#include "core/WholeFile.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/report/BusyWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace vrmx::report {

namespace {

const QString kTitle = QStringLiteral("导出到Excel");

// The user's documents folder, or the home folder where there is none.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// Copies the workbook to where the user chose, whole or not at all; a
// RefusalError says why not.
void copyTo(const QString& from, const QString& to)
{
    WholeFile file(to, { .failure = QStringLiteral("无法保存工作簿“%1”：%2"), .title = kTitle });
    file.copyFrom(from);
    file.commit();
}

// Without a program for workbooks the file written into the run's private
// folder would be lost to the user: a save dialog, starting in the documents
// folder, keeps it where the user chooses, and a message says where that is.
void keepWhereTheUserChooses(ExportResult& result, QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("没有找到打开Excel工作簿的程序：保存工作簿"),
        QDir(documentsFolder()).filePath(QFileInfo(result.file).fileName()), QStringLiteral("Excel工作簿 (*.xlsx)"));
    dialog.setObjectName(QStringLiteral("dlg保存工作簿"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // Qt's own dialog, in Chinese like the rest of the program.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ui::runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    try {
        copyTo(result.file, chosen);
    } catch (const RefusalError& e) {
        ui::show(e.refusal(), parent);
        return;
    }
    result.file = chosen;
    ui::show(QStringLiteral("没有找到打开Excel工作簿（.xlsx）的程序。\n工作簿已保存为：%1")
                 .arg(QDir::toNativeSeparators(chosen)),
        kTitle, MsgIcon::Information, ui::Buttons::Ok, parent);
}

} // namespace

ExportResult Export到Excel(const QString& sql, const QString& sheet, const Params& params, QWidget* parent)
{
    ExportResult result;
    {
        BusyScope busy;
        result = exportToExcel(sql, sheet, params);
    }
    if (opensExports() && !result.opened)
        keepWhereTheUserChooses(result, parent);
    return result;
}

} // namespace vrmx::report
