#pragma once

// The period details: a grid row per line of the period, in one statement.

#include "reports/PeriodReport.h"

namespace vrmx::reports {

// The details: every line of the period of the form's business types, in
// one statement, a grid row per line; return lines negated and red as the
// columns say; the totals from the texts shown. Reads only; throws DbError.
ReportResult computeDetail(const PeriodReportForm& form, const ReportRun& run);

// The condition of a detail's lines — period, business types (none: every
// type), the partner and the filter — with its values, as the grid, the
// print and the export share it.
QString detailWhere(const DetailSpec& spec, const ReportRun& run, const QStringList& types, report::Params* params);

// The select a detail reads its lines from, with its values.
QString detailSelect(const PeriodReportForm& form, const ReportRun& run, report::Params* params);

} // namespace vrmx::reports
