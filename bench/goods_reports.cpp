// Times every period report by goods on the period reports' generated data
// set (5 000 goods in 10 categories, 500 partners, 250 000 lines over the 12
// months of 2024) beside its floor: the bare SQL of its rows and figures, in
// the same process on the same connection, alternating with the report.
// Each report runs for June 2024 and for the twelve months, through the
// reports' engine with the work table written as the windows write it; the
// twelve-month sales summary also for one category.
//
// The last line:
//   worst_ratio=R goods_summary_ms=A … goods_profit_ms=B … lines_ms=C …
//
//   goods_reports [rounds]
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
    Query plan(QStringLiteral("EXPLAIN QUERY PLAN ") + computationSelect(form, run, &params));
    bindValues(plan, params);
    while (plan.next())
        out << "    " << plan.text(3) << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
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

    QStringList goodsWindows;
    for (size_t i = 11; i < periodReportForms().size(); ++i)
        goodsWindows << periodReportForms()[i].window;
    const double worst = bench::timeMembers(goodsWindows, month, year, QString(), rounds, out);
    ReportRun category = year;
    category.filter = QStringLiteral("类别3");
    bench::timeReport(QStringLiteral("商品销售汇总表, 12 months, one category"), sales, category, rounds, 2.0, out);
    const bench::Timing summary
        = bench::timeReport(QStringLiteral("商品销售汇总表, 12 months (again)"), sales, year, rounds, 2.0, out);
    const bench::Timing gross
        = bench::timeReport(QStringLiteral("商品毛利汇总表, 12 months (again)"), profit, year, rounds, 2.0, out);
    const bench::Timing detail
        = bench::timeReport(QStringLiteral("货品毛利明细表, 12 months (again)"), lines, year, rounds, 1.5, out);
    out << "worst_ratio=" << QString::number(worst, 'f', 2) << " "
        << bench::keyValues(QStringLiteral("goods_summary"), summary) << " "
        << bench::keyValues(QStringLiteral("goods_profit"), gross) << " "
        << bench::keyValues(QStringLiteral("lines"), detail) << "\n";
    return 0;
}
