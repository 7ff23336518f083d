#include "core/ui/report/ReportPreview.h"

#include "core/report/ReportPlan.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/report/PreviewPrint.h"
#include "core/ui/report/PrintToFile.h"
#include "core/ui/report/ReportPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

namespace vrmx::report {

namespace {

QString& folderSetting()
{
    static QString folder;
    return folder;
}

QString nextPdfPath(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

// The size the preview takes when the user restores it from maximised: the
// screen's available area less a margin, centred. Its own would be the size
// Qt makes of its layout, a strip too low to show a page.
void restoresToUsableSize(QWidget& preview)
{
    const QScreen* screen = preview.screen() ? preview.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int margin = std::min(area.width(), area.height()) / 16;
    preview.setGeometry(area.marginsRemoved(QMargins(margin, margin, margin, margin)));
}

} // namespace

void setPdfFolder(const QString& folder)
{
    folderSetting() = folder;
}

QString pdfFolder()
{
    return folderSetting().isEmpty() ? qEnvironmentVariable("VRMX_REPORT_PDF_DIR") : folderSetting();
}

QString Show报表(const Layout& layout, QWidget* parent)
{
    return Show报表(layout, environment(layout.source()).dataFor(layout.command()), parent);
}

QString Show报表(const Layout& layout, const std::shared_ptr<const ReportData>& data, QWidget* parent)
{
    const QString folder = pdfFolder();
    if (!folder.isEmpty()) {
        const QString path = nextPdfPath(folder, layout.name());
        writePdf(layout, data, path);
        return path;
    }
    // Bind the layout to its rows once before the preview opens, so that a
    // field naming a missing column is reported to the print handler.
    (void)ReportPlan(layout, data, 1 << 30);

    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, layout);
    // The pages as the preview last laid them out, which a print chooses
    // among.
    LaidOut shown;
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("报表预览"));
    preview.setWindowTitle(layout.caption());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&](QPrinter* target) { ui::guarded(&preview, [&] { shown = printReport(*target, layout, data).laidOut; }); });
    printsFromPreview(preview, layout, data, shown);
    checkPrintToFile(preview);
    restoresToUsableSize(preview);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    ui::runModal(&preview);
    return QString();
}

} // namespace vrmx::report
