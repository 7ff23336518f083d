/*
 * Tests the maintenance tool's startup: how its command line becomes the main program's arguments,
 * how the main program is started through a starter that a test can replace, which server database
 * paths are accepted, and that a chosen path is written to the user settings. initTestCase must
 * run first: it points user-scope settings at a temporary folder so that writesTheSetting stays
 * out of the real settings.
 */
#include "core/AppPaths.h"
#include "core/DesktopTools.h"
#include "core/Session.h"
#include "maint/DataPath.h"
#include "maint/MainProgram.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;

class TestMaintStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Native and INI formats both go to the temporary folder, whichever one QSettings picks.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void mainProgramArguments_data()
    {
        QTest::addColumn<QStringList>("toolArguments");
        QTest::addColumn<QStringList>("expected");
        const QString file = QDir::current().absoluteFilePath(QStringLiteral("data/仓库管理.mdb"));
        QTest::newRow("none") << QStringList { QStringLiteral("vrmxmaint") } << QStringList {};
        QTest::newRow("--database FILE") << QStringList { QStringLiteral("vrmxmaint"), QStringLiteral("--database"),
            file } << QStringList { QStringLiteral("--database"), file };
        // The relative file is resolved against the current folder and split into two arguments,
        // e.g. "--database=data/仓库管理.mdb" gives "--database" and the absolute path.
        QTest::newRow("--database=FILE, relative")
            << QStringList { QStringLiteral("vrmxmaint"), QStringLiteral("--database=data/仓库管理.mdb") }
            << QStringList { QStringLiteral("--database"), file };
        // A bare --database and unrelated options such as -style fusion both give no arguments for
        // the main program.
        QTest::newRow("--database without a file")
            << QStringList { QStringLiteral("vrmxmaint"), QStringLiteral("--database") } << QStringList {};
        QTest::newRow("other arguments only") << QStringList { QStringLiteral("vrmxmaint"), QStringLiteral("-style"),
            QStringLiteral("fusion") } << QStringList {};
    }
    void mainProgramArguments()
    {
        QFETCH(QStringList, toolArguments);
        QFETCH(QStringList, expected);
        QCOMPARE(maint::mainProgramArguments(toolArguments), expected);
    }

    void startsTheMainProgramByItsPath()
    {
        QString program;
        QStringList arguments;
        QString folder;
        desktop::setStarter([&](const QString& p, const QStringList& a, const QString& f) {
            program = p;
            arguments = a;
            folder = f;
            return true;
        });
        const QString file = QDir::current().absoluteFilePath(QStringLiteral("x.mdb"));
        QVERIFY(maint::startMainProgram({ QStringLiteral("vrmxmaint"), QStringLiteral("--database"), file }));
        // The real starter is put back before any QCOMPARE can return early, so
        // realStartFailsForAMissingProgram uses it.
        desktop::setStarter(nullptr);
        // The main program is expected beside the test executable, under the name vrmx6.4.
        QCOMPARE(program, QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("vrmx6.4")));
        QVERIFY(QDir::isAbsolutePath(program));
        QCOMPARE(arguments, (QStringList { QStringLiteral("--database"), file }));
        QCOMPARE(folder, programFolder());
    }

    void realStartFailsForAMissingProgram()
    {
        // The test folder has no main program.
        QVERIFY(!QFileInfo::exists(maint::mainProgramPath()));
        QVERIFY(!maint::startMainProgram({ QStringLiteral("vrmxmaint") }));
    }

    void serverDatabaseNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("accepted");
        // Accepted paths end exactly in 仓库管理.mdb, with any path or characters in front; a
        // capitalised extension, a suffix, another name or an empty choice are refused.
        QTest::newRow("the name") << QStringLiteral("/srv/仓库管理.mdb") << true;
        QTest::newRow("characters in front") << QStringLiteral("/srv/旧仓库管理.mdb") << true;
        QTest::newRow("the name alone") << QStringLiteral("仓库管理.mdb") << true;
        QTest::newRow("extension in capitals") << QStringLiteral("/srv/仓库管理.MDB") << false;
        QTest::newRow("another name") << QStringLiteral("/srv/库存.mdb") << false;
        QTest::newRow("characters after") << QStringLiteral("/srv/仓库管理.mdb.bak") << false;
        QTest::newRow("no choice") << QString() << false;
    }
    void serverDatabaseNames()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, accepted);
        QCOMPARE(maint::datapath::isServerDatabase(chosen), accepted);
    }

    void writesTheSetting()
    {
        Session::app().DBpath = QStringLiteral("/opt/vrmx/仓库管理.mdb");
        // serverValue is read from Session's DBpath before anything is written.
        QCOMPARE(maint::datapath::serverValue(), QStringLiteral("/opt/vrmx/仓库管理.mdb"));
        maint::datapath::write(QStringLiteral("/srv/share/仓库管理.mdb"));
        QSettings settings(QStringLiteral("didov"), QStringLiteral("didov"));
        QCOMPARE(settings.value(QStringLiteral("boot/net")).toString(), QStringLiteral("/srv/share/仓库管理.mdb"));
    }

private:
    // Kept for the test object's lifetime so that the redirected settings path stays valid.
    QTemporaryDir m_settings;
};

QTEST_GUILESS_MAIN(TestMaintStartup)
#include "TestMaintStartup.moc"
