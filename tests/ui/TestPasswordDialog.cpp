/*
 * Tests the password dialog against a test database. Before each test, `init` makes a fresh
 * database holding the user O'Neil, sets O'Neil's password to "alt" and names O'Neil in the
 * session. `change` types into both entries, clicks `Command1` and checks the recorded message,
 * whether the dialog closed and what was stored. It also checks that the administrator's password
 * never changes and that a stored new password lets O'Neil log in. Other tests cover `Command2`,
 * the window's title and size, and how Return and focus move between the controls.
 */
#include "core/Database.h"
#include "core/Login.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/Startup.h"
#include "support/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vrmx;

namespace {

// The password column is read with a bound parameter, so the apostrophe in O'Neil needs no quoting
// here.
QString stored(const QString& user)
{
    return db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = ?"), {user}).toString();
}

} // namespace

class TestPasswordDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::applyAppearance(); }

    // Each test gets its own database, and cleanup drops it, so a password changed by one row
    // never carries into the next.
    void init()
    {
        m_db = std::make_unique<test::TestDb>();
        m_db->user(QStringLiteral("O'Neil"));
        login::setPassword(QStringLiteral("O'Neil"), QStringLiteral("alt"));
        Session::app().YHname = QStringLiteral("O'Neil");
    }
    void cleanup() { m_db.reset(); }

    // "differ in letter case" shows the two entries are compared case-sensitively. Change mode
    // takes two empty entries, while FirstPassword refuses them.
    void change_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        const int change = int(ui::PasswordDialog::Mode::Change);
        const int initial = int(ui::PasswordDialog::Mode::FirstPassword);
        QTest::newRow("equal entries") << change << QStringLiteral("Neu'pw") << QStringLiteral("Neu'pw")
                                       << QStringLiteral("密码更新完成！") << true;
        QTest::newRow("differ in letter case") << change << QStringLiteral("Neu") << QStringLiteral("neu")
                                               << QStringLiteral("您输入的密码不一致，请重新输入") << false;
        QTest::newRow("two empty entries") << change << QString() << QString() << QStringLiteral("密码更新完成！") << true;
        QTest::newRow("first password, empty") << initial << QString() << QString() << QStringLiteral("密码不能为空！")
                                                << false;
        QTest::newRow("first password") << initial << QStringLiteral("a") << QStringLiteral("a")
                                        << QStringLiteral("密码更新完成！") << true;
    }
    void change()
    {
        QFETCH(int, mode);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        // The administrator's password is read first, to show that the dialog writes only the
        // named user's row.
        const QString adminBefore = stored(QStringLiteral("管理员"));
        const QString before = stored(QStringLiteral("O'Neil"));
        ui::PasswordDialog dialog(QStringLiteral("O'Neil"), ui::PasswordDialog::Mode(mode));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(dialog.entry(0), first);
        QTest::keyClicks(dialog.entry(1), second);
        // The recorder is made after typing and before the click, so it holds only what the click
        // shows.
        ui::MessageRecorder messages;
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora库管"));
        QCOMPARE(messages.messages.first().icon, changed ? MsgIcon::Information : MsgIcon::Exclamation);
        // An accepted pair closes the dialog; a refused pair leaves it open for another try.
        QCOMPARE(dialog.isVisible(), !changed);
        QCOMPARE(stored(QStringLiteral("管理员")), adminBefore);
        if (!changed) {
            QCOMPARE(stored(QStringLiteral("O'Neil")), before);
            QCOMPARE(dialog.entry(1)->text(), second);
            // QTRY_ polls the event loop, since focus and selection need not be in place when the
            // click returns.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.entry(0)));
            QTRY_COMPARE(dialog.entry(0)->selectedText(), first);
            return;
        }
        // The stored value is a hash rather than the typed text, yet the gate admits the typed
        // text, for example "Neu'pw", or an empty password for the empty row.
        QVERIFY(password::isHashed(stored(QStringLiteral("O'Neil"))));
        login::Gate gate;
        QCOMPARE(gate.attempt(QStringLiteral("O'Neil"), first), login::Outcome::Admitted);
    }

    void cancelChangesNothing()
    {
        const QString before = stored(QStringLiteral("O'Neil"));
        ui::PasswordDialog dialog;
        dialog.show();
        dialog.entry(0)->setText(QStringLiteral("x"));
        dialog.entry(1)->setText(QStringLiteral("x"));
        // Cancel closes the dialog without storing anything, even with two matching entries.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stored(QStringLiteral("O'Neil")), before);
    }

    void enterMovesOnAndFocusSelects()
    {
        ui::PasswordDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改密码"));
        QCOMPARE(dialog.size(), QSize(312, 132));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        test::screenshot(&dialog, QStringLiteral("password"));
        dialog.entry(0)->setFocus();
        ui::MessageRecorder messages;
        QTest::keyClicks(dialog.entry(0), QStringLiteral("ab"));
        // Return moves focus on rather than submitting: after Return in the second entry the focus
        // is on `Command1`, and no message has appeared.
        QTest::keyClick(dialog.entry(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.entry(1)));
        QTest::keyClick(dialog.entry(1), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QPushButton*>(QStringLiteral("Command1")));
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(dialog.isVisible());
        dialog.entry(0)->setFocus();
        // Giving the first entry focus again selects all of its text, "ab".
        QTRY_COMPARE(dialog.entry(0)->selectedText(), QStringLiteral("ab"));
    }

private:
    // Owns the per-test database; it is reset in cleanup.
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_MAIN(TestPasswordDialog)
#include "TestPasswordDialog.moc"
