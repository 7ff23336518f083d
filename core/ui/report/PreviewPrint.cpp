#include "core/ui/report/PreviewPrint.h"

#include "core/report/PrintQueue.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportPrinter.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vrmx::report {

namespace {

const QString NoteName = QStringLiteral("打印提示");

// The paper the dialog prints on as it stands: as its properties lay it
// where the user opened them (Qt's page set-up there, which hands its choice
// to the printer only as the dialog is accepted), else the printer's.
QPageLayout chosenPaper(QPrintDialog& dialog)
{
    QPageLayout paper = dialog.printer()->pageLayout();
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!sizes)
        return paper;
    if (const QVariant size = sizes->currentData(); size.canConvert<QPageSize>())
        if (const QPageSize chosen = size.value<QPageSize>(); chosen.isValid())
            paper.setPageSize(chosen);
    const QWidget* setUp = sizes->window();
    for (const char* name : { "landscape", "reverseLandscape" })
        if (const auto* turned = setUp->findChild<QRadioButton*>(QLatin1String(name)); turned && turned->isChecked())
            paper.setOrientation(QPageLayout::Landscape);
    for (const char* name : { "portrait", "reversePortrait" })
        if (const auto* upright = setUp->findChild<QRadioButton*>(QLatin1String(name)); upright && upright->isChecked())
            paper.setOrientation(QPageLayout::Portrait);
    return paper;
}

// The dialog's line, made once, above its options.
QLabel* noteOf(QPrintDialog& dialog)
{
    if (auto* note = dialog.findChild<QLabel*>(NoteName))
        return note;
    auto* note = new QLabel(&dialog);
    note->setObjectName(NoteName);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->hide();
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog.layout()))
        column->insertWidget(1, note);
    else if (dialog.layout())
        dialog.layout()->addWidget(note);
    return note;
}

void tell(QPrintDialog& dialog, const Layout& layout)
{
    QLabel* note = noteOf(dialog);
    note->setText(printDialogNote(dialog, layout));
    note->setVisible(!note->text().isEmpty());
}

// The dialog of the preview's prints: made at the first, kept for the
// next, as Qt's own preview keeps its dialog with the user's choices.
QPrintDialog& dialogOf(QPrintPreviewDialog& preview, const Layout& layout)
{
    if (auto* dialog = preview.findChild<QPrintDialog*>(QString(), Qt::FindDirectChildrenOnly))
        return *dialog;
    auto* dialog = new QPrintDialog(preview.printer(), &preview);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage);
    // Told anew after Qt's own handling of a change: another printer, the
    // properties dialog closed (Qt's slot runs it modally before ours).
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
        QObject::connect(
            printers, &QComboBox::currentIndexChanged, dialog, [dialog, layout] { tell(*dialog, layout); });
    if (auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties")))
        QObject::connect(properties, &QPushButton::clicked, dialog, [dialog, layout] { tell(*dialog, layout); });
    return *dialog;
}

void print(QPrintPreviewDialog& preview, const Layout& layout, const std::shared_ptr<const ReportData>& data)
{
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    QPrintDialog& dialog = dialogOf(preview, layout);
    if (pages)
        dialog.setMinMax(1, std::max(1, pages->pageCount()));
    tell(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        const Printed printed = printReport(*preview.printer(), layout, data, pages ? pages->currentPage() : 0);
        if (!printed.file.isEmpty())
            ui::show(QStringLiteral("已打印到文件“%1”。").arg(QDir::toNativeSeparators(printed.file)),
                QStringLiteral("提示"), MsgIcon::Information, ui::Buttons::Ok, &preview);
        preview.accept();
    } catch (const std::exception& e) {
        // Nothing printed: told, and the preview stays for another try.
        ui::showError(e, &preview);
    }
}

} // namespace

QString printDialogNote(QPrintDialog& dialog, const Layout& layout)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return printServerAnswers() ? QStringLiteral("没有可用的打印机（没有安装打印机），只能打印到文件。")
                                    : QStringLiteral("没有可用的打印机（连不上打印服务），只能打印到文件。");
    return fitToPaper(chosenPaper(dialog), layout).told;
}

void printsFromPreview(
    QPrintPreviewDialog& preview, const Layout& layout, const std::shared_ptr<const ReportData>& data)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != text)
            continue;
        // In place of Qt's print, which closes the preview whatever befell
        // the print; Ctrl+P prints as the button does.
        QObject::disconnect(action, SIGNAL(triggered(bool)), &preview, nullptr);
        QObject::connect(
            action, &QAction::triggered, &preview, [&preview, layout, data] { print(preview, layout, data); });
        action->setShortcut(QKeySequence::Print);
        return;
    }
}

} // namespace vrmx::report
