/*
 * Checks RecordLock, which records who is editing a record as a row of 记录锁 holding the table, key,
 * user, host, pid and time. acquire adds that row, and the row is gone once the lock objects leave
 * scope. An existing row refuses a newcomer, unless it names this same process, a process on this
 * host that has ended, or a time more than a day old. confirm re-takes a lock whose row was
 * cleared and refuses if someone else now holds the record. main also serves as the entry point of
 * the lock-holder processes that the cross-process tests start.
 */
#include "core/Database.h"
#include "core/Refusal.h"
#include "core/Session.h"
#include "masterdata/RecordLock.h"
#include "support/LockHolder.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <functional>
#include <optional>

using namespace vrmx;
using masterdata::RecordLock;

namespace {

// Every lock in these tests is taken on this one table; only the key changes.
const QString Table = QStringLiteral("来往单位资料");

// Writes a 记录锁 row directly, without going through RecordLock, so a test can plant a holder from
// another user, host, process or time.
void insertLock(const QString& key, const QString& user, const QString& host, qint64 pid, const QDateTime& time)
{
    db::exec(QStringLiteral("INSERT INTO 记录锁 VALUES (?, ?, ?, ?, ?, ?)"),
             {Table, key, user, host, pid, time.toString(Qt::ISODate)});
}

// Returns the text of a RefusalError thrown by f, or an empty string if f finishes. Any other
// exception passes through.
QString refusalOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RefusalError& e) {
        return e.refusal().text;
    }
    return QString();
}

} // namespace

class TestRecordLock : public QObject {
    Q_OBJECT
private slots:
    void init() { Session::app().YHname = QStringLiteral("管理员"); }

    void acquireAndRelease()
    {
        test::TestDb t;
        {
            // The key contains a single quote, so it has to reach the table intact for the lock to
            // be taken and later released.
            RecordLock lock = RecordLock::acquire(Table, QStringLiteral("甲'公司"));
            QVERIFY(lock.held());
            QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 1);
            // The same process may take its own lock again (a window reopened).
            RecordLock again = RecordLock::acquire(Table, QStringLiteral("甲'公司"));
            QVERIFY(again.held());
        }
        // Both locks have left scope and no row is left.
        QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 0);
    }

    // Who may take a record that a row of 记录锁 already names.
    void existingRow_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("refused");
        const QString here = QSysInfo::machineHostName();
        // If the test itself runs as pid 1, it uses pid 2 instead; otherwise the row would name
        // this very process, which may always take its own lock again.
        const qint64 alive = qint64(QCoreApplication::applicationPid() == 1 ? 2 : 1);  // init, always running
        QTest::newRow("live process, this host") << here << alive << 60 << true;
        // A pid this high is taken to belong to no running process, so the row counts as stale.
        QTest::newRow("ended process, this host") << here << qint64(0x3ffffff0) << 60 << false;
        QTest::newRow("other host, recent") << QStringLiteral("another-host") << qint64(4242) << 60 << true;
        QTest::newRow("other host, older than a day") << QStringLiteral("another-host") << qint64(4242)
                                                       << 25 * 3600 << false;
        // Age wins over liveness: a row more than a day old is ignored even when its process is
        // still running here.
        QTest::newRow("live process, older than a day") << here << alive << 25 * 3600 << false;
    }
    void existingRow()
    {
        QFETCH(QString, host);
        QFETCH(qint64, pid);
        QFETCH(int, ageSeconds);
        QFETCH(bool, refused);
        test::TestDb t;
        insertLock(QStringLiteral("乙"), QStringLiteral("张三"), host, pid,
                   QDateTime::currentDateTimeUtc().addSecs(-ageSeconds));
        const QString text = refusalOf([] { RecordLock::acquire(Table, QStringLiteral("乙")); });
        // The refusal names the user from the existing row.
        QCOMPARE(text, refused ? QStringLiteral("该记录正由用户张三编辑，请稍后再试！") : QString());
    }

    void confirmRefusesAfterTakeOver()
    {
        test::TestDb t;
        RecordLock lock = RecordLock::acquire(Table, QStringLiteral("丙"));
        // Removes the lock's row behind its back; confirm then finds no row and inserts one again.
        db::exec(QStringLiteral("DELETE FROM 记录锁"));
        lock.confirm();  // cleared: taken again
        QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 1);
        db::exec(QStringLiteral("DELETE FROM 记录锁"));
        // A holder on another host now owns the record, so confirm must refuse with that holder's
        // name.
        insertLock(QStringLiteral("丙"), QStringLiteral("李四"), QStringLiteral("another-host"), 7,
                   QDateTime::currentDateTimeUtc());
        QCOMPARE(refusalOf([&] { lock.confirm(); }), QStringLiteral("该记录正由用户李四编辑，请稍后再试！"));
        lock.release();  // leaves the other holder's row alone
        QCOMPARE(RecordLock::holder(Table, QStringLiteral("丙")), QStringLiteral("李四"));
    }

    void secondProcess()
    {
        test::TestDb t;
        QProcess holder;
        // The holder process takes key 丁 as user 王五 in this test's database file.
        QVERIFY(test::startLockHolder(holder, t.path(), QStringLiteral("王五"), Table, QStringLiteral("丁")));

        QCOMPARE(refusalOf([] { RecordLock::acquire(Table, QStringLiteral("丁")); }),
                 QStringLiteral("该记录正由用户王五编辑，请稍后再试！"));
        // Another record is free.
        QVERIFY(RecordLock::acquire(Table, QStringLiteral("戊")).held());

        // Once the holder has released, the same key can be taken here.
        QVERIFY(test::releaseLockHolder(holder));
        QVERIFY(RecordLock::acquire(Table, QStringLiteral("丁")).held());
    }

    void killedHolderIsStale()
    {
        test::TestDb t;
        QProcess holder;
        QVERIFY(test::startLockHolder(holder, t.path(), QStringLiteral("王五"), Table, QStringLiteral("丁")));
        // A killed holder cannot delete its row. The row stays, yet acquire succeeds because the
        // pid it names is no longer alive on this host.
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 1);
        QVERIFY(RecordLock::acquire(Table, QStringLiteral("丁")).held());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // If runLockHolder recognises the arguments, this process acts only as a lock holder and
    // returns its exit code without running any test.
    if (const std::optional<int> held = test::runLockHolder(app.arguments()))
        return *held;
    TestRecordLock test;
    // Needed here because main is written by hand instead of coming from a QTEST_*MAIN macro.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestRecordLock.moc"
