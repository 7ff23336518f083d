/*
 * Checks the goods list queries against a small fixture database. It covers which goods each user
 * sees, the list's columns and number formats, the exact category filter, the contains search, and
 * reading a long list in blocks. Each test builds a fresh test::TestDb, fills it with fixture()
 * and picks the user through Session::app().YHname. It then hands a ListQuery from goods:: to a
 * KeyedListModel and reads keys or cell texts back. init() resets the user to the administrator
 * before every test function, so a test that sets no user runs as administrator.
 */
#include "core/Database.h"
#include "core/Session.h"
#include "masterdata/GoodsQueries.h"
#include "masterdata/KeyedListModel.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::masterdata;

namespace {

// Goods in two categories and three warehouses; 张三 may see 甲 and 乙, 李四 nothing.
void fixture(test::TestDb& t)
{
    // Creates the three warehouses the goods below point to; 丙 holds only A2, which no user but
    // the administrator sees.
    for (const char* w : {"甲", "乙", "丙"})
        t.warehouse(QString::fromUtf8(w));
    // One row per goods item; a null warehouse leaves the item without a default warehouse.
    struct G {
        const char* code;
        const char* name;
        const char* category;
        const char* warehouse;
    };
    // The names hold a quote, a percent sign and an underscore, which the search rows expect to be
    // matched literally.
    const G goods[] = {
        {"B2", "100%棉布", "布料", "甲"},  {"A1", "螺丝_M3", "五金", "甲"},     {"B1", "O'Neil 线", "布料", "乙"},
        {"A2", "螺母", "五金", "丙"},      {"C1", "无默认仓库", "五金", nullptr},
    };
    for (const G& g : goods) {
        t.goods(QString::fromUtf8(g.code), QString::fromUtf8(g.name), QStringLiteral("个"), 0, 0,
                QString::fromUtf8(g.category));
        // C1 keeps no default warehouse: the administrator still lists it, 张三 never does in the
        // expected lists.
        if (g.warehouse)
            db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = ? WHERE 货品编码 = ?"),
                     {QString::fromUtf8(g.warehouse), QString::fromUtf8(g.code)});
    }
    // Only A1 gets a price and a quantity, the values columnsAndFormats reads back.
    db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 2.345, 总库存量 = 3 WHERE 货品编码 = 'A1'"));
    t.user(QStringLiteral("张三"), {}, {QStringLiteral("甲"), QStringLiteral("乙")});
    t.user(QStringLiteral("李四"));
}

// Returns the key of every row in the model's row order, which is what each test compares against
// its expected list.
QStringList keys(const ListQuery& q)
{
    KeyedListModel m;
    m.setQuery(q);
    QStringList k;
    for (int r = 0; r < m.rowCount(); ++r)
        k << m.keyAt(r);
    return k;
}

} // namespace

class TestGoodsList : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init() before each test function and each data row, so the user chosen by one
    // row does not carry over into the next.
    void init() { Session::app().YHname = Session::adminName(); }

    void visibility_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("administrator") << QStringLiteral("管理员")
                                       << QStringList{"C1", "B1", "B2", "A1", "A2"};  // null category first, then 布料 before 五金 (pinyin)
        // B1 (乙) and B2, A1 (甲) stay; A2 sits in 丙 and C1 has no default warehouse.
        QTest::newRow("user with two warehouses") << QStringLiteral("张三") << QStringList{"B1", "B2", "A1"};
        QTest::newRow("user without warehouses") << QStringLiteral("李四") << QStringList{};
    }
    void visibility()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, expected);
        test::TestDb t;
        fixture(t);
        // Only this test clears C1's category so that a null category sorts first; elsewhere C1 is
        // 五金 and follows A2.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 货品类别 = NULL WHERE 货品编码 = 'C1'"));
        Session::app().YHname = user;
        // The base list, the list after a delete and a search with every field empty must give the
        // same rows in the same order.
        QCOMPARE(keys(goods::baseQuery()), expected);
        QCOMPARE(keys(goods::afterDeleteQuery()), expected);
        QCOMPARE(keys(goods::searchQuery({})), expected);
    }

    void columnsAndFormats()
    {
        test::TestDb t;
        fixture(t);
        KeyedListModel m;
        // Only 五金 is listed, A1, A2 and C1 by code, so A1 is row 0.
        m.setQuery(goods::categoryQuery(QStringLiteral("五金")));
        QStringList headers;
        for (int c = 0; c < m.columnCount(); ++c)
            headers << m.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"货品编码", "品名规格", "货品类别", "计量单位", "库存平均价", "总库存量", "库存总金额"}));
        QCOMPARE(m.keyAt(0), QStringLiteral("A1"));
        // Column 4 shows the price to two places, 2.345 → 2.35; column 6 is price × quantity,
        // 2.345 × 3 = 7.035, shown as 7.04.
        QCOMPARE(m.textAt(0, 4), QStringLiteral("2.35"));
        QCOMPARE(m.textAt(0, 5), QStringLiteral("3"));
        QCOMPARE(m.textAt(0, 6), QStringLiteral("7.04"));
        // Only the AlignRight bit is compared, so the vertical part of the alignment may be
        // anything.
        QCOMPARE(m.data(m.index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);

        // The after-delete query names column 4 differently and shows the price unrounded; it has
        // no category filter, so B1 and B2 come first.
        m.setQuery(goods::afterDeleteQuery());
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QStringLiteral("库存均价"));
        QCOMPARE(m.keyAt(2), QStringLiteral("A1"));  // after 布料's two
        QCOMPARE(m.textAt(2, 4), QStringLiteral("2.345"));
    }

    void categoryFilter_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("administrator, a category") << "管理员" << "布料" << QStringList{"B1", "B2"};
        // With an empty category every item comes back; D1's category 所有类别 sorts between 布料 and
        // 五金.
        QTest::newRow("administrator, all") << "管理员"
                                            << "" << QStringList { "B1", "B2", "D1", "A1", "A2", "C1" };
        QTest::newRow("user, a category") << "张三" << "五金" << QStringList{"A1"};
        // 张三 also loses D1, which was added without a default warehouse.
        QTest::newRow("user, all") << "张三"
                                   << "" << QStringList { "B1", "B2", "A1" };
        QTest::newRow("a category named 所有类别") << "管理员"
                                                   << "所有类别" << QStringList { "D1" };
        // The filter is an exact match: 布 alone matches no category.
        QTest::newRow("exact, not contained") << "管理员" << "布" << QStringList{};
    }
    void categoryFilter()
    {
        QFETCH(QString, user);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        test::TestDb t;
        fixture(t);
        // A category really named as the list's first entry is a category like any other.
        t.goods(QStringLiteral("D1"), QStringLiteral("扳手"), QStringLiteral("个"), 0, 0, QStringLiteral("所有类别"));
        Session::app().YHname = user;
        QCOMPARE(keys(goods::categoryQuery(category)), expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("listCategory");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << "管理员"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << QStringList { "B1", "B2", "A1", "A2", "C1" };
        QTest::newRow("code contains") << "管理员"
                                       << "1"
                                       << ""
                                       << ""
                                       << "" << QStringList { "B1", "A1", "C1" };
        // Case does not matter: lowercase b finds B1 and B2.
        QTest::newRow("code any case") << "管理员" << "b" << "" << "" << "" << QStringList{"B1", "B2"};
        QTest::newRow("quote") << "管理员"
                               << ""
                               << "O'Neil"
                               << ""
                               << "" << QStringList { "B1" };
        QTest::newRow("percent literal") << "管理员"
                                         << ""
                                         << "0%"
                                         << ""
                                         << "" << QStringList { "B2" };
        QTest::newRow("underscore literal") << "管理员"
                                            << ""
                                            << "_M"
                                            << ""
                                            << "" << QStringList { "A1" };
        // As a wildcard 螺_ would match both 螺丝_M3 and 螺母; matched literally it matches neither
        // name.
        QTest::newRow("underscore is no wildcard") << "管理员"
                                                   << ""
                                                   << "螺_"
                                                   << ""
                                                   << "" << QStringList {};
        // Unlike categoryQuery, the search's category field is a contains match: 布 finds 布料.
        QTest::newRow("category contains") << "管理员"
                                           << ""
                                           << ""
                                           << "布"
                                           << "" << QStringList { "B1", "B2" };
        // listCategory is an exact filter added to the other fields: 螺 matches A1 and A2, both 五金,
        // while 线 matches only B1, which is 布料, so the next row is empty.
        QTest::newRow("list category added") << "管理员" << "" << "螺" << "" << "五金" << QStringList{"A1", "A2"};
        QTest::newRow("list category excludes") << "管理员" << "" << "线" << "" << "五金" << QStringList{};
        // The warehouse limit applies to the search too: 螺 matches A1 and A2, but A2 is in 丙.
        QTest::newRow("user's goods only") << "张三"
                                           << ""
                                           << "螺"
                                           << ""
                                           << "" << QStringList { "A1" };
    }
    void search()
    {
        QFETCH(QString, user);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, listCategory);
        QFETCH(QStringList, expected);
        test::TestDb t;
        fixture(t);
        Session::app().YHname = user;
        // The four fields go to searchQuery in the order code, name, category, list category.
        QCOMPARE(keys(goods::searchQuery({code, name, category, listCategory})), expected);
    }

    // Rows are read a block at a time as they are shown; every row lands in its place.
    void longListReadsBlocks()
    {
        test::TestDb t;
        // One transaction holds all 700 inserts and is committed before the model queries.
        Transaction tr;
        // Insert i gets code 699 − i and quantity i, so rows arrive in reverse of list order and
        // row r must show G%04d r, 品r and quantity 699 − r; i = 0 inserts G0699 with quantity 0,
        // which must be the last row. All share category K, so the order is by code alone.
        for (int i = 0; i < 700; ++i)
            db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 货品类别, 库存均价, 总库存量) VALUES (?, ?, 'K', 1, ?)"),
                     {QStringLiteral("G%1").arg(699 - i, 4, 10, QLatin1Char('0')), QStringLiteral("品%1").arg(699 - i), i});
        tr.commit();
        KeyedListModel m;
        m.setQuery(goods::baseQuery());
        QCOMPARE(m.rowCount(), 700);
        // Rows are read out of order, both ends first and the neighbours 255 and 256 after 512, so
        // a row placed in the wrong slot would show the wrong code.
        for (int r : {699, 0, 300, 512, 256, 255}) {
            QCOMPARE(m.keyAt(r), QStringLiteral("G%1").arg(r, 4, 10, QLatin1Char('0')));
            QCOMPARE(m.textAt(r, 1), QStringLiteral("品%1").arg(r));
            QCOMPARE(m.textAt(r, 5), QString::number(699 - r));
        }
        // The SQL must end with the ordering by category and then code that every expected list in
        // this file relies on.
        QVERIFY(m.query().fullSql().endsWith(QStringLiteral("ORDER BY vrmx_pinyin_key(货品类别), vrmx_pinyin_key(货品编码)")));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestGoodsList)
#include "TestGoodsList.moc"
