// Times the partner period reports on the generated data set: 5 000 goods,
// 500 partners, 20 departments and 250 000 lines over the 12 months of 2024,
// and the same with 4 × the lines over 48 months (2021 to 2024). Each figure
// is the median of several computations through the reports' engine, the
// work table written as the windows write it:
//
//   month     a one-month supplier summary (June 2024)
//   month_4x  the same on the 4× set: a month there holds as many lines
//   year      a twelve-month supplier summary (2024)
//   detail    a one-month customer detail (June 2024)
//   annual    the annual sales report of 2024
//
//   period_reports [runs]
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

void explain(const QString& sql, const report::Params& params, QTextStream& out)
{
    Query plan(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    reports::bindValues(plan, params);
    while (plan.next())
        out << "    " << plan.text(3) << "\n";
}

const PeriodReportForm& form(const char16_t* window)
{
    return *periodReportForm(QString::fromUtf16(window));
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

    double monthMs = 0, yearMs = 0, detailMs = 0, annualMs = 0, month4xMs = 0;
    {
        bench::PeriodData data;
        bench::GoodsDatabase db(data.goods, [&] { fillPeriodData(data); });
        out << "plain set: " << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toLongLong()
            << " lines over " << data.months << " months\n";
        const QString detail
            = QStringLiteral("SELECT * FROM 库存业务货品明细查询 WHERE 日期 BETWEEN ? AND ? AND 业务类型 IN (?, ?) "
                             "ORDER BY vrmx_pinyin_key(对方单位), 单号");
        out << "  plan of a detail:\n";
        explain(detail, {month.from, month.to, QStringLiteral("销售出货"), QStringLiteral("销售退货")}, out);
        monthMs = bench::timeReport("one-month supplier summary", form(u"frm供货汇总表"), month, runs, out);
        yearMs = bench::timeReport("twelve-month supplier summary", form(u"frm供货汇总表"), year, runs, out);
        detailMs = bench::timeReport("one-month customer detail", form(u"frm收货明细表"), month, runs, out);
        annualMs
            = bench::timeReport("annual sales report", form(u"frm销售年报表"), ReportRun::ofYear(2024), runs, out);
    }
    {
        bench::PeriodData data;
        data.lines *= 4;
        data.months *= 4;
        bench::GoodsDatabase db(data.goods, [&] { fillPeriodData(data); });
        out << "4x set: " << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toLongLong()
            << " lines over " << data.months << " months\n";
        month4xMs = bench::timeReport("one-month supplier summary", form(u"frm供货汇总表"), month, runs, out);
    }
    out << "month_ms=" << QString::number(monthMs, 'f', 1) << " month_4x_ms=" << QString::number(month4xMs, 'f', 1)
        << " year_ms=" << QString::number(yearMs, 'f', 1) << " detail_ms=" << QString::number(detailMs, 'f', 1)
        << " annual_ms=" << QString::number(annualMs, 'f', 1) << "\n";
    return 0;
}
