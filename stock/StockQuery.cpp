/*
 * Builds the per-warehouse stock list query over 分仓期初查询 and turns a run of any such query into a
 * report grid. stockQuery adds one bound condition for each criterion that is not empty. Through
 * addUserWarehouses it then limits a user other than the administrator to the warehouses listed
 * for that user in 用户仓库. gridOf runs the query, sizes each column from its name and then appends
 * the rows.
 */
#include "stock/StockQuery.h"

#include "core/Database.h"
#include "core/Session.h"
#include "stock/StockLists.h"

#include <algorithm>

namespace vrmx::stock {

void addUserWarehouses(masterdata::ListQuery& q, const QString& column)
{
    const Session& s = Session::app();
    // The administrator gets no condition and so sees every warehouse; anyone else is bound by
    // user name to the subselect.
    if (!s.isAdmin())
        q.addCondition(column + QStringLiteral(" IN (SELECT 仓库名 FROM 用户仓库 WHERE 用户名 = ?)"), {s.YHname});
}

masterdata::ListQuery stockQuery(const StockQueryCriteria& criteria)
{
    masterdata::ListQuery q;
    q.columns = QStringLiteral("*");
    q.table = QStringLiteral("分仓期初查询");
    q.key = QStringLiteral("货品编码");
    q.orderBy = db::pinyinOrder({QStringLiteral("仓库名称"), QStringLiteral("货品编码")});
    if (!criteria.warehouse.isEmpty())
        q.addCondition(QStringLiteral("仓库名称 = ?"), {criteria.warehouse});
    if (!criteria.code.isEmpty())
        q.addContains(QStringLiteral("货品编码"), criteria.code);
    if (!criteria.name.isEmpty())
        q.addContains(QStringLiteral("品名规格"), criteria.name);
    addUserWarehouses(q, QStringLiteral("仓库名称"));
    return q;
}

report::ReportGrid gridOf(const masterdata::ListQuery& query)
{
    Query q = query.run();
    report::ReportGrid g(q.columnCount(), 1);
    // Columns wide enough for their names: about 200 twips a character.
    for (int c = 0; c < q.columnCount(); ++c)
        g.setColumn(c, std::max(1000, 200 * int(q.columnName(c).size()) + 300), {q.columnName(c)});
    appendRows(g, q);
    return g;
}

} // namespace vrmx::stock
