#include "core/Database.h"
#include "core/Password.h"
#include "core/Rights.h"
#include "core/Schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vrmx;

namespace {

// Runs "vrmxmaint --create-database FILE" with the given standard input.
int runCreate(const QString& path, const QByteArray& input, QString* errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(VRMX_BIN_DIR "/vrmxmaint"), {QStringLiteral("--create-database"), path});
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestCreateDatabaseCommand : public QObject {
    Q_OBJECT
private slots:
    void createsTheDeliveredDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        QString errors;
        QCOMPARE(runCreate(path, "Geheim'1\nGeheim'1\n", &errors), 0);
        QVERIFY2(!errors.contains(QStringLiteral("Geheim")), "the password was echoed");

        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY2(!raw.readAll().contains("Geheim"), "the password is stored in plain text");

        Database::instance().open(path);
        QCOMPARE(schema::userVersion(), schema::Version);
        QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM 数据库属性 WHERE 属性名 = '允许负库存' AND 属性值 = 0")));
        {
            // The query goes before the connection: SQLite closes no
            // connection that still has a statement.
            Query q(QStringLiteral("SELECT * FROM 用户"));
            QVERIFY(q.next());
            QCOMPARE(q.text(QStringLiteral("用户名")), QStringLiteral("管理员"));
            QCOMPARE(password::verify(QStringLiteral("Geheim'1"), q.text(QStringLiteral("密码"))),
                     password::Result::Match);
            for (const RightInfo& r : kRights)
                QVERIFY2(q.boolean(r.name()), qPrintable(r.name()));
            QVERIFY(!q.next());
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 公司资料")).toInt(), 0);
        Database::instance().close();
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("existing");
        QTest::newRow("passwords differ") << QByteArray("abc\nabd\n") << false;
        QTest::newRow("empty password") << QByteArray("\n\n") << false;
        QTest::newRow("one line only") << QByteArray("abc\n") << false;
        QTest::newRow("file exists") << QByteArray("abc\nabc\n") << true;
    }
    void refusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // A refusal ends the program with 1, not a crash or another failure.
        QCOMPARE(runCreate(path, input), 1);
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
        } else {
            QVERIFY(!QFile::exists(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestCreateDatabaseCommand)
#include "TestCreateDatabaseCommand.moc"
