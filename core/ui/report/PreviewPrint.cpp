#include "core/ui/report/PreviewPrint.h"

#include "core/report/PrintQueue.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/report/ReportPrinter.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

namespace vrmx::report {

namespace {

const QString NoteName = QStringLiteral("打印提示");

// Qt's print dialog, taking its page list. The dialog of this Qt checks the
// list by the page ranges the printer already holds, before it hands the
// list to the printer, and so refuses every list: the list is handed to the
// printer first, and Qt's check then reads it (a text that is no list is
// refused in Qt's words as before), and its printing keeps it.
class PrintDialog : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;

    void accept() override
    {
        auto* listed = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* list = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        if (listed && list && listed->isChecked()) {
            const QPageRanges pages = QPageRanges::fromString(list->text());
            printer()->setPageRanges(pages);
            if (!pages.isEmpty())
                printer()->setPrintRange(QPrinter::PageRange);
        }
        QPrintDialog::accept();
    }
};

// The paper the dialog prints on as it stands: as its properties lay it
// where the user opened them (Qt's page set-up there, which hands its choice
// to the printer only as the dialog is accepted); else, for a printer, the
// printer's own paper, which Qt gives the job as the dialog is accepted, in
// the orientation the job has; else (a file) the job's.
QPageLayout chosenPaper(QPrintDialog& dialog)
{
    QPrinter& printer = *dialog.printer();
    QPageLayout paper = printer.pageLayout();
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!sizes) {
        if (printer.outputFormat() == QPrinter::NativeFormat)
            if (const QPageSize own = QPrinterInfo::printerInfo(printer.printerName()).defaultPageSize(); own.isValid())
                paper.setPageSize(own);
        return paper;
    }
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

// The height the dialog's layout asks for at its width.
int naturalHeight(QPrintDialog& dialog)
{
    dialog.layout()->activate();
    return dialog.hasHeightForWidth() ? dialog.heightForWidth(dialog.width()) : dialog.sizeHint().height();
}

// The line told anew. A shown dialog grows by what the line takes and
// shrinks back by what it gave up: Qt's layout only ever grows a window.
void tell(QPrintDialog& dialog, const LaidOut& shown)
{
    QLabel* note = noteOf(dialog);
    const bool fitted = dialog.isVisible() && dialog.layout();
    const int height = dialog.height();
    const int before = fitted ? naturalHeight(dialog) : 0;
    note->setText(printDialogNote(dialog, shown));
    note->setVisible(!note->text().isEmpty());
    if (fitted)
        dialog.resize(dialog.width(), height + naturalHeight(dialog) - before);
}

// Qt's dialog greys out its page list for a file (it leaves such lists to the
// print server), keeping the list chosen and its text, which its check then
// refuses in a field the user can no longer change: the list is dropped
// there, all pages chosen instead, as the dialog then shows.
void dropPageListWhereDisabled(QPrintDialog& dialog)
{
    auto* listed = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    auto* list = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    auto* all = dialog.findChild<QRadioButton*>(QStringLiteral("printAll"));
    if (!listed || !list || !all || listed->isEnabled() || !listed->isChecked())
        return;
    list->clear();
    all->setChecked(true);
}

// The dialog of this print, made anew: Qt's dialog lists the printers as it
// is made. The one before goes; the printer keeps what the user chose in it
// (the printer, the copies, the range), which the new one shows again.
QPrintDialog& newDialog(QPrintPreviewDialog& preview, const LaidOut& shown)
{
    delete preview.findChild<QPrintDialog*>(QString(), Qt::FindDirectChildrenOnly);
    auto* dialog = new PrintDialog(preview.printer(), &preview);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage);
    // Told anew after Qt's own handling of a change: another printer, the
    // properties dialog closed (Qt's slot runs it modally before ours).
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
        QObject::connect(printers, &QComboBox::currentIndexChanged, dialog, [dialog, &shown] {
            dropPageListWhereDisabled(*dialog);
            tell(*dialog, shown);
        });
    if (auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties")))
        QObject::connect(properties, &QPushButton::clicked, dialog, [dialog, &shown] { tell(*dialog, shown); });
    return *dialog;
}

void print(QPrintPreviewDialog& preview, const Layout& layout, const std::shared_ptr<const ReportData>& data,
    const LaidOut& shown)
{
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    QPrintDialog& dialog = newDialog(preview, shown);
    if (pages)
        dialog.setMinMax(1, std::max(1, pages->pageCount()));
    tell(dialog, shown);
    if (ui::runModal(&dialog) != QDialog::Accepted)
        return;
    QPrinter& printer = *preview.printer();
    try {
        const Printed printed
            = printReport(printer, layout, data, { shown.pageLayout, pages ? pages->currentPage() : 0 });
        // The preview's printer keeps the paper its pages are laid out on;
        // the paper chosen was this job's.
        printer.setPageLayout(shown.pageLayout);
        if (!printed.file.isEmpty())
            ui::show(QStringLiteral("已打印到文件“%1”。").arg(QDir::toNativeSeparators(printed.file)),
                QStringLiteral("提示"), MsgIcon::Information, ui::Buttons::Ok, &preview);
        preview.accept();
    } catch (const std::exception& e) {
        // Nothing printed: told, and the preview stays for another try.
        printer.setPageLayout(shown.pageLayout);
        ui::showError(e, &preview);
    }
}

} // namespace

QString printDialogNote(QPrintDialog& dialog, const LaidOut& shown)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return printServerAnswers() ? QStringLiteral("没有可用的打印机（没有安装打印机），只能打印到文件。")
                                    : QStringLiteral("没有可用的打印机（连不上打印服务），只能打印到文件。");
    QStringList lines;
    const QPrinter& printer = *dialog.printer();
    if (printer.outputFormat() == QPrinter::NativeFormat && printerPaused(printer.printerName()))
        lines << QStringLiteral("打印机“%1”已暂停，任务将在打印机恢复后打印。").arg(printer.printerName());
    if (const QString fit = fitToPaper(chosenPaper(dialog), shown.page).told; !fit.isEmpty())
        lines << fit;
    return lines.join(u'\n');
}

void printsFromPreview(QPrintPreviewDialog& preview, const Layout& layout,
    const std::shared_ptr<const ReportData>& data, const LaidOut& shown)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != text)
            continue;
        // In place of Qt's print, which closes the preview whatever befell
        // the print; Ctrl+P prints as the button does.
        QObject::disconnect(action, SIGNAL(triggered(bool)), &preview, nullptr);
        QObject::connect(action, &QAction::triggered, &preview,
            [&preview, layout, data, &shown] { print(preview, layout, data, shown); });
        action->setShortcut(QKeySequence::Print);
        return;
    }
}

} // namespace vrmx::report
