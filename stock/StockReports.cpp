/*
 * Holds the table of stock report windows and the helpers their frames share. The stock summary
 * member is assembled here from summary::fill, layout and workTableRows, and the ledger members
 * come from ledger. stockReportForms builds the table once, and stockReportForm looks a window up
 * in it by name. warehouseEntries lists the session's warehouses and puts a whole-stock entry
 * first only for the administrator.
 */
#include "stock/StockReports.h"

#include "core/Session.h"
#include "stock/LedgerReports.h"
#include "stock/StockSummary.h"

#include <stdexcept>

namespace vrmx::stock {

namespace {

StockReportForm summaryForm()
{
    StockReportForm f;
    f.window = QStringLiteral("frm库存汇总表");
    f.caption = QStringLiteral("库存汇总表");
    f.workTable = QStringLiteral("temp库存汇总表");
    f.exportSheet = QStringLiteral("库存汇总表");
    f.fill = &summary::fill;
    f.layout = &summary::layout;
    // Print and export read the same select over temp库存汇总表.
    f.printRows = &summary::workTableRows;
    f.exportRows = &summary::workTableRows;
    return f;
}

} // namespace

const std::vector<StockReportForm>& stockReportForms()
{
    // A function-local static, built on the first call, so the references handed out by both
    // lookups stay valid for the rest of the program.
    static const std::vector<StockReportForm> forms {
        summaryForm(),
        ledger::ordinaryForm(),
        ledger::threeColumnForm(),
        ledger::goodsForm(),
    };
    return forms;
}

const StockReportForm& stockReportForm(const QString& window)
{
    for (const StockReportForm& f : stockReportForms())
        if (f.window == window)
            return f;
    throw std::out_of_range(QStringLiteral("没有库存报表窗口%1").arg(window).toStdString());
}

const QString& allWarehousesEntry()
{
    static const QString entry = QStringLiteral("全部仓库");
    return entry;
}

const QString& allStockEntry()
{
    static const QString entry = QStringLiteral("所有仓库");
    return entry;
}

QStringList warehouseEntries(WarehouseList list)
{
    // None returns before the session is asked for anything.
    if (list == WarehouseList::None)
        return {};
    QStringList entries = Session::app().warehouses();
    if (Session::app().isAdmin()) {
        if (list == WarehouseList::AllFirstAdmin)
            entries.prepend(allWarehousesEntry());
        else if (list == WarehouseList::StockFirstAdmin)
            entries.prepend(allStockEntry());
    }
    return entries;
}

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace vrmx::stock
