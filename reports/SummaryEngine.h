#pragma once

// The period summaries: the period's lines grouped and netted in one
// statement, or the twelve months of a year.

#include "reports/PeriodReport.h"

namespace vrmx::reports {

// The summaries: the forward lines of the period grouped by the key in one
// statement, the return lines grouped by the same key in another, joined by
// the key, and each row's values, cells, work-table row and the totals
// computed from the pair of sums. Reads only; throws DbError.
ReportResult computeSummary(const PeriodReportForm& form, const ReportRun& run);

// The select behind it, with its values (for tests and benchmarks).
QString summarySelect(const SummarySpec& spec, const ReportRun& run, report::Params* params);

} // namespace vrmx::reports
