#pragma once

// `Export到Excel`: a report window's export button in one call.

#include "core/report/Export.h"

class QWidget;

namespace vrmx::report {

// The export button of a report window, in one line:
//
//     report::Export到Excel(u"SELECT * FROM temp库存汇总表"_s, u"库存汇总表"_s, {}, this);
//
// Shows the busy window while the workbook is written (exportToExcel), then
// the workbook opens in the desktop's program for .xlsx. When the desktop has
// none, a save dialog (`dlg保存工作簿`, starting in the user's documents
// folder) keeps the workbook where the user chooses, a message names the
// file, and the result's file is that copy; cancelled, nothing more is said.
// Errors — a select the database rejects, what a workbook cannot hold — reach
// the caller with the busy window closed and no file left behind.
ExportResult Export到Excel(const QString& sql, const QString& sheet, const Params& params = {},
                           QWidget* parent = nullptr);

} // namespace vrmx::report
