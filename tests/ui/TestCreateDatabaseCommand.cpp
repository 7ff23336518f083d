#include "core/Database.h"
#include "core/Password.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <optional>

using namespace vrmx;

namespace {

// Runs "vrmxmaint --create-database FILE" with the given standard input;
// with a `limit`, under that file-size limit, as "ulimit -f" leaves it
// (SIGXFSZ as the system sets it, which ends a program that does not
// ignore it). -1 when the program did not end by itself.
int runCreate(const QString& path, const QByteArray& input, QString* errors = nullptr, qint64 limit = 0)
{
    QProcess p;
    if (limit > 0)
        p.setChildProcessModifier([limit] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit lowered {};
            ::getrlimit(RLIMIT_FSIZE, &lowered);
            lowered.rlim_cur = rlim_t(limit);
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        });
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

    // A disk that fills or a file-size limit met as the file is written,
    // from its start or part of the way (the engine gives back what the
    // failed step took): the program says so in Chinese, naming the file,
    // ends by itself with 1 and leaves nothing in the folder.
    void aFileThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("fault"); // a disk "full" from the start, a "small" one, a size "limit"
        QTest::addColumn<qint64>("bytes"); // the disk's size or the limit
        QTest::addColumn<QString>("why");
        QTest::newRow("EFBIG: a file-size limit")
            << QStringLiteral("limit") << qint64(1024) << QStringLiteral("文件超过允许的大小");
        QTest::newRow("ENOSPC: a full disk")
            << QStringLiteral("full") << qint64(64 << 10) << QStringLiteral("磁盘空间不足");
        QTest::newRow("EFBIG: a file-size limit met part of the way")
            << QStringLiteral("limit") << qint64(128 << 10) << QStringLiteral("文件超过允许的大小");
        QTest::newRow("ENOSPC: a disk that fills part of the way")
            << QStringLiteral("small") << qint64(128 << 10) << QStringLiteral("磁盘空间不足");
    }
    void aFileThatCannotBeWritten()
    {
        QFETCH(QString, fault);
        QFETCH(qint64, bytes);
        QFETCH(QString, why);
        const bool limit = fault == QLatin1String("limit");
        QTemporaryDir dir;
        std::optional<test::FolderFault> full;
        if (!limit) {
            full.emplace(test::FolderFault::Kind::FullDisk, dir.path(), bytes);
            if (!full->unavailable().isEmpty())
                QSKIP(qPrintable(full->unavailable()));
            if (fault == QLatin1String("full"))
                QVERIFY(full->arm());
        }
        const QStringList files = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        QString errors;
        QCOMPARE(runCreate(path, "abc\nabc\n", &errors, limit ? bytes : 0), 1);
        QCOMPARE(errors,
            QStringLiteral("不能创建数据库：不能创建数据库文件“%1”：%2\n").arg(QDir::toNativeSeparators(path), why));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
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
