/*
 * Tests the period report forms. Each form is looked up by window name and computed from a
 * ReportRun (date range, filter, partner or year) against the fixture database. A run fills a grid
 * of rounded, shown texts and a temp work table of unrounded values. printJob and exportJob then
 * read rows back through their own select and params, so they depend on that work table holding
 * the window's own run. Other checks cover that the form list agrees with the command list,
 * rounding and totals, red negatives, merged cells, and what an empty or failed run leaves in the
 * work table.
 */
#include "core/Commands.h"
#include "core/report/ReportFormat.h"
#include "core/report/ReportSource.h"
#include "reports/PeriodReport.h"
#include "reports/report/PartnerLayouts.h"
#include "support/PeriodReportFixture.h"
#include "support/ReportTexts.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::reports;
using namespace vrmx::test;

namespace {

// qFatal ends the run on an unknown window name instead of returning a null form to dereference.
const PeriodReportForm& form(const char16_t* window)
{
    const PeriodReportForm* f = periodReportForm(QString::fromUtf16(window));
    if (!f)
        qFatal("no such report window");
    return *f;
}

// Covers the whole of March 2024. `filter` narrows a detail, such as frm部门明细表 to one department.
ReportRun march(const QString& filter = QString())
{
    return ReportRun::range(QDate(2024, 3, 1), QDate(2024, 3, 31), filter);
}

// The partner is set after the range for the one-partner form frm单位业务明细查询.
ReportRun partnerRun(const QString& partner, const QDate& from, const QDate& to)
{
    ReportRun r = ReportRun::range(from, to);
    r.partner = partner;
    return r;
}

} // namespace

class TestPeriodReports : public QObject {
    Q_OBJECT
private slots:
    void formsAgreeWithTheCommands()
    {
        QCOMPARE(int(periodReportForms().size()), 23);
        for (const PeriodReportForm& f : periodReportForms()) {
            // A form has exactly one of summary and detail; comparing the two bools fails when
            // both or neither are set.
            QVERIFY2(bool(f.summary) != bool(f.detail), qPrintable(f.window));
            // Partner forms have no caption in the command list; every other form's caption must
            // match it.
            QCOMPARE(commands::windowCaption(f.window), f.partner ? QString() : f.caption);
            const auto opener = std::find_if(commands::all().begin(), commands::all().end(),
                [&](const commands::Command& c) { return c.window == f.window; });
            // A partner form has no opening command and no right of its own. Every other form is
            // opened by a command with the same right, shown as a child window.
            if (f.partner) {
                QVERIFY(opener == commands::all().end());
                QVERIFY(f.right.isEmpty());
            } else {
                QVERIFY2(opener != commands::all().end(), qPrintable(f.window));
                QCOMPARE(opener->right, f.right);
                QCOMPARE(opener->show, commands::Show::Child);
            }
            // Every caption and binding a print sets names a control of its layout.
            TestDb t;
            // An empty result is enough here, but the year must be set, since printing an annual
            // form titles it with the year.
            ReportResult empty;
            empty.run = march();
            empty.run.year = 2024;
            printJob(f, empty, QStringLiteral("公司"));
        }
    }

    void partnerSummaries_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("stored"); // the work table's rows
        // Shown amounts round the stored ones: 100.005 shows as 100.01 and 12.345 as 12.35. The
        // total 957.36 adds the shown values; the stored ones sum to 957.35. 甲供应商's 825 is 850
        // received less 25 returned.
        QTest::newRow("suppliers: returns netted, returns only absent, the total adds what is shown")
            << "frm供货汇总表"
            << QStringList {"华联商行|20.00", "甲供应商|825.00", "乙供应商|100.01", "O'Neil 100%_供应|12.35",
                   "合计金额：|957.36"}
            << QStringList {"华联商行|20", "甲供应商|825", "乙供应商|100.005", "O'Neil 100%_供应|12.345"};
        QTest::newRow("customers at their sales amounts")
            << "frm收货汇总表" << QStringList {"丙客户|510.00", "华联商行|15.00", "合计金额：|525.00"}
            << QStringList {"丙客户|510", "华联商行|15"};
        QTest::newRow("requisitions per department")
            << "frm部门汇总表" << QStringList {"生产部|65.00", "维修部|6.25", "合计金额：|71.25"}
            << QStringList {"生产部|65", "维修部|6.25"};
        QTest::newRow("production receipts, nothing netted")
            << "frm部门生产汇总表" << QStringList {"生产部|840.00", "合计金额：|840.00"} << QStringList {"生产部|840"};
    }
    void partnerSummaries()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, stored);
        TestDb t;
        periodReportFixture(t);
        const PeriodReportForm& f = *periodReportForm(window);
        // Each row reads "name|amount". The work table, shared by these summaries, keeps the
        // unrounded values in the row order shown.
        const ReportResult r = compute(f, march());
        QCOMPARE(gridRows(r.grid), rows);
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM temp单位汇总表 ORDER BY rowid")), stored);
        // The total is the grid's last row. Row 0 holds the form's two column headers, as the last
        // check shows.
        const int total = r.grid.rowCount() - 1;
        // The second cell list holds just the total row's two cells, and the red list is empty,
        // since summaries net their returns.
        QCOMPARE(gridCells(r.grid, false),
            (QStringList {QStringLiteral("%1:0").arg(total), QStringLiteral("%1:1").arg(total)}));
        QCOMPARE(r.grid.align(total, 0), report::CellAlign::BottomRight);
        QVERIFY(gridCells(r.grid, true).isEmpty());
        QCOMPARE(r.grid.textColour(), std::optional<quint32>(report::colour::Blue));
        QCOMPARE(r.grid.rowTexts(0), (QStringList {f.grid[0].header, f.grid[1].header}));
    }

    void customerProfit_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        // 丙客户: 510 − 337.50 = 172.50. 华联商行 sold 15.00 of goods costing 20.00, so its profit shows
        // as −5.00.
        QTest::newRow("march: returns netted, a sale below cost")
            << QDate(2024, 3, 1) << QDate(2024, 3, 31)
            << QStringList {
                   "丙客户|510.00|337.50|172.50", "华联商行|15.00|20.00|-5.00", "合计金额：|525.00|357.50|167.50"};
        // April adds 500.00 of sales at 305.00 cost to 丙客户 alone.
        QTest::newRow("two months") << QDate(2024, 3, 1) << QDate(2024, 4, 30)
                                    << QStringList {"丙客户|1010.00|642.50|367.50", "华联商行|15.00|20.00|-5.00",
                                           "合计金额：|1025.00|662.50|362.50"};
        QTest::newRow("empty range") << QDate(2025, 1, 1) << QDate(2025, 1, 31)
                                     << QStringList {"合计金额：|0.00|0.00|0.00"};
        // A range whose start is after its end is treated as an empty one, leaving only a zero
        // total.
        QTest::newRow("start after end: nothing, no message")
            << QDate(2024, 3, 31) << QDate(2024, 3, 1) << QStringList {"合计金额：|0.00|0.00|0.00"};
    }
    void customerProfit()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        TestDb t;
        periodReportFixture(t);
        const ReportResult r = compute(form(u"frm客户毛利汇总"), ReportRun::range(from, to));
        QCOMPARE(gridRows(r.grid), rows);
        // The work table holds one row per customer and none for the total, hence rows − 1.
        QCOMPARE(test::rowCount(QStringLiteral("temp客户毛利汇总表")), qint64(rows.size() - 1));
    }

    void customerProfitKeepsUnroundedValues()
    {
        TestDb t;
        periodReportFixture(t);
        t.document(QStringLiteral("XS-2024-03-30-0001"), QDate(2024, 3, 30), QStringLiteral("总仓"),
            QStringLiteral("销售出货"), QStringLiteral("出库"), QStringLiteral("甲客户"),
            {{QStringLiteral("G1"), 0.0025, 1, 0.0025, 0.0045, 0.0045}});
        t.document(QStringLiteral("XS-2024-03-30-0002"), QDate(2024, 3, 30), QStringLiteral("总仓"),
            QStringLiteral("销售出货"), QStringLiteral("出库"), QStringLiteral("乙客户"),
            {{QStringLiteral("G1"), 0.0025, 1, 0.0025, 0.0045, 0.0045}});
        const ReportResult r = compute(form(u"frm客户毛利汇总"), march());
        // Each shows 0.00 sold; the totals add the unrounded 0.0045 twice.
        QVERIFY(gridRows(r.grid).contains(QStringLiteral("甲客户|0.00|0.00|0.00")));
        // The totals add the unrounded values: 525 + 0.009 = 525.009 → 525.01; 357.5 + 0.005 →
        // 357.51; 167.5 + 0.004 = 167.504 → 167.50.
        QCOMPARE(gridRows(r.grid).last(), QStringLiteral("合计金额：|525.01|357.51|167.50"));
        QVERIFY(test::rows(QStringLiteral("SELECT * FROM temp客户毛利汇总表"))
                    .contains(QStringLiteral("甲客户|0.0045|0.0025|0.002")));
    }

    void annualSales()
    {
        TestDb t;
        periodReportFixture(t);
        const ReportResult r = compute(form(u"frm销售年报表"), ReportRun::ofYear(2024));
        QStringList expected;
        // One row per month, even with no sales. March (75.00) and April (500.00) make the 575.00
        // total.
        for (int m = 1; m <= 12; ++m)
            expected << (m == 3 ? QStringLiteral("3月份|75.00|57.50|17.50")
                    : m == 4    ? QStringLiteral("4月份|500.00|305.00|195.00")
                                : QStringLiteral("%1月份|0.00|0.00|0.00").arg(m));
        expected << QStringLiteral("合计金额：|575.00|362.50|212.50");
        QCOMPARE(gridRows(r.grid), expected);
        const QStringList stored = test::rows(QStringLiteral("SELECT * FROM temp销售年报表 ORDER BY rowid"));
        // The work table has the twelve months and no total row, with values unrounded (57.5).
        QCOMPARE(stored.size(), 12);
        QCOMPARE(stored.at(0), QStringLiteral("1月份|0|0|0"));
        QCOMPARE(stored.at(2), QStringLiteral("3月份|75|57.5|17.5"));

        // A year without sales still stores all twelve month rows.
        const ReportResult empty = compute(form(u"frm销售年报表"), ReportRun::ofYear(2023));
        QCOMPARE(gridRows(empty.grid).last(), QStringLiteral("合计金额：|0.00|0.00|0.00"));
        QCOMPARE(test::rowCount(QStringLiteral("temp销售年报表")), qint64(12));
    }

    void profitByCustomerAgreesWithTheYear()
    {
        TestDb t;
        periodReportFixture(t);
        const ReportResult year = compute(form(u"frm销售年报表"), ReportRun::ofYear(2024));
        // Profit is column 3 of the last row, the total.
        const auto profit = [&](const ReportResult& r) { return r.grid.text(r.grid.rowCount() - 1, 3); };
        const ReportResult april
            = compute(form(u"frm客户毛利汇总"), ReportRun::range(QDate(2024, 4, 1), QDate(2024, 4, 30)));
        // Grid row 0 holds headers, so row m is month m: April's customer total must equal row 4.
        QCOMPARE(profit(april), year.grid.text(4, 3));
        // Over March and April the customer report leaves out 丁客户, who only
        // returned goods (sold 450 at a cost of 300): 150 more than the year's months.
        const ReportResult both
            = compute(form(u"frm客户毛利汇总"), ReportRun::range(QDate(2024, 3, 1), QDate(2024, 4, 30)));
        // 362.50 − 150 = 17.50 + 195.00, the year's March and April profits.
        QCOMPARE(shownValue(profit(both)) - 150, shownValue(year.grid.text(3, 3)) + shownValue(year.grid.text(4, 3)));
    }

    void details_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("amount");
        // Red cells are the quantity and amount (columns 7 and 8) of negative lines, rows 1 and 5.
        // The quantity total is −1 + 2.5 + 100 + 2 − 10 + 40 + 1 = 134.5.
        QTest::newRow("suppliers")
            << "frm供货明细表" << QString()
            << QStringList {"丁供应商|采购退货|2024/3/15|CT-2024-03-15-0001|电机|台|300.00|-1.00|-300.00",
                   "华联商行|采购收货|2024/3/20|CG-2024-03-20-0001|O'Brien 扳手 50%_|把|8.00|2.50|20.00",
                   "甲供应商|采购收货|2024/3/5|CG-2024-03-05-0001|螺丝 M6|个|2.50|100.00|250.00",
                   "甲供应商|采购收货|2024/3/5|CG-2024-03-05-0001|电机|台|300.00|2.00|600.00",
                   "甲供应商|采购退货|2024/3/12|CT-2024-03-12-0001|螺丝 M6|个|2.50|-10.00|-25.00",
                   "乙供应商|采购收货|2024/3/1|CG-2024-03-01-0001|螺丝 M6|个|2.50|40.00|100.01",
                   "O'Neil 100%_供应|采购收货|2024/3/18|CG-2024-03-18-0001|O'Brien 扳手 50%_|把|12.35|1.00|12.35",
                   "||||||合计：|134.5|657.36"}
            << QStringList {"1:7", "1:8", "5:7", "5:8"} << 134.5 << "657.36";
        // Lines show the selling price, so the sale at price 0 shows 0.00. 80 + 450 − 20 − 450 + 0
        // + 15 = 75.00.
        QTest::newRow("customers at selling prices")
            << "frm收货明细表" << QString()
            << QStringList {"丙客户|销售出货|2024/3/8|XS-2024-03-08-0001|螺丝 M6|个|4.00|20.00|80.00",
                   "丙客户|销售出货|2024/3/8|XS-2024-03-08-0001|电机|台|450.00|1.00|450.00",
                   "丙客户|销售退货|2024/3/20|XT-2024-03-20-0001|螺丝 M6|个|4.00|-5.00|-20.00",
                   "丁客户|销售退货|2024/3/22|XT-2024-03-22-0001|电机|台|450.00|-1.00|-450.00",
                   "华联商行|销售出货|2024/3/25|XS-2024-03-25-0001|O'Brien 扳手 50%_|把|0.00|1.00|0.00",
                   "华联商行|销售出货|2024/3/25|XS-2024-03-25-0001|O'Brien 扳手 50%_|把|15.00|1.00|15.00",
                   "||||||合计：|17|75.00"}
            << QStringList {"3:7", "3:8", "4:7", "4:8"} << 17.0 << "75.00";
        QTest::newRow("requisitions of every department")
            << "frm部门明细表" << QString()
            << QStringList {"生产部|领用出库|2024/3/10|LL-2024-03-10-0001|螺丝 M6|个|2.50|30.00|75.00",
                   "生产部|领用退回|2024/3/16|TL-2024-03-16-0001|螺丝 M6|个|2.50|-4.00|-10.00",
                   "维修部|领用出库|2024/3/31|LL-2024-03-31-0001|螺丝 M6|个|2.50|2.50|6.25", "||||||合计：|28.5|71.25"}
            << QStringList {"2:7", "2:8"} << 28.5 << "71.25";
        // The filter keeps only 维修部's lines and totals them alone.
        QTest::newRow("requisitions of one department")
            << "frm部门明细表"
            << "维修部"
            << QStringList {"维修部|领用出库|2024/3/31|LL-2024-03-31-0001|螺丝 M6|个|2.50|2.50|6.25",
                   "||||||合计：|2.5|6.25"}
            << QStringList {} << 2.5 << "6.25";
        // A filter naming a department with an apostrophe and no lines gives just a zero total.
        QTest::newRow("a department without lines")
            << "frm部门明细表"
            << "O'Hara部" << QStringList {"||||||合计：|0|0.00"} << QStringList {} << 0.0 << "0.00";
        QTest::newRow("production")
            << "frm部门生产明细表" << QString()
            << QStringList {"生产部|产品入库|2024/3/28|DY-2024-03-28-0001|电机|台|280.00|3.00|840.00",
                   "||||||合计：|3|840.00"}
            << QStringList {} << 3.0 << "840.00";
    }
    void details()
    {
        QFETCH(QString, window);
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, red);
        QFETCH(double, quantity);
        QFETCH(QString, amount);
        TestDb t;
        periodReportFixture(t);
        const ReportResult r = compute(*periodReportForm(window), march(filter));
        QCOMPARE(gridRows(r.grid), rows);
        QCOMPARE(gridCells(r.grid, true), red);
        // Besides the red cells, the second list holds the total row's caption, quantity and
        // amount cells (columns 6 to 8).
        const int total = r.grid.rowCount() - 1;
        QCOMPARE(gridCells(r.grid, false),
            (QStringList {QStringLiteral("%1:6").arg(total), QStringLiteral("%1:7").arg(total),
                QStringLiteral("%1:8").arg(total)}));
        // The totals are also kept as numbers in the result for printing; the amount's toString2
        // gives the same text as the grid.
        QCOMPARE(r.quantityTotal, quantity);
        QCOMPARE(r.amountTotal.toString2(), amount);
    }

    void detailMerges()
    {
        TestDb t;
        periodReportFixture(t);
        const ReportResult suppliers = compute(form(u"frm供货明细表"), march());
        // 甲供应商's three lines: one partner cell; the two lines of one receipt: one number cell.
        QCOMPARE(suppliers.grid.span(4, 0), (report::CellSpan {3, 0, 5, 0}));
        QCOMPARE(suppliers.grid.span(3, 3), (report::CellSpan {3, 3, 4, 3}));
        QCOMPARE(suppliers.grid.span(5, 3), (report::CellSpan {5, 3, 5, 3}));
        // The business type column is not merged, even where neighbouring lines repeat it.
        QVERIFY(!suppliers.grid.column(1).merge);

        // Two more lines for 生产部 make three production lines in March, all under one department
        // cell spanning rows 1 to 3.
        t.document(QStringLiteral("DY-2024-03-29-0001"), QDate(2024, 3, 29), QStringLiteral("总仓"),
            QStringLiteral("产品入库"), QStringLiteral("入库"), QStringLiteral("生产部"),
            {{QStringLiteral("G1"), 2, 1, 2}, {QStringLiteral("G2"), 2, 1, 2}});
        const ReportResult production = compute(form(u"frm部门生产明细表"), march());
        QVERIFY(!production.grid.column(3).merge);
        QCOMPARE(production.grid.span(2, 0), (report::CellSpan {1, 0, 3, 0}));
    }

    void partnerBusiness_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("red");
        // Prices here are stored values, not rounded (8, 12.345), and the sale at price 0 shows
        // its cost of 10. 20 + 10 + 15 = 45.00.
        QTest::newRow("bought from and sold to; a sale at price 0 shows its cost")
            << "华联商行"
            << QStringList {"华联商行|采购收货|2024/3/20|CG-2024-03-20-0001|O'Brien 扳手 50%_|把|8|2.5|20.00",
                   "华联商行|销售出货|2024/3/25|XS-2024-03-25-0001|O'Brien 扳手 50%_|把|10|1|10.00",
                   "华联商行|销售出货|2024/3/25|XS-2024-03-25-0001|O'Brien 扳手 50%_|把|15|1|15.00",
                   "||||||合计：|4.5|45.00"}
            << QStringList {};
        // Only the return line, grid row 3, is red.
        QTest::newRow("purchases and returns, ordered by number")
            << "甲供应商"
            << QStringList {"甲供应商|采购收货|2024/3/5|CG-2024-03-05-0001|螺丝 M6|个|2.5|100|250.00",
                   "甲供应商|采购收货|2024/3/5|CG-2024-03-05-0001|电机|台|300|2|600.00",
                   "甲供应商|采购退货|2024/3/12|CT-2024-03-12-0001|螺丝 M6|个|2.5|-10|-25.00", "||||||合计：|92|825.00"}
            << QStringList {"3:7", "3:8"};
        QTest::newRow("only returns")
            << "丁客户"
            << QStringList {"丁客户|销售退货|2024/3/22|XT-2024-03-22-0001|电机|台|450|-1|-450.00",
                   "||||||合计：|-1|-450.00"}
            << QStringList {"1:7", "1:8"};
        QTest::newRow("a name with ' % _")
            << "O'Neil 100%_供应"
            << QStringList {"O'Neil 100%_供应|采购收货|2024/3/18|CG-2024-03-18-0001|O'Brien 扳手 "
                            "50%_|把|12.345|1|12.35",
                   "||||||合计：|1|12.35"}
            << QStringList {};
        // A partner with no lines gets only the zero total row.
        QTest::newRow("a partner without business")
            << "乙客户" << QStringList {"||||||合计：|0|0.00"} << QStringList {};
    }
    void partnerBusiness()
    {
        QFETCH(QString, partner);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, red);
        TestDb t;
        periodReportFixture(t);
        const ReportResult r
            = compute(form(u"frm单位业务明细查询"), partnerRun(partner, QDate(2024, 3, 1), QDate(2024, 3, 31)));
        QCOMPARE(gridRows(r.grid), rows);
        QCOMPARE(gridCells(r.grid, true), red);
        // The partner column is given width 0 in this form.
        QCOMPARE(r.grid.column(0).width, 0);
    }

    void emptySummaryEmptiesItsWorkTable()
    {
        TestDb t;
        periodReportFixture(t);
        compute(form(u"frm供货汇总表"), march());
        // The earlier March run filled the work table. The empty range must leave it empty, not
        // keep those rows.
        const ReportResult r = compute(form(u"frm供货汇总表"), ReportRun::range(QDate(2030, 1, 1), QDate(2030, 1, 31)));
        QCOMPARE(gridRows(r.grid), QStringList {QStringLiteral("合计金额：|0.00")});
        QCOMPARE(test::rowCount(QStringLiteral("temp单位汇总表")), qint64(0));
    }

    void aFailedRunLeavesTheWorkTable()
    {
        TestDb t;
        periodReportFixture(t);
        compute(form(u"frm收货汇总表"), march());
        const QStringList before = test::rows(QStringLiteral("SELECT * FROM temp单位汇总表"));
        // The hook throws on the second INSERT, so the run fails after writing part of its rows.
        int inserts = 0;
        Database::instance().setStatementHook([&](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO")) && ++inserts == 2)
                throw DbError(QStringLiteral("磁盘已满"));
        });
        QVERIFY_THROWS_EXCEPTION(DbError, compute(form(u"frm供货汇总表"), march()));
        // The hook is cleared before reading the table back, so the select below runs without it.
        Database::instance().setStatementHook({});
        // The shared work table still holds the customer summary's rows: a failed run leaves what
        // was there, partial inserts included.
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM temp单位汇总表")), before);
    }

    void printAndExportReadTheWindowsOwnRun()
    {
        TestDb t;
        periodReportFixture(t);
        const PeriodReportForm& suppliers = form(u"frm供货汇总表");
        const ReportResult own = compute(suppliers, march());
        // Both summaries write temp单位汇总表, so the supplier window's rows are replaced here and must
        // be refilled from its own result.
        compute(form(u"frm收货汇总表"), march()); // another window of the family computes after it
        refillWorkTable(suppliers, own);
        const ExportJob e = exportJob(suppliers, own);
        QCOMPARE(e.sheet, QStringLiteral("供应商供货汇总表"));
        const report::Rowset rows = report::readRows(e.select, e.params);
        QCOMPARE(rows.columns, (QStringList {QStringLiteral("供应商"), QStringLiteral("采购金额")}));
        QCOMPARE(int(rows.rows.size()), 4);
        QCOMPARE(rows.rows[3][0].toString(), QStringLiteral("O'Neil 100%_供应"));
        // The export reads the stored 12.345, not the shown 12.35.
        QCOMPARE(rows.rows[3][1].toDouble(), 12.345);

        // The company name given here becomes the first caption of section 1; the dates are
        // printed in year/month/day form.
        const PrintJob p = printJob(suppliers, own, QStringLiteral("星河贸易"));
        QCOMPARE(p.command, QStringLiteral("单位汇总表"));
        QCOMPARE(p.layout.section(1).control(1).caption(), QStringLiteral("星河贸易"));
        QCOMPARE(p.layout.section(1).control(2).caption(), QStringLiteral("供应商供货汇总表"));
        QCOMPARE(p.layout.section(2).control(1).caption(), QStringLiteral("2024/3/1"));
        QCOMPARE(p.layout.section(2).control(2).caption(), QStringLiteral("2024/3/31"));
        QCOMPARE(p.layout.section(2).control(16).caption(), QStringLiteral("供应商"));
        QCOMPARE(p.layout.section(2).control(17).caption(), QStringLiteral("采购金额"));
    }

    void detailPrintAndExport_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("fields"); // the detail's price and amount fields
        // The number of rows the print's own select reads back.
        QTest::addColumn<int>("printedLines");
        QTest::addColumn<QStringList>("sheet"); // columns, then the first row
        QTest::newRow("customers") << "frm收货明细表" << QString() << QString() << "星河贸易客户销售明细表"
                                   << "客户："
                                   << "售价/销售金额" << 6
                                   << QStringList {"客户,业务类型,日期,单号,品名规格,计量单位,售价,数量,销售金额",
                                          "丙客户,销售出货,2024-03-08,XS-2024-03-08-0001,螺丝 M6,个,4,20,80"};
        QTest::newRow("one department") << "frm部门明细表"
                                        << "生产部" << QString() << "星河贸易部门领用明细表"
                                        << "部门："
                                        << "单价/金额" << 2
                                        << QStringList {"领用部门,业务类型,日期,单号,品名规格,计量单位,单价,数量,金额",
                                               "生产部,领用出库,2024-03-10,LL-2024-03-10-0001,螺丝 M6,个,2.5,30,75"};
        QTest::newRow("production") << "frm部门生产明细表" << QString() << QString() << "星河贸易生产入库明细表"
                                    << "生产部门："
                                    << "单价/金额" << 1
                                    << QStringList {"生产部门,业务类型,日期,单号,品名规格,计量单位,单价,数量,金额",
                                           "生产部,产品入库,2024-03-28,DY-2024-03-28-0001,电机,台,280,3,840"};
        // The partner form has no export, so its sheet list is empty and the test stops after the
        // print checks.
        QTest::newRow("one partner: every business type at stored values")
            << "frm单位业务明细查询" << QString() << "华联商行"
            << "华联商行业务明细表"
            << "单位名称："
            << "单价/金额" << 4 << QStringList {};
    }
    void detailPrintAndExport()
    {
        QFETCH(QString, window);
        QFETCH(QString, filter);
        QFETCH(QString, partner);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(QString, fields);
        QFETCH(int, printedLines);
        QFETCH(QStringList, sheet);
        TestDb t;
        periodReportFixture(t);
        const PeriodReportForm& f = *periodReportForm(window);
        ReportRun run = march(filter);
        run.partner = partner;
        const ReportResult r = compute(f, run);
        const PrintJob p = printJob(f, r, QStringLiteral("星河贸易"));
        QCOMPARE(p.layout.section(1).control(1).caption(), title);
        QCOMPARE(p.layout.section(3).control(21).caption(), group);
        // The sales detail binds price and amount to 售价/销售金额; the other details keep 单价/金额.
        QCOMPARE(
            p.layout.section(4).control(6).dataField() + QLatin1Char('/') + p.layout.section(4).control(8).dataField(),
            fields);
        // The total captions are the result's totals, the quantity formatted with an empty format.
        QCOMPARE(p.layout.section(7).control(4).caption(), report::formatNumber(r.quantityTotal, QString()));
        QCOMPARE(p.layout.section(7).control(5).caption(), r.amountTotal.toString2());
        const report::Rowset printed = report::readRows(p.select, p.params);
        QCOMPARE(int(printed.rows.size()), printedLines);
        // A fresh layout for every print: the sales member's bindings do not stay.
        QCOMPARE(RP单位明细表().section(4).control(6).dataField(), QStringLiteral("单价"));

        QCOMPARE(bool(f.exporting), !sheet.isEmpty());
        if (sheet.isEmpty())
            return;
        const ExportJob e = exportJob(f, r);
        const report::Rowset rows = report::readRows(e.select, e.params);
        QCOMPARE(rows.columns.join(QLatin1Char(',')), sheet.at(0));
        QStringList first;
        for (const QVariant& v : rows.rows.at(0))
            first << v.toString();
        QCOMPARE(first.join(QLatin1Char(',')), sheet.at(1));
    }

    void annualPrintTitlesTheYearComputed()
    {
        TestDb t;
        periodReportFixture(t);
        const ReportResult r = compute(form(u"frm销售年报表"), ReportRun::ofYear(2024));
        const PrintJob p = printJob(form(u"frm销售年报表"), r, QStringLiteral("星河贸易"));
        // The title joins the company name and the year the result was computed for.
        QCOMPARE(p.layout.section(1).control(1).caption(), QStringLiteral("星河贸易2024年度销售报表"));
        // Row 11 of the print rows, the twelfth, is December, so all twelve months are printed.
        QCOMPARE(report::readRows(p.select, p.params).rows.at(11).at(0).toString(), QStringLiteral("12月份"));
    }

private:
    // Parses a shown total such as "212.50" back into a number for arithmetic checks.
    static double shownValue(const QString& text) { return text.toDouble(); }
};

QTEST_GUILESS_MAIN(TestPeriodReports)
#include "TestPeriodReports.moc"
