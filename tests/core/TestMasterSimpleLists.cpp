/*
 * Checks the registry of simple master-data lists and the store that edits them, mostly through
 * the warehouse list, which carries extra rules. A kind, looked up by form name, supplies the
 * messages; a SimpleListStore built on it saves, finds, lists and removes keys. Its save takes the
 * old key for an edit or nullopt for a new entry. For warehouses, the tests define when one is in
 * use and check that renames and deletes follow into stock, user and goods rows. They also check
 * that saving seeds zero stock rows and that a failure part-way writes nothing.
 */
#include "core/Database.h"
#include "core/Refusal.h"
#include "masterdata/SimpleLists.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::masterdata;

namespace {

// Dereferences the lookup unchecked; fourMembers confirms that this form name is registered, while
// an unknown name gives null.
const SimpleListKind& warehouses()
{
    return *simpleListKind(QStringLiteral("frm仓库资料"));
}

// Returns "title|text" of the refusal f throws, or an empty string when f completes; other
// exceptions pass through.
QString refusalOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RefusalError& e) {
        return e.refusal().title + QLatin1Char('|') + e.refusal().text;
    }
    return QString();
}

// Warehouse 甲 with one goods item, a user who may see it and the item's default warehouse on it.
void unusedWarehouse(test::TestDb& t)
{
    t.warehouse(QStringLiteral("甲"), QStringLiteral("一楼"));
    t.goods(QStringLiteral("G1"), QStringLiteral("螺丝"));
    // All stock figures are zero, so this row alone does not put 甲 in use; warehouseInUse shows
    // that non-zero opening or current stock does.
    t.stock(QStringLiteral("甲"), QStringLiteral("G1"), 0, 0, 0);
    t.user(QStringLiteral("张三"), {}, {QStringLiteral("甲")});
    // No WHERE clause: every goods item, here only G1, gets 甲 as its default warehouse.
    db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = '甲'"));
}

} // namespace

class TestMasterSimpleLists : public QObject {
    Q_OBJECT
private slots:
    void fourMembers()
    {
        // Four kinds are registered, each with its own duplicate, empty-key and close texts; a
        // form that is not registered yields null.
        QCOMPARE(simpleListKinds().size(), size_t(4));
        QCOMPARE(warehouses().emptyKeyText(), QStringLiteral("仓库名称不能为空！"));
        QCOMPARE(simpleListKind(QStringLiteral("frm计量单位"))->duplicateText(), QStringLiteral("计量单位不能重复！"));
        QCOMPARE(QString::fromUtf16(simpleListKind(QStringLiteral("frm部门资料"))->closeTitle), QStringLiteral("退出询问?　"));
        QVERIFY(!simpleListKind(QStringLiteral("frm其它")));
    }

    void keysInTableOrderAndExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("form");
        for (const SimpleListKind& k : simpleListKinds())
            QTest::newRow(qPrintable(k.formName())) << k.formName();
    }
    // Runs once for every kind. Keys are kept exactly as typed, including an apostrophe, blanks
    // only and the LIKE wildcards % and _, and are listed in table order; find matches the whole
    // key, not a prefix.
    void keysInTableOrderAndExactlyAsTyped()
    {
        QFETCH(QString, form);
        test::TestDb t;
        const SimpleListKind& kind = *simpleListKind(form);
        SimpleListStore store(kind);
        store.save(std::nullopt, {QStringLiteral("乙'的"), QString()});
        store.save(std::nullopt, {QStringLiteral("  "), QString()});
        store.save(std::nullopt, {QStringLiteral("Abc%_"), QString()});
        QCOMPARE(store.keys(), (QStringList{QStringLiteral("乙'的"), QStringLiteral("  "), QStringLiteral("Abc%_")}));
        QVERIFY(store.find(QStringLiteral("乙'的")));
        QVERIFY(!store.find(QStringLiteral("乙")));

        // A duplicate in any letter case is refused with the member's message; nothing is written.
        try {
            store.save(std::nullopt, {QStringLiteral("ABC%_"), QString()});
            QFAIL("duplicate accepted");
        } catch (const RefusalError& e) {
            QCOMPARE(e.refusal().text, kind.duplicateText());
        }
        try {
            // The check also covers edits: renaming the blank key to another letter case of an
            // existing key is refused.
            store.save(QStringLiteral("  "), {QStringLiteral("abc%_"), QString()});
            QFAIL("duplicate accepted");
        } catch (const RefusalError& e) {
            QCOMPARE(e.refusal().text, kind.duplicateText());
        }
        QCOMPARE(store.keys().size(), 3);

        // 丙 stays first, where 乙'的 stood, so the rename changes the row rather than appending a
        // new one.
        store.save(QStringLiteral("乙'的"), {QStringLiteral("丙"), QString()});
        store.remove(QStringLiteral("Abc%_"));
        QCOMPARE(store.keys(), (QStringList{QStringLiteral("丙"), QStringLiteral("  ")}));
    }

    // An empty location is stored as NULL, and an edit under the same key changes only the
    // location.
    void warehouseLocation()
    {
        test::TestDb t;
        SimpleListStore store(warehouses());
        store.save(std::nullopt, {QStringLiteral("甲"), QString()});
        QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM 仓库资料 WHERE 仓库位置 IS NULL")));
        store.save(QStringLiteral("甲"), {QStringLiteral("甲"), QStringLiteral("二楼")});
        QCOMPARE(store.find(QStringLiteral("甲"))->extra, QStringLiteral("二楼"));
    }

    // What makes a warehouse "in use": then it may be neither renamed nor deleted,
    // while its location may still change.
    void warehouseInUse_data()
    {
        // The transfer row counts because its counterpart column names 甲 on a warehouse transfer;
        // on a purchase the same column does not count, as partnerNamedLikeWarehouseIsNoUse shows.
        // Stock puts a warehouse in use when either figure is non-zero, negative included.
        QTest::addColumn<QString>("setup");
        QTest::newRow("document's warehouse")
            << "INSERT INTO 库存业务 (单号, 仓库名称, 业务类型, 出入库类型) VALUES ('CG-1', '甲', '采购收货', '入库')";
        QTest::newRow("transfer's destination")
            << "INSERT INTO 库存业务 (单号, 仓库名称, 对方单位, 业务类型, 出入库类型) VALUES ('DB-1', '乙', '甲', '仓库调拨', '出库')";
        QTest::newRow("opening stock") << "UPDATE 分仓期初 SET 期初库存 = 2";
        QTest::newRow("current stock") << "UPDATE 分仓期初 SET 当前库存量 = -1";
    }
    // Once in use, a rename is refused even when it only adds a trailing blank, so keys are
    // compared untrimmed. Delete is refused under its own title, the keys stay as they were, and
    // the location can still change.
    void warehouseInUse()
    {
        QFETCH(QString, setup);
        test::TestDb t;
        unusedWarehouse(t);
        t.warehouse(QStringLiteral("乙"));
        db::exec(setup);
        SimpleListStore store(warehouses());
        QVERIFY(masterdata::warehouseInUse(QStringLiteral("甲")));

        QCOMPARE(refusalOf([&] { store.save(QStringLiteral("甲"), {QStringLiteral("丁"), QString()}); }),
                 QStringLiteral("消息|该仓库已有业务记录或库存，不能修改！"));
        QCOMPARE(refusalOf([&] { store.save(QStringLiteral("甲"), {QStringLiteral("甲 "), QString()}); }),
                 QStringLiteral("消息|该仓库已有业务记录或库存，不能修改！"));
        QCOMPARE(refusalOf([&] { store.remove(QStringLiteral("甲")); }),
                 QStringLiteral("删除不成功|该仓库已有业务记录或库存，不能删除！"));
        QCOMPARE(store.keys(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));

        store.save(QStringLiteral("甲"), {QStringLiteral("甲"), QStringLiteral("三楼")});
        QCOMPARE(store.find(QStringLiteral("甲"))->extra, QStringLiteral("三楼"));
    }

    // A purchase whose counterpart happens to be named 甲 is not a use of warehouse 甲; only a
    // transfer's counterpart counts.
    void partnerNamedLikeWarehouseIsNoUse()
    {
        test::TestDb t;
        unusedWarehouse(t);
        db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 仓库名称, 对方单位, 业务类型, 出入库类型) "
                                "VALUES ('CG-1', '乙', '甲', '采购收货', '入库')"));
        QVERIFY(!masterdata::warehouseInUse(QStringLiteral("甲")));
    }

    // A rename carries the new name, apostrophe included, into the stock rows, the user-warehouse
    // links and the goods defaults.
    void renameUnusedWarehouseCarriesItsRows()
    {
        test::TestDb t;
        unusedWarehouse(t);
        SimpleListStore(warehouses()).save(QStringLiteral("甲"), {QStringLiteral("甲'新"), QStringLiteral("一楼")});
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 分仓期初")), QStringList{QStringLiteral("甲'新")});
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名 FROM 用户仓库")), QStringList{QStringLiteral("甲'新")});
        QCOMPARE(db::texts(QStringLiteral("SELECT 默认仓库 FROM 货品资料")), QStringList{QStringLiteral("甲'新")});
    }

    // Deleting 甲 removes its stock and user rows but leaves 乙 and its stock row.
    void deleteUnusedWarehouseTakesItsRows()
    {
        test::TestDb t;
        unusedWarehouse(t);
        t.warehouse(QStringLiteral("乙"));
        t.stock(QStringLiteral("乙"), QStringLiteral("G1"), 0, 0, 0);
        SimpleListStore(warehouses()).remove(QStringLiteral("甲"));
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 分仓期初")), QStringList{QStringLiteral("乙")});
        QCOMPARE(test::rowCount(QStringLiteral("用户仓库")), 0);
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料")), QStringList{QStringLiteral("乙")});
    }

    // Saving a warehouse gives every goods item without a row there a zero row.
    void savingWarehouseSeedsStockRows()
    {
        test::TestDb t;
        t.goods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        t.goods(QStringLiteral("G2"), QStringLiteral("螺母"));
        t.goods(QStringLiteral("G3"), QStringLiteral("垫片"));
        t.warehouse(QStringLiteral("甲"));
        t.stock(QStringLiteral("甲"), QStringLiteral("G1"), 0, 0, 0);
        t.stock(QStringLiteral("甲"), QStringLiteral("G2"), 0, 0, 0);
        SimpleListStore store(warehouses());
        // The new warehouse 乙 gets a zero row for each of the three goods items.
        store.save(std::nullopt, {QStringLiteral("乙"), QString()});
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 分仓期初 WHERE 仓库名称 = '乙' AND 期初库存 = 0 "
                                           "AND 期初库存均价 = 0 AND 当前库存量 = 0")).toInt(), 3);
        // Re-saving 甲 adds a row only for G3, the one item it lacked.
        store.save(QStringLiteral("甲"), {QStringLiteral("甲"), QStringLiteral("一楼")});
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 分仓期初 WHERE 仓库名称 = '甲'")).toInt(), 3);
        // A further save finds every pair covered and adds nothing: 3 rows for 甲 and 3 for 乙 make
        // 6.
        store.save(QStringLiteral("甲"), {QStringLiteral("甲"), QStringLiteral("一楼")});
        QCOMPARE(test::rowCount(QStringLiteral("分仓期初")), 6);
    }

    // A failure anywhere in a save or delete leaves everything as it was.
    void failureWritesNothing_data()
    {
        // Each row fails the first statement whose text begins with the given prefix, so the match
        // depends on the statement text as issued; the warehouse delete is matched with its table
        // name quoted.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("remove");
        QTest::newRow("rename: user rows") << "UPDATE 用户仓库" << false;
        QTest::newRow("rename: default warehouse") << "UPDATE 货品资料" << false;
        QTest::newRow("rename: stock rows") << "UPDATE 分仓期初" << false;
        QTest::newRow("delete: user rows") << "DELETE FROM 用户仓库" << true;
        QTest::newRow("delete: warehouse") << "DELETE FROM \"仓库资料\"" << true;
    }
    void failureWritesNothing()
    {
        QFETCH(QString, failing);
        QFETCH(bool, remove);
        test::TestDb t;
        unusedWarehouse(t);
        Database::instance().setStatementHook([&](const QString& sql) {
            if (sql.startsWith(failing))
                throw DbError(QStringLiteral("injected"));
        });
        SimpleListStore store(warehouses());
        QVERIFY_THROWS_EXCEPTION(DbError, remove ? store.remove(QStringLiteral("甲"))
                                                 : store.save(QStringLiteral("甲"), {QStringLiteral("乙"), QString()}));
        // With the hook removed, all four tables must still show 甲 exactly as unusedWarehouse left
        // it.
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料")), QStringList{QStringLiteral("甲")});
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 分仓期初")), QStringList{QStringLiteral("甲")});
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名 FROM 用户仓库")), QStringList{QStringLiteral("甲")});
        QCOMPARE(db::texts(QStringLiteral("SELECT 默认仓库 FROM 货品资料")), QStringList{QStringLiteral("甲")});
    }
};

QTEST_GUILESS_MAIN(TestMasterSimpleLists)
#include "TestMasterSimpleLists.moc"
