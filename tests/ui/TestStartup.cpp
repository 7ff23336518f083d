/*
 * Checks how ui::Startup treats the database given by --database. An unusable or older-release
 * file ends with exactly one information message, exit code 1, no splash or login, no visible
 * window and the database closed. A good or upgraded file shows the splash (frm关于) and then the
 * login (frm登录). After a login the main window's caption joins the 公司资料 name and the user.
 * MessageRecorder and ModalRecorder capture what would otherwise block, and each onModal callback
 * plays the user at every dialog. Every test closes the database before constructing Startup, so
 * Startup opens the file itself, and cleanup resets the Session so one test's user and company do
 * not carry into the next.
 */
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/ui/AboutBox.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/Upgrade.h"
#include "support/MaintSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx;

namespace {

// Command line Startup parses: the program name, then --database and the file path.
QStringList arguments(const QString& database)
{
    return {QStringLiteral("vrmx6.4"), QStringLiteral("--database"), database};
}

// The columns that databases of the older release lack, as "table.column".
const QStringList AddedColumns { QStringLiteral("货品资料.图片"), QStringLiteral("货品资料.默认仓库"),
    QStringLiteral("库存业务.原始单号"), QStringLiteral("库存业务.相关部门"), QStringLiteral("来往单位资料.仓库名称") };

// A database of the older release at `path`, closed; unless `lacking` is
// empty, given every table and column the upgrade adds but that one.
void olderDatabase(const QString& path, const QString& lacking)
{
    test::createOlderDatabase(path);
    // An empty `lacking` leaves the bare older database; otherwise every added table and every
    // added column is created except the one entry equal to `lacking`, e.g. "库存业务.原始单号" gets all
    // tables and all columns except that one.
    if (!lacking.isEmpty()) {
        for (const QString& table : schema::tablesAddedByUpgrade())
            if (table != lacking)
                db::exec(schema::object(table)->sql);
        for (const QString& added : AddedColumns) {
            // The part before the dot is the table and the part after it the column, whose
            // definition schema::addedColumn supplies.
            const QString table = added.section(u'.', 0, 0);
            if (added != lacking)
                db::exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                             .arg(db::ident(table), schema::addedColumn(table, added.section(u'.', 1))));
        }
    }
    // Closed so that Startup meets the file as a user's unopened database.
    Database::instance().close();
}

// Top-level widgets currently visible; a failed start must leave none.
QList<QWidget*> visibleWindows()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

// Takes the user's place at the login: chooses the administrator and presses
// OK, or presses 取消.
void answerLogin(QWidget* login, bool enter)
{
    // Cancelling leaves the password empty and presses only CMDCancel.
    if (!enter) {
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("CMDCancel")), Qt::LeftButton);
        return;
    }
    // The administrator is chosen by display name, with the password the test database was made
    // with.
    login->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("管理员"));
    login->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(test::TestDb::adminPassword());
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("CMDOK")), Qt::LeftButton);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::registerAllWindows();
        ui::applyAppearance();
        // Settings written during the run go under the temporary directory m_settings, which lives
        // as long as the test object.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    // Startup fills the shared Session (GSname, YHname); resetting it keeps one test's login out
    // of the next.
    void cleanup() { Session::app() = Session(); }

    void unusableDatabaseEndsWithOneMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("inMessage");
        QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("none.mdb");
        QTest::newRow("no 公司资料") << QStringLiteral("no company table") << QStringLiteral("公司资料");
        QTest::newRow("not a database") << QStringLiteral("garbage")
                                        << QStringLiteral("数据库文件已损坏（文件头不是数据库文件的格式）。"
                                                          "请先用维护工具的“修复数据库”修复，或用“数据恢复”恢复备份。");
        QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("none.mdb”不是本系统的数据库文件。");
        QTest::newRow("another program's database")
            << QStringLiteral("foreign") << QStringLiteral("none.mdb”不是本系统的数据库文件。");
    }
    void unusableDatabaseEndsWithOneMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, inMessage);
        QTemporaryDir dir;
        // For "missing" nothing is written, so the file does not exist when Startup runs.
        QString path = dir.filePath(QStringLiteral("none.mdb"));
        std::unique_ptr<test::TestDb> tdb;
        if (kind == QStringLiteral("no company table")) {
            // A complete test database with 公司资料 dropped; its own file replaces `path`.
            tdb = std::make_unique<test::TestDb>();
            db::exec(QStringLiteral("DROP TABLE 公司资料"));
            path = tdb->path();
            Database::instance().close();
        } else if (kind == QStringLiteral("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x', so the header is not a database file's.
            f.write(QByteArray(4096, 'x'));
        } else if (kind == QStringLiteral("empty") || kind == QStringLiteral("foreign")) {
            // A freshly created database with none of the program's tables; "foreign" adds one
            // unrelated table.
            Database::instance().create(path);
            if (kind == QStringLiteral("foreign"))
                db::exec(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"));
            Database::instance().close();
        }

        // Recorders are installed before Startup so its message and any splash or login are
        // captured rather than shown.
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        {
            ui::Startup startup(arguments(path));
            QVERIFY(!startup.run());
            QCOMPARE(startup.exitCode(), 1);
            QVERIFY(!startup.mainWindow());
        }
        QCOMPARE(messages.messages.size(), 1);
        const ui::Message& m = messages.messages.first();
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.title, QStringLiteral("Velmora库管6.4"));
        QCOMPARE(m.buttons, ui::Buttons::Ok);
        QVERIFY2(!m.text.isEmpty() && m.text.contains(inMessage), qPrintable(m.text));
        QVERIFY(modals.shown.isEmpty());  // no splash, no login
        QVERIFY(visibleWindows().isEmpty());
        QVERIFY(!Database::instance().isOpen());
        if (kind == QStringLiteral("missing"))
            QVERIFY(!QFile::exists(path));  // never created by opening it
    }

    // A database of the older release, or one that lacks any table or column
    // the upgrade adds, ends as an unusable one does: its message names the
    // first it lacks, in Chinese alone, and, on a line of its own, what the
    // user must do.
    void olderDatabaseAsksForTheUpgrade_data()
    {
        QTest::addColumn<QString>("lacking"); // empty: the older release's database as it is
        QTest::addColumn<QString>("description");
        QTest::newRow("older release") << QString() << QStringLiteral("数据库文件中缺少表“用户仓库”。");
        QTest::newRow("用户仓库") << QStringLiteral("用户仓库") << QStringLiteral("数据库文件中缺少表“用户仓库”。");
        QTest::newRow("公司资料") << QStringLiteral("公司资料") << QStringLiteral("数据库文件中缺少表“公司资料”。");
        // One row per added column; the expected text names only the column, e.g. "货品资料.图片"
        // expects 缺少字段“图片”.
        for (const QString& added : AddedColumns) {
            const QString column = added.section(u'.', 1);
            QTest::newRow(qPrintable(added)) << added << QStringLiteral("数据库文件中缺少字段“%1”。").arg(column);
        }
    }
    void olderDatabaseAsksForTheUpgrade()
    {
        QFETCH(QString, lacking);
        QFETCH(QString, description);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        olderDatabase(path, lacking);

        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        {
            ui::Startup startup(arguments(path));
            QVERIFY(!startup.run());
            QCOMPARE(startup.exitCode(), 1);
        }
        // Exactly one message: what is lacking, then a newline and the instruction to run 数据升级.
        QCOMPARE(messages.texts(),
            QStringList {
                description + QStringLiteral("\n这是旧版本的数据库，请先用维护工具的“数据升级”升级数据库。") });
        QCOMPARE(messages.messages.first().icon, MsgIcon::Information);
        QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora库管6.4"));
        QVERIFY(modals.shown.isEmpty());
        QVERIFY(visibleWindows().isEmpty());
        QVERIFY(!Database::instance().isOpen());
    }

    // Once the maintenance tool's 数据升级 has run, the database of the older
    // release starts: the splash, then the login.
    void olderDatabaseStartsOnceUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        // Builds the older database, then runs the upgrade on it as the maintenance tool would,
        // and closes it again.
        olderDatabase(path, QString());
        Database::instance().open(path);
        maint::upgrade();
        Database::instance().close();

        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        // The splash is accepted and the login cancelled; run() is false, yet exit code 0 shows a
        // cancelled login is not treated as a failure.
        modals.onModal = [](QWidget* w) {
            if (auto* splash = qobject_cast<ui::AboutBox*>(w))
                splash->accept();
            else
                answerLogin(w, false);
        };
        ui::Startup startup(arguments(path));
        QVERIFY(!startup.run());
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join(u'\n')));
        QCOMPARE(modals.names(), (QStringList { QStringLiteral("frm关于"), QStringLiteral("frm登录") }));
        QCOMPARE(startup.exitCode(), 0);
    }

    void splashThenLoginThenMainWindow_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("caption");
        QTest::newRow("logged in") << QStringLiteral("星河贸易") << true
                                   << QStringLiteral("星河贸易仓库管理系统---当前用户：管理员");
        QTest::newRow("empty 公司资料") << QString() << true << QStringLiteral("仓库管理系统---当前用户：管理员");
        QTest::newRow("login cancelled") << QStringLiteral("星河贸易") << false << QString();
    }
    void splashThenLoginThenMainWindow()
    {
        QFETCH(QString, company);
        QFETCH(bool, enter);
        QFETCH(QString, caption);
        test::TestDb tdb;
        if (!company.isEmpty())
            db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES (?)"), {company});
        Database::instance().close();

        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        // Records whether the startup splash was set to close itself by its timer, which the
        // menu's About box is not.
        bool splashTimer = false;
        modals.onModal = [&](QWidget* w) {
            if (auto* splash = qobject_cast<ui::AboutBox*>(w)) {
                splashTimer = splash->timerEnabled();
                // Shown before the screenshot so the grab sees the splash drawn.
                splash->show();
                test::screenshot(splash, QStringLiteral("splash"));
                splash->accept();
                return;
            }
            answerLogin(w, enter);
        };
        ui::Startup startup(arguments(tdb.path()));
        // run() is true only when the login was entered.
        QCOMPARE(startup.run(), enter);
        QCOMPARE(modals.names(), (QStringList{QStringLiteral("frm关于"), QStringLiteral("frm登录")}));
        QVERIFY(splashTimer);
        QVERIFY(messages.messages.isEmpty());
        // GSname comes from 公司资料; with no row it is empty, and the caption then starts directly
        // with 仓库管理系统.
        QCOMPARE(Session::app().GSname, company);
        QCOMPARE(startup.exitCode(), 0);
        if (!enter) {
            QVERIFY(!startup.mainWindow());
            QVERIFY(visibleWindows().isEmpty());
            return;
        }
        ui::MainWindow* main = startup.mainWindow();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), caption);
        QVERIFY(main->navigationPanel());
        QCOMPARE(Session::app().YHname, QStringLiteral("管理员"));
    }

    // Two wrong passwords at start-up, then one at a change of operator: the
    // login closes at once and the first user stays.
    void wrongPasswordsAddUpOverTheRun()
    {
        test::TestDb tdb;
        tdb.user(QStringLiteral("张三"));
        Database::instance().close();
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        int logins = 0;
        // `logins` counts login dialogs so the first (at startup) and the second (change of
        // operator) get different inputs.
        modals.onModal = [&](QWidget* w) {
            if (auto* splash = qobject_cast<ui::AboutBox*>(w)) {
                splash->accept();
                return;
            }
            // First login: "x" and "y" fail for 张三, then the admin password succeeds. Second
            // login: "z" fails. That is 2 + 1 = 3 wrong entries over the run, giving two "密码错误"
            // messages and then the "超过三次" one.
            const QStringList entries = logins++ == 0
                ? QStringList{QStringLiteral("x"), QStringLiteral("y"), test::TestDb::adminPassword()}
                : QStringList{QStringLiteral("z")};
            w->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("张三"));
            for (const QString& e : entries) {
                w->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(e);
                // The user is switched to 管理员 only for the right password, so the earlier attempts
                // count against 张三.
                if (e == test::TestDb::adminPassword())
                    w->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("管理员"));
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CMDOK")), Qt::LeftButton);
            }
        };
        ui::Startup startup(arguments(tdb.path()));
        QVERIFY(startup.run());
        QCOMPARE(Session::app().YHname, QStringLiteral("管理员"));
        // Opens the login again through the menu command; onModal answers it with the single wrong
        // password.
        startup.mainWindow()->run(QStringLiteral("menu更换操作员"));
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("密码错误！请重新输入。"), QStringLiteral("密码错误！请重新输入。"),
                                                QStringLiteral("输入错误超过三次你无权使用本系统！")}));
        // The third wrong entry closes the login without changing the operator, so title and user
        // stay as before.
        QCOMPARE(Session::app().YHname, QStringLiteral("管理员"));
        QCOMPARE(startup.mainWindow()->windowTitle(), QStringLiteral("仓库管理系统---当前用户：管理员"));
    }

    void splashClosesAfterASecond()
    {
        ui::AboutBox splash;
        // With its timer on, exec() returns Accepted without any input once the splash has shown.
        splash.setTimerEnabled(true);
        QElapsedTimer clock;
        clock.start();
        bool shown = false;
        connect(&splash, &ui::AboutBox::shown, this, [&] { shown = true; });
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
        QVERIFY(shown);
        // Bounds give slack on either side of about one second.
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY(clock.elapsed() < 5000);
    }

    void clickClosesTheAboutBox()
    {
        ui::AboutBox about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于Velmora库管"));
        QCOMPARE(about.size(), QSize(463, 298));
        about.show();
        // A click anywhere on the box, here near its corner, closes it.
        QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!about.isVisible());
    }

    void aboutFromTheMenuStaysUntilClicked()
    {
        test::registerAllWindows();
        // Created through the window registry under its form name; this instance has its timer
        // off.
        QWidget* about = ui::WindowRegistry::instance().create(QStringLiteral("frm关于"), nullptr, true);
        auto* box = qobject_cast<ui::AboutBox*>(about);
        QVERIFY(box);
        QVERIFY(!box->timerEnabled());
        box->show();
        // Waits past the splash's one second to show that it stays open.
        QTest::qWait(1300);
        QVERIFY(box->isVisible());
        QTest::mouseClick(box->findChild<QWidget*>(QStringLiteral("Picture1")), Qt::LeftButton);
        QVERIFY(!box->isVisible());
        // Created with no parent, so the test deletes it itself.
        delete about;
    }

private:
    QTemporaryDir m_settings;
};

QTEST_MAIN(TestStartup)
#include "TestStartup.moc"
