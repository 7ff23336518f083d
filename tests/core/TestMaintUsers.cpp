/*
 * Exercises the users maintenance functions against a new test database for each test. It covers
 * listing users and warehouses, the defaults of a new user, saving new and edited users with their
 * rights, warehouse links and password, and removing users. Each outcome is checked through what
 * lands in the tables: refusal of duplicate names, rollback when a warehouse row fails, and users
 * or warehouses that vanished in the meantime. The helpers convert rights between the flag array,
 * indexed in kRights order, and lists of column names, so expectations can be written as names.
 */
#include "core/Database.h"
#include "core/Password.h"
#include "core/Refusal.h"
#include "core/Session.h"
#include "maint/Users.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
namespace users = vrmx::maint::users;

namespace {

// Flag i is set when the name of kRights[i] appears in the list; names that match no right are
// ignored, so a misspelt right simply stays ungranted.
users::Rights rightsOf(const QStringList& columns)
{
    users::Rights r {};
    for (size_t i = 0; i < kRights.size(); ++i)
        r[i] = columns.contains(kRights[i].name());
    return r;
}

// Names come back in kRights order, whatever order they were granted in, so expected lists must
// follow that order.
QStringList grantedIn(const users::Rights& r)
{
    QStringList columns;
    for (size_t i = 0; i < kRights.size(); ++i)
        if (r[i])
            columns << kRights[i].name();
    return columns;
}

// Each row comes back as its columns joined by '|', e.g. "other|南库", in insertion order because of
// the rowid sort.
QStringList warehouseRows()
{
    return test::rows(QStringLiteral("SELECT 用户名, 仓库名 FROM 用户仓库 ORDER BY rowid"));
}

// Only name and rights are set on the user; the default password "pw" serves wherever the test
// does not look at it.
users::Change added(const QString& name, const QStringList& rights, const QStringList& warehouses,
    const QString& password = QStringLiteral("pw"))
{
    users::User u;
    u.name = name;
    u.rights = rightsOf(rights);
    return { u, warehouses, password };
}

} // namespace

class TestMaintUsers : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test: a new database, the session pointed at it so the users functions
    // work there, and three warehouses, one with an apostrophe so that quoting is exercised.
    void init()
    {
        m_db = std::make_unique<test::TestDb>();
        Session::app().DBpath = m_db->path();
        m_db->warehouse(QStringLiteral("北库"));
        m_db->warehouse(QStringLiteral("南库"));
        m_db->warehouse(QStringLiteral("O'Hara仓"));
    }
    void cleanup() { m_db.reset(); }

    // The administrator is neither listed nor found. Names come back in insertion order, not
    // sorted, since "Ann" would sort before the Chinese name; warehouses likewise.
    void listsWithoutTheAdministrator()
    {
        QVERIFY(users::names().isEmpty());
        m_db->user(QStringLiteral("张三"));
        m_db->user(QStringLiteral("Ann"));
        QCOMPARE(users::names(), (QStringList { QStringLiteral("张三"), QStringLiteral("Ann") }));
        QVERIFY(!users::find(Session::adminName()));
        QCOMPARE(users::warehouses(),
            (QStringList { QStringLiteral("北库"), QStringLiteral("南库"), QStringLiteral("O'Hara仓") }));
    }

    // A fresh user has id 0, no name and four master-data rights already granted.
    void newUserDefaults()
    {
        const users::User u = users::fresh();
        QCOMPARE(u.id, qint64(0));
        QVERIFY(u.name.isEmpty());
        QCOMPARE(grantedIn(u.rights),
            (QStringList { QStringLiteral("货品类别"), QStringLiteral("计量单位"), QStringLiteral("来往单位资料"),
                QStringLiteral("仓库资料") }));
    }

    // Apostrophes in the name and password check that quoting survives the round trip; the stored
    // password must be a hash that verifies against the typed one.
    void addsUserWithRightsWarehousesAndHashedPassword()
    {
        const QString name = QStringLiteral("O'Neil 张");
        users::save(added(name, { QStringLiteral("采购收货"), QStringLiteral("库存报警明细报表") },
            { QStringLiteral("O'Hara仓"), QStringLiteral("北库") }, QStringLiteral("初始'pw")));
        const auto u = users::find(name);
        QVERIFY(u);
        QVERIFY(u->id > 0);
        QCOMPARE(
            grantedIn(u->rights), (QStringList { QStringLiteral("采购收货"), QStringLiteral("库存报警明细报表") }));
        QCOMPARE(users::warehousesOf(name), (QStringList { QStringLiteral("O'Hara仓"), QStringLiteral("北库") }));
        const QString stored
            = db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = ?"), { name }).toString();
        QVERIFY(password::isHashed(stored));
        QCOMPARE(password::verify(QStringLiteral("初始'pw"), stored), password::Result::Match);
    }

    void editKeepsOrResetsThePassword()
    {
        users::save(added(QStringLiteral("ann"), {}, { QStringLiteral("北库") }, QStringLiteral("first")));
        users::User u = *users::find(QStringLiteral("ann"));
        const auto storedPassword
            = [] { return db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = 'ann'")).toString(); };
        const QString before = storedPassword();
        u.rights = rightsOf({ QStringLiteral("销售报表") });
        // An empty password in the Change keeps the stored hash, while rights and the warehouse
        // set are replaced, not merged.
        users::save({ u, { QStringLiteral("南库") }, QString() });
        QCOMPARE(storedPassword(), before);
        QCOMPARE(grantedIn(users::find(QStringLiteral("ann"))->rights), QStringList { QStringLiteral("销售报表") });
        QCOMPARE(users::warehousesOf(QStringLiteral("ann")), QStringList { QStringLiteral("南库") });
        // A non-empty password is hashed anew and replaces the old one.
        users::save({ u, {}, QStringLiteral("second") });
        QCOMPARE(password::verify(QStringLiteral("second"), storedPassword()), password::Result::Match);
        // No warehouse ticked: no row left.
        QVERIFY(users::warehousesOf(QStringLiteral("ann")).isEmpty());
    }

    // Names that count as taken: the same name, the same letters in another case, and the
    // administrator's name although that user is not listed.
    void duplicateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("same name") << QStringLiteral("张三");
        QTest::newRow("letter case differs") << QStringLiteral("BOB");
        QTest::newRow("the administrator") << QStringLiteral("管理员");
    }
    void duplicateNames()
    {
        QFETCH(QString, name);
        m_db->user(QStringLiteral("张三"));
        m_db->user(QStringLiteral("bob"));
        const QStringList before = test::rows(QStringLiteral("SELECT rowid, 用户名 FROM 用户"));
        // Each name is tried once as a new user and once as a rename of an existing user, whose id
        // the Change carries; both must be refused with the same message, title and icon.
        for (bool rename : { false, true }) {
            users::Change c = added(name, {}, { QStringLiteral("北库") });
            if (rename) {
                users::save(added(QStringLiteral("other"), {}, { QStringLiteral("南库") }));
                c.user.id = users::find(QStringLiteral("other"))->id;
            }
            try {
                users::save(c);
                QFAIL("saved");
            } catch (const RefusalError& e) {
                QCOMPARE(e.refusal().text, QStringLiteral("用户不能重复！"));
                QCOMPARE(e.refusal().title, QStringLiteral("消息"));
                QCOMPARE(e.refusal().icon, MsgIcon::Exclamation);
            }
        }
        // Only "other" was added, so three users remain, and the only warehouse row is its own: no
        // refused save wrote anything.
        QCOMPARE(users::names().size(), 3);
        QCOMPARE(warehouseRows(), QStringList { QStringLiteral("other|南库") });
    }

    // The user row and its warehouse rows are saved together or not at all.
    void failingWarehouseRowSavesNothing()
    {
        // The hook sees each SQL statement before it runs; failing the warehouse insert checks
        // that the user row saved with it does not remain.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO 用户仓库")))
                throw DbError(QStringLiteral("disk I/O error"));
        });
        try {
            users::save(added(QStringLiteral("ann"), {}, { QStringLiteral("北库") }));
            QFAIL("saved");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("disk I/O error"));
        }
        // The database instance outlives the test, so the hook is cleared before the checks and
        // before later tests run.
        Database::instance().setStatementHook({});
        QVERIFY(users::names().isEmpty());
        QVERIFY(warehouseRows().isEmpty());
    }

    // A 51-character name is rejected by the database itself, and that error must come through as
    // DbError rather than be mistaken for the duplicate-name refusal.
    void tooLongNameIsRefusedByTheDatabase()
    {
        try {
            users::save(added(QString(51, QLatin1Char('x')), {}, {}));
            QFAIL("saved");
        } catch (const RefusalError&) {
            QFAIL("taken for a duplicate");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(users::names().isEmpty());
    }

    // Renaming moves the user's warehouse rows to the new name and applies the new warehouse set
    // in the same save.
    void renameMovesTheWarehouseRows()
    {
        m_db->user(QStringLiteral("old"), {}, { QStringLiteral("北库"), QStringLiteral("南库") });
        users::User u = *users::find(QStringLiteral("old"));
        u.name = QStringLiteral("new");
        users::save({ u, { QStringLiteral("南库") }, QString() });
        QCOMPARE(users::names(), QStringList { QStringLiteral("new") });
        QCOMPARE(warehouseRows(), QStringList { QStringLiteral("new|南库") });
    }

    // Saving with the id of a row deleted after it was read fails instead of creating the user
    // again, and reread then finds nothing.
    void editOfAUserDeletedMeanwhile()
    {
        m_db->user(QStringLiteral("gone"));
        users::User u = *users::find(QStringLiteral("gone"));
        db::exec(QStringLiteral("DELETE FROM 用户 WHERE 用户名 = 'gone'"));
        QVERIFY_THROWS_EXCEPTION(DbError, users::save({ u, {}, QString() }));
        QVERIFY(users::names().isEmpty());
        QVERIFY(!users::reread(u.id));
    }

    // Removal takes the user's warehouse rows with it and leaves other users' rows; removing the
    // administrator by name leaves that row in place.
    void deleteTakesTheWarehouseRows()
    {
        m_db->user(QStringLiteral("ann"), {}, { QStringLiteral("北库") });
        m_db->user(QStringLiteral("bob"), {}, { QStringLiteral("南库") });
        users::remove(QStringLiteral("ann"));
        QCOMPARE(users::names(), QStringList { QStringLiteral("bob") });
        QCOMPARE(warehouseRows(), QStringList { QStringLiteral("bob|南库") });
        users::remove(Session::adminName());
        QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM 用户 WHERE 用户名 = '管理员'")));
    }

    // A warehouse row of a warehouse that is gone is not listed as ticked and
    // goes at the user's next save.
    void vanishedWarehouseGoesAtTheNextSave()
    {
        // 旧库 is not a registered warehouse, so the ticked list, built only from listed warehouses,
        // drops it, and saving that list deletes the stale row.
        m_db->user(QStringLiteral("ann"), {}, { QStringLiteral("旧库"), QStringLiteral("北库") });
        users::User u = *users::find(QStringLiteral("ann"));
        QStringList ticked;
        for (const QString& w : users::warehouses())
            if (users::warehousesOf(u.name).contains(w))
                ticked << w;
        users::save({ u, ticked, QString() });
        QCOMPARE(warehouseRows(), QStringList { QStringLiteral("ann|北库") });
    }

private:
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestMaintUsers)
#include "TestMaintUsers.moc"
