// The stock summary window on its frame: the defaults, per-user warehouses,
// 显示 and 下一页, the grid as the user reads it (two header rows, merged
// cells), the printout and the workbook read back, failures.
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ReportPreview.h"
#include "stock/StockReports.h"
#include "stock/ui/StockReportWindow.h"
#include "support/ExternalTools.h"
#include "support/Workbook.h"
#include "support/ui/StockReportSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;
using vrmx::stock::ui::StockReportWindow;

namespace {

// W holds most of the opening stock and the month's movements.
const QString W = QStringLiteral("主仓库");
// V holds 7 of A01 and receives the transfer out of W.
const QString V = QStringLiteral("分仓库");

// Two warehouses, 五金 goods with their stock in W, a month of movements.
void fixture(TestDb& t)
{
    db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('宏达贸易公司')"));
    // The company row is loaded into the session so the printout's first line can show it.
    Session::app().loadCompanyName();
    t.warehouse(W);
    t.warehouse(V);
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金'), ('电器')"));
    t.goods(QStringLiteral("A01"), QStringLiteral("螺丝 M4"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("A02"), QStringLiteral("螺母 M4"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("A03"), QStringLiteral("垫圈"), QStringLiteral("盒"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("A04"), QStringLiteral("没有动过"), QStringLiteral("盒"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("E01"), QStringLiteral("插座"), QStringLiteral("个"), 0, 0, QStringLiteral("电器"));
    // Opening stock of A01 in W is 100 at 0.5, which the grid shows as an opening amount of 50.
    t.stock(W, QStringLiteral("A01"), 100, 0.5, 0);
    t.stock(W, QStringLiteral("A02"), 10, 1.25, 0);
    t.stock(W, QStringLiteral("A03"), 0, 0, 0);
    // A04 has no stock and no movement. It never appears in the 五金 rows.
    t.stock(W, QStringLiteral("A04"), 0, 0, 0);
    t.stock(W, QStringLiteral("E01"), 5, 20, 0);
    t.stock(V, QStringLiteral("A01"), 7, 0.5, 0);
    // March receipt into W: 200 of A01 for 100, and 4 of A03 for 12.
    t.document(QStringLiteral("CG-1"), QDate(2024, 3, 4), W, QStringLiteral("采购收货"), QStringLiteral("入库"),
               QStringLiteral("供应商甲"), {{QStringLiteral("A01"), 0.5, 200, 100}, {QStringLiteral("A03"), 3, 4, 12}});
    // Issue from W: 30 of A01 for 15, and 2.5 of A02 for 3.125. The grid shows the A02 amount as
    // 3.12.
    t.document(QStringLiteral("XS-1"), QDate(2024, 3, 10), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
               QStringLiteral("客户乙"),
               {{QStringLiteral("A01"), 0.5, 30, 15}, {QStringLiteral("A02"), 1.25, 2.5, 3.125}});
    // Moves 20 of A01 out of W into V. W's issues for A01 become 30 + 20 = 50 for 25, and its
    // closing stock 100 + 200 − 50 = 250 for 125. V shows the same 20 as income: 7 + 20 = 27.
    t.document(QStringLiteral("DB-1"), QDate(2024, 3, 12), W, QStringLiteral("仓库调拨"), QStringLiteral("出库"), V,
               {{QStringLiteral("A01"), 0.5, 20, 10}});
}

StockReportWindow* open()
{
    return openStockReport(QStringLiteral("frm库存汇总表"));
}

template <typename T = QWidget> T* get(QWidget* w, const char* name)
{
    return control<T>(w, name);
}

void click(QWidget* w, const char* name)
{
    clickButton(w, name);
}

QRect spanAt(const StockReportWindow* w, int r, int c)
{
    // The span comes back as a QRect with the column as x, the row as y and the spanned columns
    // and rows as width and height. For example, QRect(2, 0, 1, 2) is a cell at row 0, column 2,
    // one column wide and two rows tall.
    return w->model()->index(r, c).data(ui::ReportGridModel::SpanRole).toRect();
}

} // namespace

class TestStockSummaryWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A fixed today of 2024-03-31 makes the default dates cover exactly the fixture's March
        // movements.
        Clock::setToday(QDate(2024, 3, 31));
        Session::app().YHname = Session::adminName();
    }
    // A null date clears the fixed day for later tests.
    void cleanup() { Clock::setToday(QDate()); }

    void opening()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(open());
        QCOMPARE(w->objectName(), QStringLiteral("frm库存汇总表"));
        QCOMPARE(w->windowTitle(), QStringLiteral("库存汇总表"));
        QCOMPARE(get<QLabel>(w.get(), "Label3")->text(), QStringLiteral("库存汇总表"));
        QCOMPARE(get<QLabel>(w.get(), "Label4")->text(), QStringLiteral("查看仓库："));
        QCOMPARE(get<QLabel>(w.get(), "Label5")->text(), QStringLiteral("查看货品类别："));
        QCOMPARE(get<QLabel>(w.get(), "Label1")->text(), QStringLiteral("从日期："));
        QCOMPARE(get<QLabel>(w.get(), "Label2")->text(), QStringLiteral("至日期："));
        QCOMPARE(get<QPushButton>(w.get(), "Command4")->text(), QStringLiteral("显示&D"));
        QCOMPARE(get<QPushButton>(w.get(), "Command2")->text(), QStringLiteral("下一页&N"));
        QCOMPARE(get<QPushButton>(w.get(), "Command1")->text(), QStringLiteral("打印&P"));
        QVERIFY(get<QPushButton>(w.get(), "Command3")->text().isEmpty());
        QVERIFY(!get<QPushButton>(w.get(), "Command3")->icon().isNull());
        // The default range runs from the first of the current month to today.
        QCOMPARE(get<QDateEdit>(w.get(), "DT1")->date(), QDate(2024, 3, 1));
        QCOMPARE(get<QDateEdit>(w.get(), "DT2")->date(), QDate(2024, 3, 31));
        // The first warehouse and the first category are chosen by default.
        QCOMPARE(comboItems(get<QComboBox>(w.get(), "CMB仓库")), (QStringList {W, V}));
        QCOMPARE(get<QComboBox>(w.get(), "CMB仓库")->currentText(), W);
        QCOMPARE(comboItems(get<QComboBox>(w.get(), "cmb类别")),
                 (QStringList {QStringLiteral("五金"), QStringLiteral("电器")}));
        QCOMPARE(get<QComboBox>(w.get(), "cmb类别")->currentText(), QStringLiteral("五金"));
        // Nothing is computed on opening.
        QCOMPARE(w->model()->rowCount(), 0);
        // JLpos starts at 0 when nothing has been run yet.
        QCOMPARE(w->JLpos(), 0);
    }

    void firstOfTheMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::newRow("31st") << QDate(2024, 1, 31) << QDate(2024, 1, 1);
        // On the 1st, both dates are the same day.
        QTest::newRow("1st") << QDate(2024, 3, 1) << QDate(2024, 3, 1);
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2024, 2, 1);
    }
    void firstOfTheMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        // No fixture is loaded, since only the default dates are checked.
        TestDb t;
        Clock::setToday(today);
        std::unique_ptr<StockReportWindow> w(open());
        QCOMPARE(get<QDateEdit>(w.get(), "DT1")->date(), first);
        QCOMPARE(get<QDateEdit>(w.get(), "DT2")->date(), today);
    }

    void usersSeeTheirWarehouses()
    {
        TestDb t;
        fixture(t);
        // Both users are created, but only the first one is given a warehouse, V.
        t.user(QStringLiteral("张三"), {}, {V});
        t.user(QStringLiteral("李四"));
        Session::app().YHname = QStringLiteral("张三");
        std::unique_ptr<StockReportWindow> w(open());
        QCOMPARE(comboItems(get<QComboBox>(w.get(), "CMB仓库")), QStringList {V});
        w.reset();

        // Without warehouses: an empty list, and 显示 lists nothing.
        Session::app().YHname = QStringLiteral("李四");
        w.reset(open());
        // The user with no warehouses gets an empty box rather than every warehouse.
        QCOMPARE(get<QComboBox>(w.get(), "CMB仓库")->count(), 0);
        ui::MessageRecorder r;
        click(w.get(), "Command4");
        QVERIFY(r.messages.isEmpty());
        // Only the two header rows remain, and the temp table stays empty. No error is shown
        // either.
        QCOMPARE(w->model()->rowCount(), 2); // the header rows alone
        QCOMPARE(rowCount(QStringLiteral("temp库存汇总表")), 0);
    }

    void showThenNextPage()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(open());
        ui::MessageRecorder r;
        click(w.get(), "Command4");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        QCOMPARE(
            gridRows(w.get()),
            (QStringList {
                QStringLiteral(" 货品编码|     品名规格|单位|   期初结存|   期初结存|      本期收入|      本期收入|"
                               "      本期发出|      本期发出|期末结存|期末结存"),
                QStringLiteral(
                    " 货品编码|     品名规格|单位|  数量|   金额|  数量|   金额|  数量|   金额|  数量|   金额"),
                QStringLiteral("A01|螺丝 M4|个|100|50|200|100|50|25|250|125"),
                QStringLiteral("A02|螺母 M4|个|10|12.5|0|0|2.5|3.12|7.5|9.38"),
                QStringLiteral("A03|垫圈|盒|0|0|4|12|0|0|4|12")}));
        // The two header rows as the user sees them: code, name and unit one
        // cell each over both rows, each group caption over its pair.
        QCOMPARE(spanAt(w.get(), 0, 0), QRect(0, 0, 1, 2));
        QCOMPARE(spanAt(w.get(), 1, 2), QRect(2, 0, 1, 2));
        QCOMPARE(spanAt(w.get(), 0, 5), QRect(5, 0, 2, 1));
        QCOMPARE(spanAt(w.get(), 1, 5), QRect(5, 1, 1, 1));
        // Two items in a row with the same unit show one unit cell.
        QCOMPARE(spanAt(w.get(), 2, 2), QRect(2, 2, 1, 2));
        QCOMPARE(spanAt(w.get(), 4, 2), QRect(2, 4, 1, 1));
        // After three data rows, JLpos is 4, and the temp table holds the three rows.
        QCOMPARE(w->JLpos(), 4);
        QCOMPARE(rowCount(QStringLiteral("temp库存汇总表")), 3);
        test::screenshot(w.get(), QStringLiteral("frm库存汇总表"));

        // 下一页 right after a complete run: nothing more.
        click(w.get(), "Command2");
        QCOMPARE(w->model()->rowCount(), 2);
        QCOMPARE(rowCount(QStringLiteral("temp库存汇总表")), 0);
        QCOMPARE(w->JLpos(), 4);
        // 显示 starts over.
        click(w.get(), "Command4");
        QCOMPARE(w->model()->rowCount(), 5);

        // Another category and warehouse.
        get<QComboBox>(w.get(), "cmb类别")->setCurrentIndex(1);
        click(w.get(), "Command4");
        QCOMPARE(gridRows(w.get(), 2), QStringList {QStringLiteral("E01|插座|个|5|100|0|0|0|0|5|100")});
        // Warehouse V with 五金 gives A01 only: an opening 7 worth 3.5, plus the transfer of 20
        // worth 10.
        get<QComboBox>(w.get(), "CMB仓库")->setCurrentIndex(1);
        get<QComboBox>(w.get(), "cmb类别")->setCurrentIndex(0);
        click(w.get(), "Command4");
        QCOMPARE(gridRows(w.get(), 2), QStringList {QStringLiteral("A01|螺丝 M4|个|7|3.5|20|10|0|0|27|13.5")});
        // 下一页 before any 显示 computes from the first row.
        std::unique_ptr<StockReportWindow> other(open());
        click(other.get(), "Command2");
        QCOMPARE(other->model()->rowCount(), 5);
    }

    void printAndExport()
    {
        TestDb t;
        fixture(t);
        ReportOutputs out;
        ui::MessageRecorder r;
        std::unique_ptr<StockReportWindow> w(open());
        click(w.get(), "Command4");
        // The controls change after the run: print and export keep to the run.
        get<QComboBox>(w.get(), "CMB仓库")->setCurrentIndex(1);
        get<QDateEdit>(w.get(), "DT1")->setDate(QDate(2023, 1, 1));
        click(w.get(), "Command1");
        click(w.get(), "Command3");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(u'\n')));
        // After printing and exporting, the report's data source is closed again.
        QVERIFY(!report::DE2().isOpen(QStringLiteral("库存汇总表")));

        const QString pdf = out.pdf(QStringLiteral("RP库存汇总表"));
        QVERIFY(QFile::exists(pdf));
        test::pdfPictures(pdf, QStringLiteral("RP库存汇总表"), 80);
        // The totals add the three rows, for example 110 = 100 + 10 + 0 and 146.38 from 125 +
        // 9.375 + 12.
        expectLines(pdf,
                    {
                        QStringLiteral("宏达贸易公司"),
                        QStringLiteral("主仓库库存汇总表"),
                        QStringLiteral("起始时间：2024/3/1终止时间：2024/3/31"),
                        QStringLiteral("期初结存本期收入本期发出期末结存"),
                        QStringLiteral("品名规格单位"),
                        QStringLiteral("数量金额数量金额数量金额数量金额"),
                        QStringLiteral("螺丝M4个100.0050.00200.00100.0050.0025.00250.00125.00"),
                        QStringLiteral("螺母M4个10.0012.500.000.002.503.127.509.38"),
                        QStringLiteral("垫圈盒0.000.004.0012.000.000.004.0012.00"),
                        QStringLiteral("合计：110.0062.50204.00112.0052.5028.12261.50146.38"),
                        QStringLiteral("第1页共1页"),
                    });
        QVERIFY(!test::pdfText(pdf).contains(QStringLiteral("A01"))); // the code is not printed

        const QJsonObject book = readWorkbook(out.workbookFile());
        // Like the grid, the workbook keeps the code column.
        QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray {QStringLiteral("库存汇总表")});
        QCOMPARE(workbookTexts(book),
                 (QList<QStringList> {
                     QStringLiteral("货品编码|品名规格|计量单位|期初数量|期初金额|收入数量|收入金额|发出数量|发出金额|"
                                    "期未数量|期未金额")
                         .split(u'|'),
                     QStringLiteral("A01|螺丝 M4|个|100|50|200|100|50|25|250|125").split(u'|'),
                     QStringLiteral("A02|螺母 M4|个|10|12.5|0|0|2.5|3.12|7.5|9.38").split(u'|'),
                     QStringLiteral("A03|垫圈|盒|0|0|4|12|0|0|4|12").split(u'|')}));
    }

    void printBeforeAnyRunShowsNoOtherWindowsRows()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> first(open());
        click(first.get(), "Command4");
        // The first window's run fills the temp table with its three rows.
        QCOMPARE(rowCount(QStringLiteral("temp库存汇总表")), 3);
        first.reset();
        // A new window starts without rows of its own.
        std::unique_ptr<StockReportWindow> second(open());
        // Opening a window empties the temp table, so printing before a run cannot show rows left
        // by the first window.
        QCOMPARE(rowCount(QStringLiteral("temp库存汇总表")), 0);
    }

    void failureLeavesEverythingAsItWas()
    {
        TestDb t;
        fixture(t);
        std::unique_ptr<StockReportWindow> w(open());
        click(w.get(), "Command4");
        const QStringList before = gridRows(w.get());
        const QStringList table = rows(QStringLiteral("SELECT * FROM temp库存汇总表"));
        ui::MessageRecorder r;
        bool busyWhenFailing = false;
        // The failure is raised while the new rows are inserted, and the hook records that the
        // busy window was up at that moment.
        Database::instance().setStatementHook([&busyWhenFailing](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO temp库存汇总表"))) {
                busyWhenFailing = BusyScope::window() != nullptr;
                throw DbError(QStringLiteral("database or disk is full"));
            }
        });
        // Switching to 电器 makes the failing run differ from the stored one, so any partial change
        // would show.
        get<QComboBox>(w.get(), "cmb类别")->setCurrentIndex(1);
        click(w.get(), "Command4");
        Database::instance().setStatementHook({});
        QVERIFY(busyWhenFailing);
        QCOMPARE(last(r), QStringLiteral("错误提示|database or disk is full"));
        QCOMPARE(BusyScope::window(), nullptr);
        // The grid, the temp table and JLpos all stay as the last good run left them. No
        // transaction is left open.
        QCOMPARE(gridRows(w.get()), before);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM temp库存汇总表")), table);
        QCOMPARE(w->JLpos(), 4);
        QVERIFY(!Database::instance().inTransaction());
    }
};

QTEST_MAIN(TestStockSummaryWindow)
#include "TestStockSummaryWindow.moc"
