/*
 * Qt tests for goods master-data editing: saving new and edited items with opening stock and
 * components, rolling back a failed save, refusing duplicate codes, lost locks and deletes of
 * items in use, adding categories and units, and checking typed numbers. Most tests build a fresh
 * test::TestDb, seed it with fixture, call saveGoods or deleteGoods, and compare table rows read
 * through rows(). The failure test installs a statement hook on the Database singleton that throws
 * on a chosen SQL statement. cleanup clears that hook so it cannot leak into later tests.
 */
#include "core/Database.h"
#include "core/Refusal.h"
#include "core/Session.h"
#include "masterdata/Goods.h"
#include "masterdata/RecordLock.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::masterdata;
using vrmx::test::rows;

namespace {

// Joins every row of the five tables a goods save or delete can touch, each ordered by rowid, so
// comparing two snapshots exposes any partial or stray write.
QStringList snapshot()
{
    QStringList all;
    for (const char* t : {"货品资料", "分仓期初", "货品组成", "货品类别", "计量单位"})
        all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromUtf8(t)));
    return all;
}

GoodsRecord record(const QString& code, const QString& name)
{
    // Only code, name and the unit 个 are set; every other field keeps its default.
    GoodsRecord r;
    r.code = code;
    r.name = name;
    r.unit = QStringLiteral("个");
    return r;
}

// Three warehouses, parts P1 and P2, and item A (assembled from both) with stock rows in 甲 and 乙.
void fixture(test::TestDb& t)
{
    for (const char* w : {"甲", "乙", "丙"})
        t.warehouse(QString::fromUtf8(w));
    t.goods(QStringLiteral("P1"), QStringLiteral("零件一"));
    t.goods(QStringLiteral("P2"), QStringLiteral("零件二"));
    GoodsSave s;
    s.record = record(QStringLiteral("A"), QStringLiteral("组件"));
    s.record.assembled = true;
    s.record.averageCost = Money::fromDouble(2);
    // The last field is the quantity stored as 货品组成's third column, as the A|P2|3 row in
    // componentsRewrittenOnlyWhenGiven shows.
    s.components = std::vector<ComponentLine>{{QStringLiteral("P1"), {}, {}, 2}, {QStringLiteral("P2"), {}, {}, 1}};
    // 丙 is listed with 0, so A has three opening rows and a total stock of 10.
    s.stock = std::vector<StockLine>{{QStringLiteral("甲"), 4}, {QStringLiteral("乙"), 6}, {QStringLiteral("丙"), 0}};
    saveGoods(s);
}

} // namespace

class TestGoodsEditing : public QObject {
    Q_OBJECT
private slots:
    // Every test runs as the admin user.
    void init() { Session::app().YHname = Session::adminName(); }
    // Clears any hook a failed test left installed.
    void cleanup() { Database::instance().setStatementHook(nullptr); }

    // Every warehouse gets an opening row, even at zero quantity. Each row copies the average cost
    // and starts current stock at the opening amount, so the total is 10 + 0 + 5 = 15. The quote
    // in G'1 checks that codes survive SQL quoting.
    void newItemWithOpeningStock()
    {
        test::TestDb t;
        for (const char* w : {"甲", "乙", "丙"})
            t.warehouse(QString::fromUtf8(w));
        GoodsSave s;
        s.record = record(QStringLiteral("G'1"), QStringLiteral("螺丝"));
        s.record.averageCost = Money::fromDouble(2.5);
        s.record.upperLimit = 20;
        s.record.picture = QByteArray("\x89PNG", 4);
        s.stock = std::vector<StockLine>{{QStringLiteral("甲"), 10}, {QStringLiteral("乙"), 0}, {QStringLiteral("丙"), 5}};
        saveGoods(s);
        QCOMPARE(rows(QStringLiteral("SELECT 仓库名称, 期初库存, 期初库存均价, 当前库存量 FROM 分仓期初 ORDER BY rowid")),
                 (QStringList{"甲|10|2.5|10", "乙|0|2.5|0", "丙|5|2.5|5"}));
        const GoodsRecord r = *loadGoods(QStringLiteral("G'1"));
        QCOMPARE(r.averageCost, Money::fromDouble(2.5));
        QCOMPARE(r.upperLimit, std::optional<double>(20));
        // A limit that was never set loads as an empty optional.
        QVERIFY(!r.lowerLimit);
        QCOMPARE(r.picture, QByteArray("\x89PNG", 4));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 总库存量 FROM 货品资料")).toDouble(), 15.0);
        // No components were given, so none are written.
        QCOMPARE(test::rowCount(QStringLiteral("货品组成")), 0);
    }

    // Components are only rewritten when s.components holds a value. An unset optional keeps the
    // stored rows, a list replaces them, and an empty list deletes them.
    void componentsRewrittenOnlyWhenGiven()
    {
        test::TestDb t;
        fixture(t);
        QCOMPARE(loadComponents(QStringLiteral("A")).size(), size_t(2));
        QCOMPARE(loadComponents(QStringLiteral("A")).at(0).name, QStringLiteral("零件一"));

        GoodsSave s;
        s.editCode = QStringLiteral("A");
        s.record = *loadGoods(QStringLiteral("A"));
        s.record.assembled = false;
        saveGoods(s);  // unticked: the stored components stay
        QCOMPARE(test::rowCount(QStringLiteral("货品组成")), 2);

        s.record.assembled = true;
        // The line with an empty code is dropped, leaving only A|P2|3.
        s.components = std::vector<ComponentLine>{{QStringLiteral("P2"), {}, {}, 3}, {QString(), {}, {}, 1}};
        saveGoods(s);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM 货品组成")), QStringList{"A|P2|3"});
        // An empty but present list is not the same as an unset one: it clears every component.
        s.components = std::vector<ComponentLine>{};
        saveGoods(s);
        QCOMPARE(test::rowCount(QStringLiteral("货品组成")), 0);
    }

    // An edit without s.stock leaves the opening rows untouched. An edit with s.stock rewrites the
    // opening quantities and shifts current stock by the difference, so later movements are kept.
    void editKeepsOrRewritesOpeningStock()
    {
        test::TestDb t;
        fixture(t);
        // A purchase of 4 at 5.0 into 甲 after the opening stock.
        t.document(QStringLiteral("CG-1"), QDate(2024, 1, 2), QStringLiteral("甲"), QStringLiteral("采购收货"),
                   QStringLiteral("入库"), QString(), {{QStringLiteral("A"), 5, 4, 20, 0, 0}});
        const QStringList before = rows(QStringLiteral("SELECT * FROM 分仓期初 ORDER BY rowid"));

        GoodsSave s;
        s.editCode = QStringLiteral("A");
        s.record = *loadGoods(QStringLiteral("A"));
        s.record.name = QStringLiteral("组件改");
        saveGoods(s);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM 分仓期初 ORDER BY rowid")), before);

        s.stock = std::vector<StockLine>{{QStringLiteral("甲"), 6}, {QStringLiteral("乙"), 6}, {QStringLiteral("丙"), 0}};
        saveGoods(s);
        // 甲 held 4 opening plus the purchase of 4, so 8. Raising its opening stock to 6 adds 2,
        // giving current stock 10.
        QCOMPARE(rows(QStringLiteral("SELECT 仓库名称, 期初库存, 期初库存均价, 当前库存量 FROM 分仓期初 ORDER BY rowid")),
                 (QStringList{"甲|6|2|10", "乙|6|2|6", "丙|0|2|0"}));
        // (12 × 2 + 20) / 16
        QCOMPARE(db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = 'A'")).toDouble(), 2.75);
        // The total is the sum of current stock: 10 + 6 + 0.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 总库存量 FROM 货品资料 WHERE 货品编码 = 'A'")).toDouble(), 16.0);
        QCOMPARE(loadGoods(QStringLiteral("A"))->name, QStringLiteral("组件改"));
    }

    // In edit mode the row is found by editCode, and the changed record.code is ignored.
    void codeNeverChangesInEditMode()
    {
        test::TestDb t;
        fixture(t);
        GoodsSave s;
        s.editCode = QStringLiteral("A");
        s.record = *loadGoods(QStringLiteral("A"));
        s.record.code = QStringLiteral("B");
        saveGoods(s);
        QVERIFY(loadGoods(QStringLiteral("A")));
        QVERIFY(!loadGoods(QStringLiteral("B")));
    }

    // A failure at any step of a save writes nothing and names the part that failed.
    void failureWritesNothing_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("nth");  // the matching statement that fails: the second leaves part of the step written
        QTest::addColumn<int>("stage");
        using S = GoodsSaveError::Stage;
        // In the total-stock update that follows the stock rows, a failure is still reported as
        // Stage::Record.
        QTest::newRow("new: record") << true << "INSERT INTO 货品资料" << 1 << int(S::Record);
        QTest::newRow("new: second component") << true << "INSERT INTO 货品组成" << 2 << int(S::Components);
        QTest::newRow("new: second stock row") << true << "INSERT INTO 分仓期初" << 2 << int(S::Stock);
        QTest::newRow("new: total stock") << true << "UPDATE 货品资料 SET 总库存量" << 1 << int(S::Record);
        QTest::newRow("edit: record") << false << "UPDATE 货品资料 SET 货品条码" << 1 << int(S::Record);
        QTest::newRow("edit: old components") << false << "DELETE FROM 货品组成" << 1 << int(S::Components);
        QTest::newRow("edit: second opening stock") << false << "UPDATE 分仓期初 SET 期初库存" << 2 << int(S::Stock);
    }
    // The hook throws DbError on the nth statement starting with the failing prefix. saveGoods
    // must turn it into a GoodsSaveError that carries the stage and the DbError text. It must also
    // undo everything, so the snapshot matches, and leave no transaction open.
    void failureWritesNothing()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, failing);
        QFETCH(int, nth);
        QFETCH(int, stage);
        test::TestDb t;
        fixture(t);
        const QStringList before = snapshot();
        GoodsSave s;
        if (isNew) {
            s.record = record(QStringLiteral("B"), QStringLiteral("新组件"));
            s.record.assembled = true;
        } else {
            s.editCode = QStringLiteral("A");
            s.record = *loadGoods(QStringLiteral("A"));
            s.record.name = QStringLiteral("改名");
        }
        // Components and stock are given in both modes, so every stage of the save runs.
        s.components = std::vector<ComponentLine>{{QStringLiteral("P1"), {}, {}, 1}, {QStringLiteral("P2"), {}, {}, 2}};
        s.stock = std::vector<StockLine>{{QStringLiteral("甲"), 1}, {QStringLiteral("乙"), 2}, {QStringLiteral("丙"), 3}};
        int calls = 0;
        // calls is captured by reference, and only statements that match the prefix advance it.
        Database::instance().setStatementHook([&](const QString& sql) {
            if (sql.startsWith(failing) && ++calls == nth)
                throw DbError(QStringLiteral("磁盘已满"));
        });
        try {
            saveGoods(s);
            QFAIL("the save did not fail");
        } catch (const GoodsSaveError& e) {
            QCOMPARE(int(e.stage()), stage);
            QCOMPARE(e.description(), QStringLiteral("磁盘已满"));
        }
        // Cleared here too, so the snapshot queries run without the hook.
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(snapshot(), before);
        QVERIFY(!Database::instance().inTransaction());
    }

    // Codes are compared without regard to case, so p1 clashes with the fixture's P1. The error is
    // a critical one titled 错误.
    void duplicateCodeInAnyCase()
    {
        test::TestDb t;
        fixture(t);
        GoodsSave s;
        s.record = record(QStringLiteral("p1"), QStringLiteral("重复"));
        try {
            saveGoods(s);
            QFAIL("duplicate accepted");
        } catch (const GoodsSaveError& e) {
            QCOMPARE(e.stage(), GoodsSaveError::Stage::Record);
            QCOMPARE(e.title(), QStringLiteral("错误"));
            QCOMPARE(e.icon(), MsgIcon::Critical);
        }
    }

    void lockLostRefusesTheSave()
    {
        test::TestDb t;
        fixture(t);
        RecordLock lock = RecordLock::acquire(QStringLiteral("货品资料"), QStringLiteral("A"));
        // The lock row now names another user and host, so the lock held here no longer matches
        // it.
        db::exec(QStringLiteral("UPDATE 记录锁 SET 用户名 = '张三', 主机 = 'another-host'"));
        GoodsSave s;
        s.editCode = QStringLiteral("A");
        s.record = *loadGoods(QStringLiteral("A"));
        s.record.name = QStringLiteral("改名");
        // Passing the lock makes saveGoods check it and refuse before writing, so the name stays
        // 组件.
        QVERIFY_THROWS_EXCEPTION(RefusalError, saveGoods(s, &lock));
        QCOMPARE(loadGoods(QStringLiteral("A"))->name, QStringLiteral("组件"));
    }

    // A can be deleted while unused, but not once it appears on a document line or as the product
    // row of an assembly. P1 is refused because it is a component of A.
    void deleting_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("refused");
        QTest::newRow("unused item, its rows go") << "A" << "" << false;
        QTest::newRow("on a document line") << "A" << "LINE" << true;
        QTest::newRow("a product row") << "A" << "PRODUCT" << true;
        QTest::newRow("a component of another item") << "P1" << "" << true;
    }
    void deleting()
    {
        QFETCH(QString, code);
        QFETCH(QString, setup);
        QFETCH(bool, refused);
        test::TestDb t;
        fixture(t);
        // The LINE case puts A on a sales document line.
        if (setup == QLatin1String("LINE"))
            t.document(QStringLiteral("XS-1"), QDate(2024, 1, 2), QStringLiteral("甲"), QStringLiteral("销售出货"),
                       QStringLiteral("出库"), QString(), {{QStringLiteral("A"), 1, 1, 1, 2, 2}});
        // The PRODUCT case adds an assembly document with no lines and records A as its product
        // row.
        if (setup == QLatin1String("PRODUCT")) {
            t.document(QStringLiteral("ZZ-1"), QDate(2024, 1, 2), QStringLiteral("甲"), QStringLiteral("货品组装"),
                       QStringLiteral("出库"), QString(), {});
            t.productRow(QStringLiteral("ZZ-1"), QStringLiteral("A"), 1, 1, 1, QStringLiteral("入库"));
        }
        const QStringList before = snapshot();
        try {
            // On success the goods row, its opening rows and its components are gone. On refusal
            // the fixed text and title come back and nothing changes.
            deleteGoods(code);
            QVERIFY(!refused);
            QVERIFY(!loadGoods(code));
            QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 分仓期初 WHERE 货品编码 = ?"), {code}).toInt(), 0);
            // Zero is expected because the fixture's only components belong to A.
            QCOMPARE(test::rowCount(QStringLiteral("货品组成")), 0);
        } catch (const RefusalError& e) {
            QVERIFY(refused);
            QCOMPARE(e.refusal().text, QStringLiteral("该货品已有相关业务记录！不能删除！"));
            QCOMPARE(e.refusal().title, QStringLiteral("提示"));
            QCOMPARE(snapshot(), before);
        }
    }

    void newCategoryAndUnit()
    {
        test::TestDb t;
        // Categories are added only when new, compared without regard to case, so o'五金 is skipped
        // and the first spelling stays. An empty name adds nothing.
        addCategoryIfNew(QStringLiteral("O'五金"));
        addCategoryIfNew(QStringLiteral("o'五金"));
        addCategoryIfNew(QString());
        addUnitIfNew(QStringLiteral("箱"));
        // A unit is added only once.
        addUnitIfNew(QStringLiteral("箱"));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM 货品类别")), QStringList{"O'五金"});
        QCOMPARE(goodsUnits(), QStringList{"箱"});
        t.goods(QStringLiteral("G1"), QStringLiteral("一"), QStringLiteral("箱"), 0, 0, QStringLiteral("O'五金"));
        // goodsInCategory counts the goods filed under a category.
        QCOMPARE(goodsInCategory(QStringLiteral("O'五金")), 1);
    }

    // checkNumber returns nothing for valid input, which may have surrounding spaces or be zero,
    // and otherwise returns a refusal. A negative number is refused unless allowNegative is set.
    // Empty or non-numeric text is always refused with the general message, even when negatives
    // are allowed.
    void numberChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << " 12.5 " << false << "";
        QTest::newRow("zero") << "0" << false << "";
        QTest::newRow("negative refused") << "-3" << false << "不能输入负值！";
        QTest::newRow("negative allowed") << "-3" << true << "";
        QTest::newRow("empty") << "" << false << "请输入正确的数据！";
        QTest::newRow("text") << "12a" << true << "请输入正确的数据！";
    }
    void numberChecks()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowNegative);
        QFETCH(QString, message);
        const auto r = checkNumber(text, QString::fromUtf16(NotAQuantity), allowNegative);
        QCOMPARE(r ? r->text : QString(), message);
        // Every refusal from checkNumber carries the title 输入错误.
        if (r)
            QCOMPARE(r->title, QStringLiteral("输入错误"));
    }
};

// The tests run without creating a GUI application.
QTEST_GUILESS_MAIN(TestGoodsEditing)
#include "TestGoodsEditing.moc"
