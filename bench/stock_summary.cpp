// The stock summary on a generated year of 2 warehouses, 2 000 goods in 10
// categories and 400 000 document lines (the number of lines can be given),
// beside its floor: the bare SQL of its rows and figures (the one grouped
// statement of the period stock computation), in the same process on the
// same connection, alternating with the report. One warehouse with the busy
// category (half the lines) and with an ordinary one, and all goods over all
// warehouses, each for a quarter and for the year, from the computation
// through the work table to the grid the window shows.
//
// The last line: worst_ratio_to_goal=R summary_cat_ms=… summary_all_ms=…
//
//   stock_summary [lines] [rounds]
#include "core/Database.h"
#include "core/report/ReportGrid.h"
#include "stock/PeriodStock.h"
#include "stock/StockSummary.h"
#include "support/BenchSupport.h"
#include "support/FloorTiming.h"
#include "support/GeneratedYear.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::bench;

namespace {

SqlValue orNull(const QString& s)
{
    return s.isNull() ? SqlValue() : SqlValue(s);
}

std::vector<Statement> floorOf(const stock::PeriodScope& scope)
{
    return { { stock::periodStatement(scope),
        { scope.from, scope.to, orNull(scope.warehouse), orNull(scope.category), orNull(scope.goods), qint64(0) } } };
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    YearSpec spec;
    spec.lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400'000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    GeneratedYear year;
    GoodsDatabase database(spec.goods, [&] { year = generateYear(spec); });
    out << describeYear(year) << "\n";

    double worst = 0;
    Timing busy, all;
    for (const bool whole : { false, true }) {
        const QDate from = whole ? QDate(spec.year, 1, 1) : QDate(spec.year, 7, 1);
        const QDate to = whole ? QDate(spec.year, 12, 31) : QDate(spec.year, 9, 30);
        const QString period = whole ? QStringLiteral("12 months") : QStringLiteral("a quarter");
        for (const QString& category : { year.busyCategory, year.categories.at(3) }) {
            stock::PeriodScope scope;
            scope.from = from;
            scope.to = to;
            scope.warehouse = year.warehouses.first();
            scope.category = category;
            const Timing t = compareWithFloor(
                rounds,
                [&] {
                    const stock::StockReportRun run { year.warehouses.first(), category, from, to, QString() };
                    qint64 JLpos = 0;
                    return qint64(stock::summary::fill(run, JLpos).grid.dataRowCount());
                },
                floorOf(scope));
            printTiming(
                out, QStringLiteral("stock summary, %1 x %2, %3").arg(scope.warehouse, category, period), t, 2.0);
            if (t.productMs >= 25)
                worst = std::max(worst, t.ratio() / 2.0);
            if (whole && category == year.busyCategory)
                busy = t;
        }
        stock::PeriodScope scope;
        scope.from = from;
        scope.to = to;
        const Timing t = compareWithFloor(
            rounds,
            [&] {
                qint64 JLpos = 0;
                Transaction tr(Transaction::Begin::Deferred);
                stock::FillDataAll(from, to, JLpos);
                report::ReportGrid grid = stock::summary::emptyGrid();
                report::appendQueryRows(grid, QStringLiteral("SELECT * FROM temp库存汇总表"));
                tr.commit();
                return qint64(grid.dataRowCount());
            },
            floorOf(scope));
        printTiming(out, QStringLiteral("stock summary, all goods over all warehouses, %1").arg(period), t, 2.0);
        if (t.productMs >= 25)
            worst = std::max(worst, t.ratio() / 2.0);
        if (whole)
            all = t;
    }
    out << "worst_ratio_to_goal=" << QString::number(worst, 'f', 2) << " "
        << keyValues(QStringLiteral("summary_cat"), busy) << " " << keyValues(QStringLiteral("summary_all"), all)
        << "\n";
    return 0;
}
