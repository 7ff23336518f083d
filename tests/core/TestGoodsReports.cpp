/*
 * Checks the period goods reports that compute() builds for a PeriodReportForm over the data of
 * goodsReportFixture(). It covers the summaries, the gross-profit summary, the detail lists, the
 * profit lines, and the print and export jobs made from a computed result. Each test takes a fresh
 * TestDb and looks a form up by window name with form(). It runs the form over March 2024 with
 * march() or another ReportRun. It then compares the grid as '|'-joined row texts, the cells
 * gridCells marks, the totals and the rows left in the work tables. Several summary windows share
 * temp货品汇总表, so a print or export first refills it with refillWorkTable from its own result.
 */
#include "core/report/ReportFormat.h"
#include "core/report/ReportSource.h"
#include "reports/PeriodReport.h"
#include "reports/report/GoodsLayouts.h"
#include "support/GoodsReportFixture.h"
#include "support/ReportTexts.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::reports;
using namespace vrmx::test;

namespace {

// Looks a report form up by window name; qFatal stops the whole run, so a mistyped name cannot
// pass as an empty report.
const PeriodReportForm& form(const QString& window)
{
    const PeriodReportForm* f = periodReportForm(window);
    if (!f)
        qFatal("no such report window");
    return *f;
}

// A range over all of March 2024; the data rows pass a null category to get every category.
ReportRun march(const QString& category = QString())
{
    return ReportRun::range(QDate(2024, 3, 1), QDate(2024, 3, 31), category);
}

// Renders a database row as its cells' texts joined by '|', the form the expected strings use.
QString joined(const QVariantList& row)
{
    QStringList cells;
    for (const QVariant& v : row)
        cells << v.toString();
    return cells.join(QLatin1Char('|'));
}

// Goods of their own category 配件, G4 to G6, and a document of the given
// type with the given lines, dated 2024-03-30.
void fittings(TestDb& t, const QString& type, const std::vector<TestDb::Line>& lines)
{
    // G4 to G6 are new goods in a category of their own, so march(配件) sees only this document's
    // lines and none of the fixture's.
    for (int i : { 4, 5, 6 })
        t.goods(QStringLiteral("G%1").arg(i), QStringLiteral("垫片 %1").arg(i), QStringLiteral("个"), 0, 0,
            QStringLiteral("配件"));
    // Document number, date, warehouse 总仓, direction 出库 and customer 丙客户 are fixed; only the type
    // and the lines vary.
    t.document(QStringLiteral("T-2024-03-30-0001"), QDate(2024, 3, 30), QStringLiteral("总仓"), type,
        QStringLiteral("出库"), QStringLiteral("丙客户"), lines);
}

} // namespace

class TestGoodsReports : public QObject {
    Q_OBJECT
private slots:
    void summaries_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("stored"); // the work table's rows
        // Summary rows are code|name|unit|quantity|amount, with data quantities to two places and
        // the total quantity plain: 130 + 1 + 3.5 = 134.5 and 325.01 + 300 + 32.35 = 657.36. The
        // stored rows keep unformatted numbers.
        QTest::newRow("purchases: returns netted, the totals add what is shown")
            << "frm商品采购汇总表" << QString()
            << QStringList { "G1|螺丝 M6|个|130.00|325.01", "G2|电机|台|1.00|300.00",
                   "G3|O'Brien 扳手 50%_|把|3.50|32.35", "||合计|134.5|657.36" }
            << QStringList { "G1|螺丝 M6|个|130|325.01", "G2|电机|台|1|300", "G3|O'Brien 扳手 50%_|把|3.5|32.35" };
        QTest::newRow("purchases of one category")
            << "frm商品采购汇总表"
            << "机电" << QStringList { "G2|电机|台|1.00|300.00", "||合计|1|300.00" }
            << QStringList { "G2|电机|台|1|300" };
        // G2 was sold once and returned once in March, so its row stays at 0.00 rather than
        // dropping out.
        QTest::newRow("sales at their sales amounts; all returned shows 0")
            << "frm货品出库汇总表" << QString()
            << QStringList { "G1|螺丝 M6|个|15.00|60.00", "G2|电机|台|0.00|0.00", "G3|O'Brien 扳手 50%_|把|2.00|15.00",
                   "||合计|17|75.00" }
            << QStringList { "G1|螺丝 M6|个|15|60", "G2|电机|台|0|0", "G3|O'Brien 扳手 50%_|把|2|15" };
        QTest::newRow("requisitions") << "frm领用物料汇总表" << QString()
                                      << QStringList { "G1|螺丝 M6|个|28.50|71.25", "||合计|28.5|71.25" }
                                      << QStringList { "G1|螺丝 M6|个|28.5|71.25" };
        QTest::newRow("production receipts, nothing netted")
            << "frm产品入库汇总表" << QString() << QStringList { "G2|电机|台|3.00|840.00", "||合计|3|840.00" }
            << QStringList { "G2|电机|台|3|840" };
        // Assembly quantities show plainly; G2 nets 2 assembled less 1 disassembled = 1 at 560 −
        // 280 = 280, and G1, only disassembled, has no row.
        QTest::newRow("assembly less disassembly; disassembled only drops out")
            << "frm组装汇总表" << QString()
            << QStringList { "G2|电机|台|1|280.00", "G3|O'Brien 扳手 50%_|把|2.5|20.00", "||合计|3.5|300.00" }
            << QStringList { "G2|电机|台|1|280", "G3|O'Brien 扳手 50%_|把|2.5|20" };
        QTest::newRow("assembly of one category")
            << "frm组装汇总表"
            << "五金" << QStringList { "G3|O'Brien 扳手 50%_|把|2.5|20.00", "||合计|2.5|20.00" }
            << QStringList { "G3|O'Brien 扳手 50%_|把|2.5|20" };
        // A category with no lines still gets a total row of zeros and leaves the work table
        // empty.
        QTest::newRow("a category without lines") << "frm产品入库汇总表"
                                                  << "五金" << QStringList { "||合计|0|0.00" } << QStringList {};
    }
    void summaries()
    {
        QFETCH(QString, window);
        QFETCH(QString, category);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, stored);
        TestDb t;
        goodsReportFixture(t);
        compute(form(QStringLiteral("frm货品毛利汇总")), march()); // its own work table stays apart
        const ReportResult r = compute(form(window), march(category));
        QCOMPARE(gridRows(r.grid), rows);
        // The work table holds only the data rows, in the grid's order, without the total.
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM temp货品汇总表 ORDER BY rowid")), stored);
        QCOMPARE(r.grid.rowTexts(0), (QStringList { "货品编码", "品名规格", "单位", "数量", "金额" }));
        // The total is the grid's last row; row 0 is the header.
        const int total = r.grid.rowCount() - 1;
        // With false, gridCells must list exactly the total row's columns 2 to 4; with true, the
        // red cells, it lists none, since a summary marks no cell red.
        QCOMPARE(gridCells(r.grid, false), rowCells(total, { 2, 3, 4 }));
        QCOMPARE(r.grid.align(total, 2), report::CellAlign::BottomRight);
        QVERIFY(gridCells(r.grid, true).isEmpty());
    }

    void summaryTotalsAddWhatIsShown()
    {
        TestDb t;
        goodsReportFixture(t);
        fittings(t, QStringLiteral("采购收货"),
            { { QStringLiteral("G4"), 0.004, 1.5, 0.004 }, { QStringLiteral("G5"), 0.004, 2.25, 0.004 } });
        const ReportResult r = compute(form(QStringLiteral("frm商品采购汇总表")), march(QStringLiteral("配件")));
        // Each line's 0.004 shows as 0.00 and the total adds the shown amounts, 0.00 + 0.00 =
        // 0.00, not the unrounded 0.008, which would show 0.01; the work table stores the rounded
        // 0 as well.
        QCOMPARE(
            gridRows(r.grid), (QStringList { "G4|垫片 4|个|1.50|0.00", "G5|垫片 5|个|2.25|0.00", "||合计|3.75|0.00" }));
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM temp货品汇总表")),
            (QStringList { "G4|垫片 4|个|1.5|0", "G5|垫片 5|个|2.25|0" }));
    }

    void goodsProfit_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("rows");
        // Profit rows are code|name|unit|sales|cost|profit; G3 sells for 15 at a cost of 20,
        // giving −5.
        QTest::newRow("march: returns netted, a sale below cost")
            << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QString()
            << QStringList { "G1|螺丝 M6|个|60.00|37.50|22.50", "G2|电机|台|0.00|0.00|0.00",
                   "G3|O'Brien 扳手 50%_|把|15.00|20.00|-5.00", "||合计|75.00|57.50|17.50" };
        // G2 (机电) drops out, yet the totals match the full list because G2's March sale and return
        // net to zero.
        QTest::newRow("one category") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "五金"
                                      << QStringList { "G1|螺丝 M6|个|60.00|37.50|22.50",
                                             "G3|O'Brien 扳手 50%_|把|15.00|20.00|-5.00", "||合计|75.00|57.50|17.50" };
        // A one-day range includes that day at both ends, so only the sales of 2024-03-08 count.
        QTest::newRow("one day at each end") << QDate(2024, 3, 8) << QDate(2024, 3, 8) << QString()
                                             << QStringList { "G1|螺丝 M6|个|80.00|50.00|30.00",
                                                    "G2|电机|台|450.00|300.00|150.00", "||合计|530.00|350.00|180.00" };
        // Only returns fall between 3/20 and 3/24; an item with nothing but returns gets no row
        // and adds nothing to the totals.
        QTest::newRow("returns only: no row, in no total")
            << QDate(2024, 3, 20) << QDate(2024, 3, 24) << QString() << QStringList { "||合计|0.00|0.00|0.00" };
    }
    void goodsProfit()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, category);
        QFETCH(QStringList, rows);
        TestDb t;
        goodsReportFixture(t);
        const ReportResult r = compute(form(QStringLiteral("frm货品毛利汇总")), ReportRun::range(from, to, category));
        QCOMPARE(gridRows(r.grid), rows);
        // The profit work table holds one row per shown data row, the total excluded, and the
        // false-marked cells are the total row's columns 1 to 5.
        QCOMPARE(test::rowCount(QStringLiteral("temp商品毛利汇总表")), qint64(rows.size() - 1));
        QCOMPARE(gridCells(r.grid, false), rowCells(r.grid.rowCount() - 1, { 1, 2, 3, 4, 5 }));
    }

    void goodsProfitTotalsAddUnroundedValues()
    {
        TestDb t;
        goodsReportFixture(t);
        fittings(t, QStringLiteral("销售出货"),
            { { QStringLiteral("G4"), 0, 1, 0, 0.004, 0.004 }, { QStringLiteral("G5"), 0, 1, 0, 0.004, 0.004 },
                { QStringLiteral("G6"), 0.004, 1, 0.004, 1.006, 1.006 } });
        const ReportResult r = compute(form(QStringLiteral("frm货品毛利汇总")), march(QStringLiteral("配件")));
        // Each row's profit from its unrounded sales and cost; the totals
        // add the unrounded values, the printout's sums the stored ones.
        QCOMPARE(gridRows(r.grid),
            (QStringList { "G4|垫片 4|个|0.00|0.00|0.00", "G5|垫片 5|个|0.00|0.00|0.00", "G6|垫片 6|个|1.01|0.00|1.00",
                "||合计|1.01|0.00|1.01" }));
        // Worked through: G6's 1.006 less 0.004 gives 1.002, shown 1.00. The sales total 0.004 +
        // 0.004 + 1.006 = 1.014 shows 1.01, and the profit total 1.014 − 0.004 = 1.010 shows 1.01,
        // though the shown profits add to 1.00. The stored rows hold the rounded values.
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM temp商品毛利汇总表")),
            (QStringList { "G4|垫片 4|个|0|0|0", "G5|垫片 5|个|0|0|0", "G6|垫片 6|个|1.01|0|1" }));
    }

    void details_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("amount");
        // Detail rows are code|name|type|date|counterpart|price|quantity|amount, by goods and then
        // date. Returns carry a negative quantity and amount, and the red list names those cells
        // as row:column, here rows 3 and 5, columns 6 and 7.
        QTest::newRow("purchases by goods and date")
            << "frm商品采购明细表" << QString()
            << QStringList { "G1|螺丝 M6|采购收货|2024/3/1|乙供应商|2.50|40.00|100.01",
                   "G1|螺丝 M6|采购收货|2024/3/5|甲供应商|2.50|100.00|250.00",
                   "G1|螺丝 M6|采购退货|2024/3/12|甲供应商|2.50|-10.00|-25.00",
                   "G2|电机|采购收货|2024/3/5|甲供应商|300.00|2.00|600.00",
                   "G2|电机|采购退货|2024/3/15|丁供应商|300.00|-1.00|-300.00",
                   "G3|O'Brien 扳手 50%_|采购收货|2024/3/18|O'Neil 100%_供应|12.35|1.00|12.35",
                   "G3|O'Brien 扳手 50%_|采购收货|2024/3/20|华联商行|8.00|2.50|20.00", "|||||合计：|134.5|657.36" }
            << QStringList { "3:6", "3:7", "5:6", "5:7" } << 134.5 << "657.36";
        // G3's two lines of 3/25, one at price 0, stay separate rows.
        QTest::newRow("sales at selling prices")
            << "frm货品出库明细表" << QString()
            << QStringList { "G1|螺丝 M6|销售出货|2024/3/8|丙客户|4.00|20.00|80.00",
                   "G1|螺丝 M6|销售退货|2024/3/20|丙客户|4.00|-5.00|-20.00",
                   "G2|电机|销售出货|2024/3/8|丙客户|450.00|1.00|450.00",
                   "G2|电机|销售退货|2024/3/22|丁客户|450.00|-1.00|-450.00",
                   "G3|O'Brien 扳手 50%_|销售出货|2024/3/25|华联商行|0.00|1.00|0.00",
                   "G3|O'Brien 扳手 50%_|销售出货|2024/3/25|华联商行|15.00|1.00|15.00", "|||||合计：|17|75.00" }
            << QStringList { "2:6", "2:7", "4:6", "4:7" } << 17.0 << "75.00";
        QTest::newRow("requisitions") << "frm领用物料明细表" << QString()
                                      << QStringList { "G1|螺丝 M6|领用出库|2024/3/10|生产部|2.50|30.00|75.00",
                                             "G1|螺丝 M6|领用退回|2024/3/16|生产部|2.50|-4.00|-10.00",
                                             "G1|螺丝 M6|领用出库|2024/3/31|维修部|2.50|2.50|6.25",
                                             "|||||合计：|28.5|71.25" }
                                      << QStringList { "2:6", "2:7" } << 28.5 << "71.25";
        // Production receipts have no returns, so no cell turns red.
        QTest::newRow("production: nothing negated")
            << "frm产品入库明细表" << QString()
            << QStringList { "G2|电机|产品入库|2024/3/28|生产部|280.00|3.00|840.00", "|||||合计：|3|840.00" }
            << QStringList {} << 3.0 << "840.00";
        // The assembly detail shows plain prices and quantities and the warehouse as counterpart.
        // Disassembly lines are negative and red, and the quantity total is −3 + 2 − 1 + 2.5 =
        // 0.5.
        QTest::newRow("assembly at the warehouse, plain numbers")
            << "frm组装明细表" << QString()
            << QStringList { "G1|螺丝 M6|货品拆卸|2024/3/23|分仓|2.5|-3|-7.50",
                   "G2|电机|货品组装|2024/3/6|总仓|280|2|560.00", "G2|电机|货品拆卸|2024/3/21|总仓|280|-1|-280.00",
                   "G3|O'Brien 扳手 50%_|货品组装|2024/3/14|分仓|8|2.5|20.00", "|||||合计：|0.5|292.50" }
            << QStringList { "1:6", "1:7", "3:6", "3:7" } << 0.5 << "292.50";
        QTest::newRow("purchases of one category")
            << "frm商品采购明细表"
            << "机电"
            << QStringList { "G2|电机|采购收货|2024/3/5|甲供应商|300.00|2.00|600.00",
                   "G2|电机|采购退货|2024/3/15|丁供应商|300.00|-1.00|-300.00", "|||||合计：|1|300.00" }
            << QStringList { "2:6", "2:7" } << 1.0 << "300.00";
        QTest::newRow("a category without lines")
            << "frm产品入库明细表"
            << "五金" << QStringList { "|||||合计：|0|0.00" } << QStringList {} << 0.0 << "0.00";
    }
    void details()
    {
        QFETCH(QString, window);
        QFETCH(QString, category);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, red);
        QFETCH(double, quantity);
        QFETCH(QString, amount);
        TestDb t;
        goodsReportFixture(t);
        const ReportResult r = compute(form(window), march(category));
        QCOMPARE(gridRows(r.grid), rows);
        QCOMPARE(gridCells(r.grid, true), red);
        // The total row's label sits in column 5, with quantity and amount in 6 and 7; those three
        // are the false-marked cells.
        QCOMPARE(gridCells(r.grid, false), rowCells(r.grid.rowCount() - 1, { 5, 6, 7 }));
        // The result carries the totals apart from the grid; the amount is compared as toString2's
        // two-place text.
        QCOMPARE(r.quantityTotal, quantity);
        QCOMPARE(r.amountTotal.toString2(), amount);
    }

    void aCategoryNameIsPassedAsItIs()
    {
        TestDb t;
        goodsReportFixture(t);
        // The name holds a quote, a space, % and _; G3 alone must come back in both a summary and
        // a detail report filtered by it.
        const QString category = QStringLiteral("O'Brien 类 %_");
        db::exec(QStringLiteral("UPDATE 货品资料 SET 货品类别 = ? WHERE 货品编码 = 'G3'"), { category });
        QCOMPARE(gridRows(compute(form(QStringLiteral("frm商品采购汇总表")), march(category)).grid),
            (QStringList { "G3|O'Brien 扳手 50%_|把|3.50|32.35", "||合计|3.5|32.35" }));
        QCOMPARE(gridRows(compute(form(QStringLiteral("frm货品出库明细表")), march(category)).grid),
            (QStringList { "G3|O'Brien 扳手 50%_|销售出货|2024/3/25|华联商行|0.00|1.00|0.00",
                "G3|O'Brien 扳手 50%_|销售出货|2024/3/25|华联商行|15.00|1.00|15.00", "|||||合计：|2|15.00" }));
    }

    void detailMerges()
    {
        TestDb t;
        goodsReportFixture(t);
        const ReportResult purchases = compute(form(QStringLiteral("frm商品采购明细表")), march());
        // span gives the merged block around a cell as first row, column, last row, column: G1's
        // three lines, rows 1 to 3, share one code cell and one name cell.
        QCOMPARE(purchases.grid.span(2, 0), (report::CellSpan { 1, 0, 3, 0 }));
        QCOMPARE(purchases.grid.span(2, 1), (report::CellSpan { 1, 1, 3, 1 }));
        // Two goods items of one name: one name cell, two code cells.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = '螺丝 M6' WHERE 货品编码 = 'G2'"));
        const ReportResult same = compute(form(QStringLiteral("frm商品采购明细表")), march());
        // After the rename, rows 1 to 5 (G1's three lines and G2's two) share one name cell, while
        // G2's code cell spans only rows 4 and 5.
        QCOMPARE(same.grid.span(4, 1), (report::CellSpan { 1, 1, 5, 1 }));
        QCOMPARE(same.grid.span(4, 0), (report::CellSpan { 4, 0, 5, 0 }));
    }

    void profitLines_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("red");
        // Profit lines are code|name|type|date|customer|quantity|price|unit
        // cost|sales|cost|profit, with quantities and prices plain and amounts to two places; the
        // returns in rows 2 and 4 turn quantity and the three amounts red.
        QTest::newRow("every sales line, returns negated and red")
            << QString()
            << QStringList { "G1|螺丝 M6|销售出货|2024/3/8|丙客户|20|4|2.5|80.00|50.00|30.00",
                   "G1|螺丝 M6|销售退货|2024/3/20|丙客户|-5|4|2.5|-20.00|-12.50|-7.50",
                   "G2|电机|销售出货|2024/3/8|丙客户|1|450|300|450.00|300.00|150.00",
                   "G2|电机|销售退货|2024/3/22|丁客户|-1|450|300|-450.00|-300.00|-150.00",
                   "G3|O'Brien 扳手 50%_|销售出货|2024/3/25|华联商行|1|0|10|0.00|10.00|-10.00",
                   "G3|O'Brien 扳手 50%_|销售出货|2024/3/25|华联商行|1|15|10|15.00|10.00|5.00",
                   "|||||合计：|||75.00|57.50|17.50" }
            << (rowCells(2, { 5, 8, 9, 10 }) + rowCells(4, { 5, 8, 9, 10 }));
        // Within 机电, G2's sale and its return both stay listed, and their totals cancel to 0.00.
        QTest::newRow("one category: returns only lines stay")
            << "机电"
            << QStringList { "G2|电机|销售出货|2024/3/8|丙客户|1|450|300|450.00|300.00|150.00",
                   "G2|电机|销售退货|2024/3/22|丁客户|-1|450|300|-450.00|-300.00|-150.00",
                   "|||||合计：|||0.00|0.00|0.00" }
            << rowCells(2, { 5, 8, 9, 10 });
        QTest::newRow("a category without sales")
            << "配件" << QStringList { "|||||合计：|||0.00|0.00|0.00" } << QStringList {};
    }
    void profitLines()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, red);
        TestDb t;
        goodsReportFixture(t);
        const ReportResult r = compute(form(QStringLiteral("frm货品毛利明细表")), march(category));
        QCOMPARE(gridRows(r.grid), rows);
        QCOMPARE(gridCells(r.grid, true), red);
        QCOMPARE(gridCells(r.grid, false), rowCells(r.grid.rowCount() - 1, { 5, 8, 9, 10 }));
        // The total label in column 5 is aligned bottom-right.
        QCOMPARE(r.grid.align(r.grid.rowCount() - 1, 5), report::CellAlign::BottomRight);
    }

    void profitLineIsTheDifferenceOfTheShownAmounts()
    {
        TestDb t;
        goodsReportFixture(t);
        fittings(t, QStringLiteral("销售出货"), { { QStringLiteral("G4"), 80.004, 1, 80.004, 100.456, 100.456 } });
        const ReportResult r = compute(form(QStringLiteral("frm货品毛利明细表")), march(QStringLiteral("配件")));
        // Each amount is rounded first and the profit is their difference: 100.456 → 100.46 and
        // 80.004 → 80.00 give 20.46, where the unrounded 100.456 − 80.004 = 20.452 would show
        // 20.45.
        QCOMPARE(gridRows(r.grid),
            (QStringList { "G4|垫片 4|销售出货|2024/3/30|丙客户|1|100.456|80.004|100.46|80.00|20.46",
                "|||||合计：|||100.46|80.00|20.46" }));
    }

    void summaryPrintAndExport_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title"); // section 1 control 1 of the printout; empty: unchanged
        QTest::addColumn<QString>("sheet"); // empty: no export
        // The title is the company name passed to printJob plus the report's printed title, which
        // need not match the export sheet's name.
        QTest::newRow("purchases") << "frm商品采购汇总表"
                                   << "星河贸易货品采购汇总表"
                                   << "货品采购汇总表";
        QTest::newRow("requisitions: the sheet is not the title") << "frm领用物料汇总表"
                                                                  << "星河贸易领用物品汇总表"
                                                                  << "领用物料汇总表";
        QTest::newRow("assembly: no export") << "frm组装汇总表"
                                             << "星河贸易货品组装汇总表" << QString();
        // The gross-profit title carries no company prefix.
        QTest::newRow("gross profit: the title stays, no export") << "frm货品毛利汇总"
                                                                  << "商品销售毛利汇总表" << QString();
    }
    void summaryPrintAndExport()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        TestDb t;
        goodsReportFixture(t);
        const PeriodReportForm& f = form(window);
        const ReportResult own = compute(f, march());
        // Another member of the family computes after it; the print and the
        // export of this window read its own rows.
        compute(form(QStringLiteral("frm产品入库汇总表")), march());
        // Puts this window's rows back into the shared work table before the print and export jobs
        // are built from it.
        refillWorkTable(f, own);
        const PrintJob p = printJob(f, own, QStringLiteral("星河贸易"));
        QCOMPARE(p.layout.section(1).control(1).caption(), title);
        // Section 2 carries the period's first and last day as captions.
        QCOMPARE(p.layout.section(2).control(1).caption(), QStringLiteral("2024/3/1"));
        QCOMPARE(p.layout.section(2).control(2).caption(), QStringLiteral("2024/3/31"));
        const report::Rowset printed = report::readRows(p.select, p.params);
        // The printout reads its rows through its own select and params: one row fewer than
        // dataRowCount, and the first code equals the grid's first data row.
        QCOMPARE(int(printed.rows.size()), own.grid.dataRowCount() - 1);
        QCOMPARE(printed.rows.at(0).at(0).toString(), own.grid.text(1, 0));

        // A window either exports and has an icon-only export button, or does neither.
        QCOMPARE(bool(f.exporting), !sheet.isEmpty());
        QCOMPARE(f.exportButton == ExportButton::IconOnly, !sheet.isEmpty());
        if (sheet.isEmpty())
            return;
        const ExportJob e = exportJob(f, own);
        QCOMPARE(e.sheet, sheet);
        const report::Rowset rows = report::readRows(e.select, e.params);
        // The export names the unit column 计量单位, where the grid header says 单位.
        QCOMPARE(rows.columns, (QStringList { "货品编码", "品名规格", "计量单位", "数量", "金额" }));
        QCOMPARE(int(rows.rows.size()), int(printed.rows.size()));
    }

    void detailPrintAndExport_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("counterpart"); // the printout's column title
        QTest::addColumn<QString>("fields"); // the printout's price and amount fields
        QTest::addColumn<QStringList>("printed"); // the first line printed; the number of lines
        QTest::addColumn<QStringList>("sheet"); // the sheet's name, columns and first row
        // Printed rows are code|name|unit|type|date|counterpart|price|quantity|amount, with ISO
        // dates and plain numbers.
        QTest::newRow("purchases: returns at their stored values")
            << "frm商品采购明细表"
            << "机电"
            << "供应商"
            << "单价/金额" << QStringList { "G2|电机|台|采购收货|2024-03-05|甲供应商|300|2|600", "2" }
            << QStringList { "货品采购明细表", "货品编码,品名规格,业务类型,日期,对方单位,单价,数量,金额",
                   "G2,电机,采购收货,2024-03-05,甲供应商,300,2,600" };
        QTest::newRow("sales at selling prices")
            << "frm货品出库明细表" << QString() << "客户"
            << "售价/销售金额" << QStringList { "G1|螺丝 M6|个|销售出货|2024-03-08|丙客户|4|20|80", "6" }
            << QStringList { "商品销售明细表", "货品编码,品名规格,业务类型,日期,对方单位,售价,数量,销售金额",
                   "G1,螺丝 M6,销售出货,2024-03-08,丙客户,4,20,80" };
        QTest::newRow("assembly at the warehouse; no export")
            << "frm组装明细表" << QString() << "仓库"
            << "单价/金额" << QStringList { "G1|螺丝 M6|个|货品拆卸|2024-03-23|分仓|2.5|3|7.5", "4" } << QStringList {};
    }
    void detailPrintAndExport()
    {
        QFETCH(QString, window);
        QFETCH(QString, category);
        QFETCH(QString, counterpart);
        QFETCH(QString, fields);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, sheet);
        TestDb t;
        goodsReportFixture(t);
        const PeriodReportForm& f = form(window);
        const ReportResult r = compute(f, march(category));
        const PrintJob p = printJob(f, r, QStringLiteral("星河贸易"));
        // Detail titles are the company name followed by the form's own title.
        QCOMPARE(p.layout.section(1).control(1).caption(), QStringLiteral("星河贸易") + f.title);
        QCOMPARE(p.layout.section(3).control(26).caption(), counterpart);
        // The counterpart column title is the control named Label18, the 26th of section 3; its
        // caption switches between 供应商, 客户 and 仓库.
        QCOMPARE(p.layout.section(3).control(26).name(), QStringLiteral("Label18"));
        // Section 4 controls 4 and 6 bind the price and amount fields; the sales printout binds 售价
        // and 销售金额 instead of 单价 and 金额.
        QCOMPARE(
            p.layout.section(4).control(4).dataField() + QLatin1Char('/') + p.layout.section(4).control(6).dataField(),
            fields);
        // Section 7 shows the totals: the quantity through formatNumber with an empty format, the
        // amount as two-place text.
        QCOMPARE(p.layout.section(7).control(4).caption(), report::formatNumber(r.quantityTotal, QString()));
        QCOMPARE(p.layout.section(7).control(5).caption(), r.amountTotal.toString2());
        const report::Rowset lines = report::readRows(p.select, p.params);
        QCOMPARE(joined(lines.rows.at(0)), printed.at(0));
        QCOMPARE(int(lines.rows.size()), printed.at(1).toInt());
        // A freshly built RP货品明细表 still binds 单价 after the sales printout, so the field swap stays
        // within this job's layout.
        QCOMPARE(RP货品明细表().section(4).control(4).dataField(), QStringLiteral("单价"));

        QCOMPARE(bool(f.exporting), !sheet.isEmpty());
        if (sheet.isEmpty())
            return;
        const ExportJob e = exportJob(f, r);
        QCOMPARE(e.sheet, sheet.at(0));
        const report::Rowset rows = report::readRows(e.select, e.params);
        QCOMPARE(rows.columns.join(QLatin1Char(',')), sheet.at(1));
        // The export row has the printout's ISO date and plain numbers but no unit column.
        QCOMPARE(joined(rows.rows.at(0)).replace(QLatin1Char('|'), QLatin1Char(',')), sheet.at(2));
    }

    void profitPrints()
    {
        TestDb t;
        goodsReportFixture(t);
        const PeriodReportForm& lines = form(QStringLiteral("frm货品毛利明细表"));
        const ReportResult r = compute(lines, march());
        const PrintJob p = printJob(lines, r, QStringLiteral("星河贸易"));
        // The profit lines print with their own command and a title without the company name.
        QCOMPARE(p.command, QStringLiteral("商品销售毛利明细表_分组"));
        QCOMPARE(p.layout.section(1).control(1).caption(), QStringLiteral("商品销售毛利明细表"));
        QCOMPARE(p.layout.section(2).control(1).caption(), QStringLiteral("2024/3/1"));
        QCOMPARE(p.layout.section(2).control(2).caption(), QStringLiteral("2024/3/31"));
        const report::Rowset printed = report::readRows(p.select, p.params);
        // Six printed rows, one per sales line, with no total row.
        QCOMPARE(int(printed.rows.size()), 6);
        // A return prints as stored.
        QCOMPARE(joined(printed.rows.at(1)), QStringLiteral("G1|螺丝 M6|销售退货|2024-03-20|丙客户|5|4|2.5|20|12.5"));
        // The profit lines have no export.
        QVERIFY(!lines.exporting);
    }
};

QTEST_GUILESS_MAIN(TestGoodsReports)
#include "TestGoodsReports.moc"
