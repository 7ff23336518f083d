// The posting routines on their own: line and product-row saves and the three
// recomputations, each case ending in the exact figures of one goods item.
#include "TestSaveSupport.h"

#include "core/engine/StockFigures.h"

#include <QTest>

#include <functional>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

// The two warehouses of every case. Per the comment on figures, goods A starts with 10 in W1 at
// 4.00 and nothing in W2.
const QString W1 = QStringLiteral("东仓");
const QString W2 = QStringLiteral("西仓");

// One scenario. run posts into the fixture that figures has just built. code and warehouse choose
// the goods item and the warehouse stockOf reads. total, stock and average are the expected
// totalOf, stockOf and averageOf after run.
struct Case {
    const char* name;
    std::function<void()> run;
    QString code;
    QString warehouse;
    double total;
    double stock;
    double average;
};

// Built once in a function-local static, so figures_data and figures index into the same vector
// and the row names stay valid.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"receipt of 10 at 5.00 onto 10 worth 40.00",
         [] {
             // Opening 10 worth 40 plus 10 at 5 worth 50 gives 20 units worth 90, so the average
             // is 90 / 20 = 4.5.
             storedHeader(QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W1);
             Save业务明细(W1, QStringLiteral("入库"), QStringLiteral("CG-2024-03-07-0001"), true, {line("A", 5, 10)});
         },
         "A", W1, 20, 20, 4.5},
        {"the same lines saved twice under one number",
         [] {
             // The second save under the same number must replace the first rather than add to it,
             // so the figures equal the single-save case.
             storedHeader(QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W1);
             for (int i = 0; i < 2; ++i)
                 Save业务明细(W1, QStringLiteral("入库"), QStringLiteral("CG-2024-03-07-0001"), true,
                            {line("A", 5, 10)});
         },
         "A", W1, 20, 20, 4.5},
        {"an empty first row is skipped",
         [] {
             // The leading row has an empty code, and the figures still match the first case
             // exactly. It must add nothing, not even its quantity of 1.
             storedHeader(QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W1);
             Save业务明细(W1, QStringLiteral("入库"), QStringLiteral("CG-2024-03-07-0001"), true,
                        {{QString(), QString(), 1.0, 1.0, 1.0}, line("A", 5, 10)});
         },
         "A", W1, 20, 20, 4.5},
        {"quantities netting to zero keep the average",
         [] {
             // Returning all 10 leaves 0 units. The expected average stays 4 instead of being
             // recomputed from a zero quantity.
             storedHeader(QStringLiteral("CT-2024-03-07-0001"), QStringLiteral("采购退货"), W1);
             Save业务明细(W1, QStringLiteral("出库"), QStringLiteral("CT-2024-03-07-0001"), true, {line("A", 7, 10)});
         },
         "A", W1, 0, 0, 4},
        {"a binary residue counts as zero stock",
         [] {
             // W1 holds 0.1 and W2 holds 0.2 at 4. Returning 0.3 from W1 leaves a total of 0.1 +
             // 0.2 - 0.3, a tiny non-zero double. The expected average of 4 shows this residue is
             // treated as zero stock and the old average is kept.
             db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存 = 0.1 WHERE 货品编码 = 'A' AND 仓库名称 = ?"), {W1});
             db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存 = 0.2, 期初库存均价 = 4 WHERE 货品编码 = 'A' AND 仓库名称 = ?"),
                      {W2});
             storedHeader(QStringLiteral("CT-2024-03-07-0001"), QStringLiteral("采购退货"), W1);
             Save业务明细(W1, QStringLiteral("出库"), QStringLiteral("CT-2024-03-07-0001"), true, {line("A", 1, 0.3)});
         },
         "A", W1, 0.1 + 0.2 - 0.3, 0.1 - 0.3, 4},
        {"a transfer leaves its source and not the total",
         [] {
             // The 出库 line leaves W1 with 10 - 4 = 6, but the goods total stays 10 because the
             // units only change warehouse.
             storedHeader(QStringLiteral("JB-2024-03-07-0001"), QStringLiteral("仓库调拨"), W1, W2);
             Save业务明细(W1, QStringLiteral("出库"), QStringLiteral("JB-2024-03-07-0001"), false, {line("A", 4, 4)});
         },
         "A", W1, 10, 6, 4},
        {"the transfer's destination gains what the source lost",
         [] {
             storedHeader(QStringLiteral("JB-2024-03-07-0001"), QStringLiteral("仓库调拨"), W1, W2);
             Save业务明细(W1, QStringLiteral("出库"), QStringLiteral("JB-2024-03-07-0001"), false, {line("A", 4, 4)});
             // Only the explicit recomputation of W2 is asked for here, and it must bring the 4
             // units from the stored transfer into W2.
             Update分仓库存(QStringLiteral("A"), W2);
         },
         "A", W2, 10, 4, 4},
        {"a count line of -2 lowers the stock",
         [] {
             // The count is saved as 入库 with a quantity of -2, so the sign alone lowers the stock:
             // 10 - 2 = 8, average unchanged at 4.
             storedHeader(QStringLiteral("PD-2024-03-07-0001"), QStringLiteral("库存盘点"), W1);
             Save业务明细(W1, QStringLiteral("入库"), QStringLiteral("PD-2024-03-07-0001"), false, {line("A", 4, -2)});
         },
         "A", W1, 8, 8, 4},
        {"a disassembled product leaves and gets its average",
         [] {
             storedHeader(QStringLiteral("CX-2024-03-07-0001"), QStringLiteral("货品拆卸"), W1);
             // One product unit at a cost of 13 leaves: 9 units remain, worth 40 - 13 = 27, so the
             // average is 27 / 9 = 3.
             Save组装货品(QStringLiteral("出库"), QStringLiteral("CX-2024-03-07-0001"), W1,
                        {QStringLiteral("A"), Money::fromDouble(13), 1});
         },
         "A", W1, 9, 9, 27.0 / 9},
        {"a missing stock row is created before the recomputation",
         [] {
             // W2's stock row is removed first, so the save must create the row again before
             // recomputing. The receipt of 5 at 6 gives W2 5 units, a total of 15 and a value of
             // 40 + 30 = 70.
             db::exec(QStringLiteral("DELETE FROM 分仓期初 WHERE 货品编码 = 'A' AND 仓库名称 = ?"), {W2});
             storedHeader(QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W2);
             Save业务明细(W2, QStringLiteral("入库"), QStringLiteral("CG-2024-03-07-0001"), true, {line("A", 6, 5)});
         },
         "A", W2, 15, 5, 70.0 / 15},
    };
    return all;
}

} // namespace

class TestStockEngine : public QObject {
    Q_OBJECT
private slots:
    // Each data row carries only an index into cases(); figures looks the case up by that index.
    void figures_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    // Goods A: 10 in 东仓 at 4.00, nothing in 西仓; goods B stands aside.
    void figures()
    {
        QFETCH(int, index);
        const Case& c = cases()[index];
        TestDb t;
        goodsIn(t, {QStringLiteral("A"), QStringLiteral("B")}, {W1, W2});
        opening(W1, QStringLiteral("A"), 10, 4);
        // B gets a total that no recomputation of A would produce. The final check proves saves
        // touch only the goods on their lines.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 总库存量 = 99 WHERE 货品编码 = 'B'"));
        c.run();
        // The figures are compared with near rather than exactly. On failure the message prints
        // the actual value, and for the average all 17 significant digits.
        QVERIFY2(near(totalOf(c.code), c.total), qPrintable(QString::number(totalOf(c.code))));
        QVERIFY2(near(stockOf(c.warehouse, c.code), c.stock), qPrintable(QString::number(stockOf(c.warehouse, c.code))));
        QVERIFY2(near(averageOf(c.code), c.average), qPrintable(QString::number(averageOf(c.code), 'g', 17)));
        // Goods not on the lines are not touched.
        QCOMPARE(totalOf(QStringLiteral("B")), 99.0);
    }

    // A sales line stores the cost at the time of saving beside the price.
    void salesLineKeepsCost()
    {
        TestDb t;
        goodsIn(t, {QStringLiteral("A")}, {W1});
        // The cost is 2.125. 3 × 2.125 = 6.375 is stored as 6.38, rounded half away from zero,
        // while the price of 5 and the sales amount of 15 go to their own columns.
        opening(W1, QStringLiteral("A"), 10, 2.125);
        storedHeader(QStringLiteral("XS-2024-03-07-0001"), QStringLiteral("销售出货"), W1, QStringLiteral("客户"));
        Save业务明细(W1, QStringLiteral("出库"), QStringLiteral("XS-2024-03-07-0001"), false,
                   {line("A", 5, 3), line("A", 5, 1)});
        Query q(QStringLiteral("SELECT 单号, 单价, 数量, 金额, 售价, 销售金额 FROM 库存业务货品明细 ORDER BY rowid"));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("XS-2024-03-07-0001"));
        QCOMPARE(q.real(1), 2.125);
        QCOMPARE(q.real(2), 3.0);
        QCOMPARE(q.real(3), 6.38);
        QCOMPARE(q.real(4), 5.0);
        QCOMPARE(q.real(5), 15.0);
        QVERIFY(q.next());
        // The second line is saved after the first has lowered the stock, and it still records the
        // same 2.125, since an issue does not change the average.
        QCOMPARE(q.real(1), 2.125);  // both lines take the same cost
        // Both lines are issues: 10 - 3 - 1 = 6.
        QCOMPARE(stockOf(W1, QStringLiteral("A")), 6.0);
        QCOMPARE(averageOf(QStringLiteral("A")), 2.125);
    }

    // Amounts are stored as "0.00" rounds them: half away from zero, on the
    // decimal value the number stands for.
    void amountsRoundToCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("stored");
        // The double closest to 2.675 lies just below it, yet 2.68 is expected. Rounding works on
        // the decimal value, not on the binary one.
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("0.00495") << 0.00495 << 0.0;
        QTest::newRow("-2.675") << -2.675 << -2.68;
        // 3 × 3.3333 = 9.9999 rounds to 10.00.
        QTest::newRow("3 x 3.3333") << 3 * 3.3333 << 10.0;
    }
    void amountsRoundToCents()
    {
        QFETCH(double, amount);
        QFETCH(double, stored);
        TestDb t;
        goodsIn(t, {QStringLiteral("A")}, {W1});
        storedHeader(QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W1);
        Save业务明细(W1, QStringLiteral("入库"), QStringLiteral("CG-2024-03-07-0001"), false,
                   {{QStringLiteral("A"), QString(), 1.0, 1.0, amount}});
        QCOMPARE(db::scalar(QStringLiteral("SELECT 金额 FROM 库存业务货品明细")).toDouble(), stored);
    }

    // The product row: cost as a four-decimal value, amount rounded to cents.
    void productRow()
    {
        TestDb t;
        goodsIn(t, {QStringLiteral("P")}, {W1});
        storedHeader(QStringLiteral("ZZ-2024-03-07-0001"), QStringLiteral("货品组装"), W1);
        // A unit cost of 10/3 for 3 units: the stored price is cut to four decimals (3.3333) and
        // the amount rounds to 10.00.
        Save组装货品(QStringLiteral("入库"), QStringLiteral("ZZ-2024-03-07-0001"), W1,
                   {QStringLiteral("P"), Money::fromDouble(10.0 / 3), 3});
        Query q(QStringLiteral("SELECT 单号, 货品编码, 单价, 数量, 金额, 出入库类型 FROM 组装货品明细"));
        QVERIFY(q.next());
        QCOMPARE(q.real(2), 3.3333);
        QCOMPARE(q.real(3), 3.0);
        QCOMPARE(q.real(4), 10.0);
        QCOMPARE(q.text(5), QStringLiteral("入库"));
        QCOMPARE(stockOf(W1, QStringLiteral("P")), 3.0);
        QCOMPARE(totalOf(QStringLiteral("P")), 3.0);
        // The average is checked with near because the value 10 over 3 units is not an exact
        // double.
        QVERIFY(near(averageOf(QStringLiteral("P")), 10.0 / 3));
    }

    // A database without the covering header index gets the same figures.
    void figuresWithoutCoveringIndex()
    {
        TestDb t;
        goodsIn(t, {QStringLiteral("A")}, {W1, W2});
        opening(W1, QStringLiteral("A"), 10, 4);
        // The index is dropped and the database reopened, so the engine meets a schema without it.
        // The saved transfer must still give W1 10 - 3 = 7, W2 3 and a total of 10.
        db::exec(QStringLiteral("DROP INDEX 库存业务_单号覆盖"));
        t.reopen();
        const SaveResult s = saveDocument(request(QStringLiteral("仓库调拨"), W1, W2, {line("A", 4, 3)}));
        QVERIFY2(s.saved(), qPrintable(s.message.text));
        QCOMPARE(stockOf(W1, QStringLiteral("A")), 7.0);
        QCOMPARE(stockOf(W2, QStringLiteral("A")), 3.0);
        QCOMPARE(totalOf(QStringLiteral("A")), 10.0);
        // Without the index, the generated figures statement must not force it with INDEXED BY.
        QVERIFY(!goodsFiguresSql(1).contains(QStringLiteral("INDEXED BY")));
    }

    // The per-goods sums are one statement each, answered from the indexes.
    void figuresUseIndexes()
    {
        TestDb t;
        // EXPLAIN QUERY PLAN returns one row per plan step, with SQLite's detail text in column 3.
        // The checks below need each summed table read through a covering index and no table SCAN.
        Query q(QStringLiteral("EXPLAIN QUERY PLAN ") + goodsFiguresSql(2));
        q.bind(1, QStringLiteral("A"));
        QStringList plan;
        while (q.next())
            plan << q.text(3);
        const QString all = plan.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("COVERING INDEX 库存业务货品明细_货品编码")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("COVERING INDEX 库存业务_单号覆盖")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("COVERING INDEX 组装货品明细_货品编码")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("SCAN")), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestStockEngine)
#include "TestStockEngine.moc"
