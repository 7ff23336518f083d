// The stock summary on a generated year of 2 warehouses, 2 000 goods in 10
// categories and 100 000 document lines, and on the same year with 10 000
// lines: one warehouse × one category (the busy category, which holds half
// the lines, and an ordinary one) and all goods over all warehouses, each
// from the computation through the work table to the grid the window shows.
// Prints the medians of five runs after a warm-up and, on its last line,
//   summary_cat_ms=A summary_all_ms=B growth=R
// A: the busy category at 100 000 lines; B: all goods at 100 000 lines; R:
// B over the same at 10 000 lines.
#include "core/Database.h"
#include "core/report/ReportGrid.h"
#include "stock/PeriodStock.h"
#include "stock/StockSummary.h"
#include "support/BenchSupport.h"
#include "support/GeneratedYear.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::bench;

namespace {

constexpr int Runs = 5;

struct Figures {
    double busyCategory = 0;
    double ordinaryCategory = 0;
    double allGoods = 0;
};

Figures measure(int lines, QTextStream& out)
{
    YearSpec spec;
    spec.lines = lines;
    GeneratedYear year;
    GoodsDatabase database(spec.goods, [&] { year = generateYear(spec); });
    out << describeYear(year) << "\n";

    const QDate from(spec.year, 7, 1);
    const QDate to(spec.year, 9, 30);
    for (const bool all : {false, true}) {
        stock::PeriodScope scope;
        if (!all) {
            scope.warehouse = year.warehouses.first();
            scope.category = year.busyCategory;
        }
        out << (all ? "  plan, all goods:\n" : "  plan, one warehouse and category:\n");
        Query plan(QStringLiteral("EXPLAIN QUERY PLAN ") + stock::periodStatement(scope));
        while (plan.next())
            out << "    " << plan.text(3) << "\n";
    }
    const auto summary = [&](const QString& category) {
        stock::StockReportRun run {year.warehouses.first(), category, from, to, QString()};
        qint64 JLpos = 0;
        const stock::StockReportResult r = stock::summary::fill(run, JLpos);
        if (r.grid.dataRowCount() == 0)
            qFatal("no rows");
    };
    Figures f;
    f.busyCategory = medianMs(Runs, [&] { summary(year.busyCategory); });
    f.ordinaryCategory = medianMs(Runs, [&] { summary(year.categories.at(3)); });
    f.allGoods = medianMs(Runs, [&] {
        qint64 JLpos = 0;
        Transaction t(Transaction::Begin::Deferred);
        stock::FillDataAll(from, to, JLpos);
        report::ReportGrid grid = stock::summary::emptyGrid();
        report::appendQueryRows(grid, QStringLiteral("SELECT * FROM temp库存汇总表"));
        t.commit();
        if (grid.dataRowCount() != spec.goods)
            qFatal("not every goods item");
    });
    out << "  one warehouse x busy category: " << f.busyCategory << " ms\n"
        << "  one warehouse x ordinary category: " << f.ordinaryCategory << " ms\n"
        << "  all goods, all warehouses: " << f.allGoods << " ms\n";
    out.flush();
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    out << "10 000 lines\n";
    const Figures small = measure(10'000, out);
    out << "100 000 lines\n";
    const Figures large = measure(100'000, out);

    const double growth = large.allGoods / small.allGoods;
    out << "growth from 10 000 to 100 000 lines: busy category x" << large.busyCategory / small.busyCategory
        << ", all goods x" << growth << "\n";
    out << "summary_cat_ms=" << large.busyCategory << " summary_all_ms=" << large.allGoods << " growth=" << growth
        << "\n";
    return 0;
}
