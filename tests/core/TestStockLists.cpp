// The current-stock lists and the per-warehouse stock query: the alarm
// condition, the rows each list holds for the administrator and for other
// users, the warehouse choices, the grids' headings and the printouts' layouts.
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/ReportSource.h"
#include "stock/StockLists.h"
#include "stock/StockQuery.h"
#include "stock/report/StockListLayouts.h"
#include "support/StockListFixture.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::stock;
using namespace Qt::StringLiterals;

namespace {

const StockList& locations()
{
    return stockList(u"frm商品货位表"_s);
}
const StockList& alarms()
{
    return stockList(u"frm库存报警表"_s);
}
const StockList& perWarehouse()
{
    return stockList(u"frm分仓库存表"_s);
}

// Builds a grid with as many columns as the query's result and no rows, lets appendRows fill it,
// then joins each row's cells with '|' so a whole row compares as one string; an empty cell still
// leaves its separator, as in the trailing '|' of the alarm rows, whose last column is empty when
// no upper limit is set.
QStringList rowsOf(const masterdata::ListQuery& q)
{
    report::ReportGrid g(q.run().columnCount(), 0);
    appendRows(g, q);
    QStringList rows;
    for (int r = 0; r < g.rowCount(); ++r)
        rows << g.rowTexts(r).join(u'|');
    return rows;
}

} // namespace

class TestStockLists : public QObject {
    Q_OBJECT
private slots:
    // Each test starts as the administrator on a fresh database filled by the fixture, so no test
    // depends on what an earlier one changed.
    void init()
    {
        Session::app().YHname = Session::adminName();
        m_db = std::make_unique<test::TestDb>();
        test::stockListFixture(*m_db);
    }
    // Clearing the user name matters because several tests switch to other users; the next init
    // sets the administrator again.
    void cleanup()
    {
        m_db.reset();
        Session::app().YHname.clear();
    }

    // An invalid QVariant stands for a missing limit or total. The cases show the rule: a goods is
    // listed when its total is at or below the lower limit, or at or above the upper limit; a
    // missing limit never triggers, and a missing total never lists. For example, lower 0 with
    // stock 0 is listed, since 0 ≤ 0.
    void theAlarmCondition_data()
    {
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<bool>("listed");
        const QVariant none;
        QTest::newRow("no limits") << none << QVariant(5.0) << none << false;
        QTest::newRow("no limits, no stock") << none << QVariant(0.0) << none << false;
        QTest::newRow("equal to the lower") << QVariant(5.0) << QVariant(5.0) << QVariant(10.0) << true;
        QTest::newRow("equal to the upper") << QVariant(5.0) << QVariant(10.0) << QVariant(10.0) << true;
        QTest::newRow("between") << QVariant(5.0) << QVariant(7.0) << QVariant(10.0) << false;
        QTest::newRow("below the lower") << QVariant(5.0) << QVariant(4.0) << QVariant(10.0) << true;
        QTest::newRow("above the upper") << QVariant(5.0) << QVariant(10.5) << QVariant(10.0) << true;
        QTest::newRow("lower 0, stock 0") << QVariant(0.0) << QVariant(0.0) << none << true;
        QTest::newRow("lower only, above") << QVariant(5.0) << QVariant(6.0) << none << false;
        QTest::newRow("lower only, at") << QVariant(5.0) << QVariant(5.0) << none << true;
        QTest::newRow("upper only, below") << none << QVariant(9.0) << QVariant(10.0) << false;
        QTest::newRow("upper only, at") << none << QVariant(10.0) << QVariant(10.0) << true;
        QTest::newRow("upper only, negative stock") << none << QVariant(-3.0) << QVariant(10.0) << false;
        QTest::newRow("no total") << QVariant(5.0) << none << QVariant(10.0) << false;
    }
    void theAlarmCondition()
    {
        QFETCH(QVariant, lower);
        QFETCH(QVariant, total);
        QFETCH(QVariant, upper);
        QFETCH(bool, listed);
        // Only A1's three columns change, so at most one row can appear; the expected count is 1
        // or 0.
        db::exec(u"UPDATE 货品资料 SET 库存下限 = ?, 总库存量 = ?, 库存上限 = ? WHERE 货品编码 = 'A1'"_s,
            {SqlValue(lower), SqlValue(total), SqlValue(upper)});
        const QStringList rows = rowsOf(alarms().query(QString()));
        QCOMPARE(rows.size(), listed ? 1 : 0);
        // Only code, name and unit are checked; the limit and stock cells differ from case to
        // case.
        if (listed)
            QVERIFY(rows.first().startsWith(u"A1|螺丝 M3|个|"_s));
    }

    void alarmsByCategoryThenCode()
    {
        // Every goods gets lower limit 1 and total 0, so all three alarm (0 ≤ 1), and the empty
        // upper limit leaves the trailing '|'.
        db::exec(u"UPDATE 货品资料 SET 库存下限 = 1, 总库存量 = 0"_s);
        // 包装 (bāo) before 五金 (wǔ) in pinyin order.
        QCOMPARE(rowsOf(alarms().query(QString())),
            (QStringList{u"C1|纸箱|只|1|0|"_s, u"A1|螺丝 M3|个|1|0|"_s, u"B1|扳手|把|1|0|"_s}));
        // Another user: the goods kept by default in their warehouses.
        m_db->user(u"张三"_s, {}, {u"乙库"_s});
        Session::app().YHname = u"张三"_s;
        // 张三 has only 乙库, and only C1 is left.
        QCOMPARE(rowsOf(alarms().query(QString())), QStringList{u"C1|纸箱|只|1|0|"_s});
        Session::app().YHname = u"李四"_s; // no warehouse
        QCOMPARE(rowsOf(alarms().query(QString())), QStringList());
    }

    void locationsHoldEveryRow()
    {
        // Zero and negative stock included, by goods code and then warehouse.
        const QStringList all{u"A1|螺丝 M3|个|甲库|5"_s, u"A1|螺丝 M3|个|乙库|2.5"_s, u"B1|扳手|把|甲库|0"_s,
            u"B1|扳手|把|乙库|-1"_s, u"C1|纸箱|只|乙库|7"_s};
        // The administrator sees all five rows, B1 with 0 and -1 among them.
        QCOMPARE(rowsOf(locations().query(QString())), all);
        m_db->user(u"张三"_s, {}, {u"乙库"_s});
        Session::app().YHname = u"张三"_s;
        // For 张三 the same rows are cut to 乙库 and stay in goods-code order; the negative B1 row is
        // still shown.
        QCOMPARE(rowsOf(locations().query(QString())),
            (QStringList{u"A1|螺丝 M3|个|乙库|2.5"_s, u"B1|扳手|把|乙库|-1"_s, u"C1|纸箱|只|乙库|7"_s}));
    }

    void perWarehouseHoldsPositiveStock()
    {
        // The choices put "所有仓库" first; note that they list 乙库 before 甲库, while the rows below put
        // 甲库 first.
        QCOMPARE(warehouseEntries(perWarehouse().warehouses), (QStringList{u"所有仓库"_s, u"乙库"_s, u"甲库"_s}));
        // Every warehouse: by warehouse in pinyin order, then goods code.
        QCOMPARE(rowsOf(perWarehouse().query(u"所有仓库"_s)),
            (QStringList{u"甲库|A1|螺丝 M3|个|5"_s, u"乙库|A1|螺丝 M3|个|2.5"_s, u"乙库|C1|纸箱|只|7"_s}));
        QCOMPARE(rowsOf(perWarehouse().query(u"乙库"_s)),
            (QStringList{u"乙库|A1|螺丝 M3|个|2.5"_s, u"乙库|C1|纸箱|只|7"_s}));
        // The quoted text is taken as a plain warehouse name that matches none.
        QCOMPARE(rowsOf(perWarehouse().query(u"x' or '1'='1"_s)), QStringList());

        m_db->user(u"张三"_s, {}, {u"甲库"_s});
        Session::app().YHname = u"张三"_s;
        // A user's choices hold only their own warehouses, with no "所有仓库" entry.
        QCOMPARE(warehouseEntries(perWarehouse().warehouses), QStringList{u"甲库"_s});
        QCOMPARE(rowsOf(perWarehouse().query(u"甲库"_s)), QStringList{u"甲库|A1|螺丝 M3|个|5"_s});
        // Another's warehouse, or "所有仓库" typed by hand, lists nothing.
        QCOMPARE(rowsOf(perWarehouse().query(u"乙库"_s)), QStringList());
        QCOMPARE(rowsOf(perWarehouse().query(u"所有仓库"_s)), QStringList());
        Session::app().YHname = u"李四"_s;
        // A user with no warehouse gets no choices at all.
        QCOMPARE(warehouseEntries(perWarehouse().warehouses), QStringList());
    }

    // The warehouse must match exactly, code and name match any part, code ignores case, and % and
    // _ count as plain characters. Unlike the per-warehouse list, zero and negative stock rows are
    // kept: the empty query returns all five.
    void stockQuery_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected"); // warehouse|code of each row
        QTest::newRow("nothing: every row")
            << QString() << QString() << QString()
            << QStringList{u"甲库|A1"_s, u"甲库|B1"_s, u"乙库|A1"_s, u"乙库|B1"_s, u"乙库|C1"_s};
        QTest::newRow("a warehouse alone")
            << u"乙库"_s << QString() << QString() << QStringList{u"乙库|A1"_s, u"乙库|B1"_s, u"乙库|C1"_s};
        QTest::newRow("a warehouse is exact") << u"乙"_s << QString() << QString() << QStringList();
        QTest::newRow("part of a code") << QString() << u"1"_s << QString()
                                        << QStringList{
                                               u"甲库|A1"_s, u"甲库|B1"_s, u"乙库|A1"_s, u"乙库|B1"_s, u"乙库|C1"_s};
        QTest::newRow("code in any case")
            << QString() << u"a"_s << QString() << QStringList{u"甲库|A1"_s, u"乙库|A1"_s};
        QTest::newRow("part of a name") << QString() << QString() << u"M3"_s << QStringList{u"甲库|A1"_s, u"乙库|A1"_s};
        QTest::newRow("all three") << u"甲库"_s << u"B"_s << u"扳"_s << QStringList{u"甲库|B1"_s};
        QTest::newRow("a wildcard is a character") << QString() << u"%"_s << QString() << QStringList();
        QTest::newRow("an underscore too") << QString() << QString() << u"螺丝_M3"_s << QStringList();
        QTest::newRow("a quote") << u"x' or '1'='1"_s << u"'"_s << QString() << QStringList();
    }
    void stockQuery()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        const report::ReportGrid g = gridOf(stock::stockQuery(StockQueryCriteria{warehouse, code, name}));
        QCOMPARE(g.text(0, 0), u"仓库名称"_s); // every column of 分仓期初查询 under its name
        QCOMPARE(g.columnCount(), int(db::query(u"SELECT * FROM 分仓期初查询"_s).columnCount()));
        QStringList rows;
        // Row 0 holds the headings, so data starts at row 1.
        for (int r = 1; r < g.rowCount(); ++r)
            rows << g.text(r, 0) + u'|' + g.text(r, 1);
        QCOMPARE(rows, expected);
    }

    void stockQueryForAUser()
    {
        // The user's warehouses only, whatever is asked.
        m_db->user(u"张三"_s, {}, {u"甲库"_s});
        Session::app().YHname = u"张三"_s;
        // 甲库 holds A1 and B1, so two rows, B1's zero stock included.
        QCOMPARE(gridOf(stock::stockQuery({})).dataRowCount(), 2);
        // Asking for a warehouse the user lacks returns no rows rather than that warehouse.
        QCOMPARE(gridOf(stock::stockQuery({u"乙库"_s, {}, {}})).dataRowCount(), 0);
    }

    void gridsAsTheListsShowThem()
    {
        // The empty grid holds only the heading row. The headings' leading spaces are compared
        // exactly, so changing the padding fails this test.
        const report::ReportGrid g = locations().emptyGrid();
        QCOMPARE(g.columnCount(), 5);
        QCOMPARE(g.rowTexts(0),
            (QStringList{
                u"    货品编码"_s, u"           品名规格"_s, u"  单位"_s, u"       仓库名称"_s, u"       库存量"_s}));
        QCOMPARE(g.column(1).width, 3000);
        // Code and name cells merge; unit cells do not.
        QVERIFY(g.column(0).merge && g.column(1).merge && !g.column(2).merge);
        QCOMPARE(alarms().emptyGrid().columnCount(), 6);
        QCOMPARE(alarms().emptyGrid().text(0, 4), u"   当前库存量"_s);
        QVERIFY(perWarehouse().emptyGrid().column(0).merge);
        QVERIFY(!perWarehouse().emptyGrid().column(1).merge);
    }

    void layoutsOnTheirCommands()
    {
        // Each list's printout carries the list's own command. It is grouped exactly when that
        // command is, with 7 sections when grouped and 5 otherwise.
        for (const StockList& l : stockLists()) {
            const report::Layout rp = l.printLayout();
            QCOMPARE(rp.command(), l.command());
            QCOMPARE(rp.grouped(), report::command(l.command()).grouped());
            QCOMPARE(rp.sectionCount(), rp.grouped() ? 7 : 5);
        }
        // The bare layout leaves control 1 of section 7 blank; the list's printLayout fills it
        // with the current user's name, here the administrator's.
        QCOMPARE(RP货位表().section(7).control(2).caption(), u"制表"_s);
        QCOMPARE(RP货位表().section(7).control(1).caption(), QString());
        QCOMPARE(locations().printLayout().section(7).control(1).caption(), Session::adminName());
        QCOMPARE(RP报警表().section(1).control(1).caption(), u"库存报警表"_s);
        QCOMPARE(RP分仓库存表().section(3).control(2).dataField(), u"仓库名称"_s);
    }

private:
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestStockLists)
#include "TestStockLists.moc"
