#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Password.h"
#include "core/Session.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vrmx;
using namespace vrmx::test;

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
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
            db::exec(QStringLiteral("SELECT * FROM 没有这个表"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("没有这个表")));
        }
        try {
            t.warehouse(QStringLiteral("东仓"));
            t.warehouse(QStringLiteral("东仓"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.isConstraint());
            QVERIFY(e.message().contains(QStringLiteral("数据重复")));
        }
    }

    void transactionsRollBackUnlessCommitted()
    {
        TestDb t;
        {
            Transaction tx;
            t.warehouse(QStringLiteral("东仓"));
        }
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 0);
        {
            Transaction outer;
            t.warehouse(QStringLiteral("东仓"));
            {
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
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.contains(QStringLiteral("西仓")))
                throw DbError(QStringLiteral("injected"));
        });
        QVERIFY_THROWS_EXCEPTION(DbError, db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('西仓')")));
        Database::instance().setStatementHook({});
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 0);
    }

    void likeMatchesLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "50%" << QStringList{QStringLiteral("50%棉")};
        QTest::newRow("underscore") << "A_1" << QStringList{QStringLiteral("A_1型")};
        QTest::newRow("quote") << "O'Neil" << QStringList{QStringLiteral("O'Neil公司")};
        QTest::newRow("backslash") << "\\" << QStringList{QStringLiteral("路径\\")};
        QTest::newRow("letter case ignored") << "a_1" << QStringList{QStringLiteral("A_1型")};
        QTest::newRow("empty finds all") << "" << QStringList{QStringLiteral("50%棉"), QStringLiteral("500棉"), QStringLiteral("A_1型"), QStringLiteral("AB1型"), QStringLiteral("O'Neil公司"), QStringLiteral("路径\\")};
    }
    void likeMatchesLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestDb t;
        for (const QString& n : {QStringLiteral("50%棉"), QStringLiteral("500棉"), QStringLiteral("A_1型"),
                                 QStringLiteral("AB1型"), QStringLiteral("O'Neil公司"), QStringLiteral("路径\\")})
            t.warehouse(n);
        Query q(QStringLiteral("SELECT 仓库名称 FROM 仓库资料 WHERE 仓库名称 LIKE ?") + db::LikeEscape
                    + QStringLiteral(" ORDER BY rowid"),
                {db::likeContains(typed)});
        QStringList names;
        while (q.next())
            names << q.text(0);
        QCOMPARE(names, found);
    }

    void pinyinOrder()
    {
        TestDb t;
        for (const QString& n : {QStringLiteral("张三"), QStringLiteral("安徽"), QStringLiteral("北京"), QStringLiteral("重庆"),
                                 QStringLiteral("Zeta"), QStringLiteral("阿里")})
            t.warehouse(n);
        const QStringList expected{QStringLiteral("阿里"), QStringLiteral("安徽"), QStringLiteral("北京"),
                                   QStringLiteral("重庆"), QStringLiteral("张三"), QStringLiteral("Zeta")};
        for (const QString& order : {QStringLiteral("仓库名称 COLLATE vrmx_pinyin"), QStringLiteral("vrmx_pinyin_key(仓库名称)")}) {
            Query q(QStringLiteral("SELECT 仓库名称 FROM 仓库资料 ORDER BY ") + order);
            QStringList names;
            while (q.next())
                names << q.text(0);
            // Latin letters sort among the pinyin initials: Zeta after 张三 (zhang).
            QCOMPARE(names, expected);
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT vrmx_fmt2(6.375)")).toString(), QStringLiteral("6.38"));
    }

    void companyName()
    {
        TestDb t;
        Session s;
        s.loadCompanyName();
        QCOMPARE(s.GSname, QString());
        db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES (?)"), {QStringLiteral("O'Brien 贸易")});
        s.loadCompanyName();
        QCOMPARE(s.GSname, QStringLiteral("O'Brien 贸易"));
    }

    void warehousesOfAUser()
    {
        TestDb t;
        t.warehouse(QStringLiteral("东仓"));
        t.warehouse(QStringLiteral("西仓"));
        t.user(QStringLiteral("小王"), {}, {QStringLiteral("西仓")});
        Session s;
        s.YHname = Session::adminName();
        QCOMPARE(s.warehouses(), (QStringList{QStringLiteral("东仓"), QStringLiteral("西仓")}));
        s.YHname = QStringLiteral("小王");
        QCOMPARE(s.warehouses(), QStringList{QStringLiteral("西仓")});
        QVERIFY(s.maySee(QStringLiteral("西仓")));
        QVERIFY(!s.maySee(QStringLiteral("东仓")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "TestDatabase.moc"
