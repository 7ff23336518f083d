/*
 * Times period reports beside their floors. timeReport builds the report's own SELECT and bound
 * values once, then gives compareWithFloor a product that computes the report and counts its grid
 * data rows, and prints the result. timeMembers runs this over a list of windows for one month and
 * for twelve months, and goalOf gives each window's allowed ratio.
 */
#include "ReportTiming.h"

#include "BenchSupport.h"

namespace vrmx::bench {

Timing timeReport(const QString& name, const reports::PeriodReportForm& form, const reports::ReportRun& run, int rounds,
    double goal, QTextStream& out)
{
    report::Params params;
    // computationSelect fills params. The floor then steps this same SQL with those values, so
    // both sides read the same rows.
    const QString sql = reports::computationSelect(form, run, &params);
    const Timing t = compareWithFloor(
        rounds, [&] { return qint64(reports::compute(form, run).grid.dataRowCount()); }, { { sql, params } });
    printTiming(out, name, t, goal);
    return t;
}

double goalOf(const QString& window)
{
    return window == QStringLiteral("frm收货明细表") || window == QStringLiteral("frm货品毛利明细表") ? 1.5 : 2.0;
}

double timeMembers(const QStringList& windows, const reports::ReportRun& month, const reports::ReportRun& year,
    const QString& partner, int rounds, QTextStream& out)
{
    double worst = 0;
    for (const QString& w : windows) {
        const reports::PeriodReportForm& form = *reports::periodReportForm(w);
        // A yearly form always runs over 2024 and skips the month pass, so it is timed once. Every
        // other form is timed for the month and then for the twelve months.
        for (const bool whole : { false, true }) {
            reports::ReportRun run = form.period == reports::PeriodKind::Year ? reports::ReportRun::ofYear(2024)
                : whole                                                       ? year
                                                                              : month;
            // Only forms for a single partner get the partner set on their run.
            if (form.partner)
                run.partner = partner;
            if (form.period == reports::PeriodKind::Year && !whole)
                continue;
            const QString period = form.period == reports::PeriodKind::Year ? QStringLiteral("the year")
                : whole                                                     ? QStringLiteral("12 months")
                                                                            : QStringLiteral("1 month");
            const Timing t
                = timeReport(form.caption + QStringLiteral(", ") + period, form, run, rounds, goalOf(w), out);
            // Reports under 25 ms are left out of the worst ratio, matching the "ok" rule of
            // printTiming.
            if (t.productMs >= 25)
                worst = std::max(worst, t.ratio());
        }
    }
    return worst;
}

} // namespace vrmx::bench
