#pragma once

// A select written to a one-sheet workbook, without widgets: written whole
// in a private folder (or VRMX_EXPORT_DIR) and opened with the desktop's
// program; what a workbook cannot hold is refused with nothing left.

#include "core/report/ReportSource.h"

#include <QString>

namespace vrmx::report {

struct ExportResult {
    QString file;         // the workbook written
    qint64 rows = 0;      // the records in it (the heading row not counted)
    bool opened = false;  // handed to the desktop's program for .xlsx
};

// Writes the result of a select, run on the program's one connection (where
// the work tables live), into a new workbook of one sheet named `sheet`: the
// column names (or aliases) in row 1, one row per record from row 2; numbers
// as numbers, texts always as texts (never as formulas), the values of the
// date columns as dates, Null as an empty cell. The workbook appears in
// `folder` whole or not at all, readable by its owner only (0600), named
// after the sheet, under a name nothing there has (not even a link), made
// without replacing anything, and it is written as every file is
// (WholeFile): never opened by a name, so that no link another user puts in
// a shared or group folder has another file written.
// Throws RefusalError, leaving no file, for what a workbook cannot hold (a
// sheet name over 31 characters or with [ ] : * ? / \, a text over 32 767
// characters, more than 1 048 575 records) or a file that cannot be written,
// and DbError for a select the database rejects.
ExportResult writeWorkbook(const QString& folder, const QString& sql, const Params& params, const QString& sheet);

// Where exports go. With the environment variable VRMX_EXPORT_DIR set (tests,
// checks): that folder, and the workbooks are not opened. Otherwise a private
// folder of this run (mode 0700) under the user's cache folder, whose
// workbooks stay until the next start of the program, so that a workbook the
// spreadsheet program still shows is never pulled away; folders of runs that
// have ended are removed the first time this run asks.
QString exportFolder();
bool opensExports();

// Opens a workbook with the desktop's program for .xlsx. `xdg-mime query
// default` is asked first, since the opener itself reports success as soon as
// it starts; false when the desktop has no such program or it cannot start.
// The opener, xdg-open, is started through the desktop starter
// (core/DesktopTools.h); the question is run to its end here, its answer read.
bool openWithDesktop(const QString& file);

// The export of the report windows without the windows: writes the workbook
// into exportFolder() and opens it unless VRMX_EXPORT_DIR is set.
ExportResult exportToExcel(const QString& sql, const QString& sheet, const Params& params = {});

} // namespace vrmx::report
