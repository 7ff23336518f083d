/*
 * Drives the maintenance tool's administrator login through Qt Test. Each test opens the login
 * window by its registered name through maint::ui::showModeless. It then types or clicks as an
 * operator would and checks three things: the messages a MessageRecorder captured, the windows
 * left on screen, and whether the shared Database connection is open. init gives every test a
 * fresh TestDb, points Session::app().DBpath at it and closes the connection. cleanup deletes
 * every top-level window whose name starts with frm before it drops that database, so no window
 * from one test reaches the next.
 */
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/AdminLogin.h"
#include "maint/ui/AdminLoginDialog.h"
#include "maint/ui/MaintenanceWindows.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

using namespace vrmx;

namespace {

// Returns the first visible top-level widget with this object name, or nullptr. A hidden window
// that still exists does not count, so a closed window that is not yet deleted reads as absent.
QWidget* openWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Counts the visible top-level widgets with this name. The bool of the comparison adds as 0 or 1,
// so a duplicated window shows as a count above one.
int openCount(const QString& name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->objectName() == name && w->isVisible();
    return n;
}

QString storedAdmin()
{
    // Reads the administrator's stored password column through db::scalar. The caller must open
    // the Database first, because the tests keep it closed otherwise.
    return db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = '管理员'")).toString();
}

} // namespace

class TestMaintLogin : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The appearance and the maintenance window registrations must be
    // in place before any window is looked up by name.
    void initTestCase()
    {
        vrmx::ui::applyAppearance();
        app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
    }
    void init()
    {
        // A new TestDb for each test, so a changed password or a deleted row never carries into
        // another test.
        m_db = std::make_unique<test::TestDb>();
        Session::app().DBpath = m_db->path();
        // The tool keeps the file closed between operations.
        Database::instance().close();
    }
    void cleanup()
    {
        // Pointers that stay safe when a window takes its own top-level
        // children (the main window's menu) with it.
        QList<QPointer<QWidget>> open;
        // The windows are collected first because deleting one window can take others with it
        // while topLevelWidgets is being walked. QPointer turns any already deleted window into
        // null, and deleting null does nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QLatin1String("frm")))
                open << w;
        for (const QPointer<QWidget>& w : open)
            delete w.data();
        // The database is dropped only after the windows that may still use it.
        m_db.reset();
    }

    void layout()
    {
        QWidget* w = maint::ui::showModeless(QStringLiteral("frm登录系统"));
        auto* login = dynamic_cast<maint::ui::AdminLoginDialog*>(w);
        QVERIFY(login);
        QVERIFY(QTest::qWaitForWindowActive(login));
        QCOMPARE(login->windowTitle(), QStringLiteral("登录vrmxmaint"));
        QCOMPARE(login->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("请输入管理员密码："));
        QCOMPARE(login->passwordBox()->echoMode(), QLineEdit::Password);
        auto* ok = login->findChild<QPushButton*>(QStringLiteral("Command1"));
        auto* cancel = login->findChild<QPushButton*>(QStringLiteral("Command2"));
        QCOMPARE(ok->text(), QStringLiteral("确定 [&Y]"));
        QCOMPARE(cancel->text(), QStringLiteral("取消 [&C]"));
        // The password box must hold focus on opening. The loop then presses Tab three times and
        // expects the order OK, Cancel, then back to the password box.
        QCOMPARE(QApplication::focusWidget(), login->passwordBox());
        for (QWidget* next : QList<QWidget*> { ok, cancel, login->passwordBox() }) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClicks(login->passwordBox(), QStringLiteral("abc"));
        test::screenshot(login, QStringLiteral("maint-login"));
        // Merely showing the login and typing into it must not open the database file.
        QVERIFY(!Database::instance().isOpen());
    }

    // Wrong passwords are told and may be tried without limit; the right one
    // opens the main window and closes the login.
    void wrongThenRight()
    {
        vrmx::ui::MessageRecorder messages;
        QPointer<QWidget> w = maint::ui::showModeless(QStringLiteral("frm登录系统"));
        auto* login = dynamic_cast<maint::ui::AdminLoginDialog*>(w.data());
        QVERIFY(QTest::qWaitForWindowActive(login));
        // Six wrong tries, including a case-changed word, an empty box and a quote. Each must give
        // the same exclamation message and leave both the typed text and the dialog as they were.
        for (const QString& typed : { QStringLiteral("ADMIN"), QString(), QStringLiteral("admin'"), QStringLiteral("x"),
                 QStringLiteral("y"), QStringLiteral("z") }) {
            login->passwordBox()->setText(typed);
            QTest::keyClick(login->passwordBox(), Qt::Key_Return); // 确定 is the default button
            QCOMPARE(test::last(messages), QStringLiteral("Velmora库管|密码输入错误！"));
            QCOMPARE(messages.messages.last().icon, MsgIcon::Exclamation);
            QVERIFY(login->isVisible());
            QCOMPARE(login->passwordBox()->text(), typed);
            QVERIFY(!openWindow(QStringLiteral("frmMain")));
        }
        // Exactly six messages proves that no try was dropped or doubled.
        QCOMPARE(messages.messages.size(), 6);
        login->passwordBox()->setText(test::TestDb::adminPassword());
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        // The right password adds no message. The main window opens, and QTRY_VERIFY waits for the
        // login's deferred deletion to null the QPointer.
        QCOMPARE(messages.messages.size(), 6);
        QVERIFY(openWindow(QStringLiteral("frmMain")));
        QTRY_VERIFY(!w); // closed and deleted
        QVERIFY(!Database::instance().isOpen());
    }

    void legacyPlainPasswordIsRehashed()
    {
        // The doubled quote escapes the SQL literal, so the stored plain word is Plain's. The
        // connection is closed again to match the tool's own state.
        Database::instance().open(m_db->path());
        db::exec(QStringLiteral("UPDATE 用户 SET 密码 = 'Plain''s' WHERE 用户名 = '管理员'"));
        Database::instance().close();
        QPointer<QWidget> w = maint::ui::showModeless(QStringLiteral("frm登录系统"));
        auto* login = dynamic_cast<maint::ui::AdminLoginDialog*>(w.data());
        login->passwordBox()->setText(QStringLiteral("Plain's"));
        // Calls the OK handler directly rather than clicking the button.
        login->Command1_Click();
        QVERIFY(openWindow(QStringLiteral("frmMain")));
        Database::instance().open(m_db->path());
        // After a plain-text match succeeds, the stored value must have been replaced by a hashed
        // form.
        QVERIFY(password::isHashed(storedAdmin()));
    }

    // A database that cannot be read: its description, then the data-path
    // window beside the login, which stays open.
    void unreadableDatabase_data()
    {
        // Two ways the check can fail: the file is missing, or the file opens but has no
        // administrator row.
        QTest::addColumn<QString>("fault");
        QTest::newRow("no file") << QStringLiteral("no file");
        QTest::newRow("no administrator") << QStringLiteral("no admin");
    }
    void unreadableDatabase()
    {
        QFETCH(QString, fault);
        QString expected;
        if (fault == QLatin1String("no file")) {
            // A file name that does not exist in the test folder.
            Session::app().DBpath = m_db->folder() + QStringLiteral("/没有.mdb");
        } else {
            Database::instance().open(m_db->path());
            db::exec(QStringLiteral("DELETE FROM 用户 WHERE 用户名 = '管理员'"));
            Database::instance().close();
        }
        // The expected text comes from checkAdminPassword's own DbError, so the test depends on no
        // particular wording. If nothing is thrown, expected stays empty and the next check fails.
        try {
            maint::checkAdminPassword(QString());
        } catch (const DbError& e) {
            expected = e.message();
        }
        QVERIFY(!expected.isEmpty());
        vrmx::ui::MessageRecorder messages;
        QWidget* login = maint::ui::showModeless(QStringLiteral("frm登录系统"));
        auto* ok = login->findChild<QPushButton*>(QStringLiteral("Command1"));
        // Two presses in a row. Each must add exactly one plain OK message under the tool's title,
        // keep the login shown and leave only one data-path window, so repeated failures do not
        // stack windows.
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(messages.messages.size(), press + 1);
            const vrmx::ui::Message& m = messages.messages.last();
            QCOMPARE(m.text, expected);
            QCOMPARE(m.title, QStringLiteral("vrmxmaint"));
            QCOMPARE(m.icon, MsgIcon::None);
            QCOMPARE(m.buttons, vrmx::ui::Buttons::Ok);
            QVERIFY(login->isVisible());
            QCOMPARE(openCount(QStringLiteral("frm网络设置")), 1);
            QVERIFY(!openWindow(QStringLiteral("frmMain")));
        }
        QVERIFY(!Database::instance().isOpen());
    }

    void cancelCloses()
    {
        QPointer<QWidget> login = maint::ui::showModeless(QStringLiteral("frm登录系统"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        // Cancel deletes the login and opens nothing else.
        QTRY_VERIFY(!login);
        QVERIFY(!openWindow(QStringLiteral("frmMain")));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        // A difference only in letter case counts as different. The stored row uses a quote, a
        // space and non-ASCII text. The empty row shows that an empty new password is accepted.
        QTest::newRow("different") << QStringLiteral("neu") << QStringLiteral("Neu")
                                   << QStringLiteral("您输入的密码不一致，请重新输入");
        QTest::newRow("stored") << QStringLiteral("n'eu 新") << QStringLiteral("n'eu 新")
                                << QStringLiteral("密码更新完成！");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("密码更新完成！");
    }
    void passwordChange()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        vrmx::ui::MessageRecorder messages;
        // Created through the registry with true as the third argument and owned by unique_ptr, so
        // each data row deletes its dialog.
        std::unique_ptr<QWidget> w(
            vrmx::ui::WindowRegistry::instance().create(QStringLiteral("frm修改密码"), nullptr, true));
        auto* dialog = qobject_cast<QDialog*>(w.get());
        QCOMPARE(dialog->objectName(), QStringLiteral("frm修改密码"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改管理员密码"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* box0 = dialog->findChild<QLineEdit*>(QStringLiteral("Text1(0)"));
        auto* box1 = dialog->findChild<QLineEdit*>(QStringLiteral("Text1(1)"));
        box0->insert(first);
        // Return in the first box moves focus to the second box rather than submitting.
        QTest::keyClick(box0, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box1);
        box1->insert(second);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList { message });
        QCOMPARE(messages.messages[0].title, QStringLiteral("Velmora库管"));
        // Rows whose two entries match are the ones expected to store the new password.
        const bool stored = first == second;
        QCOMPARE(messages.messages[0].icon, stored ? MsgIcon::Information : MsgIcon::Exclamation);
        // On refusal the dialog stays open, focus returns to the first box and the second box
        // keeps its text.
        QCOMPARE(dialog->isVisible(), !stored);
        if (!stored) {
            QCOMPARE(QApplication::focusWidget(), box0);
            QCOMPARE(box1->text(), second);
        }
        QVERIFY(!Database::instance().isOpen());
        // Exactly one of the new and old passwords must pass afterwards: the new one when it was
        // stored, the TestDb default when it was refused. Both checks run with the connection
        // closed.
        QCOMPARE(maint::checkAdminPassword(first), stored);
        QCOMPARE(maint::checkAdminPassword(test::TestDb::adminPassword()), !stored);
        Database::instance().open(m_db->path());
        // Even an empty new password is stored hashed.
        QVERIFY(password::isHashed(storedAdmin()));
    }

private:
    // Replaced in init and reset in cleanup, after the windows are gone.
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_MAIN(TestMaintLogin)
#include "TestMaintLogin.moc"
