#pragma once

// The stock report family's member table: what each window computes, prints
// and exports.

#include "core/report/Layout.h"
#include "core/report/ReportGrid.h"
#include "core/report/ReportSource.h"
#include "core/report/WorkTables.h"

#include <QDate>
#include <QString>

#include <vector>

namespace vrmx::stock {

// What a stock report window computes with: its controls as they stood when
// the run began. The window keeps the run that filled its grid, so that a
// print is titled with what was computed, not with what the controls show.
struct StockReportRun {
    QString warehouse; // the text of the warehouse list (CMB仓库 / Cmb部门)
    QString category; // the text of cmb类别
    QDate from; // DT1
    QDate to; // DT2
    QString goods; // the goods item of a window opened on one (its QHP)
};

// What a run shows: the grid and, when not null, a new text for the title;
// for a window with a work table, the stamp its rows there carry.
struct StockReportResult {
    report::ReportGrid grid;
    QString title;
    report::WorkTableStamp workTableStamp;
};

// A select with its bound values, for a print (on the layout's command) or an export.
struct BoundSelect {
    QString sql;
    report::Params params;
};

// The warehouse list of a window.
enum class WarehouseList {
    None,
    Users, // the user's warehouses (管理员: every warehouse), in table order
    AllFirstAdmin, // the same, with "全部仓库" first for 管理员
    StockFirstAdmin, // the same, with "所有仓库" first for 管理员
};

// What refills a window besides 显示 and 下一页.
enum class Refill {
    Buttons, // only 显示 and 下一页
    Selection, // also choosing a warehouse and changing either date
};

// One stock report window: the frame's elements it has and what it does.
// A new window of the family is a row of stockReportForms().
struct StockReportForm {
    QString window; // the window's name (objectName)
    QString caption; // its caption and the text of its title label Label3

    WarehouseList warehouses = WarehouseList::Users;
    QString warehouseControl = QStringLiteral("CMB仓库");
    QString warehouseLabel = QStringLiteral("查看仓库：");
    bool category = true; // cmb类别, "查看货品类别："
    bool dates = true; // DT1, DT2
    QString fromLabel = QStringLiteral("从日期：");
    QString toLabel = QStringLiteral("至日期：");
    bool paging = true; // 显示 and 下一页
    Refill refill = Refill::Buttons;
    bool hourglass = true; // the wait cursor while computing (the busy window always)

    // The TEMP work table the window fills (emptied when the window opens, so
    // print and export never show another window's rows); empty: none.
    QString workTable;
    // Creates the work table when the connection lacks it, before the window
    // empties it; none: the table is always there.
    void (*CreateTab)() = nullptr;
    // Writes the work table afresh from the grid the window shows, before a
    // print or an export, for windows that share their work table with
    // another, when the table no longer holds this window's last run (see
    // report::holdsWorkTable): print and export then show this window's last
    // run. Returns the rows' new stamp.
    report::WorkTableStamp (*FillTempTab)(const report::ReportGrid& shown) = nullptr;
    // The export sheet; empty: the window has no export button.
    QString exportSheet;
    QString exportButton = QStringLiteral("Command3");

    // The grid shown before the first run; none: an empty grid.
    report::ReportGrid (*openingGrid)() = nullptr;
    // Computes for a run from the paging offset JLpos on and advances it;
    // writes the work table. Throws on failure, leaving work table and JLpos
    // as they were.
    StockReportResult (*fill)(const StockReportRun& run, qint64& JLpos) = nullptr;
    // The print layout with the captions of a run set (company name, title, dates).
    report::Layout (*layout)(const StockReportRun& run) = nullptr;
    // The rows the print reads: a select over the work table for the layout's command.
    BoundSelect (*printRows)(const StockReportRun& run) = nullptr;
    // The rows the export writes.
    BoundSelect (*exportRows)(const StockReportRun& run) = nullptr;
};

// The members of the family, in the order of their windows' menu entries.
const std::vector<StockReportForm>& stockReportForms();
// Throws std::out_of_range for a name that is no member.
const StockReportForm& stockReportForm(const QString& window);

// The first entries of the warehouse lists that stand for every warehouse.
const QString& allWarehousesEntry(); // "全部仓库"
const QString& allStockEntry(); // "所有仓库"

// The entries of a warehouse list for the logged-in user.
QStringList warehouseEntries(WarehouseList list);

// The first day of the month of `day` (DT1's default).
QDate firstOfMonth(const QDate& day);

} // namespace vrmx::stock
