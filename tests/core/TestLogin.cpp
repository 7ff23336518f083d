/*
 * Exercises the login gate and password helpers against a fresh test database in each test. Each
 * test adds the user O'Neil 张, overwrites that user's stored password in one of four forms, drives
 * a login::Gate with typed entries and reads the stored value back. The data-driven rows check
 * each attempt's outcome in order and the gate's running count of wrong entries. The other tests
 * check four things: a plain-text password becomes a hash only after a right entry and only once
 * the file is free; setting a password leaves other users alone; an empty password admits only an
 * empty entry; and user names come in table order.
 */
#include "core/Database.h"
#include "core/Login.h"
#include "core/Password.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using login::Outcome;

// Lets QTest carry the list of expected outcomes as a data column.
Q_DECLARE_METATYPE(QList<Outcome>)

namespace {

// How the fixture stores the password of the user "O'Neil 张".
enum class Stored { Hashed, Legacy, Null, EmptyText };

// Writes the fixed password hashed or in plain text, or writes a default-constructed QVariant for
// Null, or writes an empty string; only this user's row is updated.
void storePassword(const QString& user, Stored kind)
{
    QVariant value;
    switch (kind) {
    case Stored::Hashed:
        value = password::hash(QStringLiteral("秘密'pw"), 1000);
        break;
    case Stored::Legacy:
        value = QStringLiteral("秘密'pw");
        break;
    case Stored::Null:
        break;
    case Stored::EmptyText:
        value = QVariant(QStringLiteral(""));
        break;
    }
    db::exec(QStringLiteral("UPDATE 用户 SET 密码 = ? WHERE 用户名 = ?"), {SqlValue(value), user});
}

QString storedPassword(const QString& user)
{
    // A null value comes back from toString as an empty string.
    return db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = ?"), {user}).toString();
}

const QString kUser = QStringLiteral("O'Neil 张");

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void attempts_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<Outcome>>("expected");
        QTest::addColumn<int>("wrongCount");

        const QString right = QStringLiteral("秘密'pw");
        // The stored kind travels as an int column and is cast back to Stored in attempts().
        const int hashed = int(Stored::Hashed);
        QTest::newRow("no user chosen") << hashed << QString() << QStringList{right}
                                        << QList<Outcome>{Outcome::NoUserChosen} << 0;
        QTest::newRow("right password") << hashed << kUser << QStringList{right} << QList<Outcome>{Outcome::Admitted}
                                        << 0;
        QTest::newRow("letter case counts") << hashed << kUser << QStringList{QStringLiteral("秘密'PW")}
                                            << QList<Outcome>{Outcome::Wrong} << 1;
        // The third wrong entry returns TooManyWrong instead of Wrong, and the count reaches 3.
        QTest::newRow("three wrong") << hashed << kUser << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                     << QList<Outcome>{Outcome::Wrong, Outcome::Wrong, Outcome::TooManyWrong} << 3;
        // Two wrong at start-up, right, then one wrong at a change of operator.
        QTest::newRow("wrong passwords add up over the run")
            << hashed << kUser << QStringList{QStringLiteral("a"), QStringLiteral("b"), right, QStringLiteral("c"), right}
            << QList<Outcome>{Outcome::Wrong, Outcome::Wrong, Outcome::Admitted, Outcome::TooManyWrong, Outcome::Admitted}
            << 3;
        // An unknown user is answered and counted exactly like a wrong password.
        QTest::newRow("unknown user") << hashed << QStringLiteral("nobody") << QStringList{right}
                                      << QList<Outcome>{Outcome::Wrong} << 1;
        // With no stored password only an empty entry gets MustSetPassword, which is not counted
        // wrong; anything typed is Wrong.
        QTest::newRow("no password, empty entry") << int(Stored::Null) << kUser << QStringList{QString()}
                                                  << QList<Outcome>{Outcome::MustSetPassword} << 0;
        QTest::newRow("no password, something typed") << int(Stored::Null) << kUser << QStringList{QStringLiteral("x")}
                                                      << QList<Outcome>{Outcome::Wrong} << 1;
        QTest::newRow("empty text, empty entry") << int(Stored::EmptyText) << kUser << QStringList{QString()}
                                                 << QList<Outcome>{Outcome::MustSetPassword} << 0;
        QTest::newRow("legacy plain text") << int(Stored::Legacy) << kUser << QStringList{right}
                                           << QList<Outcome>{Outcome::Admitted} << 0;
        QTest::newRow("legacy plain text, wrong") << int(Stored::Legacy) << kUser << QStringList{QStringLiteral("x")}
                                                  << QList<Outcome>{Outcome::Wrong} << 1;
    }
    void attempts()
    {
        QFETCH(int, stored);
        QFETCH(QString, user);
        QFETCH(QStringList, typed);
        QFETCH(QList<Outcome>, expected);
        QFETCH(int, wrongCount);

        // A new database and a new Gate per row, so no wrong count carries over between rows.
        test::TestDb tdb;
        tdb.user(kUser);
        storePassword(kUser, Stored(stored));
        login::Gate gate;
        QList<Outcome> outcomes;
        // One gate takes all entries, so wrong entries keep adding up past an Admitted; in the
        // five-entry row a right entry is still Admitted after TooManyWrong.
        for (const QString& t : typed)
            outcomes << gate.attempt(user, t);
        QCOMPARE(outcomes, expected);
        QCOMPARE(gate.wrongCount(), wrongCount);
    }

    // A wrong entry leaves the plain text in place; the first right entry replaces it with a hash
    // that verifies, and a second right entry leaves that hash unchanged.
    void legacyPasswordIsRehashedOnce()
    {
        test::TestDb tdb;
        tdb.user(kUser);
        storePassword(kUser, Stored::Legacy);
        login::Gate gate;
        QCOMPARE(gate.attempt(kUser, QStringLiteral("x")), Outcome::Wrong);
        QCOMPARE(storedPassword(kUser), QStringLiteral("秘密'pw"));
        QCOMPARE(gate.attempt(kUser, QStringLiteral("秘密'pw")), Outcome::Admitted);
        const QString now = storedPassword(kUser);
        QVERIFY(password::isHashed(now));
        QCOMPARE(password::verify(QStringLiteral("秘密'pw"), now), password::Result::Match);
        QCOMPARE(gate.attempt(kUser, QStringLiteral("秘密'pw")), Outcome::Admitted);
        QCOMPARE(storedPassword(kUser), now);
    }

    // Another program in the middle of a report: the right plain-text
    // password admits at once, without waiting for the file; the hashed
    // value is stored at a login when the file is free.
    void legacyPasswordAdmitsWhileAnotherProgramReads()
    {
        test::TestDb tdb;
        tdb.user(kUser);
        storePassword(kUser, Stored::Legacy);
        // Sets the busy wait to 500, checked again after the lock is released; the hook adds one
        // for each call made with true, so waits stays 0 only if no attempt waited.
        test::shortBusyWait(500);
        int waits = 0;
        Database::instance().setBusyWaitHook([&](bool waiting) { waits += waiting; });
        login::Gate gate;
        {
            test::OtherConnection report(tdb.path());
            // While the other connection holds a read lock, the right plain-text entry is admitted
            // and the stored value stays plain text.
            report.holdReadLock();
            QCOMPARE(gate.attempt(kUser, QStringLiteral("秘密'pw")), Outcome::Admitted);
            QCOMPARE(waits, 0);
            QCOMPARE(storedPassword(kUser), QStringLiteral("秘密'pw"));
            report.release();
        }
        QCOMPARE(Database::instance().busyWait(), 500);
        // With the lock gone, this right entry is the one that stores the hash.
        QCOMPARE(gate.attempt(kUser, QStringLiteral("秘密'pw")), Outcome::Admitted);
        // Database::instance() outlives this test, so the hook and the busy wait are put back for
        // the tests that follow.
        Database::instance().setBusyWaitHook(nullptr);
        Database::instance().setBusyWait(Database::DefaultBusyWaitMs);
        QCOMPARE(waits, 0);
        QVERIFY(password::isHashed(storedPassword(kUser)));
    }

    void setPasswordTouchesOnlyThatUser()
    {
        test::TestDb tdb;
        tdb.user(kUser);
        // The administrator row's value is read before and compared after, to show setPassword
        // changed no other row.
        const QString adminBefore = storedPassword(QStringLiteral("管理员"));
        login::setPassword(kUser, QStringLiteral("neu"));
        QCOMPARE(storedPassword(QStringLiteral("管理员")), adminBefore);
        QVERIFY(password::isHashed(storedPassword(kUser)));
        login::Gate gate;
        QCOMPARE(gate.attempt(kUser, QStringLiteral("neu")), Outcome::Admitted);
    }

    void emptyPasswordSetMatchesOnlyAnEmptyEntry()
    {
        test::TestDb tdb;
        tdb.user(kUser);
        login::setPassword(kUser, QString());
        login::Gate gate;
        // After setting an empty password only an empty entry is admitted; a single space is
        // Wrong.
        QCOMPARE(gate.attempt(kUser, QString()), Outcome::Admitted);
        QCOMPARE(gate.attempt(kUser, QStringLiteral(" ")), Outcome::Wrong);
    }

    void userNamesInTableOrder()
    {
        test::TestDb tdb;
        tdb.user(QStringLiteral("乙"));
        tdb.user(QStringLiteral("甲"));
        // Names come back in table order, not sorted: 管理员 first, then 乙 and 甲 as they were added.
        QCOMPARE(login::userNames(), (QStringList{QStringLiteral("管理员"), QStringLiteral("乙"), QStringLiteral("甲")}));
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "TestLogin.moc"
