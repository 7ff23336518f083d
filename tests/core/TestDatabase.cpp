/*
 * Tests the database layer: refusing missing or foreign files, turning engine errors into Chinese
 * messages, column size limits, waiting on a file another program is writing, nested transactions,
 * the statement hook, literal LIKE matching, pinyin ordering and session lookups. Every case goes
 * through Database::instance(), one object shared by all slots. Tests that change its hooks or
 * busy wait set them back before their checks run, because a failing check leaves the slot at
 * once. Most cases build their own TestDb and fill it through its helpers (warehouse, goods,
 * stock, document, partner, user) before issuing SQL through db::exec or Query.
 */
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Password.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "support/FileFaults.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"
#include "support/WriteLockHolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

using namespace vrmx;
using namespace vrmx::test;

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // A missing path must throw and not create an empty file. The test checks that the message
    // names the missing file, that no file appears and that the shared instance stays closed.
    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        try {
            Database::instance().open(path);
            QFAIL("opened a missing file");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("找不到数据库文件")));
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(!Database::instance().isOpen());
    }

    // A database that cannot be created says why, in Chinese, and leaves a
    // file of that name as it was.
    void creationRefusedInChinese_data()
    {
        // Each row pairs a fault name, which the test below looks up, with the Chinese reason
        // expected after the fixed message prefix. The row name gives the errno that fault stands
        // for.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("ENOENT: a missing folder") << QStringLiteral("missing folder") << QStringLiteral("文件夹不存在");
        QTest::newRow("EEXIST: a file of that name")
            << QStringLiteral("existing file") << QStringLiteral("文件已经存在");
        QTest::newRow("EACCES: a read-only folder")
            << QStringLiteral("read-only folder") << QStringLiteral("没有写入权限");
        QTest::newRow("EROFS: a read-only disk") << QStringLiteral("read-only disk") << QStringLiteral("磁盘只读");
        QTest::newRow("ENOSPC: a full disk") << QStringLiteral("full disk") << QStringLiteral("磁盘空间不足");
        QTest::newRow("EFBIG: a file-size limit")
            << QStringLiteral("size limit") << QStringLiteral("文件超过允许的大小");
    }
    void creationRefusedInChinese()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        // Stays empty for the missing-folder and existing-file rows. For the other rows it is
        // armed on the temporary folder and destroyed before any check runs.
        std::optional<FolderFault> faulty;
        if (fault == QLatin1String("missing folder")) {
            // Only the folder part of this path is missing, so creation cannot reach it.
            path = dir.filePath(QStringLiteral("没有的文件夹/仓库管理.mdb"));
        } else if (fault == QLatin1String("existing file")) {
            QFile f(path);
            // Exactly 7 bytes are written, so a later read-back of "keep me" proves that the
            // failed creation left the file untouched.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep me") == 7);
        } else {
            // The disk fills, or the limit is met, as the engine writes the file.
            const QHash<QString, std::pair<FolderFault::Kind, qint64>> kinds {
                { QStringLiteral("read-only folder"), { FolderFault::Kind::ReadOnlyFolder, 0 } },
                { QStringLiteral("read-only disk"), { FolderFault::Kind::ReadOnlyDisk, 0 } },
                { QStringLiteral("full disk"), { FolderFault::Kind::FullDisk, 64 << 10 } },
                { QStringLiteral("size limit"), { FolderFault::Kind::SizeLimit, 1024 } },
            };
            faulty.emplace(kinds.value(fault).first, dir.path(), kinds.value(fault).second);
            // Where the platform cannot set up this fault, the row is skipped with FolderFault's
            // reason instead of failing.
            if (!faulty->unavailable().isEmpty())
                QSKIP(qPrintable(faulty->unavailable()));
            QVERIFY(faulty->arm());
        }
        // Lists the folder before creation, hidden entries included. The comparison with the
        // listing after the attempt shows that the failure left no extra file of any kind.
        const QStringList files = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString message;
        try {
            // Expected to throw. If it does not, message stays empty and the comparison below
            // fails.
            createDeliveredDatabase(path, QStringLiteral("x"));
        } catch (const DbError& e) {
            message = e.message();
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Destroys the fault before any check, so it goes whether or not a check fails.
        faulty.reset();
        // The path appears with native separators, then the reason, both inside the fixed Chinese
        // frame.
        QCOMPARE(message, QStringLiteral("不能创建数据库文件“%1”：%2").arg(QDir::toNativeSeparators(path), why));
        QVERIFY(!Database::instance().isOpen());
        if (fault == QLatin1String("existing file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
        } else {
            QVERIFY(!QFile::exists(path));
        }
        QCOMPARE(left, files);
    }

    // The file exists but holds 4096 'x' bytes and is no database. Opening it must throw and leave
    // the instance closed, as with a missing file.
    void notADatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY_THROWS_EXCEPTION(DbError, Database::instance().open(path));
        QVERIFY(!Database::instance().isOpen());
    }

    void errorsCarryTheEngineText()
    {
        TestDb t;
        try {
            // For an unknown table the engine's own text, which names the table, is kept in the
            // message.
            db::exec(QStringLiteral("SELECT * FROM 没有这个表"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("没有这个表")));
        }
        try {
            t.warehouse(QStringLiteral("东仓"));
            // The second insert of the same name breaks uniqueness. The error is flagged as both a
            // constraint and a duplicate, and its message is the Chinese sentence naming the
            // column.
            t.warehouse(QStringLiteral("东仓"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.isConstraint());
            QVERIFY(e.isDuplicate());
            QCOMPARE(e.message(), QStringLiteral("仓库名称不能重复！"));
        }
    }

    // A statement refused for a reason the wording does not name is told
    // by its code alone: never the engine's English.
    void refusalsWithoutANamedReasonCarryNoEngineText_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("a function the engine lacks") << "SELECT no_such_function(1)";
        QTest::newRow("a misspelt word") << "SELEKT 1";
        QTest::newRow("a collation the engine lacks") << "SELECT 'a' = 'b' COLLATE no_such_collation";
        QTest::newRow("a value the function refuses") << "SELECT json('{')";
    }
    void refusalsWithoutANamedReasonCarryNoEngineText()
    {
        QFETCH(QString, statement);
        TestDb t;
        try {
            db::exec(statement);
            QFAIL("accepted");
        } catch (const DbError& e) {
            // The message must start with the fixed prefix that carries the engine's code. It must
            // also contain no Latin words, so no English from the engine gets through.
            QVERIFY2(e.message().startsWith(QStringLiteral("数据库引擎出错（代码")), qPrintable(e.message()));
            QVERIFY2(latinWordsIn(e.message()).isEmpty(), qPrintable(e.message()));
        }
    }

    // A constraint failure that reaches the database layer is told in
    // Chinese alone, naming the column.
    void constraintFailuresInChinese_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // 'wh' differs from the existing 'WH' only in letter case and is still refused, so
        // uniqueness of 仓库名称 ignores case.
        QTest::newRow("unique in other letters") << "INSERT INTO 仓库资料 (仓库名称) VALUES ('wh')"
                                                 << "仓库名称不能重复！";
        QTest::newRow("primary key") << "INSERT INTO 货品资料 (货品编码) VALUES ('a1')"
                                     << "货品编码不能重复！";
        // (WH, A1) is already inserted by t.stock in the test, and the message joins both column
        // names with 、.
        QTest::newRow("stock row pair") << "INSERT INTO 分仓期初 VALUES ('WH', 'A1', 0, 0, 0)"
                                        << "仓库名称、货品编码不能重复！";
        // printf('%.*c', 256, 'x') builds 256 x's, one past the limit of 255.
        QTest::newRow("length") << "UPDATE 库存业务 SET 备注 = printf('%.*c', 256, 'x')"
                                << "备注不能超过255个字符！";
        // 51 digits against a limit of 50. The column name keeps its trailing blank inside the
        // message.
        QTest::newRow("length of a name with a blank")
            << "INSERT INTO 来往单位资料 (单位名称, \"手机号码 \") VALUES ('甲', printf('%.*c', 51, '1'))"
            << "手机号码 不能超过50个字符！";
        QTest::newRow("not null") << "INSERT INTO 计量单位 VALUES (NULL)"
                                  << "计量单位不能为空！";
        QTest::newRow("a value outside the list") << "UPDATE 库存业务 SET 出入库类型 = '调拨'"
                                                  << "出入库类型的内容不符合要求！";
        // February 30 does not exist, so the date check refuses it.
        QTest::newRow("no such day") << "UPDATE 库存业务 SET 日期 = '2024-02-30'"
                                     << "日期的内容不符合要求！";
        QTest::newRow("text in a number column") << "UPDATE 库存业务货品明细 SET 单价 = 'abc'"
                                                 << "单价的内容不符合要求！";
        QTest::newRow("unknown goods on a line")
            << "INSERT INTO 库存业务货品明细 VALUES ('CG-2024-01-01-0001', 'ZZ', 1, 1, 1, 0, 0)"
            << "所用的编码或名称在相关资料中不存在，或该记录仍被其它记录使用，不能进行此操作！";
        // The text a trigger raises is passed on as it stands.
        QTest::newRow("a trigger's own words") << "DELETE FROM 计量单位"
                                               << "计量单位不许删除";
    }
    void constraintFailuresInChinese()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        // Gives every statement in the data rows something to collide with: a warehouse, goods A1,
        // its stock row, a document with one line, a unit, and a temporary trigger that blocks
        // deletes from the unit table.
        TestDb t;
        t.warehouse(QStringLiteral("WH"));
        t.goods(QStringLiteral("A1"), QStringLiteral("螺丝"));
        t.stock(QStringLiteral("WH"), QStringLiteral("A1"), 0, 0, 0);
        t.document(QStringLiteral("CG-2024-01-01-0001"), QDate(2024, 1, 1), QStringLiteral("WH"),
            QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), { { QStringLiteral("A1"), 1, 1, 1 } });
        db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('个')"));
        Database::instance().execScript(QStringLiteral("CREATE TEMP TRIGGER 不许删除 BEFORE DELETE ON 计量单位 BEGIN "
                                                       "SELECT RAISE(ABORT, '计量单位不许删除'); END;"));
        try {
            db::exec(statement);
            QFAIL("accepted");
        } catch (const DbError& e) {
            QVERIFY(e.isConstraint());
            QCOMPARE(e.message(), message);
        }
    }

    void columnSizes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("size");
        QTest::newRow("备注") << "库存业务"
                              << "备注" << 255;
        QTest::newRow("原始单号") << "库存业务"
                                  << "原始单号" << 50;
        QTest::newRow("对方单位") << "库存业务"
                                  << "对方单位" << 100;
        QTest::newRow("a key") << "仓库资料"
                               << "仓库名称" << 50;
        QTest::newRow("a name ending in a blank") << "来往单位资料"
                                                  << "手机号码 " << 50;
        QTest::newRow("letter case of names") << "来往单位资料"
                                              << "EMAIL" << 100;
        QTest::newRow("company") << "公司资料"
                                 << "公司名称" << 255;
        QTest::newRow("a number column") << "货品资料"
                                         << "参考进价" << 0;
        QTest::newRow("no such column") << "货品资料"
                                        << "没有" << 0;
    }
    void columnSizes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, size);
        // textSize reports 0 both for a number column and for a column that does not exist. Those
        // rows end after this check.
        QCOMPARE(schema::textSize(table, column), size);
        if (size == 0)
            return;
        // The file refuses one character more, and only that.
        TestDb t;
        // Puts a row in each table the data rows name, so the unfiltered UPDATE below has a row to
        // change and the limit is really tested.
        t.partner(QStringLiteral("甲"), QStringLiteral("客户"));
        t.document(QStringLiteral("CG-2024-01-01-0001"), QDate(2024, 1, 1), QStringLiteral("WH"),
            QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), {});
        db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('x')"));
        t.warehouse(QStringLiteral("WH"));
        const QString update = QStringLiteral("UPDATE %1 SET %2 = ?").arg(db::ident(table), db::ident(column));
        // A value of exactly size characters is accepted even though each 字 takes 3 bytes in
        // UTF-8, so the limit counts characters, not bytes.
        db::exec(update, { QString(size, QChar(u'字')) });
        QVERIFY_THROWS_EXCEPTION(DbError, db::exec(update, { QString(size + 1, QChar(u'字')) }));
    }

    // Another program writing holds a statement until it is done.
    void busyFileIsWaitedFor()
    {
        TestDb t;
        std::vector<bool> heard;
        // Records each change of waiting state. The expected pair is true when the wait starts and
        // false when it ends.
        Database::instance().setBusyWaitHook([&](bool waiting) { heard.push_back(waiting); });
        QElapsedTimer clock;
        {
            // Holds the file's write lock with a span of 1200 while the insert runs. The insert
            // must then take at least 800 ms, which leaves room for timing slack.
            WriteLockHolder other(t.path(), 1200);
            clock.start();
            t.warehouse(QStringLiteral("东仓"));
        }
        // Removed before the checks so a failing check does not leave the hook on the shared
        // instance.
        Database::instance().setBusyWaitHook(nullptr);
        QVERIFY(clock.elapsed() >= 800);
        QCOMPARE(heard, (std::vector<bool> { true, false }));
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 1);
    }

    // Past the wait it gives up, in Chinese, with nothing written.
    void busyFileGivesUpInChinese()
    {
        TestDb t;
        // Cuts the wait to 300, far shorter than the 1500 the lock is held below, so the insert
        // gives up.
        Database::instance().setBusyWait(300);
        std::optional<DbError> error;
        {
            WriteLockHolder other(t.path(), 1500);
            try {
                t.warehouse(QStringLiteral("东仓"));
            } catch (const DbError& e) {
                error = e;
            }
        }
        // Restored before the checks for the same reason as the hook above.
        Database::instance().setBusyWait(Database::DefaultBusyWaitMs);
        QVERIFY(error);
        QVERIFY(error->isBusy());
        // The 300 ms wait is reported as 1 second.
        QCOMPARE(error->message(),
            QStringLiteral(
                "其他程序正在写入数据库，已等候1秒仍未结束，本次操作没有完成（输入的内容仍然保留），请稍后再试！"));
        // With the default restored, the same text reports 30 seconds.
        QCOMPARE(Database::instance().busyText(),
            QStringLiteral(
                "其他程序正在写入数据库，已等候30秒仍未结束，本次操作没有完成（输入的内容仍然保留），请稍后再试！"));
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 0);
    }

    void transactionsRollBackUnlessCommitted()
    {
        TestDb t;
        {
            // A guard that leaves its scope without commit undoes its insert, so the count stays
            // 0.
            Transaction tx;
            t.warehouse(QStringLiteral("东仓"));
        }
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 0);
        {
            Transaction outer;
            t.warehouse(QStringLiteral("东仓"));
            {
                // The inner guard is never committed. The count of 1 after the outer commit shows
                // that its insert did not survive.
                Transaction inner;
                t.warehouse(QStringLiteral("西仓"));
            }
            outer.commit();
        }
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 1);
        QVERIFY(!Database::instance().inTransaction());
        // A failed statement inside leaves the transaction to the guard.
        try {
            Transaction tx;
            t.warehouse(QStringLiteral("南仓"));
            // 东仓 already exists, so this insert throws. The guard is destroyed during unwinding
            // and 南仓 is undone as well.
            t.warehouse(QStringLiteral("东仓"));
            tx.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 1);
        QVERIFY(!Database::instance().inTransaction());
    }

    void statementHookMakesAStatementFail()
    {
        TestDb t;
        // The hook sees each statement's SQL text. Throwing from it fails the statement before
        // anything is stored, as the count of 0 below shows.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.contains(QStringLiteral("西仓")))
                throw DbError(QStringLiteral("injected"));
        });
        QVERIFY_THROWS_EXCEPTION(DbError, db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('西仓')")));
        // An empty function clears the hook for the cases that follow.
        Database::instance().setStatementHook({});
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 0);
    }

    void likeMatchesLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // '50%' must not find 500棉, as a live % would.
        QTest::newRow("percent") << "50%" << QStringList { QStringLiteral("50%棉") };
        // A live _ would also match the B in AB1型.
        QTest::newRow("underscore") << "A_1" << QStringList { QStringLiteral("A_1型") };
        QTest::newRow("quote") << "O'Neil" << QStringList { QStringLiteral("O'Neil公司") };
        QTest::newRow("backslash") << "\\" << QStringList { QStringLiteral("路径\\") };
        // Lower-case a_1 still finds A_1型, so matching ignores letter case.
        QTest::newRow("letter case ignored") << "a_1" << QStringList { QStringLiteral("A_1型") };
        // Empty input matches every name, in rowid order, which is the order of insertion.
        QTest::newRow("empty finds all") << ""
                                         << QStringList { QStringLiteral("50%棉"), QStringLiteral("500棉"),
                                                QStringLiteral("A_1型"), QStringLiteral("AB1型"),
                                                QStringLiteral("O'Neil公司"), QStringLiteral("路径\\") };
    }
    void likeMatchesLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestDb t;
        for (const QString& n : { QStringLiteral("50%棉"), QStringLiteral("500棉"), QStringLiteral("A_1型"),
                 QStringLiteral("AB1型"), QStringLiteral("O'Neil公司"), QStringLiteral("路径\\") })
            t.warehouse(n);
        // db::LikeEscape follows the placeholder directly, and likeContains prepares the typed
        // text so that %, _, quotes and backslash match only themselves.
        Query q(QStringLiteral("SELECT 仓库名称 FROM 仓库资料 WHERE 仓库名称 LIKE ?") + db::LikeEscape
                + QStringLiteral(" ORDER BY rowid"),
            { db::likeContains(typed) });
        QStringList names;
        while (q.next())
            names << q.text(0);
        QCOMPARE(names, found);
    }

    void pinyinOrder()
    {
        TestDb t;
        for (const QString& n : { QStringLiteral("张三"), QStringLiteral("安徽"), QStringLiteral("北京"),
                 QStringLiteral("重庆"), QStringLiteral("Zeta"), QStringLiteral("阿里") })
            t.warehouse(n);
        const QStringList expected { QStringLiteral("阿里"), QStringLiteral("安徽"), QStringLiteral("北京"),
            QStringLiteral("重庆"), QStringLiteral("张三"), QStringLiteral("Zeta") };
        // The collation and the key function must give the same order.
        for (const QString& order :
            { QStringLiteral("仓库名称 COLLATE vrmx_pinyin"), QStringLiteral("vrmx_pinyin_key(仓库名称)") }) {
            Query q(QStringLiteral("SELECT 仓库名称 FROM 仓库资料 ORDER BY ") + order);
            QStringList names;
            while (q.next())
                names << q.text(0);
            // Latin letters sort among the pinyin initials: Zeta after 张三 (zhang).
            QCOMPARE(names, expected);
        }
        // 6.375 is exact in binary, so 6.38 comes from vrmx_fmt2's rounding and not from
        // floating-point error.
        QCOMPARE(db::scalar(QStringLiteral("SELECT vrmx_fmt2(6.375)")).toString(), QStringLiteral("6.38"));
    }

    void companyName()
    {
        TestDb t;
        Session s;
        // With no row in 公司资料 the name loads empty. After a row is inserted through a bound value,
        // reloading picks it up with its quote intact.
        s.loadCompanyName();
        QCOMPARE(s.GSname, QString());
        db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES (?)"), { QStringLiteral("O'Brien 贸易") });
        s.loadCompanyName();
        QCOMPARE(s.GSname, QStringLiteral("O'Brien 贸易"));
    }

    void warehousesOfAUser()
    {
        TestDb t;
        t.warehouse(QStringLiteral("东仓"));
        t.warehouse(QStringLiteral("西仓"));
        t.user(QStringLiteral("小王"), {}, { QStringLiteral("西仓") });
        Session s;
        // The admin name sees every warehouse. 小王 is given only 西仓, so maySee refuses 东仓.
        s.YHname = Session::adminName();
        QCOMPARE(s.warehouses(), (QStringList { QStringLiteral("东仓"), QStringLiteral("西仓") }));
        s.YHname = QStringLiteral("小王");
        QCOMPARE(s.warehouses(), QStringList { QStringLiteral("西仓") });
        QVERIFY(s.maySee(QStringLiteral("西仓")));
        QVERIFY(!s.maySee(QStringLiteral("东仓")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "TestDatabase.moc"
