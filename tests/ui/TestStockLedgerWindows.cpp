// The three ledger windows on the stock report frame: the ordinary and the
// three-column ledger (controls, 显示 and 下一页, the grid as the user reads
// it, the work tables, the printouts and workbooks read back), the goods
// ledger opened on one goods item (warehouse switch, dates, "全部仓库",
// users' warehouses, print), print and export of a window's own run, failures.
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/ReportFormat.h"
#include "core/ui/FormLayout.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/ui/ChildWindows.h"
#include "stock/ui/StockReportWindow.h"
#include "support/ExternalTools.h"
#include "support/PrintedTexts.h"
#include "support/StockHistory.h"
#include "support/Workbook.h"
#include "support/ui/StockReportSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;
using vrmx::stock::ui::StockReportWindow;

namespace {

const QString W = QStringLiteral("主仓库");
const QString V = QStringLiteral("分仓库");

// The small history, with a company name for the printouts.
void fixture(TestDb& t)
{
    // The company row goes in before loadCompanyName, so the session already holds the name when
    // the printouts put it at the head of their pages.
    db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('宏达贸易公司')"));
    Session::app().loadCompanyName();
    smallStockHistory(t);
}

StockReportWindow* open(const char* name)
{
    // Window names are written here as narrow UTF-8 literals, so they are converted before the
    // lookup.
    return openStockReport(QString::fromUtf8(name));
}

// The goods ledger as the goods list opens it.
StockReportWindow* openGoods(const QString& code)
{
    // The windows are registered before openChildWindow is asked for one by name, as the goods
    // list would ask for it.
    test::registerAllWindows();
    // The last argument is the title the goods ledger shows, which goodsLedger checks as its
    // windowTitle.
    return showStockReport(
        masterdata::ui::openChildWindow(QStringLiteral("frm货品库存明细表"), "QHP", code, QStringLiteral("库存明细")));
}

// Chooses an entry of a list as the user does.
void choose(QComboBox* box, int index)
{
    // Qt emits activated only for a user's choice and never for setCurrentIndex, so it is emitted
    // here by hand. The window refills on that signal. failureLeavesEverythingAsItWas sets the
    // index without the signal, so that no run starts until 显示 is clicked.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A row of the grid as the user reads it: the texts, then the bold and the
// red cells and a green background.
QString shownRow(const StockReportWindow* w, int r)
{
    // The cell texts are joined with '|'. Two spaces then lead each style list: the bold columns,
    // the red columns, and a single "green" if any cell has that background. An opening-balance
    // row of the ordinary ledger reads "A01|螺丝 M4|个|期初结存|||||150|75.00  bold 3 8 9".
    const QAbstractItemModel* m = w->model();
    QStringList cells, bold, red;
    bool green = false;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QModelIndex i = m->index(r, c);
        cells << i.data().toString();
        // A cell without a font role yields a default QFont, which is not bold. Such cells
        // therefore count as plain.
        if (i.data(Qt::FontRole).value<QFont>().bold())
            bold << QString::number(c);
        // A missing foreground yields a default brush, whose colour is black. Only an explicit red
        // marks the column.
        if (i.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red))
            red << QString::number(c);
        // One flag for the whole row, because a separator row colours every one of its cells.
        green = green || i.data(Qt::BackgroundRole).value<QBrush>().color() == QColor(Qt::green);
    }
    QString s = cells.join(u'|');
    if (!bold.isEmpty())
        s += QStringLiteral("  bold ") + bold.join(u' ');
    if (!red.isEmpty())
        s += QStringLiteral("  red ") + red.join(u' ');
    if (green)
        s += QStringLiteral("  green");
    return s;
}

QStringList shownRows(const StockReportWindow* w)
{
    QStringList out;
    const auto* model = w->model();
    // The loop starts after the header rows, so the one header row of the ordinary ledger and the
    // two of the three-column ledger never appear in the lists. A model with no rows gives an
    // empty list.
    for (int r = model->headerRowCount(); r < model->rowCount(); ++r)
        out << shownRow(w, r);
    return out;
}

// A ledger window opened, run (显示) and printed (打印) as the user does:
// the messages it showed and the text of its printout (its pages as
// pictures named `picture`).
struct Printed {
    QStringList messages;
    QString text;
};
Printed runAndPrint(const QString& window, const QString& layout, const QString& picture)
{
    // The output catcher and the message recorder exist before the window opens, so anything it
    // shows or writes from the start is caught.
    ReportOutputs out;
    ui::MessageRecorder r;
    std::unique_ptr<StockReportWindow> w(openStockReport(window));
    // Command4 is 显示 and Command1 is 打印. The window has to be run before printing, or the printout
    // has no rows.
    clickButton(w.get(), "Command4");
    clickButton(w.get(), "Command1");
    const QString pdf = out.pdf(layout);
    test::pdfPictures(pdf, picture, 110);
    // The window is destroyed on return by its unique_ptr. Only the messages and the PDF's text
    // survive.
    return {r.texts(), test::pdfText(pdf)};
}

// Each of the ten cells of a separator row reads as one space. The three-column ledger builds its
// own fifteen-cell separator in threeColumnLedger.
const QString Separator10 = QStringList(10, QStringLiteral(" ")).join(u'|') + QStringLiteral("  green");

} // namespace

class TestStockLedgerWindows : public QObject {
    Q_OBJECT
private slots:
    // Each test builds its own TestDb and fixture, so the tests don't depend on one another's
    // tables.
    void init()
    {
        // Fixing today to 2024-03-31 gives the default period 2024/3/1 to 2024/3/31 that the date
        // edits and printouts are checked against. The admin session sees every warehouse in the
        // lists.
        Clock::setToday(QDate(2024, 3, 31));
        Session::app().YHname = Session::adminName();
    }
    // Clears the fixed day after each test.
    void cleanup() { Clock::setToday(QDate()); }

    void ordinaryLedger()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(open("frm库存明细表"));
        QCOMPARE(w->windowTitle(), QStringLiteral("库存明细表"));
        QCOMPARE(control<QLabel>(w.get(), "Label3")->text(), QStringLiteral("库存明细表"));
        QCOMPARE(control<QLabel>(w.get(), "Label4")->text(), QStringLiteral("查看仓库："));
        QCOMPARE(control<QLabel>(w.get(), "Label5")->text(), QStringLiteral("查看货品类别："));
        QCOMPARE(control<QDateEdit>(w.get(), "DT1")->date(), QDate(2024, 3, 1));
        QCOMPARE(comboItems(control<QComboBox>(w.get(), "CMB仓库")), (QStringList {W, V}));
        QVERIFY(control<QPushButton>(w.get(), "Command3")->text().isEmpty());
        // Before its first 显示 the ordinary ledger has no rows at all, not even a header row.
        QCOMPARE(w->model()->rowCount(), 0);

        ui::MessageRecorder r;
        clickButton(w.get(), "Command4");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        QCOMPARE(w->model()->headerRowCount(), 1);
        // A01 worked through: opening 150 at 75.00, plus the purchase of 200 at 100.00, minus the
        // sale of 30 at 15.00 and the transfer of 20 at 10.00, gives 300 at 150.00. For A02, 10
        // less 2.5 leaves 7.5, and 12.50 − 3.125 = 9.375, shown as 9.38. Outgoing quantities and
        // amounts are negative and red. The balance rows are bold in their type, quantity and
        // amount. The closing label reads 期未结存 as it stands.
        QCOMPARE(shownRows(w.get()),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初结存|||||150|75.00  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|采购收货|2024/3/4|CG-1|供应商甲|0.50|200|100.00"),
                     QStringLiteral("A01|螺丝 M4|个|销售出货|2024/3/10|XS-1|客户乙|0.50|-30|-15.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|仓库调拨|2024/3/12|DB-1|分仓库|0.50|-20|-10.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||300|150.00  bold 3 8 9"),
                     Separator10,
                     QStringLiteral("A02|螺母 M4|个|期初结存|||||10|12.50  bold 3 8 9"),
                     QStringLiteral("A02|螺母 M4|个|销售出货|2024/3/10|XS-1|客户乙|1.25|-2.5|-3.13  red 8 9"),
                     QStringLiteral("A02|螺母 M4|个|期未结存|||||7.5|9.38  bold 3 8 9"),
                     Separator10,
                 }));
        // A goods item's code, name and unit show once over its block.
        QCOMPARE(w->model()->index(1, 1).data(ui::ReportGridModel::SpanRole).toRect(), QRect(1, 1, 1, 5));
        QCOMPARE(w->JLpos(), 3);
        // The grid shows ten rows, but the work table holds only the eight that are not
        // separators.
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 8);
        test::screenshot(w.get(), QStringLiteral("frm库存明细表"));

        // 下一页 right after: an empty ledger and an empty work table.
        clickButton(w.get(), "Command2");
        // 下一页 (Command2) leaves only the header row and empties the work table.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 0);
        clickButton(w.get(), "Command4");
        // A second 显示 rebuilds everything: 1 header row plus the same 10 rows.
        QCOMPARE(w->model()->rowCount(), 11);
    }

    void ordinaryPrintAndExport()
    {
        TestDb t;
        fixture(t);
        ReportOutputs out;
        ui::MessageRecorder r;
        std::unique_ptr<StockReportWindow> w(open("frm库存明细表"));
        clickButton(w.get(), "Command4");
        clickButton(w.get(), "Command1");
        // Command3, the button with no text, writes the workbook.
        clickButton(w.get(), "Command3");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        // The print's 库存明细表_分组 is not left open once print and export are done.
        QVERIFY(!report::DE2().isOpen(QStringLiteral("库存明细表_分组")));

        const QString pdf = out.pdf(QStringLiteral("RP库存明细表"));
        test::pdfPictures(pdf, QStringLiteral("RP库存明细表"), 80);
        // The printout puts the warehouse in front of the title and heads each goods item's block
        // with its code, name and unit. The expected lines carry no spaces, so 螺丝 M4 reads as
        // 螺丝M4.
        expectLines(pdf,
                    {QStringLiteral("宏达贸易公司"), QStringLiteral("主仓库库存明细表"),
                     QStringLiteral("起始日期2024/3/1终止日期2024/3/31"),
                     QStringLiteral("货品编码：A01品名规格：螺丝M4计量单位：个"),
                     QStringLiteral("业务类型开单日期单号对方单位单价数量金额"), QStringLiteral("期初结存15075.00"),
                     QStringLiteral("采购收货2024/3/4CG-1供应商甲0.50200100.00"),
                     QStringLiteral("销售出货2024/3/10XS-1客户乙0.50-30-15.00"),
                     QStringLiteral("仓库调拨2024/3/12DB-1分仓库0.50-20-10.00"), QStringLiteral("期未结存300150.00"),
                     QStringLiteral("货品编码：A02品名规格：螺母M4计量单位：个"), QStringLiteral("期初结存1012.50"),
                     QStringLiteral("销售出货2024/3/10XS-1客户乙1.25-2.5-3.13"), QStringLiteral("期未结存7.59.38"),
                     QStringLiteral("第1页共1页")});

        // The workbook has one sheet, named after the report.
        QCOMPARE(readWorkbook(out.workbookFile())[QStringLiteral("sheets")].toArray(),
                 QJsonArray {QStringLiteral("库存明细表")});
        const QList<QStringList> book = out.workbook();
        // 9 rows = the heading plus the 8 work-table rows, so the export carries no separators.
        QCOMPARE(book.size(), 9);
        QCOMPARE(book[0],
                 (QStringList {"货品编码", "品名规格", "单位", "业务类型", "开单日期", "单号", "对方单位", "单价",
                               "数量", "金额"}));
        // In the workbook the dates are ISO and the amounts lose their trailing zeros ("100"),
        // while the price keeps "0.50".
        QCOMPARE(book[2],
            (QStringList {
                "A01", "螺丝 M4", "个", "采购收货", "2024-03-04", "CG-1", "供应商甲", "0.50", "200", "100" }));
        // The last row is A02's closing balance, with blank date, number, counterpart and price.
        QCOMPARE(book[8], (QStringList {"A02", "螺母 M4", "个", "期未结存", "", "", "", "", "7.5", "9.38"}));
    }

    void threeColumnLedger()
    {
        TestDb t;
        fixture(t);
        // The work table is made when the window opens on a connection without it.
        db::exec(QStringLiteral("DROP TABLE temp.Temp三栏明细表"));
        ReportOutputs out;
        std::unique_ptr<StockReportWindow> w(open("frm库存明细表三栏式"));
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE name = 'Temp三栏明细表'")).toInt(),
            1);
        QCOMPARE(w->windowTitle(), QStringLiteral("库存明细表"));
        QCOMPARE(control<QLabel>(w.get(), "Label3")->text(), QStringLiteral("库存明细表"));

        ui::MessageRecorder r;
        clickButton(w.get(), "Command4");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        // Two header rows: the group names (收入, 发出, 结存) above the column names.
        QCOMPARE(w->model()->headerRowCount(), 2);
        const QString separator = QStringList(15, QStringLiteral(" ")).join(u'|') + QStringLiteral("  green");
        // Income sits in columns 6–8, outgoing in 9–11 and balance in 12–14. Unlike the ordinary
        // ledger, outgoing figures are positive (30, not -30), and the red is carried by 9–11. The
        // summary joins the type and the counterpart in brackets. Detail amounts show unrounded
        // (3.125), while balance amounts have two decimals (9.38).
        QCOMPARE(shownRows(w.get()),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|||期初库存||||||||150|75.00  bold 5 13 14"),
                     QStringLiteral("A01|螺丝 M4|个|2024/3/4|CG-1|采购收货(供应商甲)|0.50|200|100||||||"),
                     QStringLiteral("A01|螺丝 M4|个|2024/3/10|XS-1|销售出货(客户乙)||||0.50|30|15|||  red 9 10 11"),
                     QStringLiteral("A01|螺丝 M4|个|2024/3/12|DB-1|仓库调拨(分仓库)||||0.50|20|10|||  red 9 10 11"),
                     QStringLiteral("A01|螺丝 M4|个|||期未结存||||||||300|150.00  bold 5 13 14"),
                     separator,
                     QStringLiteral("A02|螺母 M4|个|||期初库存||||||||10|12.50  bold 5 13 14"),
                     QStringLiteral("A02|螺母 M4|个|2024/3/10|XS-1|销售出货(客户乙)||||1.25|2.5|3.125|||  red 9 10 11"),
                     QStringLiteral("A02|螺母 M4|个|||期未结存||||||||7.5|9.38  bold 5 13 14"),
                     separator,
                 }));
        // 收入 over its three columns in the header.
        QCOMPARE(w->model()->index(0, 6).data(ui::ReportGridModel::SpanRole).toRect(), QRect(6, 0, 3, 1));
        QCOMPARE(w->JLpos(), 3);
        // Spelled temp三栏明细表 here and Temp三栏明细表 above; SQLite matches ASCII letters in table names
        // without regard to case, so both name one table. Eight rows, again without separators.
        QCOMPARE(rowCount(QStringLiteral("temp三栏明细表")), 8);
        // Wide enough for the 结存 columns, as the maximised window is.
        w->resize(1240, w->height());
        test::screenshot(w.get(), QStringLiteral("frm库存明细表三栏式"));

        clickButton(w.get(), "Command1");
        clickButton(w.get(), "Command3");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        // The same Command1 and Command3 as the ordinary ledger, with this ledger's own layout
        // RP三栏明细表.
        const QString pdf = out.pdf(QStringLiteral("RP三栏明细表"));
        test::pdfPictures(pdf, QStringLiteral("RP三栏明细表"), 80);
        // This layout puts the period first and the page count as 共1页第1页. It prints the sale's
        // amount rounded to two decimals (3.13), unlike the grid.
        expectLines(
            pdf,
            {QStringLiteral("2024/3/1至2024/3/31"), QStringLiteral("宏达贸易公司"), QStringLiteral("主仓库库存明细表"),
             QStringLiteral("货品编码:A01品名规格:螺丝M4单位:个"), QStringLiteral("收入发出结存"),
             QStringLiteral("单号摘要"), QStringLiteral("单价数量金额单价数量金额单价数量金额"),
             QStringLiteral("期初库存15075.00"), QStringLiteral("CG-1采购收货(供应商甲)0.50200100.00"),
             QStringLiteral("XS-1销售出货(客户乙)0.503015.00"), QStringLiteral("DB-1仓库调拨(分仓库)0.502010.00"),
             QStringLiteral("期未结存300150.00"), QStringLiteral("货品编码:A02品名规格:螺母M4单位:个"),
             QStringLiteral("XS-1销售出货(客户乙)1.252.53.13"), QStringLiteral("共1页第1页")});

        // The sheet name, 三栏式库存明细表, differs from the window title.
        QCOMPARE(readWorkbook(out.workbookFile())[QStringLiteral("sheets")].toArray(),
                 QJsonArray {QStringLiteral("三栏式库存明细表")});
        const QList<QStringList> book = out.workbook();
        QCOMPARE(book.size(), 9);
        QCOMPARE(book[0],
                 (QStringList {"货品编码", "品名规格", "单位", "开单日期", "单号", "摘要", "收入单价", "收入数量",
                               "收入金额", "发出单价", "发出数量", "发出金额", "结存单价", "结存数量", "结存金额"}));
        // book[3] is the A01 sale: income and balance are blank, and the outgoing figures are
        // positive.
        QCOMPARE(book[3],
                 (QStringList {"A01", "螺丝 M4", "个", "2024-03-10", "XS-1", "销售出货(客户乙)", "", "", "", "0.50",
                               "30", "15", "", "", ""}));
    }

    void threeColumnBeforeItsFirstRun()
    {
        TestDb t;
        fixture(t);
        // This test checks the window as it opens, before any 显示.
        std::unique_ptr<StockReportWindow> w(open("frm库存明细表三栏式"));
        // Its two header rows and one row more, all empty, in the ledger's columns.
        const auto* m = w->model();
        QCOMPARE(m->headerRowCount(), 2);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->columnCount(), 15);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 15; ++c) {
                QVERIFY(m->index(r, c).data().toString().isEmpty());
                // No spans yet: each cell covers only itself, a 1×1 rectangle at its own column
                // and row.
                QCOMPARE(m->index(r, c).data(ui::ReportGridModel::SpanRole).toRect(), QRect(c, r, 1, 1));
            }
        // The horizontal header is as tall as two grid rows.
        QCOMPARE(w->grid()->horizontalHeader()->height(), 2 * ui::ReportGridView::rowHeight());
        // The third, empty row is visible, so the grid shows one blank line below its headers.
        QVERIFY(!w->grid()->isRowHidden(2));
        QCOMPARE(w->grid()->columnWidth(5), ui::px(2200));
        test::screenshot(w.get(), QStringLiteral("frm库存明细表三栏式-before"));
        // The ordinary ledger shows nothing before its first run.
        std::unique_ptr<StockReportWindow> ordinary(open("frm库存明细表"));
        QCOMPARE(ordinary->model()->rowCount(), 0);

        clickButton(w.get(), "Command4");
        // After the run the blank row is gone: 2 header rows plus 8 rows and 2 separators.
        QCOMPARE(m->rowCount(), 2 + 10);
        // The header text keeps its leading spaces.
        QCOMPARE(m->index(1, 7).data().toString(), QStringLiteral("   数量"));
    }

    void goodsLedger()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(openGoods(QStringLiteral("A01")));
        QCOMPARE(w->objectName(), QStringLiteral("frm货品库存明细表"));
        QCOMPARE(w->windowTitle(), QStringLiteral("库存明细"));
        QCOMPARE(control<QLabel>(w.get(), "Label4")->text(), QStringLiteral("选择仓库："));
        QCOMPARE(control<QLabel>(w.get(), "Label1")->text(), QStringLiteral("起始日期："));
        QCOMPARE(control<QLabel>(w.get(), "Label2")->text(), QStringLiteral("终止日期："));
        // The goods ledger has no category list and no 显示, 下一页 or export button. It runs when it
        // opens and whenever its choices change.
        QVERIFY(!control(w.get(), "cmb类别"));
        QVERIFY(!control(w.get(), "Command4"));
        QVERIFY(!control(w.get(), "Command2"));
        QVERIFY(!control(w.get(), "Command3"));
        // The & before P makes Alt+P the shortcut.
        QCOMPARE(control<QPushButton>(w.get(), "Command1")->text(), QStringLiteral("打印&P"));
        auto* warehouses = control<QComboBox>(w.get(), "CMB仓库");
        // 全部仓库 comes first, so opening shows every warehouse.
        QCOMPARE(comboItems(warehouses), (QStringList {QStringLiteral("全部仓库"), W, V}));

        // Opening shows the first entry: all warehouses, the transfer left out.
        QCOMPARE(control<QLabel>(w.get(), "Label3")->text(), QStringLiteral("螺丝 M4库存明细表"));
        // Across both warehouses the opening is 150 + 7 = 157 at 75.00 + 3.50 = 78.50. The
        // transfer moves 20 from W to V and nets to zero. The closing is 157 + 200 − 30 = 327, and
        // 78.50 + 100 − 15 = 163.50.
        QCOMPARE(shownRows(w.get()),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初库存|||||157|78.50  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|采购收货|2024/3/4|CG-1|供应商甲|0.50|200|100.00"),
                     QStringLiteral("A01|螺丝 M4|个|销售出货|2024/3/10|XS-1|客户乙|0.50|-30|-15.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||327|163.50  bold 3 8 9"),
                 }));
        // The code and name columns are hidden: the ledger starts with the unit.
        QCOMPARE(w->grid()->columnWidth(0), 0);
        QCOMPARE(w->grid()->columnWidth(1), 0);
        QVERIFY(w->grid()->columnWidth(2) > 0);
        // The work table holds exactly the four shown rows: this ledger adds no separator.
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 4);
        test::screenshot(w.get(), QStringLiteral("frm货品库存明细表"));

        // Choosing a warehouse refills.
        choose(warehouses, 2);
        QCOMPARE(shownRows(w.get()),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初库存|||||7|3.50  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|仓库调拨|2024/3/12|DB-1|分仓库|0.50|20|10.00"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||27|13.50  bold 3 8 9"),
                 }));
        choose(warehouses, 1);
        // Index 1 is W: 1 header row plus opening, purchase, sale, transfer and closing.
        QCOMPARE(w->model()->rowCount(), 6);
        // So does a date: from the 5th the purchase counts in the opening balance.
        control<QDateEdit>(w.get(), "DT1")->setDate(QDate(2024, 3, 5));
        QCOMPARE(shownRow(w.get(), 1), QStringLiteral("A01|螺丝 M4|个|期初库存|||||350|175.00  bold 3 8 9"));
        QCOMPARE(w->model()->rowCount(), 5);
        // Ending on the 10th drops the transfer of the 12th: header, opening, sale and closing, of
        // which the work table holds 3.
        control<QDateEdit>(w.get(), "DT2")->setDate(QDate(2024, 3, 10));
        QCOMPARE(w->model()->rowCount(), 4);
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 3);
    }

    void goodsLedgerWithoutStockRow()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(openGoods(QStringLiteral("A02")));
        auto* warehouses = control<QComboBox>(w.get(), "CMB仓库");
        // W first, so the title has been set once before the empty case.
        choose(warehouses, 1);
        QCOMPARE(control<QLabel>(w.get(), "Label3")->text(), QStringLiteral("螺母 M4库存明细表"));
        // No stock row in V: the header row alone, the title kept, the work table empty.
        choose(warehouses, 2);
        // The header row alone.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(control<QLabel>(w.get(), "Label3")->text(), QStringLiteral("螺母 M4库存明细表"));
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 0);
    }

    void goodsLedgerForUsers()
    {
        TestDb t;
        fixture(t);
        // The first user is given V only; the second user has no warehouse.
        t.user(QStringLiteral("张三"), {}, {V});
        t.user(QStringLiteral("李四"));
        Session::app().YHname = QStringLiteral("张三");
        std::unique_ptr<StockReportWindow> w(openGoods(QStringLiteral("A01")));
        // No "全部仓库": the user's warehouse, shown at once.
        QCOMPARE(comboItems(control<QComboBox>(w.get(), "CMB仓库")), QStringList {V});
        // Header row plus opening 7, the transfer and closing, all in V.
        QCOMPARE(w->model()->rowCount(), 4);
        QCOMPARE(shownRow(w.get(), 1), QStringLiteral("A01|螺丝 M4|个|期初库存|||||7|3.50  bold 3 8 9"));
        // The window is destroyed before the session switches to the next user.
        w.reset();

        // Without warehouses: an empty list and no ledger, no message.
        Session::app().YHname = QStringLiteral("李四");
        ui::MessageRecorder r;
        // The recorder exists before the window opens, so it would also catch a message shown
        // while opening.
        w.reset(openGoods(QStringLiteral("A01")));
        QCOMPARE(control<QComboBox>(w.get(), "CMB仓库")->count(), 0);
        QCOMPARE(w->model()->rowCount(), 1);
        QVERIFY(r.messages.isEmpty());

        // A warehouse that is not the user's shows nothing, whatever asks.
        Session::app().YHname = QStringLiteral("张三");
        // Fill表格 is called directly with W and then with 全部仓库, neither of which is in this user's
        // list. Each call leaves the header row alone, and so does the ordinary ledger's call.
        w->Fill表格(W);
        QCOMPARE(w->model()->rowCount(), 1);
        w->Fill表格(QStringLiteral("全部仓库"));
        QCOMPARE(w->model()->rowCount(), 1);
        std::unique_ptr<StockReportWindow> ordinary(open("frm库存明细表"));
        ordinary->Fill表格(W);
        QCOMPARE(ordinary->model()->rowCount(), 1);
    }

    void goodsLedgerPrint()
    {
        TestDb t;
        fixture(t);
        ReportOutputs out;
        ui::MessageRecorder r;
        std::unique_ptr<StockReportWindow> w(openGoods(QStringLiteral("A01")));
        // Index 1 is W.
        choose(control<QComboBox>(w.get(), "CMB仓库"), 1);
        clickButton(w.get(), "Command1");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        const QString pdf = out.pdf(QStringLiteral("RP库存明细表"));
        test::pdfPictures(pdf, QStringLiteral("RP库存明细表-货品"), 80);
        // In W only, the opening is 150 and the transfer prints as −20, where the all-warehouses
        // view leaves it out. The company and warehouse share the first line.
        expectLines(pdf,
                    {QStringLiteral("宏达贸易公司主仓库库存明细表"), QStringLiteral("库存明细表"),
                     QStringLiteral("起始日期2024/3/1终止日期2024/3/31"),
                     QStringLiteral("货品编码：A01品名规格：螺丝M4计量单位：个"), QStringLiteral("期初库存15075.00"),
                     QStringLiteral("仓库调拨2024/3/12DB-1分仓库0.50-20-10.00"), QStringLiteral("期未结存300150.00")});
    }

    // A goods item with a long code and name sold to a customer with a long
    // name: in the printed ledgers each stands on its row's line, whole or
    // its start ending in "…", never a second line cut by the row's rule.
    void longNamesStayOnTheirRows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("headKey");
        QTest::addColumn<QString>("summary");  // the long customer as the row shows it
        // headKey is text found on the goods item's head line in each layout; the two layouts
        // label the unit differently.
        QTest::newRow("ledger") << "frm库存明细表" << "RP库存明细表" << "计量单位：盒" << kLongCustomer;
        QTest::newRow("three-column ledger") << "frm库存明细表三栏式" << "RP三栏明细表" << "单位:盒"
                                             << QStringLiteral("销售出货(%1)").arg(kLongCustomer);
    }
    void longNamesStayOnTheirRows()
    {
        QFETCH(QString, window);
        QFETCH(QString, layout);
        QFETCH(QString, headKey);
        QFETCH(QString, summary);
        TestDb t;
        fixture(t);
        // The long item has 10 in stock in W at 1.25. The sale XS-9 of 2 at 1.25 makes 2.5.
        t.goods(kLongGoodsCode, kLongGoodsName, QStringLiteral("盒"), 0, 0, QStringLiteral("五金"));
        t.stock(W, kLongGoodsCode, 10, 1.25, 0);
        t.document(QStringLiteral("XS-9"), QDate(2024, 3, 15), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
                   kLongCustomer, {{kLongGoodsCode, 1.25, 2, 2.5}});
        // The page pictures are named after the layout with a suffix, so the two data rows don't
        // overwrite each other.
        const auto [messages, text] = runAndPrint(window, layout, layout + QStringLiteral("-长名称"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        // namesOnTheirRow gives an empty string when the names sit as required, otherwise a
        // reason, which becomes the failure text.
        QString why = namesOnTheirRow(text, headKey, {kLongGoodsCode, kLongGoodsName});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        why = namesOnTheirRow(text, QStringLiteral("XS-9"), {summary});
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Unit prices and amounts in the millions: every figure of the goods
    // item's rows reads back whole from the printed ledger, on its row,
    // with or without its grouping commas, nothing cut.
    void figuresOnPaper_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("rows");    // the goods item's rows: what the row is found by, then its figures
        QTest::addColumn<QString>("format");  // the figures' format in the layout
        // nullif turns an empty 单号 into NULL, so coalesce falls back to the type. The balance
        // rows, which have no number, are then found by their label.
        QTest::newRow("ledger") << "frm库存明细表" << "RP库存明细表"
                                << "SELECT coalesce(nullif(单号, ''), 业务类型), 单价, 金额 FROM temp库存明细表 "
                                   "WHERE 货品编码 = 'B01'"
                                << "0.00";
        QTest::newRow("three-column ledger")
            << "frm库存明细表三栏式" << "RP三栏明细表"
            << "SELECT coalesce(nullif(单号, ''), 摘要), 收入单价, 收入金额, 发出单价, 发出金额, 结存单价, 结存金额 "
               "FROM temp三栏明细表 WHERE 货品编码 = 'B01'"
            << "#,##0.00";
    }
    void figuresOnPaper()
    {
        QFETCH(QString, window);
        QFETCH(QString, layout);
        QFETCH(QString, rows);
        QFETCH(QString, format);
        TestDb t;
        fixture(t);
        t.goods(QStringLiteral("B01"), QStringLiteral("精密仪器"), QStringLiteral("台"), 0, 0, QStringLiteral("五金"));
        // The opening balance is 10 at 1450.
        t.stock(W, QStringLiteral("B01"), 10, 1450, 0);
        const struct {
            const char* number;
            double price, quantity, amount;
        } lines[] = {{"CG-7", 1450, 1000, 1450000}, {"CG-8", 12345.67, 100, 1234567},
                     {"CG-9", 1234567.89, 3, 3703703.67}, {"CG-10", 12345678.9, 1, 12345678.9}};
        // The purchases fall on the 5th to the 8th, one a day, and the sale on the 20th.
        int day = 5;
        for (const auto& l : lines)
            t.document(QString::fromLatin1(l.number), QDate(2024, 3, day++), W, QStringLiteral("采购收货"),
                       QStringLiteral("入库"), QStringLiteral("供应商甲"),
                       {{QStringLiteral("B01"), l.price, l.quantity, l.amount}});
        // 2 × 12345678.9 = 24691357.8, the largest amount.
        t.document(QStringLiteral("XS-9"), QDate(2024, 3, 20), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
                   QStringLiteral("客户乙"), {{QStringLiteral("B01"), 12345678.9, 2, 24691357.8}});
        const auto [messages, text] = runAndPrint(window, layout, layout + QStringLiteral("-大数"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        // An ellipsis anywhere would mean some text was cut to fit.
        QVERIFY2(!text.contains(u'…'), qPrintable(text));
        const QStringList printed = text.split(u'\n');
        QStringList figures;
        for (const QString& record : test::rows(rows)) {
            const QStringList row = record.split(u'|');
            // Column 0 is the key that finds the printed line; every other non-empty column is a
            // figure.
            for (qsizetype c = 1; c < row.size(); ++c) {
                // The three-column rows leave the columns of the other groups blank.
                if (row.at(c).isEmpty())
                    continue;
                const QString figure = report::formatNumber(row.at(c).toDouble(), format);
                figures << figure;
                // The key and the figure must share one printed line. For example, 1,234,567.00
                // passes printed with or without its commas.
                const bool whole = std::any_of(printed.cbegin(), printed.cend(), [&](const QString& line) {
                    return line.contains(row.first())
                        && (line.contains(figure) || line.contains(QString(figure).remove(u',')));
                });
                QVERIFY2(whole, qPrintable(QStringLiteral("%1 on the row of %2 in:\n%3").arg(figure, row.first(), text)));
            }
        }
        // The history's large figures are among them (the sale's amount
        // goes out).
        for (double v : {1450.0, 12345.67, 1234567.89, 12345678.9, 3703703.67, 24691357.8})
            QVERIFY2(figures.contains(report::formatNumber(v, format)) || figures.contains(report::formatNumber(-v, format)),
                     qPrintable(figures.join(u' ')));
    }

    // The ordinary and the goods ledger share their work table: each prints
    // and exports its own last run.
    void ownRunsOnly()
    {
        TestDb t;
        fixture(t);
        ReportOutputs out;
        ui::MessageRecorder r;
        std::unique_ptr<StockReportWindow> ledger(open("frm库存明细表"));
        clickButton(ledger.get(), "Command4");
        std::unique_ptr<StockReportWindow> goods(openGoods(QStringLiteral("E01")));
        // Opening the goods ledger on E01 runs it at once, and its 2 rows replace the ledger's 8
        // in the shared work table.
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 2);
        clickButton(ledger.get(), "Command3");
        // Yet the ledger's export still holds its own run: 9 rows, the heading plus 8.
        QCOMPARE(out.workbook().size(), 9);
        clickButton(goods.get(), "Command1");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        const QString printed = test::pdfText(out.pdf(QStringLiteral("RP库存明细表")));
        // The goods print shows its own item and none of the ledger's.
        QVERIFY(printed.contains(QStringLiteral("插座")));
        QVERIFY(!printed.contains(QStringLiteral("螺丝")));
    }

    void failureLeavesEverythingAsItWas()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(open("frm库存明细表三栏式"));
        clickButton(w.get(), "Command4");
        const QStringList before = shownRows(w.get());
        // The grid and the work table are captured after a good run to compare against after the
        // failure.
        const QStringList table = rows(QStringLiteral("SELECT * FROM temp三栏明细表"));
        ui::MessageRecorder r;
        int inserts = 0;
        Database::instance().setStatementHook([&inserts](const QString& sql) {
            // The first INSERT goes through, so a partly filled table has to be undone, not just
            // never started.
            if (sql.startsWith(QStringLiteral("INSERT INTO")) && ++inserts == 2)
                throw DbError(QStringLiteral("database or disk is full"));
        });
        control<QComboBox>(w.get(), "CMB仓库")->setCurrentIndex(1);
        clickButton(w.get(), "Command4");
        // The hook is cleared before the checks, so their own statements run normally.
        Database::instance().setStatementHook({});
        // The message shows title|text: the error title and the database's message.
        QCOMPARE(last(r), QStringLiteral("错误提示|database or disk is full"));
        QCOMPARE(shownRows(w.get()), before);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM temp三栏明细表")), table);
        QCOMPARE(w->JLpos(), 3);
        // No transaction is left open after the failure.
        QVERIFY(!Database::instance().inTransaction());
    }
};

// QTEST_MAIN builds the application and runs each private slot between init and cleanup. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStockLedgerWindows)
#include "TestStockLedgerWindows.moc"
