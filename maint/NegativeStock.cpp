/*
 * Reads and sets the database property that allows negative stock, each on a connection held for
 * the call. Both first check that the property's table and row exist, so a database without them
 * gives nullopt and is left unchanged.
 */
#include "maint/NegativeStock.h"

#include "core/Database.h"
#include "core/Schema.h"
#include "maint/Connection.h"

namespace vrmx::maint {

namespace {

bool hasProperty()
{
    // The table is sought in sqlite_master first, because querying a missing table would fail
    // rather than return no rows.
    return db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '数据库属性'"))
        && db::exists(QStringLiteral("SELECT 1 FROM 数据库属性 WHERE 属性名 = ?"), { dbprop::AllowNegativeStock });
}

} // namespace

std::optional<bool> negativeStockAllowed()
{
    Connection connection;
    if (!hasProperty())
        return std::nullopt;
    return dbprop::get(dbprop::AllowNegativeStock);
}

std::optional<bool> allowNegativeStock(bool allow)
{
    Connection connection;
    if (!hasProperty())
        return std::nullopt;
    db::exec(
        QStringLiteral("UPDATE 数据库属性 SET 属性值 = ? WHERE 属性名 = ?"), { allow, dbprop::AllowNegativeStock });
    // Reading back returns what the database now holds, not `allow` as passed.
    return dbprop::get(dbprop::AllowNegativeStock);
}

} // namespace vrmx::maint
