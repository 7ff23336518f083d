// Figures summed and netted as the decimals they stand for: a net amount on a
// half cent shows the cent of the exact decimal result, and quantities add up
// to what their rows show, without binary residue, in the profit reports,
// the details' totals, the stock summary and the ledgers.
#include "core/Database.h"
#include "core/Session.h"
#include "reports/PeriodReport.h"
#include "stock/StockLedger.h"
#include "stock/StockReports.h"
#include "support/TestDb.h"

#include <QTest>

#include <cmath>

using namespace vrmx;
using namespace vrmx::test;

namespace {

const QString W = QStringLiteral("总仓");
const QDate D1(2024, 3, 1);
const QDate D2(2024, 3, 31);

// The first data row whose cell in `column` reads `key`; the row's texts.
QStringList rowOf(const report::ReportGrid& g, int column, const QString& key)
{
    for (int r = g.headerRowCount(); r < g.rowCount(); ++r)
        if (g.text(r, column) == key)
            return g.rowTexts(r);
    return {};
}

QStringList lastRow(const report::ReportGrid& g)
{
    return g.rowTexts(g.rowCount() - 1);
}

void goods(TestDb& t)
{
    t.warehouse(W);
    t.goods(QStringLiteral("A"), QStringLiteral("螺丝"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    t.partner(QStringLiteral("丙客户"), QStringLiteral("客户"));
}

// Sales of 2.00 and 0.375 (an amount of an older file), returns of 1.20 and
// 1.20: the net sales are -0.025, which binary doubles hold as
// -0.02499999999999991.
void halfCentSales(TestDb& t)
{
    goods(t);
    const auto sale = [&](const char* number, int day, const char* type, const char* direction, double amount) {
        t.document(QString::fromLatin1(number), QDate(2024, 3, day), W, QString::fromUtf8(type),
            QString::fromUtf8(direction), QStringLiteral("丙客户"),
            { { QStringLiteral("A"), 0, 1, 0, amount, amount } });
    };
    sale("XS-1", 5, "销售出货", "出库", 2.00);
    sale("XS-2", 6, "销售出货", "出库", 0.375);
    sale("XT-1", 7, "销售退货", "入库", 1.20);
    sale("XT-2", 8, "销售退货", "入库", 1.20);
}

} // namespace

class TestReportFigures : public QObject {
    Q_OBJECT
private slots:
    void init() { Session::app().YHname = Session::adminName(); }

    // The three profit reports: sales and profit on the exact -0.025, the
    // work table holding that value itself.
    void profitOnAHalfCent_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("keyColumn");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("salesColumn");
        QTest::addColumn<QString>("workTable");
        QTest::addColumn<double>("stored"); // the sales the work table keeps: unrounded, or as shown
        QTest::newRow("gross profit by customer")
            << "frm客户毛利汇总" << 0 << "丙客户" << 1 << "temp客户毛利汇总表" << -0.025;
        QTest::newRow("annual sales report") << "frm销售年报表" << 0 << "3月份" << 1 << "temp销售年报表" << -0.025;
        QTest::newRow("gross profit by goods") << "frm货品毛利汇总" << 0 << "A" << 3 << "temp商品毛利汇总表" << -0.03;
    }
    void profitOnAHalfCent()
    {
        QFETCH(QString, window);
        QFETCH(int, keyColumn);
        QFETCH(QString, key);
        QFETCH(int, salesColumn);
        QFETCH(QString, workTable);
        QFETCH(double, stored);
        TestDb t;
        halfCentSales(t);
        const reports::PeriodReportForm& form = *reports::periodReportForm(window);
        const reports::ReportRun run = form.period == reports::PeriodKind::Year ? reports::ReportRun::ofYear(2024)
                                                                                : reports::ReportRun::range(D1, D2);
        const reports::ReportResult r = reports::compute(form, run);
        const QStringList row = rowOf(r.grid, keyColumn, key);
        QCOMPARE(row.mid(salesColumn, 3), (QStringList { "-0.03", "0.00", "-0.03" }));
        QCOMPARE(lastRow(r.grid).mid(salesColumn, 3), (QStringList { "-0.03", "0.00", "-0.03" }));
        QCOMPARE(db::scalar(QStringLiteral("SELECT min(销售金额) FROM %1").arg(workTable)).toDouble(), stored);
    }

    // A half cent the other way: 3.005 sold, 3 returned.
    void profitHalfCentUp()
    {
        TestDb t;
        goods(t);
        t.document(QStringLiteral("XS-1"), QDate(2024, 3, 5), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
            QStringLiteral("丙客户"), { { QStringLiteral("A"), 0, 1, 0, 3.005, 3.005 } });
        t.document(QStringLiteral("XT-1"), QDate(2024, 3, 6), W, QStringLiteral("销售退货"), QStringLiteral("入库"),
            QStringLiteral("丙客户"), { { QStringLiteral("A"), 0, 1, 0, 3, 3 } });
        const reports::ReportResult r = reports::compute(
            *reports::periodReportForm(QStringLiteral("frm客户毛利汇总")), reports::ReportRun::range(D1, D2));
        QCOMPARE(rowOf(r.grid, 0, QStringLiteral("丙客户")).mid(1, 3), (QStringList { "0.01", "0.00", "0.01" }));
    }

    // The sales lines with profit: a line's profit is the difference of its
    // two amounts as shown, and the totals add the figures shown (a return
    // negated), whatever decimals the stored amounts carry.
    void profitLines_data()
    {
        QTest::addColumn<QList<double>>("sales"); // below zero: a return of that much
        QTest::addColumn<QList<double>>("costs");
        QTest::addColumn<QStringList>("profits"); // line by line
        QTest::addColumn<QStringList>("totals"); // sales, cost, profit
        QTest::newRow("three decimals") << QList<double> { 100.456, -50.5 } << QList<double> { 80.004, -30.25 }
                                        << QStringList { "20.46", "-20.25" }
                                        << QStringList { "49.96", "49.75", "0.21" };
        QTest::newRow("half cents") << QList<double> { 2.675, 0.125, -1.005 } << QList<double> { 1.005, 0.375, -0.004 }
                                    << QStringList { "1.67", "-0.25", "-1.01" }
                                    << QStringList { "1.80", "1.39", "0.41" };
        QTest::newRow("whole amounts") << QList<double> { 100, 200.5 } << QList<double> { 40, 0 }
                                       << QStringList { "60.00", "200.50" }
                                       << QStringList { "300.50", "40.00", "260.50" };
    }
    void profitLines()
    {
        QFETCH(QList<double>, sales);
        QFETCH(QList<double>, costs);
        QFETCH(QStringList, profits);
        QFETCH(QStringList, totals);
        TestDb t;
        goods(t);
        for (int i = 0; i < sales.size(); ++i) {
            const bool back = sales.at(i) < 0;
            t.document(QStringLiteral("X-%1").arg(i), QDate(2024, 3, 5 + i), W,
                back ? QStringLiteral("销售退货") : QStringLiteral("销售出货"),
                back ? QStringLiteral("入库") : QStringLiteral("出库"), QStringLiteral("丙客户"),
                { { QStringLiteral("A"), 1, 1, std::fabs(costs.at(i)), 1, std::fabs(sales.at(i)) } });
        }
        const reports::ReportResult r = reports::compute(
            *reports::periodReportForm(QStringLiteral("frm货品毛利明细表")), reports::ReportRun::range(D1, D2));
        QCOMPARE(r.grid.dataRowCount(), int(sales.size()) + 1);
        for (int i = 0; i < sales.size(); ++i)
            QCOMPARE(r.grid.text(1 + i, 10), profits.at(i));
        QCOMPARE(lastRow(r.grid).mid(8, 3), totals);
    }

    // A detail's quantity total adds the quantities as shown: 6.71 − 8.2 +
    // 2.06 is 0.57 (doubles make it 0.570000000000001), and a return of
    // 1.351 counts as the 1.35 its row shows.
    void detailQuantityTotal()
    {
        TestDb t;
        goods(t);
        for (const auto& [number, day, type, direction, quantity] :
            { std::tuple { "A-1", 5, "销售出货", "出库", 6.71 }, std::tuple { "B-2", 6, "销售退货", "入库", 8.2 },
                std::tuple { "C-3", 7, "销售出货", "出库", 2.06 }, std::tuple { "D-4", 8, "销售出货", "出库", 1.35 },
                std::tuple { "E-5", 9, "销售退货", "入库", 1.351 } })
            t.document(QString::fromLatin1(number), QDate(2024, 3, day), W, QString::fromUtf8(type),
                QString::fromUtf8(direction), QStringLiteral("丙客户"),
                { { QStringLiteral("A"), 1, quantity, quantity, 1, quantity } });
        const reports::ReportResult r = reports::compute(
            *reports::periodReportForm(QStringLiteral("frm收货明细表")), reports::ReportRun::range(D1, D2));
        QCOMPARE(lastRow(r.grid).at(7), QStringLiteral("0.57"));
        QCOMPARE(r.quantityTotal, 0.57);
    }

    // A summary's quantity nets to the decimal result: 4.77 assembled, 4.376
    // taken apart show 0.394, not 0.393999999999999.
    void summaryQuantityNet()
    {
        TestDb t;
        goods(t);
        t.document(QStringLiteral("ZZ-1"), QDate(2024, 3, 5), W, QStringLiteral("货品组装"), QStringLiteral("出库"),
            QString(), {});
        t.productRow(QStringLiteral("ZZ-1"), QStringLiteral("A"), 1, 4.77, 4.77, QStringLiteral("入库"));
        t.document(QStringLiteral("CX-1"), QDate(2024, 3, 6), W, QStringLiteral("货品拆卸"), QStringLiteral("入库"),
            QString(), {});
        t.productRow(QStringLiteral("CX-1"), QStringLiteral("A"), 1, 4.376, 4.376, QStringLiteral("出库"));
        const reports::ReportResult r = reports::compute(
            *reports::periodReportForm(QStringLiteral("frm组装汇总表")), reports::ReportRun::range(D1, D2));
        QCOMPARE(rowOf(r.grid, 0, QStringLiteral("A")).at(3), QStringLiteral("0.394"));
        QCOMPARE(lastRow(r.grid).at(3), QStringLiteral("0.394"));
    }

    // Received 0.1 and 0.2, issued 0.3: the closing quantity is 0, in the
    // stock summary and in both ledgers.
    void closingQuantityZero()
    {
        TestDb t;
        goods(t);
        t.stock(W, QStringLiteral("A"), 0, 1, 0);
        for (const auto& [number, day, type, direction, quantity] : { std::tuple { "CG-1", 5, "采购收货", "入库", 0.1 },
                 std::tuple { "CG-2", 6, "采购收货", "入库", 0.2 }, std::tuple { "XS-1", 7, "销售出货", "出库", 0.3 } })
            t.document(QString::fromLatin1(number), QDate(2024, 3, day), W, QString::fromUtf8(type),
                QString::fromUtf8(direction), QStringLiteral("丙客户"),
                { { QStringLiteral("A"), 1, quantity, quantity, 0, 0 } });
        const stock::StockReportRun run { W, QStringLiteral("五金"), D1, D2, QString() };
        qint64 JLpos = 0;
        const report::ReportGrid summary
            = stock::stockReportForm(QStringLiteral("frm库存汇总表")).fill(run, JLpos).grid;
        QCOMPARE(rowOf(summary, 0, QStringLiteral("A")).at(9), QStringLiteral("0"));
        JLpos = 0;
        const report::ReportGrid ledger = stock::stockReportForm(QStringLiteral("frm库存明细表")).fill(run, JLpos).grid;
        QCOMPARE(rowOf(ledger, 3, QStringLiteral("期未结存")).at(8), QStringLiteral("0"));
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT 数量 FROM temp库存明细表 WHERE 业务类型 = '期未结存'")).toDouble(), 0.0);
        JLpos = 0;
        const report::ReportGrid three
            = stock::stockReportForm(QStringLiteral("frm库存明细表三栏式")).fill(run, JLpos).grid;
        QCOMPARE(rowOf(three, 5, QStringLiteral("期未结存")).at(13), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestReportFigures)
#include "TestReportFigures.moc"
