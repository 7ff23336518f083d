#pragma once

#include "stock/StockReports.h"

namespace vrmx::stock::summary {

// The stock summary window's member of the stock report family
// (frm库存汇总表): what its frame computes, prints and exports.

// The grid's two header rows, widths and merges, without data rows.
report::ReportGrid emptyGrid();

// Fill表格: the one-warehouse summary of the run's warehouse and category
// into temp库存汇总表 (FillData), then the grid over the work table, in one
// transaction.
StockReportResult fill(const StockReportRun& run, qint64& JLpos);

// RP库存汇总表 titled with the company name, the run's warehouse followed by
// "库存汇总表" and its first and last day.
report::Layout layout(const StockReportRun& run);

// The work table, for the print and for the export.
BoundSelect workTableRows(const StockReportRun& run);

} // namespace vrmx::stock::summary
