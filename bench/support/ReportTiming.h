#pragma once

// Timing a period report the way its window computes it, beside its floor.

#include "FloorTiming.h"
#include "reports/PeriodReport.h"

#include <QTextStream>

namespace vrmx::bench {

// Computes the report through the reports' engine (the work table written as
// the window writes it), alternating with the bare SQL of its rows (its
// floor), `rounds` times each; prints a line under `name` with both medians,
// the ratio and whether it is within `goal`; returns the timing.
Timing timeReport(const QString& name, const reports::PeriodReportForm& form, const reports::ReportRun& run, int rounds,
    double goal, QTextStream& out);

// Every member of `forms` (by window name) for one month and for twelve
// months; the one-partner window for `partner`. Returns the worst ratio of
// those whose product took 25 ms or more.
double timeMembers(const QStringList& windows, const reports::ReportRun& month, const reports::ReportRun& year,
    const QString& partner, int rounds, QTextStream& out);

// The goal of a period report: the long ones (the customer detail and the
// sales lines with profit) within 1.5 times their floor, the others 2 times.
double goalOf(const QString& window);

} // namespace vrmx::bench
