#pragma once

// A report as the tests read it: a grid's rows and looks, a workbook's lines.

#include "core/report/ReportGrid.h"

#include <QAbstractItemModel>
#include <QStringList>

namespace vrmx::test {

// The rows of a grid below its header, each as its cells' texts joined by "|".
QStringList gridRows(const report::ReportGrid& grid);
// The same of a grid's model, as the user reads it (DisplayRole).
QStringList gridRows(const QAbstractItemModel& model, int headerRows);

// The cells of a grid shown in red, or in bold, as "row:column".
QStringList gridCells(const report::ReportGrid& grid, bool red);
// "row:column" of the given columns of one row.
QStringList rowCells(int row, std::initializer_list<int> columns);

// A workbook read back: its first sheet's name, then its rows with their
// cells joined by "|".
QStringList workbookLines(const QString& file);

} // namespace vrmx::test
