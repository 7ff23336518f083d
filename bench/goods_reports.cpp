// Times the goods period reports on the period reports' generated data set
// (5 000 goods in 10 categories, 500 partners, 250 000 lines over the 12
// months of 2024). Each figure is the median of several computations through
// the reports' engine, the work table written as the windows write it:
//
//   goods sales summary      June 2024, then the twelve months of 2024
//   gross profit by goods    June 2024, then the twelve months of 2024
//   one category             the twelve-month sales summary of one category
//   sales lines by goods     a one-month gross profit detail (June 2024)
//
// The last line carries the twelve-month figures:
//   goods_summary_ms=A goods_profit_ms=B
//
//   goods_reports [runs]
#include "core/Database.h"
#include "reports/PeriodReport.h"
#include "reports/SummaryEngine.h"
#include "support/BenchSupport.h"
#include "support/PeriodReportData.h"
#include "support/ReportTiming.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::reports;

namespace {

void explain(const PeriodReportForm& form, const ReportRun& run, QTextStream& out)
{
    report::Params params;
    Query plan(QStringLiteral("EXPLAIN QUERY PLAN ") + summarySelect(*form.summary, run, &params));
    bindValues(plan, params);
    while (plan.next())
        out << "    " << plan.text(3) << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QDate june(2024, 6, 1);
    const ReportRun month = ReportRun::range(june, june.addMonths(1).addDays(-1));
    const ReportRun year = ReportRun::range(QDate(2024, 1, 1), QDate(2024, 12, 31));
    const PeriodReportForm& sales = *periodReportForm(QStringLiteral("frm货品出库汇总表"));
    const PeriodReportForm& profit = *periodReportForm(QStringLiteral("frm货品毛利汇总"));
    const PeriodReportForm& lines = *periodReportForm(QStringLiteral("frm货品毛利明细表"));

    bench::PeriodData data;
    bench::GoodsDatabase db(data.goods, [&] { fillPeriodData(data); });
    out << "set: " << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toLongLong() << " lines over "
        << data.months << " months\n";
    out << "  plan of the twelve-month sales summary:\n";
    explain(sales, year, out);
    bench::timeReport("one-month goods sales summary", sales, month, runs, out);
    const double summaryMs = bench::timeReport("twelve-month goods sales summary", sales, year, runs, out);
    bench::timeReport("one-month gross profit by goods", profit, month, runs, out);
    const double profitMs = bench::timeReport("twelve-month gross profit by goods", profit, year, runs, out);
    ReportRun category = year;
    category.filter = QStringLiteral("类别3");
    bench::timeReport("twelve-month sales summary of one category", sales, category, runs, out);
    bench::timeReport("one-month sales lines by goods", lines, month, runs, out);
    out << "goods_summary_ms=" << QString::number(summaryMs, 'f', 1)
        << " goods_profit_ms=" << QString::number(profitMs, 'f', 1) << "\n";
    return 0;
}
