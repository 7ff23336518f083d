#include "core/RightsCheck.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Session.h"

namespace vrmx {

bool Check权限(const QString& right)
{
    if (!isRightColumn(right))
        return false;
    // The whole row, so that an older database without the column reads as
    // "not held" instead of failing to prepare.
    Query q(QStringLiteral("SELECT * FROM 用户 WHERE 用户名 = ?"), {Session::app().YHname});
    if (!q.next())
        return false;
    const int column = q.columnIndex(right);
    if (column < 0 || q.isNull(column))
        return false;
    return q.boolean(column);
}

} // namespace vrmx
