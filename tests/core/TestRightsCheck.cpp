/*
 * Tests Check权限, which reports whether the user named in Session::app().YHname holds a named
 * right, read from that right's column in 用户. init builds a fresh TestDb and cleanup clears the
 * session's user name. A right must be granted in its own column. A missing user, a name outside
 * kRights, SQL text or a dropped column all read as not held.
 */
#include "core/Database.h"
#include "core/Rights.h"
#include "core/RightsCheck.h"
#include "core/Session.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;

class TestRightsCheck : public QObject {
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<test::TestDb>(); }
    void cleanup()
    {
        m_db.reset();
        Session::app().YHname.clear();
    }

    void everyRightIsReadFromItsColumn_data()
    {
        QTest::addColumn<QString>("right");
        for (const RightInfo& r : kRights)
            QTest::newRow(qPrintable(r.name())) << r.name();
    }
    void everyRightIsReadFromItsColumn()
    {
        QFETCH(QString, right);
        // The quote in the name checks that the user lookup still finds the row.
        m_db->user(QStringLiteral("O'Neil"), {right});
        Session::app().YHname = QStringLiteral("O'Neil");
        for (const RightInfo& r : kRights)
            QCOMPARE(Check权限(r.name()), r.name() == right);
    }

    void unreadableRightsAreNotHeld_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("prepare");
        QTest::newRow("no row for the user") << QStringLiteral("nobody") << QStringLiteral("采购报表") << QString();
        QTest::newRow("name outside the list") << QStringLiteral("管理员") << QStringLiteral("密码") << QString();
        QTest::newRow("not a column") << QStringLiteral("管理员") << QStringLiteral("采购报表 OR 1=1") << QString();
        QTest::newRow("column missing in an older database")
            << QStringLiteral("管理员") << QStringLiteral("部门资料") << QStringLiteral("ALTER TABLE 用户 DROP COLUMN 部门资料");
    }
    void unreadableRightsAreNotHeld()
    {
        QFETCH(QString, user);
        QFETCH(QString, right);
        QFETCH(QString, prepare);
        if (!prepare.isEmpty())
            db::exec(prepare);
        Session::app().YHname = user;
        // Each case must answer false rather than throw.
        QVERIFY(!Check权限(right));
    }

    void administratorIsCheckedLikeEveryone()
    {
        Session::app().YHname = Session::adminName();
        QVERIFY(Check权限(QStringLiteral("采购报表")));
        // Clearing the column takes the right away from the administrator too.
        db::exec(QStringLiteral("UPDATE 用户 SET 采购报表 = 0 WHERE 用户名 = '管理员'"));
        QVERIFY(!Check权限(QStringLiteral("采购报表")));
    }

private:
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestRightsCheck)
#include "TestRightsCheck.moc"
