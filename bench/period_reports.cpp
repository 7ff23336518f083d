// Times every period report by partner on the generated data set (5 000
// goods, 500 partners, 20 departments, 250 000 lines over the 12 months of
// 2024) beside its floor: the bare SQL of its rows and figures, run in the
// same process on the same connection, alternating with the report. Each
// report runs for June 2024 and for the twelve months (the annual sales
// report for 2024), through the reports' engine with the work table written
// as the windows write it. Then the one-month supplier summary on the same
// set with 4 × the lines over 48 months: its cost must not grow with the file.
//
// The last line:
//   worst_ratio=R month_ms=A month_4x_ms=B detail_ms=C detail_ratio=D …
//
//   period_reports [rounds]
#include "core/Database.h"
#include "reports/PeriodReport.h"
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
    const PeriodReportForm& supplierSummary = *periodReportForm(QStringLiteral("frm供货汇总表"));
    const PeriodReportForm& customerDetail = *periodReportForm(QStringLiteral("frm收货明细表"));

    double worst = 0;
    bench::Timing monthSummary, detail, detailYear, month4x;
    {
        bench::PeriodData data;
        bench::GoodsDatabase db(data.goods, [&] { fillPeriodData(data); });
        out << "plain set: " << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toLongLong()
            << " lines over " << data.months << " months\n";
        out << "  plan of the customer detail:\n";
        explain(customerDetail, month, out);
        QStringList partnerWindows;
        for (int i = 0; i < 11; ++i)
            partnerWindows << periodReportForms()[size_t(i)].window;
        worst = bench::timeMembers(partnerWindows, month, year, bench::generatedPartner(1), rounds, out);
        monthSummary = bench::timeReport(
            QStringLiteral("supplier summary, 1 month (again)"), supplierSummary, month, rounds, 2.0, out);
        detail = bench::timeReport(
            QStringLiteral("customer detail, 1 month (again)"), customerDetail, month, rounds, 1.5, out);
        detailYear = bench::timeReport(
            QStringLiteral("customer detail, 12 months (again)"), customerDetail, year, rounds, 1.5, out);
    }
    {
        bench::PeriodData data;
        data.lines *= 4;
        data.months *= 4;
        bench::GoodsDatabase db(data.goods, [&] { fillPeriodData(data); });
        out << "4x set: " << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toLongLong()
            << " lines over " << data.months << " months\n";
        month4x
            = bench::timeReport(QStringLiteral("supplier summary, 1 month"), supplierSummary, month, rounds, 2.0, out);
    }
    out << "worst_ratio=" << QString::number(worst, 'f', 2) << " "
        << bench::keyValues(QStringLiteral("month"), monthSummary) << " "
        << bench::keyValues(QStringLiteral("month_4x"), month4x) << " "
        << bench::keyValues(QStringLiteral("detail"), detail) << " "
        << bench::keyValues(QStringLiteral("detail_year"), detailYear) << "\n";
    return 0;
}
