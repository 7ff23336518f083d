#pragma once

// Timing a period report the way its window computes it.

#include "reports/PeriodReport.h"

#include <QTextStream>

namespace vrmx::bench {

// Computes the report `runs` times through the reports' engine (the work
// table written as the window writes it), prints a line with the median and
// the grid's rows under `name`, and returns the median in milliseconds.
double timeReport(
    const char* name, const reports::PeriodReportForm& form, const reports::ReportRun& run, int runs, QTextStream& out);

} // namespace vrmx::bench
