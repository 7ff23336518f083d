#pragma once

// The current-stock lists' member table: one query per list that the grid,
// the print and the export all run.

#include "core/report/Layout.h"
#include "core/report/ReportGrid.h"
#include "masterdata/KeyedListModel.h"
#include "stock/StockReports.h"

#include <QString>
#include <QStringList>

#include <span>

namespace vrmx::stock {

// A column of a current-stock list's grid: the heading as the grid shows it
// (leading blanks included), its width in twips, and whether equal cells one
// above the other show as one cell. The column shows the query's column in
// the same place.
struct StockListColumn {
    const char16_t* headingText;
    int width;
    bool merged;
    QString heading() const { return QString::fromUtf16(headingText); }
};

// One of the current-stock lists: the stock as it stands, read afresh each
// time its window becomes the active child. The one window template shows
// any member; a new list is a row of this table and a query.
struct StockList {
    const char16_t* formText; // window name, "frm商品货位表"
    const char16_t* captionText; // caption and title, "库存货品货位表"
    std::span<const StockListColumn> columns;
    bool waitCursor; // the hourglass while it fills
    WarehouseList warehouses; // Label1 "查询仓库：" and Cmb部门, or none
    const char16_t* commandText; // the print's command of DE1
    report::Layout (*layout)();
    bool printsUser; // the user after "制表" (section 7, control 1)
    const char16_t* sheetText; // the export's sheet
    // What the grid, the print and the export show: one query, so the three
    // always agree. `warehouse` is the text of Cmb部门 where there is one.
    masterdata::ListQuery (*query)(const QString& warehouse);

    QString form() const { return QString::fromUtf16(formText); }
    QString caption() const { return QString::fromUtf16(captionText); }
    QString command() const { return QString::fromUtf16(commandText); }
    QString sheet() const { return QString::fromUtf16(sheetText); }
    // The layout for one print, its captions set.
    report::Layout printLayout() const;
    // The grid with its headings and no rows.
    report::ReportGrid emptyGrid() const;
};

// The three lists: goods locations, stock alarms, stock per warehouse.
std::span<const StockList> stockLists();
const StockList& stockList(const QString& form); // throws std::invalid_argument

// Appends the rows of a query to a grid, a text per column from the first:
// numbers in their plain form ("7.5"), Null as empty.
void appendRows(report::ReportGrid& grid, const masterdata::ListQuery& query);
void appendRows(report::ReportGrid& grid, Query& rows);

} // namespace vrmx::stock
