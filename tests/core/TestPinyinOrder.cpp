// Every list ordered by Chinese text comes in pinyin order. The fixture's
// names sort differently by code point (五金, 五金件, 工具; 供应商, 其它, 客户;
// 卷尺, 扳手, 螺丝, 锤子) and by pinyin (工具, 五金, 五金件; 供应商, 客户, 其它;
// 扳手, 锤子, 卷尺, 螺丝).
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/ReportSource.h"
#include "masterdata/GoodsQueries.h"
#include "masterdata/KeyedListModel.h"
#include "masterdata/Partners.h"
#include "masterdata/picklists/PickLists.h"
#include "support/TestDb.h"

#include <QTest>

#include <functional>

using namespace vrmx;
using namespace vrmx::masterdata;

namespace {

// Copies the query and selects only its key columns before running it, so the texts come back in
// the query's own ORDER BY and can be compared one for one with a case's expected list.
QStringList keys(const ListQuery& q)
{
    ListQuery k = q;
    k.columns = q.key;
    return k.run().texts();
}

// The groups of a grouped report command, by their first key field.
QStringList groups(const QString& command)
{
    // Opens the grouped command through report::DE1 and takes the first key value of each group,
    // in the order the recordset holds the groups.
    const report::Recordset rs = report::DE1().open(command);
    QStringList g;
    for (const report::Group& group : rs.data().groups)
        g << group.key.value(0).toString();
    return g;
}

// Reads the first cell of every row of an ungrouped command, in row order.
QStringList firstColumn(const QString& command)
{
    const report::Recordset rs = report::DE1().open(command);
    QStringList r;
    for (const QVariantList& row : rs.data().rows.rows)
        r << row.value(0).toString();
    return r;
}

// One list to check. codePoints is the order a plain code-point sort would give; order() uses it
// only to make sure the case can tell that sort apart from a pinyin sort.
struct ListCase {
    const char* name;
    std::function<QStringList()> read;
    QStringList pinyin;
    QStringList codePoints;
};

// Goods ordered by category and then by code, both in pinyin: 工具 holds 卷尺; 五金 holds 锤子 (chuizi)
// before 螺丝 (luosi); 五金件 holds 扳手.
const QStringList GoodsByCategory { "卷尺", "锤子", "螺丝", "扳手" };
const QStringList GoodsByCategoryCodePoints { "螺丝", "锤子", "扳手", "卷尺" };
// The same four codes by pinyin alone: banshou, chuizi, juanchi, luosi.
const QStringList GoodsByCode { "扳手", "锤子", "卷尺", "螺丝" };
const QStringList GoodsByCodeCodePoints { "卷尺", "扳手", "螺丝", "锤子" };

// Built once, on first call; order_data() and order() both index into this same vector, so their
// indices match.
const std::vector<ListCase>& cases()
{
    static const std::vector<ListCase> list {
        { "goods list", [] { return keys(goods::baseQuery()); }, GoodsByCategory, GoodsByCategoryCodePoints },
        { "goods list after a search", [] { return keys(goods::searchQuery({})); }, GoodsByCategory,
            GoodsByCategoryCodePoints },
        { "goods printout", [] { return keys(goods::printQuery()); }, GoodsByCategory, GoodsByCategoryCodePoints },
        { "goods printout's groups", [] { return groups(QStringLiteral("货品类别分组")); },
            { "工具", "五金", "五金件" }, { "五金", "五金件", "工具" } },
        { "stock alarm printout", [] { return firstColumn(QStringLiteral("报警表")); }, GoodsByCategory,
            GoodsByCategoryCodePoints },
        { "partner list", [] { return keys(partners::listQuery()); }, { "丙公司", "乙公司", "丁公司", "甲公司" },
            { "丙公司", "甲公司", "乙公司", "丁公司" } },
        { "partner printout's groups", [] { return groups(QStringLiteral("CMB来往单位_分组")); },
            { "供应商", "客户", "其它" }, { "供应商", "其它", "客户" } },
        { "all goods pick list", [] { return keys(picklists::allGoodsQuery()); }, GoodsByCode, GoodsByCodeCodePoints },
        { "all goods pick list, filtered",
            [] {
                // The expected list is still all four goods, so this filter must keep each of
                // them; every name the test builds is 常用 followed by the code.
                return keys(picklists::allGoodsQuery({ 2, QStringLiteral("用") }));
            },
            GoodsByCode, GoodsByCodeCodePoints },
        { "warehouse goods pick list", [] { return keys(picklists::warehouseGoodsQuery(QStringLiteral("一号库"))); },
            GoodsByCode, GoodsByCodeCodePoints },
        { "component pick list", [] { return keys(picklists::componentQuery(QStringLiteral("其它"))); }, GoodsByCode,
            GoodsByCodeCodePoints },
        { "product pick list", [] { return keys(picklists::productQuery()); }, GoodsByCode, GoodsByCodeCodePoints },
    };
    return list;
}

} // namespace

class TestPinyinOrder : public QObject {
    Q_OBJECT

private slots:
    void init() { Session::app().YHname = Session::adminName(); }

    // Each data row carries only the case's index, and order() looks the case up again in cases().
    void order_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[size_t(i)].name) << i;
    }

    void order()
    {
        QFETCH(int, index);
        const ListCase& c = cases()[size_t(index)];
        // Without this guard, a case whose two orders matched would pass under a plain sort and
        // prove nothing.
        QVERIFY(c.pinyin != c.codePoints);
        // Each data row starts from its own fresh database and fills the same fixture.
        test::TestDb t;
        t.warehouse(QStringLiteral("一号库"));
        // Inserted in neither order.
        const struct {
            const char* code;
            const char* category;
        } goods[] = { { "螺丝", "五金" }, { "扳手", "五金件" }, { "卷尺", "工具" }, { "锤子", "五金" } };
        for (const auto& g : goods) {
            const QString code = QString::fromUtf8(g.code);
            t.goods(code, QStringLiteral("常用") + code, QStringLiteral("个"), 1, 2, QString::fromUtf8(g.category));
            t.stock(QStringLiteral("一号库"), code, 1, 1, 1);
        }
        // Set on all goods rows after they are inserted; the stock alarm printout and the product
        // pick-list cases expect all four goods back.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 组装 = 1, 库存下限 = 5"));
        // Partners are also inserted in neither order. 乙公司 and 丁公司 share 客户, so the grouped
        // printout has three groups, not four.
        t.partner(QStringLiteral("丙公司"), QStringLiteral("供应商"));
        t.partner(QStringLiteral("甲公司"), QStringLiteral("其它"));
        t.partner(QStringLiteral("乙公司"), QStringLiteral("客户"));
        t.partner(QStringLiteral("丁公司"), QStringLiteral("客户"));

        QCOMPARE(c.read(), c.pinyin);
    }

    // What the later reports use to order by a name.
    void pinyinOrderOfAnyQuery()
    {
        test::TestDb t;
        for (const char* name : { "五金件", "工具", "五金" })
            t.partner(QString::fromUtf8(name), QStringLiteral("客户"));
        // db::pinyinOrder builds the ORDER BY expression for the named columns, so plain SQL can
        // sort in pinyin: 工具 (gongju) comes before 五金 (wujin), and 五金 before 五金件.
        const QString sql = QStringLiteral("SELECT 单位名称 FROM 来往单位资料 ORDER BY %1")
                                .arg(db::pinyinOrder({ QStringLiteral("单位名称") }));
        QCOMPARE(db::texts(sql), (QStringList { "工具", "五金", "五金件" }));
    }
};

QTEST_GUILESS_MAIN(TestPinyinOrder)
#include "TestPinyinOrder.moc"
