/*
 * Tests the maintenance tool's administrator password check and change. init() makes a fresh
 * TestDb for each test and puts its path into the session, where the tool looks for the file. The
 * login rows store the administrator's password in one of four forms and check whether the typed
 * entry is admitted. Only an admitted plain-text value may be replaced, by a hash that verifies;
 * every other case must leave the stored value exactly as it was. Further tests check four things:
 * the tool opens the file only for the length of a check unless a maint::Connection is held;
 * missing rows, tables or files raise DbError with a non-empty message; a change of password
 * closes the file again; and a change touches only the administrator's row.
 */
#include "core/Database.h"
#include "core/Password.h"
#include "core/Session.h"
#include "maint/AdminLogin.h"
#include "maint/Connection.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;

namespace {

// How the fixture stores the administrator's password.
enum class Stored { Hashed, Legacy, Null, EmptyText };

// The same four forms as in the login tests, but the value comes from the row and the update is
// fixed to the 管理员 row; Null and EmptyText ignore the value.
void storeAdmin(Stored kind, const QString& value)
{
    QVariant v;
    switch (kind) {
    case Stored::Hashed:
        v = password::hash(value, 1000);
        break;
    case Stored::Legacy:
        v = value;
        break;
    case Stored::Null:
        break;
    case Stored::EmptyText:
        v = QVariant(QStringLiteral(""));
        break;
    }
    db::exec(QStringLiteral("UPDATE 用户 SET 密码 = ? WHERE 用户名 = '管理员'"), { SqlValue(v) });
}

QVariant storedAdmin()
{
    // Returned as a QVariant, so that before and after can be compared without losing the
    // difference between a null and an empty string.
    return db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = '管理员'"));
}

} // namespace

class TestMaintAdmin : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // init() and cleanup() run around every test function and every data row, so each begins
        // with its own database; the maint functions open the file at Session::app().DBpath.
        m_db = std::make_unique<test::TestDb>();
        Session::app().DBpath = m_db->path();
    }
    void cleanup() { m_db.reset(); }

    void login_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<bool>("hashedAfter");

        const int hashed = int(Stored::Hashed);
        const int legacy = int(Stored::Legacy);
        const QString secret = QStringLiteral("Secret1");
        QTest::newRow("wrong") << hashed << secret << QStringLiteral("Secret2") << false << true;
        QTest::newRow("right") << hashed << secret << secret << true << true;
        // Case, an empty entry and a doubled quote all fail against a hashed value; the
        // doubled-quote row shows the entry is compared exactly as typed.
        QTest::newRow("case differs") << hashed << secret << QStringLiteral("secret1") << false << true;
        QTest::newRow("empty entry") << hashed << secret << QString() << false << true;
        QTest::newRow("a quote") << hashed << QStringLiteral("o'k 管") << QStringLiteral("o'k 管") << true << true;
        QTest::newRow("a doubled quote") << hashed << QStringLiteral("o'k") << QStringLiteral("o''k") << false << true;
        // A hash of empty text admits the empty entry, whereas a stored null never matches, even
        // an empty entry.
        QTest::newRow("hashed empty password") << hashed << QString() << QString() << true << true;
        QTest::newRow("legacy plain value rehashed")
            << legacy << QStringLiteral("old'pw") << QStringLiteral("old'pw") << true << true;
        // A wrong plain-text entry is refused and the plain value stays, so hashedAfter is false.
        QTest::newRow("legacy case differs")
            << legacy << QStringLiteral("Old") << QStringLiteral("old") << false << false;
        // An empty stored text admits only an empty entry and is itself left unchanged.
        QTest::newRow("empty stored text, empty entry")
            << int(Stored::EmptyText) << QString() << QString() << true << false;
        QTest::newRow("empty stored text, an entry")
            << int(Stored::EmptyText) << QString() << QStringLiteral("x") << false << false;
        QTest::newRow("null never matches") << int(Stored::Null) << QString() << QString() << false << false;
    }
    void login()
    {
        QFETCH(int, stored);
        QFETCH(QString, value);
        QFETCH(QString, typed);
        QFETCH(bool, admitted);
        QFETCH(bool, hashedAfter);
        storeAdmin(Stored(stored), value);
        // Taken after storing, so the else branch proves the check wrote nothing.
        const QVariant before = storedAdmin();
        QCOMPARE(maint::checkAdminPassword(typed), admitted);
        const QVariant after = storedAdmin();
        QCOMPARE(password::isHashed(after.toString()), hashedAfter);
        if (Stored(stored) == Stored::Legacy && admitted) {
            // Stored hashed in the plain value's place, and the same entry still admits.
            QCOMPARE(password::verify(typed, after.toString()), password::Result::Match);
            QVERIFY(maint::checkAdminPassword(typed));
        } else {
            QCOMPARE(after, before);
        }
    }

    // Another program in the middle of a report: the right plain-text password
    // admits without waiting for the file, and the hashed value is stored at
    // a login when the file is free.
    void legacyPasswordAdmitsWhileAnotherProgramReads()
    {
        const QString old = QStringLiteral("old'pw");
        storeAdmin(Stored::Legacy, old);
        // Should the login wait after all, the test ends soon.
        test::shortBusyWait(500);
        int waits = 0;
        // Both the right and the wrong entry below must leave this count at zero while the report
        // holds its read lock.
        Database::instance().setBusyWaitHook([&](bool waiting) { waits += waiting; });
        {
            test::OtherConnection report(m_db->path());
            report.holdReadLock();
            QVERIFY(maint::checkAdminPassword(old));
            QCOMPARE(waits, 0);
            QCOMPARE(storedAdmin().toString(), old);
            // A wrong-case entry is refused and the right one admitted again, while the plain
            // value still stands.
            QVERIFY(!maint::checkAdminPassword(QStringLiteral("Old'pw")));
            QVERIFY(maint::checkAdminPassword(old));
            QCOMPARE(waits, 0);
            report.release();
        }
        // The busy wait is still 500 when the login that finally stores the hash runs.
        QCOMPARE(Database::instance().busyWait(), 500);
        QVERIFY(maint::checkAdminPassword(old));
        Database::instance().setBusyWaitHook(nullptr);
        QCOMPARE(waits, 0);
        const QString stored = storedAdmin().toString();
        QVERIFY(password::isHashed(stored));
        QCOMPARE(password::verify(old, stored), password::Result::Match);
    }

    // The tool keeps the file closed between operations.
    void loginOpensAndClosesTheFile()
    {
        // With the file closed, each check opens and closes it itself; inside a maint::Connection
        // the file stays open across the check and closes only when the connection is destroyed.
        Database::instance().close();
        QVERIFY(maint::checkAdminPassword(test::TestDb::adminPassword()));
        QVERIFY(!Database::instance().isOpen());
        QVERIFY(!maint::checkAdminPassword(QStringLiteral("nope")));
        QVERIFY(!Database::instance().isOpen());
        {
            maint::Connection outer;
            QVERIFY(Database::instance().isOpen());
            QVERIFY(maint::checkAdminPassword(test::TestDb::adminPassword()));
            QVERIFY(Database::instance().isOpen());
        }
        QVERIFY(!Database::instance().isOpen());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("described");
        QTest::newRow("no administrator") << QStringLiteral("no admin") << QStringLiteral("没有“管理员”");
        QTest::newRow("no table 用户") << QStringLiteral("no table") << QStringLiteral("用户");
        QTest::newRow("no file") << QStringLiteral("no file") << QStringLiteral("找不到数据库文件");
        // An empty string is contained in every message, so this row only requires the message to
        // be non-empty.
        QTest::newRow("not a database") << QStringLiteral("not a database") << QString();
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, described);
        // Gives a path with no file behind it; the last case writes 4096 bytes of 'x' there.
        QTemporaryDir dir;
        if (fault == QLatin1String("no admin")) {
            db::exec(QStringLiteral("DELETE FROM 用户 WHERE 用户名 = '管理员'"));
        } else if (fault == QLatin1String("no table")) {
            db::exec(QStringLiteral("DROP TABLE 用户"));
        } else if (fault == QLatin1String("no file")) {
            Database::instance().close();
            Session::app().DBpath = dir.filePath(QStringLiteral("仓库管理.mdb"));
        } else {
            Database::instance().close();
            Session::app().DBpath = dir.filePath(QStringLiteral("仓库管理.mdb"));
            QFile f(Session::app().DBpath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        // Every fault must raise DbError; returning normally fails the test.
        try {
            maint::checkAdminPassword(test::TestDb::adminPassword());
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(described), qPrintable(e.message()));
            QVERIFY(!e.message().isEmpty());
        }
        if (fault == QLatin1String("no admin")) {
            // Nothing to store the password in: an error, not a success.
            QVERIFY_THROWS_EXCEPTION(DbError, maint::setAdminPassword(QStringLiteral("x")));
        }
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ordinary") << QStringLiteral("新密码1");
        QTest::newRow("a quote") << QStringLiteral("it's");
        QTest::newRow("empty") << QString();
    }
    void passwordChange()
    {
        QFETCH(QString, password);
        // Called with the file closed; the change must leave it closed, admit the new password and
        // refuse the fixture's default one.
        Database::instance().close();
        maint::setAdminPassword(password);
        QVERIFY(!Database::instance().isOpen());
        QVERIFY(maint::checkAdminPassword(password));
        QVERIFY(!maint::checkAdminPassword(test::TestDb::adminPassword()));
        // The file is opened again here only to read the stored value directly.
        Database::instance().open(m_db->path());
        const QString stored = storedAdmin().toString();
        QVERIFY(password::isHashed(stored));
        // A non-empty password must not appear in the stored text; an empty password skips this
        // check.
        QVERIFY(!password.isEmpty() ? !stored.contains(password) : true);
        // Only the administrator's row changes.
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 用户")).toInt(), 1);
    }

private:
    // Created in init() and destroyed in cleanup(), which removes each test's database.
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestMaintAdmin)
#include "TestMaintAdmin.moc"
