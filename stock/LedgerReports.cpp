/*
 * Builds the stock report frame's entries for the three ledger forms: the ordinary ledger, the
 * three-column ledger and the ledger of one goods item. Each entry wires together a fill, a layout
 * and the selects for printing and exporting over that form's work table. Every fill goes through
 * run. It computes the grid in one deferred transaction while WorkTableRows writes the same rows
 * into the work table. It then commits, stamps the table and only then advances JLpos.
 */
#include "stock/LedgerReports.h"

#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/report/WorkTables.h"
#include "stock/StockLedger.h"
#include "stock/report/StockLayouts.h"

namespace vrmx::stock::ledger {

using report::ReportGrid;

namespace {

// Fills a grid of the form and its work table, row by row, in one
// transaction; JLpos moves only when all went well.
template <typename Fill> StockReportResult run(Form form, qint64& JLpos, Fill fill)
{
    Transaction t(Transaction::Begin::Deferred);
    StockReportResult result { emptyGrid(form), QString(), {} };
    // The fill advances a copy, and JLpos takes it only after the commit, so a throw leaves the
    // caller's position where it was.
    qint64 next = JLpos;
    {
        // The work table object empties the table when it is made and lives only inside this
        // block, so its insert statement is destroyed before the commit.
        WorkTableRows table(form);
        result.title = fill(result.grid, next, table);
    }
    t.commit();
    // The stamp is taken after the commit, so it marks the rows this fill committed.
    result.workTableStamp = report::stampWorkTable();
    JLpos = next;
    return result;
}

StockReportResult ordinaryFill(const StockReportRun& r, qint64& JLpos)
{
    return run(Form::Ordinary, JLpos, [&r](ReportGrid& grid, qint64& next, WorkTableRows& table) {
        // A warehouse the session may not see leaves the grid with only its header rows and the
        // title empty.
        if (Session::app().maySee(r.warehouse))
            FillData(grid, Form::Ordinary, r.from, r.to, r.warehouse, r.category, next, &table);
        return QString();
    });
}

StockReportResult threeColumnFill(const StockReportRun& r, qint64& JLpos)
{
    return run(Form::ThreeColumn, JLpos, [&r](ReportGrid& grid, qint64& next, WorkTableRows& table) {
        if (Session::app().maySee(r.warehouse))
            FillData(grid, Form::ThreeColumn, r.from, r.to, r.warehouse, r.category, next, &table);
        return QString();
    });
}

// Before its first run the three-column ledger shows its two header rows and
// one row more, all empty, in the columns it is going to fill.
ReportGrid threeColumnOpening()
{
    const ReportGrid ledger = emptyGrid(Form::ThreeColumn);
    // Only the column count, the header row count and the widths come from the ledger; the header
    // texts are not set.
    ReportGrid g(ledger.columnCount(), ledger.headerRowCount());
    for (int c = 0; c < g.columnCount(); ++c)
        g.column(c).width = ledger.column(c).width;
    g.appendRow();
    return g;
}

StockReportResult goodsFill(const StockReportRun& r, qint64& JLpos)
{
    // The position parameter is unused, so run writes JLpos back unchanged, and ledgerBlocks here
    // always reads from the first goods row.
    return run(Form::Ordinary, JLpos, [&r](ReportGrid& grid, qint64&, WorkTableRows& table) {
        // The code and name are the window's own: those columns are hidden.
        grid.column(0).width = 0;
        grid.column(1).width = 0;
        // Only the administrator gets the ledger over every warehouse; for anyone else the chosen
        // entry goes through the maySee check like any warehouse.
        if (Session::app().isAdmin() && r.warehouse == allWarehousesEntry())
            return goods::FillDataAll(grid, r.from, r.to, r.goods, &table);
        if (Session::app().maySee(r.warehouse))
            return goods::FillData(grid, r.from, r.to, r.warehouse, r.goods, &table);
        return QString();
    });
}

report::Layout ordinaryLayout(const StockReportRun& r)
{
    report::Layout rp = RP库存明细表();
    rp.control(QStringLiteral("Label1")).setCaption(Session::app().GSname);
    rp.control(QStringLiteral("Label24")).setCaption(r.warehouse + QStringLiteral("库存明细表"));
    rp.control(QStringLiteral("Label2")).setCaption(r.from);
    rp.control(QStringLiteral("Label3")).setCaption(r.to);
    return rp;
}

report::Layout goodsLayout(const StockReportRun& r)
{
    report::Layout rp = RP库存明细表();
    // Unlike the ordinary layout, the company name, the warehouse and the title share Label1.
    rp.control(QStringLiteral("Label1")).setCaption(Session::app().GSname + r.warehouse + QStringLiteral("库存明细表"));
    rp.control(QStringLiteral("Label2")).setCaption(r.from);
    rp.control(QStringLiteral("Label3")).setCaption(r.to);
    return rp;
}

report::Layout threeColumnLayout(const StockReportRun& r)
{
    report::Layout rp = RP三栏明细表();
    rp.control(QStringLiteral("Label1")).setCaption(Session::app().GSname);
    rp.control(QStringLiteral("Label29")).setCaption(r.warehouse + QStringLiteral("库存明细表"));
    rp.control(QStringLiteral("Label20")).setCaption(r.from);
    rp.control(QStringLiteral("Label21")).setCaption(r.to);
    return rp;
}

BoundSelect ordinaryRows(const StockReportRun&)
{
    return {QStringLiteral("SELECT * FROM temp库存明细表"), {}};
}

BoundSelect goodsRows(const StockReportRun& r)
{
    // Prints only the rows of the window's goods item, bound as a parameter; the other two forms
    // print the whole table.
    return {QStringLiteral("SELECT * FROM temp库存明细表 WHERE 货品编码 = ?"), {r.goods}};
}

BoundSelect threeColumnRows(const StockReportRun&)
{
    return {QStringLiteral("SELECT * FROM temp三栏明细表"), {}};
}

report::WorkTableStamp ordinaryWorkTable(const ReportGrid& shown)
{
    // Rewrites the work table from the grid as shown, in FillTempTab's own transaction, then
    // stamps it as a fill does.
    FillTempTab(shown, Form::Ordinary);
    return report::stampWorkTable();
}

// The work table is a TEMP table of the connection: made when it is missing,
// kept (with its rows) when it is there.
void CreateTab()
{
    schema::createWorkTables();
}

} // namespace

StockReportForm ordinaryForm()
{
    StockReportForm f;
    f.window = QStringLiteral("frm库存明细表");
    f.caption = QStringLiteral("库存明细表");
    f.workTable = workTable(Form::Ordinary);
    f.FillTempTab = &ordinaryWorkTable;
    f.exportSheet = QStringLiteral("库存明细表");
    f.fill = &ordinaryFill;
    f.layout = &ordinaryLayout;
    f.printRows = &ordinaryRows;
    f.exportRows = &ordinaryRows;
    return f;
}

StockReportForm threeColumnForm()
{
    StockReportForm f;
    f.window = QStringLiteral("frm库存明细表三栏式");
    f.caption = QStringLiteral("库存明细表");
    f.workTable = workTable(Form::ThreeColumn);
    // This form sets CreateTab and an opening grid rather than FillTempTab.
    f.CreateTab = &CreateTab;
    f.exportSheet = QStringLiteral("三栏式库存明细表");
    f.openingGrid = &threeColumnOpening;
    f.fill = &threeColumnFill;
    f.layout = &threeColumnLayout;
    f.printRows = &threeColumnRows;
    f.exportRows = &threeColumnRows;
    return f;
}

StockReportForm goodsForm()
{
    StockReportForm f;
    f.window = QStringLiteral("frm货品库存明细表");
    f.caption = QStringLiteral("货品库存明细表");
    f.warehouses = WarehouseList::AllFirstAdmin;
    f.warehouseLabel = QStringLiteral("选择仓库：");
    f.category = false;
    f.fromLabel = QStringLiteral("起始日期：");
    f.toLabel = QStringLiteral("终止日期：");
    f.paging = false;
    f.refill = Refill::Selection;
    f.hourglass = false;
    // Shares the ordinary ledger's work table and its rewrite, but sets no export sheet or export
    // rows.
    f.workTable = workTable(Form::Ordinary);
    f.FillTempTab = &ordinaryWorkTable;
    f.fill = &goodsFill;
    f.layout = &goodsLayout;
    f.printRows = &goodsRows;
    return f;
}

} // namespace vrmx::stock::ledger
