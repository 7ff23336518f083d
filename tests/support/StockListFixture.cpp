/*
 * Builds the current-stock list fixture with TestDb's raw inserts: two warehouses, three goods
 * items in two categories and five stock rows. Default warehouses are then set by direct updates.
 */
#include "support/StockListFixture.h"

#include "core/Database.h"
#include "support/TestDb.h"

namespace vrmx::test {

void stockListFixture(TestDb& t)
{
    t.warehouse(QStringLiteral("乙库"));
    t.warehouse(QStringLiteral("甲库"));
    t.goods(QStringLiteral("B1"), QStringLiteral("扳手"), QStringLiteral("把"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("A1"), QStringLiteral("螺丝 M3"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("C1"), QStringLiteral("纸箱"), QStringLiteral("只"), 0, 0, QStringLiteral("包装"));
    t.stock(QStringLiteral("甲库"), QStringLiteral("A1"), 0, 0, 5);
    t.stock(QStringLiteral("乙库"), QStringLiteral("A1"), 0, 0, 2.5);
    t.stock(QStringLiteral("甲库"), QStringLiteral("B1"), 0, 0, 0);
    t.stock(QStringLiteral("乙库"), QStringLiteral("B1"), 0, 0, -1);
    t.stock(QStringLiteral("乙库"), QStringLiteral("C1"), 0, 0, 7);
    // The default warehouse is set by UPDATE because TestDb::goods takes no warehouse. It must run
    // after the goods rows exist.
    db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = '甲库' WHERE 货品编码 IN ('A1', 'B1')"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = '乙库' WHERE 货品编码 = 'C1'"));
}

} // namespace vrmx::test
