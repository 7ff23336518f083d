/*
 * Defines the three current-stock lists as one constant table, each row pairing grid columns and
 * print and export settings with a function that builds the list's query. It also holds the shared
 * helpers: a query builder keyed on 货品编码, a list's empty grid and print layout, lookup by window
 * name, and copying query rows into a grid as text.
 */
#include "stock/StockLists.h"

#include "core/Database.h"
#include "core/Session.h"
#include "core/report/CellText.h"
#include "stock/StockQuery.h"
#include "stock/report/StockListLayouts.h"

#include <stdexcept>

namespace vrmx::stock {

namespace {

using masterdata::ListQuery;

// Every list is keyed by 货品编码 whatever table it reads; the columns and the order come from the
// caller.
ListQuery over(const QString& table, const QString& columns, const QString& orderBy)
{
    ListQuery q;
    q.table = table;
    q.columns = columns;
    q.key = QStringLiteral("货品编码");
    q.orderBy = orderBy;
    return q;
}

const QString StockColumns = QStringLiteral("货品编码, 品名规格, 计量单位, 仓库名称, 当前库存量");

// Every goods item in every warehouse the user may see, zero and negative
// stock included.
ListQuery locations(const QString&)
{
    ListQuery q = over(QStringLiteral("分仓期初查询"), StockColumns,
        db::pinyinOrder({QStringLiteral("货品编码"), QStringLiteral("仓库名称")}));
    addUserWarehouses(q, QStringLiteral("仓库名称"));
    return q;
}

// The goods at or beyond a stock limit; for a user other than the
// administrator those kept in one of their warehouses by default.
ListQuery alarms(const QString&)
{
    ListQuery q
        = over(QStringLiteral("货品资料"), QStringLiteral("货品编码, 品名规格, 计量单位, 库存下限, 总库存量, 库存上限"),
            db::pinyinOrder({QStringLiteral("货品类别"), QStringLiteral("货品编码")}));
    addUserWarehouses(q, QStringLiteral("默认仓库"));
    // When only one limit is set, the comparison with the Null limit is never true, so the set
    // limit alone decides. For example, with 库存下限 5, 库存上限 Null and 总库存量 3, the row qualifies
    // through 3 <= 5.
    q.addCondition(QStringLiteral("(库存下限 IS NOT NULL OR 库存上限 IS NOT NULL) "
                                  "AND (总库存量 >= 库存上限 OR 总库存量 <= 库存下限)"));
    return q;
}

// The positive stock of one warehouse, or of every warehouse the user may see.
ListQuery perWarehouse(const QString& warehouse)
{
    ListQuery q
        = over(QStringLiteral("分仓期初查询"), QStringLiteral("仓库名称, 货品编码, 品名规格, 计量单位, 当前库存量"),
            db::pinyinOrder({QStringLiteral("仓库名称"), QStringLiteral("货品编码")}));
    q.addCondition(QStringLiteral("当前库存量 > 0"));
    // The warehouse filter is dropped only when the administrator picks allStockEntry(). Any other
    // user stays bound to the chosen text, and addUserWarehouses then limits the rows further.
    if (warehouse != allStockEntry() || !Session::app().isAdmin())
        q.addCondition(QStringLiteral("仓库名称 = ?"), {warehouse});
    addUserWarehouses(q, QStringLiteral("仓库名称"));
    return q;
}

// clang-format off
constexpr StockListColumn kLocations[] = {
    {u"    货品编码", 1800, true},
    {u"           品名规格", 3000, true},
    {u"  单位", 800, false},
    {u"       仓库名称", 2500, false},
    {u"       库存量", 1800, false},
};
constexpr StockListColumn kAlarms[] = {
    {u"    货品编码", 1800, false},
    {u"        品名规格", 2500, false},
    {u"  单位", 800, false},
    {u"    库存下限", 1600, false},
    {u"   当前库存量", 1600, false},
    {u"    库存上限", 1600, false},
};
constexpr StockListColumn kPerWarehouse[] = {
    {u"       仓库名称", 2500, true},
    {u"    货品编码", 1800, false},
    {u"           品名规格", 3000, false},
    {u"  单位", 800, false},
    {u"       库存量", 1800, false},
};

// stockLists() returns this order. stockList() returns the first row whose window name matches, so
// the names must differ.
const StockList kLists[] = {
    {u"frm商品货位表", u"库存货品货位表", kLocations, true, WarehouseList::None,
     u"货位表_分组", RP货位表, true, u"货品货位表", locations},
    {u"frm库存报警表", u"库存报警明细表", kAlarms, false, WarehouseList::None,
     u"报警表", RP报警表, false, u"库存报警明细表", alarms},
    {u"frm分仓库存表", u"分仓库存状况表", kPerWarehouse, false, WarehouseList::StockFirstAdmin,
     u"分仓库存表_分组", RP分仓库存表, false, u"分仓库存表", perWarehouse},
};
// clang-format on

} // namespace

report::Layout StockList::printLayout() const
{
    report::Layout rp = layout();
    // Only the goods-locations list sets printsUser.
    if (printsUser)
        rp.section(report::SectionKind::ReportFooter).control(1).setCaption(Session::app().YHname);
    return rp;
}

report::ReportGrid StockList::emptyGrid() const
{
    // Each list has one header row.
    report::ReportGrid g(int(columns.size()), 1);
    for (int c = 0; c < g.columnCount(); ++c)
        g.setColumn(c, columns[size_t(c)].width, {columns[size_t(c)].heading()}, columns[size_t(c)].merged);
    return g;
}

void appendRows(report::ReportGrid& grid, const masterdata::ListQuery& query)
{
    Query q = query.run();
    appendRows(grid, q);
}

void appendRows(report::ReportGrid& grid, Query& q)
{
    // Query columns beyond the grid's width are dropped, and grid columns beyond the query's stay
    // empty.
    const int n = std::min(q.columnCount(), grid.columnCount());
    // There is one cache per column, reused across all rows.
    std::vector<report::TextCache> caches(static_cast<size_t>(n));
    while (q.next()) {
        QString* cells = grid.appendCells();
        for (int c = 0; c < n; ++c)
            cells[c] = report::boundCellText(q, c, false, caches[size_t(c)]);
    }
}

std::span<const StockList> stockLists()
{
    return kLists;
}

const StockList& stockList(const QString& form)
{
    for (const StockList& l : kLists)
        if (l.form() == form)
            return l;
    // An unknown window name is an error, not an empty result.
    throw std::invalid_argument("no such stock list");
}

} // namespace vrmx::stock
