/*
 * Drives the goods period-report windows through their menu commands and checks what the user
 * would see: grid rows, red and bold cells, label alignment, the category combo and date edits,
 * PDF printouts and workbook exports. QtTest runs init before every test function, and init gives
 * each one a fresh database filled by the goods report fixture and a newly opened main window.
 * Cleanup clears the PDF folder and the export directory variable, then closes the window, so no
 * test inherits another's output paths. The helpers shown, looks and pick read or drive child
 * widgets by object name. current returns the report window in the active MDI subwindow, so every
 * check follows the window opened last.
 */
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportGridModel.h"
#include "core/ui/report/ReportPreview.h"
#include "reports/ui/PeriodReportWindow.h"
#include "support/ExternalTools.h"
#include "support/GoodsReportFixture.h"
#include "support/ReportTexts.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vrmx;
using reports::ui::PeriodReportWindow;

namespace {

// User rights passed to openDatabase for the "tester" user in init; every test gets the same list.
const QStringList kRights { QStringLiteral("采购报表"), QStringLiteral("销售报表"), QStringLiteral("物品领用报表"),
    QStringLiteral("产品入库报表"), QStringLiteral("货品组装报表") };

// The grid as the user reads it: the rows below the header, cells joined by "|".
QStringList shown(PeriodReportWindow* w)
{
    // The cast takes the MSF view's model to be a ReportGridModel, which is needed for
    // headerRowCount; gridRows skips that many top rows, so index 0 of the result is the first
    // data row.
    const auto* model
        = static_cast<const ui::ReportGridModel*>(w->findChild<QTableView*>(QStringLiteral("MSF"))->model());
    return test::gridRows(*model, model->headerRowCount());
}

// The looks of the cells of a row that are red or bold, as "column:red", "column:bold".
QStringList looks(PeriodReportWindow* w, int row)
{
    // Rows here are model rows, which count the header row, so they sit one below the indexes of
    // shown: the return line at shown(w).at(1) is checked as looks(w, 2).
    const QAbstractItemModel* model = w->findChild<QTableView*>(QStringLiteral("MSF"))->model();
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex i = model->index(row, c);
        // Only pure red counts; a cell with no ForegroundRole yields a default brush whose color
        // is black, so plain cells add nothing.
        if (i.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0))
            cells << QStringLiteral("%1:red").arg(c);
        // A cell that is both red and bold gives two entries, red first, and the list is ordered
        // by column.
        if (i.data(Qt::FontRole).value<QFont>().bold())
            cells << QStringLiteral("%1:bold").arg(c);
    }
    return cells;
}

// If the text is absent, findText gives -1, which clears the selection, and activated is then sent
// with -1.
void pick(PeriodReportWindow* w, const QString& category)
{
    auto* list = w->findChild<QComboBox*>(QStringLiteral("cmb类别"));
    list->setCurrentIndex(list->findText(category));
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so it is
    // emitted here to imitate the user's choice.
    emit list->activated(list->currentIndex());
}

} // namespace

// The private MainWindowFixture base supplies startUpMainWindows, openDatabase, m_db, m_main and
// the open and close helpers the slots use.
class TestGoodsReportWindows : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUpMainWindows();
        // A fixed today keeps the default dates stable; the printouts expect the period 2024/3/1
        // to 2024/3/31.
        Clock::setToday(QDate(2024, 3, 31));
    }

    void init()
    {
        openDatabase(QStringLiteral("tester"), kRights);
        test::goodsReportFixture(*m_db);
        // The printout titles start with this company name, for example 星河贸易货品采购汇总表.
        Session::app().GSname = QStringLiteral("星河贸易");
        Session::app().YHname = QStringLiteral("tester");
        openMainWindow(QSize(1100, 700));
    }

    void cleanup()
    {
        report::setPdfFolder(QString());
        qunsetenv("VRMX_EXPORT_DIR");
        closeMainWindow();
    }

    // Each row gives the menu command, whether an export button Command2 must exist, and the first
    // and total rows as shown() renders them; detail totals put the label further right and end it
    // with a full-width colon.
    void opensComputed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("total");
        QTest::newRow("purchase summary") << "menu商品采购汇总表" << true << "G1|螺丝 M6|个|130.00|325.01"
                                          << "||合计|134.5|657.36";
        QTest::newRow("purchase detail") << "menu商品采购明细表" << true
                                         << "G1|螺丝 M6|采购收货|2024/3/1|乙供应商|2.50|40.00|100.01"
                                         << "|||||合计：|134.5|657.36";
        QTest::newRow("sales summary") << "menu商品销售汇总表" << true << "G1|螺丝 M6|个|15.00|60.00"
                                       << "||合计|17|75.00";
        QTest::newRow("sales detail") << "menu商品销售明细表" << true
                                      << "G1|螺丝 M6|销售出货|2024/3/8|丙客户|4.00|20.00|80.00"
                                      << "|||||合计：|17|75.00";
        QTest::newRow("gross profit by goods") << "menu按商品" << false << "G1|螺丝 M6|个|60.00|37.50|22.50"
                                               << "||合计|75.00|57.50|17.50";
        QTest::newRow("gross profit lines")
            << "menu销售毛利明细表" << false << "G1|螺丝 M6|销售出货|2024/3/8|丙客户|20|4|2.5|80.00|50.00|30.00"
            << "|||||合计：|||75.00|57.50|17.50";
        QTest::newRow("production summary") << "menu产品汇总表" << true << "G2|电机|台|3.00|840.00"
                                            << "||合计|3|840.00";
        QTest::newRow("production detail")
            << "menu产品明细表" << true << "G2|电机|产品入库|2024/3/28|生产部|280.00|3.00|840.00"
            << "|||||合计：|3|840.00";
        QTest::newRow("requisition summary") << "menu领料单货品汇总表" << true << "G1|螺丝 M6|个|28.50|71.25"
                                             << "||合计|28.5|71.25";
        QTest::newRow("requisition detail")
            << "menu领料单货品明细表" << true << "G1|螺丝 M6|领用出库|2024/3/10|生产部|2.50|30.00|75.00"
            << "|||||合计：|28.5|71.25";
        // The assembly detail's disassembly line carries -3 and -7.50, and its total of 0.5 and
        // 292.50 is exactly the summary's 3.5 and 300.00 minus that line.
        QTest::newRow("assembly summary") << "menu货品组装汇总表" << false << "G2|电机|台|1|280.00"
                                          << "||合计|3.5|300.00";
        QTest::newRow("assembly detail") << "menu货品组装明细表" << false
                                         << "G1|螺丝 M6|货品拆卸|2024/3/23|分仓|2.5|-3|-7.50"
                                         << "|||||合计：|0.5|292.50";
    }
    // Checks the caption against the command table, the category combo's default and its three
    // entries, and that Command2 exists exactly when exports says so and has no text.
    void opensComputed()
    {
        QFETCH(QString, command);
        QFETCH(bool, exports);
        QFETCH(QString, first);
        QFETCH(QString, total);
        m_main->run(command);
        auto* w = current();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), commands::windowCaption(w->objectName()));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("货品类别："));
        auto* categories = w->findChild<QComboBox*>(QStringLiteral("cmb类别"));
        QCOMPARE(categories->currentText(), QStringLiteral("所有类别"));
        QCOMPARE(categories->count(), 3);
        QVERIFY(w->findChild<QToolButton*>(QStringLiteral("Command1")));
        auto* exportButton = w->findChild<QToolButton*>(QStringLiteral("Command2"));
        QCOMPARE(bool(exportButton), exports);
        if (exportButton)
            QVERIFY(exportButton->text().isEmpty());
        const QStringList rows = shown(w);
        QCOMPARE(rows.first(), first);
        QCOMPARE(rows.last(), total);
        // The label column comes from the expected total text: "||合计|134.5|657.36" gives column 2,
        // and the detail form "|||||合计：|..." gives column 5. Passing rows.size() to looks reaches
        // the total row because of the one header row.
        const int label = int(total.split(QLatin1Char('|')).indexOf(QRegularExpression(QStringLiteral("合计.*"))));
        QVERIFY(looks(w, int(rows.size())).contains(QStringLiteral("%1:bold").arg(label)));
        // The label stands at the bottom right of its cell.
        const QModelIndex labelCell
            = w->findChild<QTableView*>(QStringLiteral("MSF"))->model()->index(int(rows.size()), label);
        // Alignment is compared as a whole int, so any extra flag fails the check.
        QCOMPARE(labelCell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignBottom));
    }

    // setDate emits dateChanged, and the grid is checked right after each change with no further
    // signal.
    void datesAndCategories()
    {
        m_main->run(QStringLiteral("menu商品采购汇总表"));
        auto* w = current();
        pick(w, QStringLiteral("机电"));
        // Category 机电 leaves only G2 and the total row.
        QCOMPARE(shown(w), (QStringList { "G2|电机|台|1.00|300.00", "||合计|1|300.00" }));
        w->findChild<QDateEdit*>(QStringLiteral("DT2"))->setDate(QDate(2024, 4, 30));
        // Moving the end date to 2024-04-30 adds April's purchase: 1 unit becomes 2, and 300.00
        // becomes 610.00.
        QCOMPARE(shown(w), (QStringList { "G2|电机|台|2.00|610.00", "||合计|2|610.00" }));
        pick(w, QStringLiteral("所有类别"));
        // Back to all categories: G1, G2, G3 and the total row.
        QCOMPARE(shown(w).size(), 4);
        w->findChild<QDateEdit*>(QStringLiteral("DT1"))->setDate(QDate(2024, 4, 3));
        // A start date of 2024-04-03 leaves no lines, only a zero total row.
        QCOMPARE(shown(w), QStringList { QStringLiteral("||合计|0|0.00") });
    }

    void returnLinesShowRed()
    {
        // The sale line at model row 1 has no looks, the return line at model row 2 is red in its
        // quantity and three amount columns (5, 8, 9, 10), and the total at model row 7 is bold in
        // the same columns.
        m_main->run(QStringLiteral("menu销售毛利明细表"));
        auto* w = current();
        QCOMPARE(shown(w).at(1), QStringLiteral("G1|螺丝 M6|销售退货|2024/3/20|丙客户|-5|4|2.5|-20.00|-12.50|-7.50"));
        QCOMPARE(looks(w, 2), (QStringList { "5:red", "8:red", "9:red", "10:red" }));
        QVERIFY(looks(w, 1).isEmpty());
        QCOMPARE(looks(w, 7), (QStringList { "5:bold", "8:bold", "9:bold", "10:bold" }));
    }

    void printouts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("layout");
        // Because blanks are removed, 螺丝 M6 is matched as 螺丝M6.
        QTest::addColumn<QStringList>("lines"); // lines of the printout, blanks taken out
        QTest::newRow("purchase summary")
            << "menu商品采购汇总表" << QString() << "RP货品汇总表"
            << QStringList { "星河贸易货品采购汇总表", "起始日期2024/3/1终止日期2024/3/31第1页共1页",
                   "货品编码品名规格计量单位数量金额", "G1螺丝M6个130.00￥325.01", "G2电机台1.00￥300.00",
                   "G3O'Brien扳手50%_把3.50￥32.35", "合计：数量134.50金额￥657.36" };
        QTest::newRow("requisition detail")
            << "menu领料单货品明细表" << QString() << "RP货品明细表"
            << QStringList { "星河贸易领用物品明细表", "起始日期2024/3/1终止日期2024/3/31第1页共1页",
                   "货品编码：G1品名规格：螺丝M6计量单位：个", "业务类型开单日期领用部门单价数量金额",
                   "领用退回2024/3/16生产部￥2.504.00￥10.00", "合计：28.571.25" };
        // With category 机电 only G2 prints; one unit sold and one returned, both at 450.00, net to
        // 0 and 0.00 in the total line.
        QTest::newRow("sales detail at selling prices")
            << "menu商品销售明细表"
            << "机电"
            << "RP货品明细表"
            << QStringList { "星河贸易商品销售明细表", "货品编码：G2品名规格：电机计量单位：台",
                   "业务类型开单日期客户单价数量金额", "销售出货2024/3/8丙客户￥450.001.00￥450.00",
                   "销售退货2024/3/22丁客户￥450.001.00￥450.00", "合计：00.00" };
        QTest::newRow("gross profit by goods")
            << "menu按商品" << QString() << "RP商品毛利汇总表"
            << QStringList { "商品销售毛利汇总表", "起始日期：2024/3/1终止日期：2024/3/31",
                   "货品编码品名规格单位销售金额销售成本销售毛利", "G1螺丝M6个60.0037.5022.50",
                   "G3O'Brien扳手50%_把15.0020.00-5.00", "合计：75.0057.5017.50", "第1页共1页" };
        QTest::newRow("gross profit lines")
            << "menu销售毛利明细表" << QString() << "RP商品销售毛利明细表"
            << QStringList { "商品销售毛利明细表", "起始日期：2024/3/1终止日期：2024/3/31",
                   "品名编码：G1品名规格：螺丝M6", "业务类型日期对方单位数量售价成本价销售金额销售成本",
                   "销售退货2024/3/20丙客户5.004.002.5020.0012.50", "第1页共1页" };
    }
    void printouts()
    {
        QFETCH(QString, command);
        QFETCH(QString, category);
        QFETCH(QString, layout);
        QFETCH(QStringList, lines);
        // The printout lands in this folder as the layout name plus "-1.pdf".
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        ui::MessageRecorder messages;
        m_main->run(command);
        if (!category.isEmpty())
            pick(current(), category);
        QTest::mouseClick(current()->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        // Any message raised while opening or printing fails the test, and the failure shows the
        // last one.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(test::last(messages)));
        const QString pdf = QDir(out.path()).filePath(layout + QStringLiteral("-1.pdf"));
        QVERIFY(QFile::exists(pdf));
        const QStringList printed = test::pdfText(pdf).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            QVERIFY2(
                printed.contains(line), qPrintable(line + QStringLiteral("\n---\n") + printed.join(QLatin1Char('\n'))));
        // Also keeps pictures of the pages, named by layout and data tag.
        test::pdfPictures(
            pdf, QStringLiteral("%1-%2").arg(layout, QString::fromLatin1(QTest::currentDataTag())), 80, true);
    }

    // Two goods are sold at 0.004 each: the grid sums 0.008 and shows 0.01, while each stored
    // amount is 0.00, so the printout total is 0.00.
    void printedSumsMayDifferFromTheGrid()
    {
        test::goodsCategory(QStringLiteral("配件"));
        // G4 and G5 sit alone in the new category 配件, so the grid shows only their sale.
        m_db->goods(QStringLiteral("G4"), QStringLiteral("垫片"), QStringLiteral("个"), 0, 0, QStringLiteral("配件"));
        m_db->goods(QStringLiteral("G5"), QStringLiteral("弹簧"), QStringLiteral("个"), 0, 0, QStringLiteral("配件"));
        m_db->document(QStringLiteral("XS-2024-03-30-0001"), QDate(2024, 3, 30), QStringLiteral("总仓"),
            QStringLiteral("销售出货"), QStringLiteral("出库"), QStringLiteral("丙客户"),
            { { QStringLiteral("G4"), 0, 1, 0, 0.004, 0.004 }, { QStringLiteral("G5"), 0, 1, 0, 0.004, 0.004 } });
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        m_main->run(QStringLiteral("menu按商品"));
        auto* w = current();
        pick(w, QStringLiteral("配件"));
        // The grid adds the unrounded sales, the printout the stored two-decimal ones.
        QCOMPARE(shown(w).last(), QStringLiteral("||合计|0.01|0.00|0.01"));
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(test::pdfText(QDir(out.path()).filePath(QStringLiteral("RP商品毛利汇总表-1.pdf")))
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("合计：0.000.000.00")));
    }

    // After the production summary has run, the requisition window's export must still show its
    // own G1 row with 28.5 and 71.25, not the G2 row now in the work table.
    void exportsReadTheWindowsOwnRun()
    {
        QTemporaryDir out;
        // Exports go to the folder named by VRMX_EXPORT_DIR, which cleanup unsets.
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        m_main->run(QStringLiteral("menu领料单货品汇总表"));
        auto* requisitions = current();
        // Another summary of the family computes into the shared work table.
        m_main->showWindow(QStringLiteral("frm产品入库汇总表"), commands::Show::Child);
        QCOMPARE(shown(current()).first(), QStringLiteral("G2|电机|台|3.00|840.00"));
        QTest::mouseClick(requisitions->findChild<QToolButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        // Workbook numbers keep no trailing zeros (28.5, 71.25), and dates read 2024-03-08, unlike
        // the grid's 2024/3/8.
        QCOMPARE(test::workbookLines(QDir(out.path()).filePath(QStringLiteral("领用物料汇总表.xlsx"))),
            (QStringList { "领用物料汇总表", "货品编码|品名规格|计量单位|数量|金额", "G1|螺丝 M6|个|28.5|71.25" }));

        m_main->run(QStringLiteral("menu商品销售明细表"));
        pick(current(), QStringLiteral("机电"));
        QTest::mouseClick(current()->findChild<QToolButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QCOMPARE(test::workbookLines(QDir(out.path()).filePath(QStringLiteral("商品销售明细表.xlsx"))),
            (QStringList { "商品销售明细表", "货品编码|品名规格|业务类型|日期|对方单位|售价|数量|销售金额",
                "G2|电机|销售出货|2024-03-08|丙客户|450|1|450", "G2|电机|销售退货|2024-03-22|丁客户|450|1|450" }));
    }

    // A category really named "所有类别" is told from the list's first entry
    // by its place: it shows its own goods, in the grid and in the export.
    void aCategoryNamedAllCategories()
    {
        QTemporaryDir out;
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        // Adds a real category with the first entry's text and moves G2 into it, so the combo
        // gains a fourth entry.
        db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('所有类别')"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 货品类别 = '所有类别' WHERE 货品编码 = 'G2'"));
        m_main->run(QStringLiteral("menu商品销售明细表"));
        auto* w = current();
        auto* list = w->findChild<QComboBox*>(QStringLiteral("cmb类别"));
        QCOMPARE(list->count(), 4);
        int named = 0;
        // Starting at 1 skips the first entry; the loop keeps the last match, which must be the
        // real category.
        for (int i = 1; i < list->count(); ++i)
            if (list->itemText(i) == QStringLiteral("所有类别"))
                named = i;
        QVERIFY(named > 0);
        list->setCurrentIndex(named);
        emit list->activated(named);
        // Every row except the final total row must belong to G2.
        for (const QString& row : shown(w).mid(0, shown(w).size() - 1))
            QVERIFY2(row.startsWith(QStringLiteral("G2|")), qPrintable(row));
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QCOMPARE(test::workbookLines(QDir(out.path()).filePath(QStringLiteral("商品销售明细表.xlsx"))),
            (QStringList { "商品销售明细表", "货品编码|品名规格|业务类型|日期|对方单位|售价|数量|销售金额",
                "G2|电机|销售出货|2024-03-08|丙客户|450|1|450", "G2|电机|销售退货|2024-03-22|丁客户|450|1|450" }));
        // The first entry still takes every category.
        list->setCurrentIndex(0);
        emit list->activated(0);
        // With the first entry selected again, G1 rows come back.
        QVERIFY(shown(w).join(QLatin1Char('\n')).contains(QStringLiteral("G1|")));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("window");
        // Each data tag is the window name as UTF-8, so every picture row is named after its
        // window.
        for (const char16_t* name :
            { u"frm商品采购汇总表", u"frm货品出库明细表", u"frm货品毛利汇总", u"frm货品毛利明细表", u"frm组装明细表" })
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name);
    }
    void screenshots()
    {
        QFETCH(QString, window);
        // Opens the window by name instead of through a menu command, then pictures the whole main
        // window under that name.
        m_main->showWindow(window, commands::Show::Child);
        QVERIFY(current());
        test::screenshot(m_main.get(), window);
    }

private:
    PeriodReportWindow* current() const
    {
        QMdiSubWindow* sub = m_main->mdiArea()->currentSubWindow();
        // Returns null when no subwindow is active or its widget is not a PeriodReportWindow; most
        // tests use the result without checking, so they rely on the command having opened a
        // report window.
        return sub ? dynamic_cast<PeriodReportWindow*>(sub->widget()) : nullptr;
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestGoodsReportWindows)
#include "TestGoodsReportWindows.moc"
