#include "masterdata/GoodsQueries.h"

#include "core/Session.h"
#include "masterdata/SimpleLists.h"

namespace vrmx::masterdata::goods {

namespace {

const QString ListColumns = QStringLiteral(
    "货品编码, 品名规格, 货品类别, 计量单位, vrmx_fmt2(库存均价) AS 库存平均价, 总库存量, "
    "vrmx_fmt2(库存均价 * 总库存量) AS 库存总金额");
const QString DeleteColumns = QStringLiteral(
    "货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 总库存量, vrmx_fmt2(库存均价 * 总库存量) AS 库存总金额");

// By category, then code, both in pinyin order.
ListQuery ordered(ListQuery q)
{
    q.orderBy = db::pinyinOrder({QStringLiteral("货品类别"), QStringLiteral("货品编码")});
    return q;
}

// The query over the goods the user may see, with room for further conditions.
ListQuery visible(const QString& columns)
{
    ListQuery q;
    q.columns = columns;
    q.table = QStringLiteral("货品资料");
    q.key = QStringLiteral("货品编码");
    const Session& s = Session::app();
    if (!s.isAdmin())
        q.addCondition(QStringLiteral("默认仓库 IN (SELECT 仓库名 FROM 用户仓库 WHERE 用户名 = ?)"), {s.YHname});
    return ordered(q);
}

// Empty: every category (the box's first entry, whatever its text); a
// category really named "所有类别" is a category like any other.
bool isCategory(const QString& category)
{
    return !category.isEmpty();
}

} // namespace

const QString& allCategories()
{
    static const QString text = QStringLiteral("所有类别");
    return text;
}

ListQuery baseQuery()
{
    return visible(ListColumns);
}

ListQuery categoryQuery(const QString& category)
{
    ListQuery q = visible(ListColumns);
    if (isCategory(category))
        q.addCondition(QStringLiteral("货品类别 = ?"), {category});
    return ordered(q);
}

ListQuery printQuery()
{
    return visible(QStringLiteral("货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 总库存量, 库存均价 * 总库存量 AS 库存总金额"));
}

ListQuery afterDeleteQuery()
{
    return visible(DeleteColumns);
}

ListQuery searchQuery(const Search& search)
{
    ListQuery q = visible(ListColumns);
    if (!search.code.isEmpty())
        q.addContains(QStringLiteral("货品编码"), search.code);
    if (!search.name.isEmpty())
        q.addContains(QStringLiteral("品名规格"), search.name);
    if (!search.category.isEmpty())
        q.addContains(QStringLiteral("货品类别"), search.category);
    if (isCategory(search.listCategory))
        q.addCondition(QStringLiteral("货品类别 = ?"), {search.listCategory});
    return ordered(q);
}

QStringList categories()
{
    return SimpleListStore(*simpleListKind(QStringLiteral("frm货品类别"))).keys();
}

} // namespace vrmx::masterdata::goods
