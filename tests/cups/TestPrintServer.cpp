// Printing from the preview to a real print server (a private cupsd with a
// PDF file queue, tests/cups/run-under-cups.sh), as the user does it: Ctrl+P,
// the print dialog's choices, 打印. The pages chosen (a range, a page list)
// among the preview's are the pages printed, numbered as in the whole
// report, as often and in the order chosen, also into a file; on a
// printer's other paper the same pages, turned or scaled to fit, as the
// dialog says for the printer chosen; the job is named by what is printed,
// says its orientation and its text reads as printed; a printer that does
// not take the job (rejecting, the server stopped, the printer deleted while
// the dialog was open) is told and the preview stays; no printer, a paused
// printer are told in the dialog; a server back is offered at the next
// print.
#include "core/BusinessKind.h"
#include "core/report/ReportSource.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportPreview.h"
#include "core/ui/report/ReportPrinter.h"
#include "documents/ui/print/PrintDocument.h"
#include "support/ExternalTools.h"
#include "support/PrintServer.h"
#include "support/PrintedTexts.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

using namespace vrmx;
using namespace vrmx::report;
using namespace vrmx::test;

namespace {

const QString Queue = QStringLiteral("office");
const QString OtherQueue = QStringLiteral("other");
const QString SmallQueue = QStringLiteral("small");

// A report of `rows` lines under a title, "第 %p 页 共 %P 页" at the foot of
// every page; its lines hold ideographs whose radicals share their glyphs
// (日 子 金 页). `width` in twips: a document's 10785 by default.
Layout ledger(int width = 10785)
{
    Layout rp(QStringLiteral("RP台账"), QStringLiteral("库存台账"), false, width);
    rp.setJobName(QStringLiteral("库存明细表 2026-12-01至2026-12-31"));
    rp.section(1).setHeight(400).label(0, 0, width, 350, QStringLiteral("库存明细表")).points(15).bold();
    Section& detail = rp.section(3).setHeight(300);
    detail.field(0, 50, 3000, 200, QStringLiteral("名称")).setAlign(Align::Left);
    detail.label(3000, 50, 3000, 200, QStringLiteral("日期 子 金额"));
    // The right edge: "NO:" as a document has it there.
    detail.label(width - 1200, 50, 1200, 200, QStringLiteral("NO:末")).setAlign(Align::Right);
    pageNumbers(rp.section(4).setHeight(300), { 4000, 4567, 5134, 5701, 6268, 6835 });
    return rp;
}

std::shared_ptr<const ReportData> lines(int rows)
{
    Rowset set;
    set.columns = QStringList { QStringLiteral("名称") };
    for (int i = 1; i <= rows; ++i)
        set.rows.push_back({ QStringLiteral("第%1行货品").arg(i) });
    return makeData(QStringLiteral("x"), set);
}

// 16 pages on A4.
constexpr int LedgerRows = 780;

// A step of the user in a modal window: true once done.
using Step = std::function<bool(QWidget* modal)>;

// Whether a window is up as the user meets it: shown and on the screen,
// after what it does as it shows (Qt's dialogs fill their fields from the
// printer then).
bool isUp(QWidget* window)
{
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

// On the print dialog: one thing done to it.
Step onDialog(std::function<void(QPrintDialog&)> act)
{
    return [act](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!isUp(dialog))
            return false;
        act(*dialog);
        return true;
    };
}

// A button pressed once the step that presses it is over, so that the
// window it opens is met by the next step. The flag returned is set once the
// press has returned: the window it opened closed again and every handler
// of the click, the program's after Qt's, run.
std::shared_ptr<const bool> pressLater(QAbstractButton* button)
{
    auto returned = std::make_shared<bool>(false);
    QTimer::singleShot(0, button, [button, returned] {
        QTest::mouseClick(button, Qt::LeftButton);
        *returned = true;
    });
    return returned;
}

Step choosePrinter(const QString& name)
{
    return onDialog([name](QPrintDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        const int at = printers->findText(name);
        QVERIFY2(at >= 0, qPrintable(name));
        printers->setCurrentIndex(at);
    });
}

// "打印到文件(PDF)", the dialog's last printer, into `file`.
Step chooseFile(const QString& file)
{
    return onDialog([file](QPrintDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->count() - 1);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(name && name->isEnabled());
        name->setText(file);
    });
}

// 页数从 `from` 到 `to`, `copies` copies, 逐份打印 or not.
Step chooseRange(int from, int to, int copies, bool collate)
{
    return onDialog([=](QPrintDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
        dialog.findChild<QSpinBox*>(QStringLiteral("from"))->setValue(from);
        dialog.findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to);
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("to"))->value(), to);
        dialog.findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(copies);
        dialog.findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(collate);
    });
}

// The paper chosen in the dialog's 属性, and the press of 属性 over: the
// window closing hands the print dialog back before the program has told
// what the paper does to the print, and a step taken in between, as the
// user's timer may take one on a loaded machine, meets the note before.
QList<Step> choosePaper(QPageSize::PageSizeId paper)
{
    auto pressed = std::make_shared<std::shared_ptr<const bool>>();
    return { onDialog([pressed](QPrintDialog& dialog) {
                *pressed = pressLater(dialog.findChild<QPushButton*>(QStringLiteral("properties")));
            }),
        [paper](QWidget* modal) -> bool {
            auto* sizes = modal ? modal->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")) : nullptr;
            if (!sizes || qobject_cast<QPrintDialog*>(modal) || !isUp(modal))
                return false;
            for (int i = 0; i < sizes->count(); ++i)
                if (sizes->itemData(i).value<QPageSize>().id() == paper)
                    sizes->setCurrentIndex(i);
            [&] { QCOMPARE(sizes->currentData().value<QPageSize>().id(), paper); }();
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            pressLater(buttons->button(QDialogButtonBox::Ok));
            return true;
        },
        [pressed](QWidget*) { return **pressed; } };
}

// What the dialog's own line tells, where it shows.
QString noteIn(QPrintDialog& dialog)
{
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("打印提示"));
    return note && note->isVisibleTo(&dialog) ? note->text() : QString();
}

// The line read, and the dialog as the user sees it then.
Step readNote(QString& note)
{
    return onDialog([&note](QPrintDialog& dialog) {
        note = noteIn(dialog);
        screenshot(&dialog, QStringLiteral("打印-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    });
}

Step pressPrint()
{
    return onDialog(
        [](QPrintDialog& dialog) { pressLater(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)); });
}

// How the dialog stands: its height, the room below its buttons, its line.
struct DialogShape {
    int height = 0;
    int belowButtons = 0;
    QString note;
};

// The dialog's shape read, and the dialog as the user sees it then.
Step readShape(DialogShape& shape)
{
    return onDialog([&shape](QPrintDialog& dialog) {
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        shape = { dialog.height(), dialog.height() - buttons->mapTo(&dialog, QPoint(0, buttons->height())).y(),
            noteIn(dialog) };
        static int shot = 0;
        screenshot(&dialog,
            QStringLiteral("打印高度-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(++shot));
    });
}

// The dialog closed with its cancel button, after `before` is done.
Step pressCancel(std::function<void()> before = {})
{
    return onDialog([before](QPrintDialog& dialog) {
        if (before)
            before();
        pressLater(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    });
}

// The dialog's options shown ("选项 >>") where they are not.
void showOptions(QPrintDialog& dialog)
{
    if (dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->isVisible())
        return;
    for (QPushButton* options : dialog.findChildren<QPushButton*>())
        if (options->text().startsWith(QStringLiteral("选项")))
            QTest::mouseClick(options, Qt::LeftButton);
}

// The dialog's page list, "页数" with `pages` typed into its field, its
// options shown first, as the user must to reach it.
Step choosePages(const QString& pages)
{
    return onDialog([pages](QPrintDialog& dialog) {
        auto* listed = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* list = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        QVERIFY(listed && list);
        showOptions(dialog);
        QVERIFY(listed->isVisible());
        listed->setChecked(true);
        QVERIFY(list->isEnabled());
        list->setText(pages);
    });
}

// What the user met printing.
struct Outcome {
    QStringList messages; // "title|text" of each message box of the program
    QStringList refusals; // "title|text" of each box of the print dialog itself
    bool previewOpen = false; // after the print, the preview still there
    bool stepsDone = false;
};

// Shows the preview as `show` does, presses Ctrl+P (`presses` times, while
// the preview stays) and takes `steps` in the print dialog (and the windows
// it opens) as they come; the message boxes are the program's, recorded and
// answered with OK. A box of the print dialog itself (Qt's refusal of a
// field) is read and closed, and the dialog after it closed unprinted.
Outcome printFromPreview(const std::function<void()>& show, QList<Step> steps, int presses = 1)
{
    ui::MessageRecorder recorder;
    Outcome outcome;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            outcome.refusals << box->windowTitle() + u'|' + box->text();
            box->reject();
            steps = { pressCancel() };
            return;
        }
        if (!steps.isEmpty() && steps.first()(modal))
            steps.removeFirst();
    });
    const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
        user.start(20);
        for (int n = 0; n < presses && preview->isVisible(); ++n) {
            preview->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(preview));
            QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_P, Qt::ControlModifier);
        }
        outcome.previewOpen = preview->isVisible();
        user.stop();
    });
    show();
    for (const ui::Message& m : std::as_const(recorder.messages))
        outcome.messages << m.title + u'|' + m.text;
    outcome.stepsDone = steps.isEmpty();
    return outcome;
}

Outcome printFromPreview(
    const Layout& rp, const std::shared_ptr<const ReportData>& data, QList<Step> steps, int presses = 1)
{
    return printFromPreview([&] { Show报表(rp, data); }, std::move(steps), presses);
}

// The rows each page of a printout holds, first to last: "49-96".
QStringList rowsOf(const QString& pdf)
{
    QStringList rows;
    const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    static const QRegularExpression row(QStringLiteral("第(\\d+)行货品"));
    for (const QString& page : pages) {
        QStringList numbers;
        for (const QRegularExpressionMatch& m : row.globalMatch(page))
            numbers << m.captured(1);
        rows << (numbers.isEmpty() ? QString() : numbers.first() + u'-' + numbers.last());
    }
    return rows;
}

// The size of each page of a PDF as it is shown (turned as the page says),
// in points: "612x792".
QStringList pageSizesOf(const QString& pdf)
{
    const QString info = runProgram(QStringLiteral("pdfinfo"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99"), pdf });
    static const QRegularExpression page(
        QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts.*\\n.*Page +\\d+ rot: +(\\d+)"));
    QStringList sizes;
    for (const QRegularExpressionMatch& m : page.globalMatch(info)) {
        const bool across = m.captured(3).toInt() % 180 != 0;
        const QString w = QString::number(qRound(m.captured(1).toDouble()));
        const QString h = QString::number(qRound(m.captured(2).toDouble()));
        sizes << (across ? h + u'x' + w : w + u'x' + h);
    }
    return sizes;
}

// The page numbers a printout's pages carry, in their order: "2/16".
QStringList pageNumbersOf(const QString& pdf)
{
    QStringList numbers;
    const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    static const QRegularExpression number(QStringLiteral("第(\\d+)页共(\\d+)页"));
    for (const QString& page : pages) {
        const auto m = number.match(page);
        numbers << (m.hasMatch() ? m.captured(1) + u'/' + m.captured(2) : QStringLiteral("?"));
    }
    return numbers;
}

} // namespace

class TestPrintServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!PrintServer::isOurs())
            QSKIP("runs under tests/cups/run-under-cups.sh");
    }

    void init()
    {
        m_out.emplace();
        PrintServer::addQueue(Queue, m_out->filePath(QStringLiteral("office.pdf")), true);
    }

    void cleanup()
    {
        PrintServer::start(); // where a test stopped it
        PrintServer::removeQueue(Queue);
        PrintServer::removeQueue(OtherQueue);
        PrintServer::removeQueue(SmallQueue);
    }

    // 页数从 2 到 3, two copies: those two pages of the whole report, each
    // numbered of 16, twice, as whole sets or page by page; on the printer
    // the job named by the report and its range and holding the characters
    // printed; into a file the same pages, and the user told where it went.
    void theRangeChosenIsPrinted_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("pages");
        const QStringList sets { "2/16", "3/16", "2/16", "3/16" };
        const QStringList byPage { "2/16", "2/16", "3/16", "3/16" };
        QTest::newRow("printer, collated") << false << true << sets;
        QTest::newRow("printer, page by page") << false << false << byPage;
        QTest::newRow("file, collated") << true << true << sets;
        QTest::newRow("file, page by page") << true << false << byPage;
    }
    void theRangeChosenIsPrinted()
    {
        QFETCH(bool, toFile);
        QFETCH(bool, collate);
        QFETCH(QStringList, pages);
        const QString file = m_out->filePath(QStringLiteral("库存明细表.pdf"));
        const Outcome outcome = printFromPreview(ledger(), lines(LedgerRows),
            { toFile ? chooseFile(file) : choosePrinter(Queue), chooseRange(2, 3, 2, collate), pressPrint() });
        QVERIFY(outcome.stepsDone);
        QVERIFY(!outcome.previewOpen);
        const QStringList printed = PrintServer::jobsPrinted(Queue);
        const QString paper = toFile ? file : m_out->filePath(QStringLiteral("office.pdf"));
        if (toFile) {
            QCOMPARE(outcome.messages, QStringList { QStringLiteral("提示|已打印到文件“%1”。").arg(file) });
            QCOMPARE(printed, QStringList());
        } else {
            QCOMPARE(outcome.messages, QStringList());
            QCOMPARE(printed, QStringList { QStringLiteral("库存明细表 2026-12-01至2026-12-31 第2-3页") });
        }
        pdfPictures(paper, QStringLiteral("页数-%1").arg(QString::fromLatin1(QTest::currentDataTag())), 50, true);
        QCOMPARE(pageNumbersOf(paper), pages);
        const QString text = pdfText(paper);
        QVERIFY2(text.contains(QStringLiteral("第49行货品日期子金额")), qPrintable(text));
        for (const QChar radical : QStringLiteral("⽇⼦⾦⻚"))
            QVERIFY2(!text.contains(radical), qPrintable(text));
    }

    // A printer holding another paper than the preview's A4: 页数从 2 到 3
    // prints the preview's pages 2 and 3, the same rows, numbered of 16, each
    // on the printer's paper, scaled to fit it whole; the dialog says so.
    void thePreviewsPagesOnAnyPaper_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("note");
        QTest::newRow("Letter") << "Letter"
                                << "612x792" << QStringLiteral("纸张Letter比报表的页面短，将缩小到93%打印。");
        QTest::newRow("A5") << "A5"
                            << "420x595" << QStringLiteral("纸张A5比报表窄，将缩小到67%打印。");
    }
    void thePreviewsPagesOnAnyPaper()
    {
        QFETCH(QString, paper);
        QFETCH(QString, size);
        QFETCH(QString, note);
        const QString printed = m_out->filePath(QStringLiteral("other.pdf"));
        PrintServer::addQueue(OtherQueue, printed, false, paper);
        const Layout rp = ledger();
        const auto data = lines(LedgerRows);
        // The pages as the preview shows them.
        const QString shown = m_out->filePath(QStringLiteral("shown.pdf"));
        writePdf(rp, data, shown);
        QString told;
        const Outcome outcome = printFromPreview(
            rp, data, { choosePrinter(OtherQueue), chooseRange(2, 3, 1, true), readNote(told), pressPrint() });
        QVERIFY(outcome.stepsDone);
        QCOMPARE(outcome.messages, QStringList());
        QCOMPARE(PrintServer::jobsPrinted(OtherQueue).size(), 1);
        pdfPictures(printed, QStringLiteral("纸张页-%1").arg(paper), 50);
        QCOMPARE(pageNumbersOf(printed), (QStringList { "2/16", "3/16" }));
        QCOMPARE(rowsOf(printed), rowsOf(shown).mid(1, 2));
        QCOMPARE(pageSizesOf(printed), (QStringList { size, size }));
        const QStringList wh = size.split(u'x');
        const QRectF sheet(0, 0, wh.at(0).toDouble(), wh.at(1).toDouble());
        for (int page = 1; page <= 2; ++page)
            for (const PdfWord& w : pdfWords(printed, page))
                QVERIFY2(sheet.contains(w.box), qPrintable(w.text));
        QCOMPARE(told, note);
    }

    // The dialog's line follows the printer chosen and its paper: another
    // printer's own paper, a paper chosen in its 属性, and back to a printer
    // whose paper holds the page.
    void theNoteFollowsThePrinter()
    {
        PrintServer::addQueue(
            OtherQueue, m_out->filePath(QStringLiteral("other.pdf")), false, QStringLiteral("Letter"));
        PrintServer::addQueue(SmallQueue, m_out->filePath(QStringLiteral("small.pdf")), false, QStringLiteral("A5"));
        QStringList told(5);
        QList<Step> steps { readNote(told[0]), choosePrinter(OtherQueue), readNote(told[1]), choosePrinter(SmallQueue),
            readNote(told[2]) };
        steps << choosePaper(QPageSize::Letter) << readNote(told[3]) << choosePrinter(Queue) << readNote(told[4])
              << pressCancel();
        const Outcome outcome = printFromPreview(ledger(), lines(10), steps);
        QVERIFY(outcome.stepsDone);
        QCOMPARE(told,
            (QStringList { QString(), QStringLiteral("纸张Letter比报表的页面短，将缩小到93%打印。"),
                QStringLiteral("纸张A5比报表窄，将缩小到67%打印。"),
                QStringLiteral("纸张Letter比报表的页面短，将缩小到93%打印。"), QString() }));
        QCOMPARE(outcome.messages, QStringList());
    }

    // The dialog's page list: those pages of the report, each once, in the
    // report's order, numbered of 16; the job named by them.
    void aPageListIsPrinted_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("one page") << "2" << QStringList { "2/16" };
        QTest::newRow("a range") << "4-5" << QStringList { "4/16", "5/16" };
        QTest::newRow("a list") << "2,4-5" << QStringList { "2/16", "4/16", "5/16" };
    }
    void aPageListIsPrinted()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, pages);
        const Outcome outcome
            = printFromPreview(ledger(), lines(LedgerRows), { choosePrinter(Queue), choosePages(list), pressPrint() });
        QCOMPARE(outcome.refusals, QStringList());
        QVERIFY(outcome.stepsDone);
        QCOMPARE(outcome.messages, QStringList());
        QVERIFY(!outcome.previewOpen);
        QCOMPARE(PrintServer::jobsPrinted(Queue),
            QStringList { QStringLiteral("库存明细表 2026-12-01至2026-12-31 第%1页").arg(list) });
        QCOMPARE(pageNumbersOf(m_out->filePath(QStringLiteral("office.pdf"))), pages);
    }

    // The print server stopped as the preview opens: its first print dialog
    // offers a file alone and says why; the server started again, the next
    // print dialog of the same preview offers its printers, and prints.
    void aServerBackIsOfferedAtTheNextDialog()
    {
        PrintServer::stop();
        QString first;
        const Outcome outcome = printFromPreview(ledger(), lines(10),
            { readNote(first), pressCancel([] { PrintServer::start(); }), choosePrinter(Queue), pressPrint() }, 2);
        QVERIFY(outcome.stepsDone);
        QCOMPARE(first, QStringLiteral("没有可用的打印机（连不上打印服务），只能打印到文件。"));
        QCOMPARE(outcome.messages, QStringList());
        QVERIFY(!outcome.previewOpen);
        QCOMPARE(PrintServer::jobsPrinted(Queue), QStringList { QStringLiteral("库存明细表 2026-12-01至2026-12-31") });
    }

    // A paused printer: the dialog says so before the user prints; the job
    // is queued, the preview closes as after any print, and the job prints
    // once the printer is resumed.
    void aPausedPrinterIsTold()
    {
        PrintServer::pause(Queue);
        QString told;
        const Outcome outcome
            = printFromPreview(ledger(), lines(10), { choosePrinter(Queue), readNote(told), pressPrint() });
        QVERIFY(outcome.stepsDone);
        QCOMPARE(told, QStringLiteral("打印机“office”已暂停，任务将在打印机恢复后打印。"));
        QCOMPARE(outcome.messages, QStringList());
        QVERIFY(!outcome.previewOpen);
        QCOMPARE(PrintServer::jobsPending(Queue), 1);
        PrintServer::resume(Queue);
        QCOMPARE(PrintServer::jobsPrinted(Queue), QStringList { QStringLiteral("库存明细表 2026-12-01至2026-12-31") });
    }

    // The job says whether its pages lie landscape, as they are painted: a
    // document upright, a wide report turned.
    void theJobSaysItsOrientation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("landscape");
        QTest::newRow("upright") << 10785 << "false";
        QTest::newRow("turned") << 15000 << "true";
    }
    void theJobSaysItsOrientation()
    {
        QFETCH(int, width);
        QFETCH(QString, landscape);
        const Outcome outcome = printFromPreview(ledger(width), lines(10), { choosePrinter(Queue), pressPrint() });
        QVERIFY(outcome.stepsDone);
        QCOMPARE(PrintServer::jobsPrinted(Queue).size(), 1);
        QCOMPARE(PrintServer::newestJobOption(Queue, QStringLiteral("landscape")), landscape);
    }

    // The printer cannot take the job: rejecting jobs, the server stopped or
    // the printer deleted while the dialog is open. The user reads that
    // nothing was printed and why, under the usual title; the preview stays
    // for another printer; no job is anywhere.
    void aFailedPrintIsTold_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("why");
        QTest::newRow("rejecting jobs") << "reject" << QStringLiteral("打印机拒绝新的打印任务");
        QTest::newRow("printer deleted") << "delete" << QStringLiteral("打印服务中已没有这台打印机");
        QTest::newRow("server stopped") << "stop" << QStringLiteral("连不上打印服务");
    }
    void aFailedPrintIsTold()
    {
        QFETCH(QString, what);
        QFETCH(QString, why);
        const Step damage = onDialog([what](QPrintDialog&) {
            if (what == QLatin1String("reject"))
                PrintServer::reject(Queue);
            else if (what == QLatin1String("stop"))
                PrintServer::stop();
            else
                PrintServer::removeQueue(Queue);
        });
        const Outcome outcome = printFromPreview(ledger(), lines(10), { choosePrinter(Queue), damage, pressPrint() });
        QVERIFY(outcome.stepsDone);
        QCOMPARE(outcome.messages,
            QStringList { QStringLiteral("错误提示|打印机“office”没有接受打印任务（%1），没有打印。").arg(why) });
        QVERIFY(outcome.previewOpen);
        PrintServer::start();
        if (what == QLatin1String("delete"))
            PrintServer::addQueue(Queue, m_out->filePath(QStringLiteral("office.pdf")));
        QCOMPARE(PrintServer::jobsPrinted(Queue), QStringList());
        QVERIFY(!QFile::exists(m_out->filePath(QStringLiteral("office.pdf"))));
    }

    // No printer installed, or no print server: the dialog says so before
    // the user chooses, and a print to a file says where the file went.
    void noPrinterIsTold_data()
    {
        QTest::addColumn<bool>("serverStopped");
        QTest::addColumn<QString>("note");
        QTest::newRow("none installed") << false
                                        << QStringLiteral("没有可用的打印机（没有安装打印机），只能打印到文件。");
        QTest::newRow("no server") << true << QStringLiteral("没有可用的打印机（连不上打印服务），只能打印到文件。");
    }
    void noPrinterIsTold()
    {
        QFETCH(bool, serverStopped);
        QFETCH(QString, note);
        PrintServer::removeQueue(Queue);
        if (serverStopped)
            PrintServer::stop();
        const QString file = m_out->filePath(QStringLiteral("报表.pdf"));
        QString told;
        const Outcome outcome
            = printFromPreview(ledger(), lines(10), { readNote(told), chooseFile(file), pressPrint() });
        PrintServer::start();
        PrintServer::addQueue(Queue, m_out->filePath(QStringLiteral("office.pdf")));
        QVERIFY(outcome.stepsDone);
        QCOMPARE(told, note);
        QCOMPARE(outcome.messages, QStringList { QStringLiteral("提示|已打印到文件“%1”。").arg(file) });
        QCOMPARE(pdfPages(file), 1);
        QVERIFY(!outcome.previewOpen);
    }

    // A paper that does not hold the preview's page, chosen in 属性: the
    // dialog tells how the print goes onto it, and it prints so, every column
    // on the paper: turned where the page fits turned (a short document:
    // aDocumentOnA5), else scaled down (a wide report lies landscape
    // already). A paper that holds it is told nothing.
    void aNarrowPaperTurnsOrScales_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("note");
        QTest::newRow("a ledger on A5") << 10785 << int(QPageSize::A5)
                                        << QStringLiteral("纸张A5比报表窄，将缩小到67%打印。");
        QTest::newRow("a wide report on A5")
            << 15000 << int(QPageSize::A5) << QStringLiteral("纸张A5比报表窄，将缩小到66%打印。");
        QTest::newRow("a ledger on Letter")
            << 10785 << int(QPageSize::Letter) << QStringLiteral("纸张Letter比报表的页面短，将缩小到93%打印。");
        QTest::newRow("a ledger on A4") << 10785 << int(QPageSize::A4) << QString();
    }
    void aNarrowPaperTurnsOrScales()
    {
        QFETCH(int, width);
        QFETCH(int, paper);
        QFETCH(QString, note);
        QString told;
        QList<Step> steps { choosePrinter(Queue) };
        steps << choosePaper(QPageSize::PageSizeId(paper)) << readNote(told) << pressPrint();
        const Outcome outcome = printFromPreview(ledger(width), lines(10), steps);
        QVERIFY(outcome.stepsDone);
        QCOMPARE(told, note);
        QCOMPARE(outcome.messages, QStringList());
        PrintServer::jobsPrinted(Queue);
        const QString printed = m_out->filePath(QStringLiteral("office.pdf"));
        pdfPictures(printed, QStringLiteral("纸张-%1").arg(QString::fromLatin1(QTest::currentDataTag())), 50, true);
        // Every word within the page, the right edge's too.
        const QList<PdfWord> words = pdfWords(printed);
        const QSizeF page = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
        const QRectF sheet(QPointF(0, 0), note.contains(QStringLiteral("横向")) ? page.transposed() : page);
        QStringList texts;
        for (const PdfWord& w : words) {
            texts << w.text;
            QVERIFY2(sheet.contains(w.box) || sheet.transposed().contains(w.box), qPrintable(w.text));
        }
        QVERIFY2(texts.join(QString()).contains(QStringLiteral("NO:末")), qPrintable(texts.join(u' ')));
    }

    // A purchase receipt printed by its window's print on A5: turned, every
    // column and the number on the paper, the job named by the document.
    void aDocumentOnA5()
    {
        TestDb t;
        t.warehouse(QStringLiteral("东仓"));
        t.goods(QStringLiteral("A01"), QStringLiteral("螺丝 M6×20"), QStringLiteral("个"));
        t.goods(QStringLiteral("T01"), QStringLiteral("活动扳手 10寸"), QStringLiteral("把"));
        const QString number = QStringLiteral("CG-2026-12-13-0004");
        t.document(number, QDate(2026, 12, 13), QStringLiteral("东仓"), QStringLiteral("采购收货"),
            QStringLiteral("入库"), QStringLiteral("宏达五金厂"),
            { { QStringLiteral("A01"), 0.35, 1200, 420 }, { QStringLiteral("T01"), 25.5, 12, 306 } });
        QString told;
        QList<Step> steps { choosePrinter(Queue) };
        steps << choosePaper(QPageSize::A5) << readNote(told) << pressPrint();
        const Outcome outcome = printFromPreview(
            [&] { QVERIFY(documents::ui::打印单据(*kinds::byType(QStringLiteral("采购收货")), number, nullptr)); },
            steps);
        QVERIFY(outcome.stepsDone);
        QCOMPARE(told, QStringLiteral("纸张A5比报表窄，将改为横向打印。"));
        QCOMPARE(PrintServer::jobsPrinted(Queue), QStringList { QStringLiteral("采购收货单 ") + number });
        const QString printed = m_out->filePath(QStringLiteral("office.pdf"));
        pdfPictures(printed, QStringLiteral("采购收货单-A5"), 100, true);
        const QSizeF page = QPageSize(QPageSize::A5).size(QPageSize::Point);
        QString text;
        for (const PdfWord& w : pdfWords(printed)) {
            text += w.text;
            QVERIFY2(
                QRectF(QPointF(0, 0), page).contains(w.box) || QRectF(QPointF(0, 0), page.transposed()).contains(w.box),
                qPrintable(w.text));
        }
        for (const QString& shown : { QStringLiteral("采购收货单"), QStringLiteral("数量"), QStringLiteral("金额"),
                 QStringLiteral("NO:"), number, QStringLiteral("726.00") })
            QVERIFY2(text.contains(shown), qPrintable(shown + u'\n' + text));
    }

    // The dialog's height follows its line both ways: a printer whose paper
    // needs the line grows the dialog by it, the next one that needs none
    // gives the room back (no blank strip above the buttons), and again.
    void theDialogsHeightFollowsItsNote_data()
    {
        QTest::addColumn<bool>("options");
        QTest::newRow("options hidden") << false;
        QTest::newRow("options shown") << true;
    }
    void theDialogsHeightFollowsItsNote()
    {
        QFETCH(bool, options);
        PrintServer::addQueue(SmallQueue, m_out->filePath(QStringLiteral("small.pdf")), false, QStringLiteral("A5"));
        QList<DialogShape> shapes(4);
        const Outcome outcome = printFromPreview(ledger(), lines(10),
            { onDialog([options](QPrintDialog& dialog) {
                 if (options)
                     showOptions(dialog);
             }),
                choosePrinter(Queue), readShape(shapes[0]), choosePrinter(SmallQueue), readShape(shapes[1]),
                choosePrinter(Queue), readShape(shapes[2]), choosePrinter(SmallQueue), readShape(shapes[3]),
                pressCancel() });
        QVERIFY(outcome.stepsDone);
        QCOMPARE(shapes[0].note, QString());
        QCOMPARE(shapes[1].note, QStringLiteral("纸张A5比报表窄，将缩小到67%打印。"));
        QVERIFY2(shapes[1].height > shapes[0].height, qPrintable(QString::number(shapes[1].height)));
        QCOMPARE(shapes[2].height, shapes[0].height);
        QCOMPARE(shapes[3].height, shapes[1].height);
        for (const DialogShape& shape : shapes)
            QCOMPARE(shape.belowButtons, shapes[0].belowButtons);
    }

    // A page list typed for a printer, then 打印到文件 chosen, which greys
    // the list out: the list is dropped, all pages chosen as the dialog
    // shows, and the print goes to the file whole, whatever the list said.
    void aPageListGreyedOutForAFileDoesNotBlockThePrint_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("a list that is none") << "2,x";
        QTest::newRow("a list") << "2,4-5";
    }
    void aPageListGreyedOutForAFileDoesNotBlockThePrint()
    {
        QFETCH(QString, list);
        const QString file = m_out->filePath(QStringLiteral("库存明细表.pdf"));
        bool allChosen = false;
        QString listLeft = QStringLiteral("?");
        const Step readRange = onDialog([&](QPrintDialog& dialog) {
            allChosen = dialog.findChild<QRadioButton*>(QStringLiteral("printAll"))->isChecked();
            listLeft = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))->text();
            screenshot(&dialog, QStringLiteral("打印到文件-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        });
        const Outcome outcome = printFromPreview(
            ledger(), lines(LedgerRows), { choosePrinter(Queue), choosePages(list), chooseFile(file), readRange, pressPrint() });
        QCOMPARE(outcome.refusals, QStringList());
        QVERIFY(outcome.stepsDone);
        QVERIFY(allChosen);
        QCOMPARE(listLeft, QString());
        QCOMPARE(outcome.messages, QStringList { QStringLiteral("提示|已打印到文件“%1”。").arg(file) });
        QVERIFY(!outcome.previewOpen);
        QCOMPARE(pdfPages(file), 16);
    }

private:
    std::optional<QTemporaryDir> m_out;
};

QTEST_MAIN(TestPrintServer)
#include "TestPrintServer.moc"
