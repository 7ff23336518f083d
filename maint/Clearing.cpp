#include "maint/Clearing.h"

#include "core/Database.h"
#include "maint/Connection.h"

namespace vrmx::maint {

namespace {

// The documents, their rows first: deleting a header also deletes its rows,
// but the clearing does not depend on that.
void deleteDocuments()
{
    db::exec(QStringLiteral("DELETE FROM 库存业务货品明细"));
    db::exec(QStringLiteral("DELETE FROM 组装货品明细"));
    db::exec(QStringLiteral("DELETE FROM 库存业务"));
}

} // namespace

void clearDocuments()
{
    Connection connection;
    Transaction t;
    deleteDocuments();
    db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存 = 当前库存量"));
    db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存均价 = coalesce((SELECT g.库存均价 FROM 货品资料 AS g "
                            "WHERE g.货品编码 = 分仓期初.货品编码), 0) "
                            "WHERE 货品编码 IN (SELECT 货品编码 FROM 货品资料)"));
    t.commit();
}

void clearGoods()
{
    Connection connection;
    Transaction t;
    deleteDocuments();
    db::exec(QStringLiteral("DELETE FROM 货品组成"));
    db::exec(QStringLiteral("DELETE FROM 分仓期初"));
    db::exec(QStringLiteral("DELETE FROM 货品资料"));
    t.commit();
}

} // namespace vrmx::maint
