/*
 * Tests the login dialog against a fresh test database holding 张三, whose password is "zs", and 新人,
 * who has none. The checks cover the dialog's fixed layout and Tab order, runs of OK presses with
 * the message boxes they raise, rejecting through 取消 or Esc, and a first login that must set a
 * password. init builds a new database before each test function and cleanup drops it. init also
 * clears the session's user name, so Session::app().YHname afterwards shows who, if anyone, got
 * in.
 */
#include "core/Database.h"
#include "core/Login.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/ui/LoginDialog.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "support/ui/UiTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vrmx;

namespace {

// One OK press: the name chosen in the user list (empty for none) and what is typed as the
// password.
struct Attempt {
    QString user;
    QString typed;
};

} // namespace

// Lets QList<Attempt> serve as a QTest data column in presses_data.
Q_DECLARE_METATYPE(QList<Attempt>)

class TestLoginDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::applyAppearance(); }

    void init()
    {
        // Each test function gets its own database, so passwords set by firstPassword do not carry
        // over into later tests.
        m_db = std::make_unique<test::TestDb>();
        m_db->user(QStringLiteral("张三"));
        login::setPassword(QStringLiteral("张三"), QStringLiteral("zs"));
        // firstPassword and the "no password set" row of presses both depend on this user having
        // no password.
        m_db->user(QStringLiteral("新人"));  // no password yet
        // Cleared so that a test that never logs in compares YHname against an empty string.
        Session::app().YHname.clear();
    }
    void cleanup() { m_db.reset(); }

    void layout()
    {
        login::Gate gate;
        ui::LoginDialog dialog(gate);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("用户登录"));
        QCOMPARE(dialog.size(), QSize(296, 135));
        // Three entries: the two users added in init and one more that the test database already
        // holds.
        QCOMPARE(dialog.userList()->count(), 3);
        // Nothing is chosen at first, which the "no user chosen" row relies on.
        QCOMPARE(dialog.userList()->currentIndex(), -1);
        QVERIFY(!dialog.userList()->isEditable());
        QCOMPARE(dialog.passwordBox()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label1"))->buddy(), dialog.userList());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->buddy(), dialog.passwordBox());
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("CMDOK"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("CMDCancel"));
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("确定(&Y)"));
        QCOMPARE(cancel->text(), QStringLiteral("取消(&C)"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.userList());
        // Tab leads from the user list to the password box, then to 取消, then to 确定, and wraps back
        // to the list, four presses in all.
        const QList<QWidget*> order{dialog.passwordBox(), cancel, ok, dialog.userList()};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        test::screenshot(&dialog, QStringLiteral("login"));
    }

    // A run of OK presses: the messages shown and whether the login ends.
    void presses_data()
    {
        QTest::addColumn<QList<Attempt>>("attempts");
        QTest::addColumn<QStringList>("titles");
        // For any other value the dialog must be closed with that QDialog result.
        QTest::addColumn<int>("result");  // -1: still open
        QTest::addColumn<QString>("loggedIn");
        const QString wrong = QStringLiteral("登录错误");
        QTest::newRow("no user chosen") << QList<Attempt>{{QString(), QStringLiteral("zs")}}
                                        << QStringList{QStringLiteral("选择用户")} << -1 << QString();
        QTest::newRow("right password") << QList<Attempt>{{QStringLiteral("张三"), QStringLiteral("zs")}} << QStringList{}
                                        << int(QDialog::Accepted) << QStringLiteral("张三");
        QTest::newRow("wrong password") << QList<Attempt>{{QStringLiteral("张三"), QStringLiteral("x")}}
                                        << QStringList{wrong} << -1 << QString();
        QTest::newRow("two wrong, then right")
            << QList<Attempt>{{QStringLiteral("张三"), QStringLiteral("x")},
                              {QStringLiteral("张三"), QStringLiteral("y")},
                              {QStringLiteral("张三"), QStringLiteral("zs")}}
            << QStringList{wrong, wrong} << int(QDialog::Accepted) << QStringLiteral("张三");
        // The failures count across users, so a wrong try for 管理员 still adds to 张三's. The third
        // failure shows a different title, and the dialog is rejected.
        QTest::newRow("three wrong") << QList<Attempt>{{QStringLiteral("张三"), QStringLiteral("x")},
                                                       {QStringLiteral("管理员"), QStringLiteral("y")},
                                                       {QStringLiteral("张三"), QStringLiteral("z")}}
                                     << QStringList{wrong, wrong, QStringLiteral("登录错误！")} << int(QDialog::Rejected)
                                     << QString();
        // With no password stored, any typed text counts as wrong; only an empty entry lets 新人 in
        // (see firstPassword).
        QTest::newRow("no password set, something typed")
            << QList<Attempt>{{QStringLiteral("新人"), QStringLiteral("x")}} << QStringList{wrong} << -1 << QString();
    }
    void presses()
    {
        QFETCH(QList<Attempt>, attempts);
        QFETCH(QStringList, titles);
        QFETCH(int, result);
        QFETCH(QString, loggedIn);
        login::Gate gate;
        ui::LoginDialog dialog(gate);
        dialog.show();
        // Collects every message shown from here on, so the test can read each one's title, text
        // and icon after the presses.
        ui::MessageRecorder messages;
        for (const Attempt& a : attempts) {
            // An empty name matches no entry, so findText gives -1 and setCurrentIndex(-1) leaves
            // no user chosen.
            dialog.userList()->setCurrentIndex(dialog.userList()->findText(a.user));
            dialog.passwordBox()->setText(a.typed);
            QTest::keyClick(dialog.passwordBox(), Qt::Key_Return);  // OK is the default button
        }
        QStringList shownTitles;
        for (const ui::Message& m : messages.messages)
            shownTitles << m.title;
        QCOMPARE(shownTitles, titles);
        // Only the last message's text and icon are checked; the titles above already pin the
        // earlier ones.
        if (!titles.isEmpty()) {
            const QString& last = titles.last();
            const ui::Message& m = messages.messages.last();
            if (last == QStringLiteral("选择用户")) {
                QCOMPARE(m.text, QStringLiteral("请选择用户！"));
                QCOMPARE(m.icon, MsgIcon::Information);
            } else if (last == QStringLiteral("登录错误")) {
                QCOMPARE(m.text, QStringLiteral("密码错误！请重新输入。"));
                QCOMPARE(m.icon, MsgIcon::Exclamation);
                // After a wrong password the typed text stays in the box rather than being
                // cleared.
                QCOMPARE(dialog.passwordBox()->text(), attempts.last().typed);
            } else {
                QCOMPARE(m.text, QStringLiteral("输入错误超过三次你无权使用本系统！"));
                QCOMPARE(m.icon, MsgIcon::Exclamation);
            }
        }
        if (result < 0) {
            QVERIFY(dialog.isVisible());
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), result);
        }
        QCOMPARE(Session::app().YHname, loggedIn);
    }

    void cancelAndEscapeEndTheLogin_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscapeEndTheLogin()
    {
        QFETCH(bool, escape);
        login::Gate gate;
        ui::LoginDialog dialog(gate);
        dialog.show();
        if (escape)
            QTest::keyClick(dialog.passwordBox(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CMDCancel")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // A user without a password enters with an empty entry and sets one at once.
    void firstPassword_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("result");
        QTest::newRow("password set") << true << int(QDialog::Accepted);
        QTest::newRow("cancelled") << false << int(QDialog::Rejected);
    }
    void firstPassword()
    {
        QFETCH(bool, set);
        QFETCH(int, result);
        login::Gate gate;
        ui::LoginDialog dialog(gate);
        dialog.show();
        ui::MessageRecorder messages;
        // Each modal window opened while this recorder lives is named in names() and handed to
        // onModal, which acts in the user's place.
        ui::ModalRecorder modals;
        modals.onModal = [set](QWidget* w) {
            if (!set) {
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
                return;
            }
            // Both entry boxes get the same new password, the second confirming the first. The
            // quote checks that it is stored as typed.
            for (int i = 0; i < 2; ++i)
                w->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i))->setText(QStringLiteral("neu'1"));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        };
        // The password box stays empty, the entry a user without a password logs in with.
        dialog.userList()->setCurrentIndex(dialog.userList()->findText(QStringLiteral("新人")));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CMDOK")), Qt::LeftButton);
        // Exactly one modal opens, the password window, whether it is then confirmed or cancelled.
        QCOMPARE(modals.names(), QStringList{QStringLiteral("frm修改密码")});
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
        // The stored password is read straight from the 用户 table, not through the login code.
        const QVariant stored = db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = '新人'"));
        if (set) {
            QCOMPARE(Session::app().YHname, QStringLiteral("新人"));
            QCOMPARE(password::verify(QStringLiteral("neu'1"), stored.toString()), password::Result::Match);
        } else {
            QVERIFY(Session::app().YHname.isEmpty());
            // Cancelling the new password both ends the login and leaves 新人 without a password.
            QVERIFY(!password::isSet(stored));
        }
    }

private:
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_MAIN(TestLoginDialog)
#include "TestLoginDialog.moc"
