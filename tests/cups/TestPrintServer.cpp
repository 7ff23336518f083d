// Printing from the preview to a real print server (a private cupsd with a
// PDF file queue, tests/cups/run-under-cups.sh), as the user does it: Ctrl+P,
// the print dialog's choices, 打印. The pages chosen are the pages printed,
// numbered as in the whole report, as often and in the order chosen, also
// into a file; the job is named by what is printed and its text reads as
// printed; a printer that does not take the job (rejecting, the server
// stopped, the printer deleted while the dialog was open) is told and the
// preview stays; no printer is told in the dialog; a paper narrower than the
// layout turns or scales the print, and the dialog says so.
#include "core/BusinessKind.h"
#include "core/report/ReportSource.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportPreview.h"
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

// What the user met printing.
struct Outcome {
    QStringList messages; // "title|text" of each message box
    bool previewOpen = false; // after the print, the preview still there
    bool stepsDone = false;
};

// Shows the preview as `show` does, presses Ctrl+P and takes `steps` in the
// print dialog (and the windows it opens) as they come; the message boxes
// are the program's, recorded and answered with OK.
Outcome printFromPreview(const std::function<void()>& show, QList<Step> steps)
{
    ui::MessageRecorder recorder;
    Outcome outcome;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!steps.isEmpty() && steps.first()(QApplication::activeModalWidget()))
            steps.removeFirst();
    });
    const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
        user.start(20);
        preview->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(preview));
        QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_P, Qt::ControlModifier);
        outcome.previewOpen = preview->isVisible();
        user.stop();
    });
    show();
    for (const ui::Message& m : std::as_const(recorder.messages))
        outcome.messages << m.title + u'|' + m.text;
    outcome.stepsDone = steps.isEmpty();
    return outcome;
}

Outcome printFromPreview(const Layout& rp, const std::shared_ptr<const ReportData>& data, QList<Step> steps)
{
    return printFromPreview([&] { Show报表(rp, data); }, std::move(steps));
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

    // A paper narrower than the layout, chosen in 属性: the dialog tells how
    // the print goes onto it, and it prints so, every column on the paper:
    // turned where the layout fits turned, else scaled down (a wide report
    // lies landscape already). A layout that fits is told nothing.
    void aNarrowPaperTurnsOrScales_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("note");
        QTest::newRow("a document on A5")
            << 10785 << int(QPageSize::A5) << QStringLiteral("纸张A5比报表窄，将改为横向打印。");
        QTest::newRow("a wide report on A5")
            << 15000 << int(QPageSize::A5) << QStringLiteral("纸张A5比报表窄，将缩小到76%打印。");
        QTest::newRow("a document on Letter") << 10785 << int(QPageSize::Letter) << QString();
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

private:
    std::optional<QTemporaryDir> m_out;
};

QTEST_MAIN(TestPrintServer)
#include "TestPrintServer.moc"
