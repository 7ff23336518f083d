/*
 * Keeps a single process-wide Session, created on first use by app(). Warehouse access is read
 * from the database at each call: the administrator sees every 仓库资料 row, and other users see their
 * own 用户仓库 rows, in rowid order.
 */
#include "core/Session.h"

#include "core/CompanyName.h"
#include "core/Database.h"

namespace vrmx {

Session& Session::app()
{
    static Session s;
    return s;
}

const QString& Session::adminName()
{
    static const QString name = QStringLiteral("管理员");
    return name;
}

QStringList Session::warehouses() const
{
    return isAdmin() ? db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料 ORDER BY rowid"))
                     : db::texts(QStringLiteral("SELECT 仓库名 FROM 用户仓库 WHERE 用户名 = ? ORDER BY rowid"), {YHname});
}

bool Session::maySee(const QString& warehouse) const
{
    if (isAdmin())
        return true;
    return db::exists(QStringLiteral("SELECT 1 FROM 用户仓库 WHERE 用户名 = ? AND 仓库名 = ?"), {YHname, warehouse});
}

void Session::loadCompanyName()
{
    GSname = companyName();
}

} // namespace vrmx
