// The data upgrade on a database of the older release: the schema a new
// database gets, every row kept, nothing done twice, and any failure leaving
// the file as it was.
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "maint/DatabaseFile.h"
#include "maint/Upgrade.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;

namespace {

// The rows of the older release's columns of every table, business types as
// the upgrade renames them.
QStringList olderRows()
{
    QStringList out;
    for (const QString& entry : olderTableColumns()) {
        const QString table = entry.section(u'|', 0, 0);
        out << table;
        out << rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(entry.section(u'|', 1), db::ident(table)));
    }
    out.replaceInStrings(QStringLiteral("|领料|"), QStringLiteral("|领用出库|"));
    out.replaceInStrings(QStringLiteral("|退料|"), QStringLiteral("|领用退回|"));
    return out;
}

QString lineSums()
{
    return rows(QStringLiteral("SELECT count(*), total(单价), total(数量), total(金额), total(售价), total(销售金额) "
                               "FROM 库存业务货品明细"))
        .join(u'\n');
}

} // namespace

class TestMaintUpgrade : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_newShape;

    QString olderFile(const OlderRelease& release = olderRelease())
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("older%1.mdb").arg(++n));
        createOlderDatabase(path, release);
        return path;
    }

private slots:
    void initTestCase()
    {
        TestDb fresh;
        m_newShape = schemaShape();
    }

    void cleanup()
    {
        Database::instance().setStatementHook({});
        Database::instance().close();
    }

    void olderDatabaseGetsTheNewSchemaAndKeepsItsData()
    {
        olderFile();
        QCOMPARE(schema::userVersion(), 0);
        QVERIFY(schemaShape() != m_newShape);
        const QStringList before = olderRows();
        const QString sums = lineSums();

        QCOMPARE(db::scalar(QStringLiteral("SELECT type FROM pragma_table_info('库存业务货品明细') WHERE cid = 3"))
                     .toString(),
            QStringLiteral("INTEGER"));
        QCOMPARE(rowCount(QStringLiteral("库存业务货品明细")), 10);

        QStringList expected;
        for (const maint::UpgradeStep& step : maint::upgradeSteps())
            expected << step.what;
        expected.removeAll(QStringLiteral("索引"));  // the old file has every index of its tables
        QCOMPARE(maint::upgrade(), expected);

        QCOMPARE(schemaShape(), m_newShape);
        QCOMPARE(olderRows(), before);
        QCOMPARE(lineSums(), sums);
        QVERIFY(sound());

        // 数量 takes fractions now and is still the fourth column.
        QCOMPARE(db::scalar(QStringLiteral("SELECT type FROM pragma_table_info('库存业务货品明细') WHERE cid = 3"))
                     .toString(),
            QStringLiteral("REAL"));
        db::exec(QStringLiteral("UPDATE 库存业务货品明细 SET 数量 = 1.25 WHERE rowid = 1"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 数量 FROM 库存业务货品明细 WHERE rowid = 1")).toDouble(), 1.25);

        // Default warehouses from the last stock row with stock; none without stock.
        QCOMPARE(rows(QStringLiteral("SELECT 货品编码, ifnull(默认仓库, '∅') FROM 货品资料 ORDER BY 货品编码")),
            (QStringList{
                QStringLiteral("A|西仓"), QStringLiteral("B|东仓"), QStringLiteral("C|∅"), QStringLiteral("P|∅")}));
        QCOMPARE(
            rows(QStringLiteral("SELECT 属性名, 属性值 FROM 数据库属性")), QStringList{QStringLiteral("允许负库存|0")});
        QCOMPARE(rowCount(QStringLiteral("用户仓库")), 0);
        QCOMPARE(rowCount(QStringLiteral("公司资料")), 0);
        // 管理员 holds every right, those the upgrade added too.
        QStringList rights;
        for (const RightInfo& r : kRights)
            rights << db::ident(r.name());
        QCOMPARE(
            rows(QStringLiteral("SELECT %1 FROM 用户 WHERE 用户名 = '管理员'").arg(rights.join(QStringLiteral(" + ")))),
            QStringList { QString::number(kRights.size()) });

        // The reports find the renamed requisitions through the rewritten views.
        QCOMPARE(rowCount(QStringLiteral("领料金额查询")), 2);
        QCOMPARE(rowCount(QStringLiteral("退料金额查询")), 2);
        QCOMPARE(rows(QStringLiteral("SELECT 销售金额, 金额 FROM 销售出货金额查询 ORDER BY 金额")),
            (QStringList{QStringLiteral("0|5"), QStringLiteral("12|7.5")}));
        QCOMPARE(Query(QStringLiteral("SELECT * FROM 库存业务货品明细查询")).columnCount(), 19);
    }

    // A right the older release lacked comes with its step (addRight) to
    // 管理员, who holds every right and alone may grant it, and to the holders
    // of the right it is split from; to no one else. The rest of the upgrade
    // then brings the file to this release's shape. 部门资料, the last right,
    // stands for it, as a new right is added last.
    void aRightTheOlderReleaseLackedIsHeldAsBefore_data()
    {
        QTest::addColumn<QString>("splitFrom");
        QTest::addColumn<QStringList>("holders");
        QTest::newRow("a right of its own") << QString() << QStringList { QStringLiteral("管理员") };
        QTest::newRow("split from 采购收货")
            << QStringLiteral("采购收货") << QStringList { QStringLiteral("管理员"), QStringLiteral("张三") };
    }
    void aRightTheOlderReleaseLackedIsHeldAsBefore()
    {
        QFETCH(QString, splitFrom);
        QFETCH(QStringList, holders);
        const QString right = QStringLiteral("部门资料");
        OlderRelease older = olderRelease();
        older.columns << QStringLiteral("用户.") + right;
        olderFile(older);
        db::exec(QStringLiteral("INSERT INTO 用户 (用户名, 货品资料) VALUES ('李四', 1)"));
        const QStringList before = rows(QStringLiteral("SELECT * FROM 用户 ORDER BY rowid"));

        const maint::UpgradeStep step = maint::addRight(right, splitFrom);
        QVERIFY(step.needed());
        {
            Transaction t;
            step.run();
            t.commit();
        }
        QVERIFY(!step.needed());
        QCOMPARE(rows(QStringLiteral("SELECT 用户名 FROM 用户 WHERE 部门资料 = 1 ORDER BY rowid")), holders);
        // Every other right as it was.
        QStringList others = rows(QStringLiteral("SELECT * FROM 用户 ORDER BY rowid"));
        for (QString& row : others)
            row.chop(2); // the new column, last
        QCOMPARE(others, before);

        maint::upgrade();
        QCOMPARE(schemaShape(), m_newShape);
        QCOMPARE(rows(QStringLiteral("SELECT 用户名 FROM 用户 WHERE 部门资料 = 1 ORDER BY rowid")), holders);
    }

    // A stored query the older release lacked is made by the upgrade.
    void aStoredQueryTheOlderReleaseLackedIsMade()
    {
        const QString view = QStringLiteral("采购退货金额查询");
        OlderRelease older = olderRelease();
        older.views << view;
        olderFile(older);
        QVERIFY(!db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), { view }));
        QVERIFY(maint::upgrade().contains(QStringLiteral("查询")));
        QCOMPARE(schemaShape(), m_newShape);
        QCOMPARE(Query(QStringLiteral("SELECT * FROM 采购退货金额查询")).columnCount(), 3);
    }

    void secondRunChangesNothing()
    {
        const QString path = olderFile();
        maint::upgrade();
        const QByteArray once = bytesOf(path);
        QCOMPARE(maint::upgrade(), QStringList());
        QCOMPARE(bytesOf(path), once);
        QCOMPARE(schemaShape(), m_newShape);
    }

    void newDatabaseIsLeftAlone()
    {
        TestDb t;
        dbprop::set(dbprop::AllowNegativeStock, true);
        const QByteArray before = bytesOf(t.path());
        QCOMPARE(maint::upgrade(), QStringList());
        QCOMPARE(bytesOf(t.path()), before);
        QVERIFY(dbprop::get(dbprop::AllowNegativeStock));
    }

    // Every statement of the upgrade made to fail in turn.
    void anyFailingStatementLeavesTheFileAsItWas()
    {
        int statements = 0;
        {
            olderFile();
            Database::instance().setStatementHook([&](const QString&) { ++statements; });
            maint::upgrade();
            Database::instance().setStatementHook({});
        }
        QVERIFY(statements > 20);
        for (int failing = 1; failing <= statements; ++failing) {
            const QString path = olderFile();
            const QByteArray before = bytesOf(path);
            const QString content = snapshot();
            int n = 0;
            QString failedAt;
            Database::instance().setStatementHook([&](const QString& sql) {
                if (++n == failing) {
                    failedAt = sql;
                    throw DbError(QStringLiteral("注入的故障"));
                }
            });
            const Failure f = failureOf([] { maint::upgrade(); });
            Database::instance().setStatementHook({});
            QVERIFY2(f.failed(), qPrintable(failedAt));
            QVERIFY2(!Database::instance().inTransaction(), qPrintable(failedAt));
            QVERIFY2(snapshot() == content, qPrintable(failedAt));
            QVERIFY2(bytesOf(path) == before, qPrintable(failedAt));
            QVERIFY2(sound(), qPrintable(failedAt));
        }
        // And the file upgrades afterwards.
        maint::upgrade();
        QCOMPARE(schemaShape(), m_newShape);
    }

    void triggerRaisingMidwayLeavesTheFileAsItWas()
    {
        const QString path = olderFile();
        db::exec(QStringLiteral("CREATE TRIGGER 不许改类型 BEFORE UPDATE OF 业务类型 ON 库存业务 "
                                "BEGIN SELECT RAISE(ABORT, '不许改业务类型'); END"));
        const QByteArray before = bytesOf(path);
        const Failure f = failureOf([] { maint::upgrade(); });
        QVERIFY2(f.failed() && f.message.contains(QStringLiteral("不许改业务类型")), qPrintable(f.message));
        QCOMPARE(bytesOf(path), before);
        QVERIFY(sound());
    }

    void otherProgramHoldingTheFile_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("writing") << true;
        QTest::newRow("reading") << false;
    }
    void otherProgramHoldingTheFile()
    {
        QFETCH(bool, writing);
        const QString path = olderFile();
        shortBusyWait();
        const QByteArray before = bytesOf(path);
        {
            OtherConnection other(path);
            writing ? other.holdWriteLock() : other.holdReadLock();
            const Failure f = failureOf([] { maint::upgrade(); });
            QVERIFY2(f.busy, qPrintable(f.message));
            other.release();
        }
        QCOMPARE(bytesOf(path), before);
        QVERIFY(!maint::upgrade().isEmpty());
    }

    // A work table of that name left in the file by an earlier program must
    // neither stop the upgrade nor take the place of the lines.
    void leftoverWorkTableIsLeftAlone()
    {
        olderFile();
        db::exec(QStringLiteral("CREATE TABLE Temp库存业务明细 AS SELECT * FROM 库存业务货品明细 WHERE rowid = 1"));
        db::exec(QStringLiteral("UPDATE Temp库存业务明细 SET 数量 = 99"));
        const QString sums = lineSums();
        const QStringList before = olderRows();
        maint::upgrade();
        QCOMPARE(lineSums(), sums);
        QCOMPARE(olderRows(), before);
        QCOMPARE(rows(QStringLiteral("SELECT 数量 FROM main.Temp库存业务明细")), QStringList{QStringLiteral("99")});
    }

    // A backup made before the upgrade restores the older file as it was,
    // which the upgrade then brings up again.
    void backupOfTheOlderReleaseRestoresAndUpgrades()
    {
        olderFile();
        const QString content = snapshot();
        QDir(m_dir.path()).mkpath(QStringLiteral("before"));
        const QString file = m_dir.filePath(QStringLiteral("before/") + maint::backupFileName());
        maint::backup(file);
        maint::upgrade();
        QCOMPARE(schemaShape(), m_newShape);
        maint::restore(file);
        QCOMPARE(snapshot(), content);
        QVERIFY(sound());
        maint::upgrade();
        QCOMPARE(schemaShape(), m_newShape);
    }

    // Rows whose document is gone (a file written without foreign keys) stop
    // the copy of the lines: the refusal names them, at most ten.
    void orphanRowsAreNamed_data()
    {
        QTest::addColumn<int>("orphanLines");
        QTest::addColumn<bool>("orphanProductRow");
        QTest::newRow("a line") << 1 << false;
        QTest::newRow("twelve lines") << 12 << false;
        QTest::newRow("a line and a product row") << 1 << true;
    }
    void orphanRowsAreNamed()
    {
        QFETCH(int, orphanLines);
        QFETCH(bool, orphanProductRow);
        const QString path = olderFile();
        const qint64 firstOrphan = rowCount(QStringLiteral("库存业务货品明细")) + 1;
        QString script = QStringLiteral("PRAGMA foreign_keys = OFF;");
        for (int i = 0; i < orphanLines; ++i)
            script += QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-1999-01-01-%1', 'A', 1, 1, 1, 0, 0);")
                          .arg(i + 1, 4, 10, QLatin1Char('0'));
        if (orphanProductRow)
            script += QStringLiteral("INSERT INTO 组装货品明细 VALUES ('ZZ-1999-01-01-0001', 'P', 1, 1, 1, '入库');");
        Database::instance().execScript(script + QStringLiteral("PRAGMA foreign_keys = ON;"));
        const QByteArray before = bytesOf(path);

        const Failure f = failureOf([] { maint::upgrade(); });
        QVERIFY2(f.message.startsWith(QStringLiteral("所用的编码或名称在相关资料中不存在")), qPrintable(f.message));
        const auto named = [&](qint64 row) {
            return f.message.contains(
                QStringLiteral("表“库存业务货品明细”第 %1 行引用的“库存业务”中没有对应的记录").arg(row));
        };
        QVERIFY2(named(firstOrphan), qPrintable(f.message));
        const int listed = std::min(orphanLines + int(orphanProductRow), 10);
        QCOMPARE(f.message.count(QStringLiteral("中没有对应的记录")), listed);
        QCOMPARE(f.message.contains(QStringLiteral("（共%1项）").arg(orphanLines)), orphanLines > 10);
        QCOMPARE(f.message.contains(QStringLiteral("表“组装货品明细”第 2 行")), orphanProductRow);
        QCOMPARE(bytesOf(path), before);
    }

    void laterReleaseIsRefused()
    {
        TestDb t;
        db::exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::Version + 1));
        const QByteArray before = bytesOf(t.path());
        QVERIFY_THROWS_EXCEPTION(DbError, maint::upgrade());
        QCOMPARE(bytesOf(t.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestMaintUpgrade)
#include "TestMaintUpgrade.moc"
