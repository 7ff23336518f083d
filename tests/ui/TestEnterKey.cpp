// Enter at the keyboard in the windows of each family: in a text box, a
// drop-down or an editable drop-down it moves on as Tab does; on a focused
// button it presses that button, never the window's default one. F4 and
// Alt+Down are the keys that open a list.
#include "core/Commands.h"
#include "core/Login.h"
#include "core/Session.h"
#include "core/ui/CompanyNameDialog.h"
#include "core/ui/EnterKey.h"
#include "core/ui/LoginDialog.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/WindowRegistry.h"
#include "masterdata/ui/GoodsEditor.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "masterdata/ui/GoodsSearchDialog.h"
#include "masterdata/ui/PartnerDialogs.h"
#include "masterdata/ui/PartnerWindow.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using namespace vrmx;
using vrmx::ui::Answer;
using vrmx::ui::MessageRecorder;

namespace {

struct Opened {
    std::unique_ptr<QWidget> owner; // what the window needs open behind it
    QPointer<QWidget> window;
};

using Opener = std::function<Opened(bool editing)>;

Opened alone(QWidget* w)
{
    return Opened { std::unique_ptr<QWidget>(w), w };
}

// The windows, editing (with 添加 pressed where the window has one) or browsing.
Opener opener(const QString& name)
{
    if (name == QStringLiteral("frm来往单位"))
        return [](bool editing) {
            auto* w = new masterdata::ui::PartnerWindow;
            w->show();
            if (editing)
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdAdd")), Qt::LeftButton);
            return alone(w);
        };
    if (name == QStringLiteral("Frm来往单位查询"))
        return [](bool) {
            auto* partners = new masterdata::ui::PartnerWindow;
            return Opened { std::unique_ptr<QWidget>(partners), new masterdata::ui::PartnerQueryDialog(partners) };
        };
    if (name == QStringLiteral("frm货品查找"))
        return [](bool) {
            auto* list = new masterdata::ui::GoodsListWindow;
            return Opened { std::unique_ptr<QWidget>(list), new masterdata::ui::GoodsSearchDialog(list) };
        };
    if (name == QStringLiteral("frm货品编辑"))
        return [](bool) {
            return alone(new masterdata::ui::GoodsEditor(masterdata::ui::GoodsEditor::Mode::Add, QString()));
        };
    if (name == QStringLiteral("frm登录"))
        return [](bool) {
            static login::Gate gate;
            return alone(new vrmx::ui::LoginDialog(gate));
        };
    if (name == QStringLiteral("frm修改密码"))
        return [](bool) { return alone(new vrmx::ui::PasswordDialog); };
    if (name == QStringLiteral("frm公司名称"))
        return [](bool) { return alone(new vrmx::ui::CompanyNameDialog); };
    return [name](bool editing) {
        QWidget* w = vrmx::ui::WindowRegistry::instance().create(name, nullptr, true);
        w->show();
        if (auto* add = w->findChild<QPushButton*>(QStringLiteral("CmdAdd")); add && editing)
            QTest::mouseClick(add, Qt::LeftButton);
        return alone(w);
    };
}

Opened show(const QString& name, bool editing)
{
    Opened o = opener(name)(editing);
    o.window->show();
    o.window->activateWindow();
    if (!QTest::qWaitForWindowActive(o.window))
        qWarning("window not active");
    return o;
}

QWidget* control(QWidget* window, const QString& name)
{
    return window->findChild<QWidget*>(name);
}

} // namespace

class TestEnterKey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::registerAllWindows(); }
    void init() { Session::app().YHname = Session::adminName(); }

    void enterMovesOn_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("partner category (editable drop-down)") << "frm来往单位"
                                                               << "Cmb类别"
                                                               << "Txt名称";
        QTest::newRow("partner phone") << "frm来往单位"
                                       << "Text6"
                                       << "Text5";
        QTest::newRow("partner query column (drop-down)") << "Frm来往单位查询"
                                                          << "Combo1"
                                                          << "Text1";
        QTest::newRow("goods search category (editable drop-down)") << "frm货品查找"
                                                                    << "Combo1"
                                                                    << "Command1";
        QTest::newRow("goods editor category") << "frm货品编辑"
                                               << "Combo1_0"
                                               << "Text1_0";
        QTest::newRow("goods editor unit") << "frm货品编辑"
                                           << "Combo1_1"
                                           << "Text1_2";
        QTest::newRow("goods editor code") << "frm货品编辑"
                                           << "Text1_0"
                                           << "Combo1_1";
        QTest::newRow("new password") << "frm修改密码"
                                      << "Text1(0)"
                                      << "Text1(1)";
        QTest::newRow("password confirmation") << "frm修改密码"
                                               << "Text1(1)"
                                               << "Command1";
        QTest::newRow("warehouse name") << "frm仓库资料"
                                        << "Text1"
                                        << "Text2";
        QTest::newRow("category name") << "frm货品类别"
                                       << "Text1"
                                       << "Command5";
    }
    void enterMovesOn()
    {
        QFETCH(QString, window);
        QFETCH(QString, from);
        QFETCH(QString, to);
        test::TestDb t;
        MessageRecorder messages;
        vrmx::ui::ModalRecorder modals;
        const Opened o = show(window, true);
        QWidget* start = control(o.window, from);
        QVERIFY(start);
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), from);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), to);
        QVERIFY(o.window);
        QVERIFY(o.window->isVisible());
        QCOMPARE(modals.shown.size(), 0);
    }

    // Enter on a focused button does what a click on it does; the window's
    // default button (添加 in the lists) stays untouched.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message"); // what the press shows; "" when it closes the window
        QTest::newRow("partner query 执行") << "Frm来往单位查询"
                                            << "CMDOK"
                                            << "请输入查询项目名称";
        QTest::newRow("password 确定") << "frm修改密码"
                                       << "Command1"
                                       << "您输入的密码不一致，请重新输入";
        QTest::newRow("company name 取消") << "frm公司名称"
                                           << "Command2"
                                           << "";
        QTest::newRow("goods search 退出") << "frm货品查找"
                                           << "Command2"
                                           << "";
        QTest::newRow("category list 关闭") << "frm货品类别"
                                            << "Command4"
                                            << "要关闭货品类别窗口吗？";
        QTest::newRow("partner window 退出") << "frm来往单位"
                                             << "Cmdexit"
                                             << "";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, message);
        test::TestDb t;
        MessageRecorder messages;
        messages.answers = { vrmx::ui::Answer::Cancel };
        vrmx::ui::ModalRecorder modals;
        const Opened o = show(window, false);
        if (auto* fields = control(o.window, QStringLiteral("Text1(0)"))) {
            static_cast<QLineEdit*>(fields)->setText(QStringLiteral("a"));
            control(o.window, QStringLiteral("Text1(1)"))->setProperty("text", QStringLiteral("b"));
        }
        QWidget* b = control(o.window, button);
        QVERIFY(b);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        if (message.isEmpty()) {
            QVERIFY(!o.window || !o.window->isVisible());
        } else {
            QCOMPARE(messages.texts(), QStringList { message });
            QVERIFY(o.window->isVisible());
        }
    }

    // No button takes Enter unless its window makes it the default one
    // (the login's 确定, the lists' 添加): Qt's auto-default buttons of a
    // dialog, which took Enter in a field or a grid, are off in every window
    // a command opens and in the dialogs those windows open.
    void onlyTheDefaultButtonTakesEnter()
    {
        test::TestDb t;
        MessageRecorder messages;
        vrmx::ui::ModalRecorder modals;
        const QHash<QString, QStringList> defaults {
            { QStringLiteral("frm登录"), { QStringLiteral("CMDOK") } },
            { QStringLiteral("frm来往单位"), { QStringLiteral("CmdAdd") } },
            { QStringLiteral("frm仓库资料"), { QStringLiteral("CmdAdd") } },
            { QStringLiteral("frm货品类别"), { QStringLiteral("CmdAdd") } },
            { QStringLiteral("frm计量单位"), { QStringLiteral("CmdAdd") } },
            { QStringLiteral("frm部门资料"), { QStringLiteral("CmdAdd") } },
        };
        QStringList windows { QStringLiteral("frm登录"), QStringLiteral("frm货品编辑"), QStringLiteral("Frm来往单位查询"),
            QStringLiteral("frm货品查找") };
        for (const commands::Command& c : commands::all())
            if (c.action == commands::Action::OpenWindow && c.show != commands::Show::Child && !windows.contains(c.window))
                windows << c.window;
        QVERIFY(windows.contains(QStringLiteral("frm采购收货")));
        for (const QString& name : windows) {
            const Opened o = show(name, false);
            QVERIFY(o.window);
            QStringList takesEnter;
            for (const QPushButton* b : o.window->findChildren<QPushButton*>())
                if (b->isDefault() || b->autoDefault())
                    takesEnter << b->objectName();
            QVERIFY2(takesEnter == defaults.value(name), qPrintable(name + QLatin1Char(':') + takesEnter.join(QLatin1Char(' '))));
        }
    }

    // Ctrl+F4 closes the window the focus is in as its close box does: a
    // document being entered stays open with its lines, a list asks its
    // question first, a window in browse closes.
    void ctrlF4ClosesAsTheCloseBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("document in browse") << "frm采购收货" << false << int(Answer::Ok) << "" << true;
        QTest::newRow("document with a line entered") << "frm采购收货" << true << int(Answer::Ok) << "" << false;
        QTest::newRow("warehouse list, OK") << "frm仓库资料" << false << int(Answer::Ok) << "要关闭仓库资料吗？" << true;
        QTest::newRow("warehouse list, cancel")
            << "frm仓库资料" << false << int(Answer::Cancel) << "要关闭仓库资料吗？" << false;
        QTest::newRow("goods editor") << "frm货品编辑" << true << int(Answer::Ok) << "" << true;
    }
    void ctrlF4ClosesAsTheCloseBox()
    {
        QFETCH(QString, window);
        QFETCH(bool, editing);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(bool, closes);
        test::TestDb t;
        t.warehouse(QStringLiteral("一号仓"));
        t.goods(QStringLiteral("G1"), QStringLiteral("货品一"));
        MessageRecorder messages;
        messages.answers = { Answer(answer) };
        vrmx::ui::ModalRecorder modals;
        const Opened o = show(window, false);
        QTableWidget* lines = nullptr;
        if (editing && window == QStringLiteral("frm采购收货")) {
            QTest::mouseClick(o.window->findChild<QPushButton*>(QStringLiteral("CMD新增")), Qt::LeftButton);
            lines = o.window->findChild<QTableWidget*>(QStringLiteral("MSF"));
            lines->setItem(0, 0, new QTableWidgetItem(QStringLiteral("G1")));
        }
        QWidget* focus = o.window->focusWidget() ? o.window->focusWidget() : o.window.data();
        QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(messages.texts(), asked.isEmpty() ? QStringList() : QStringList { asked });
        QCOMPARE(!o.window || !o.window->isVisible(), closes);
        if (lines)
            QCOMPARE(lines->item(0, 0)->text(), QStringLiteral("G1"));
    }

    // F4 and Alt+Down open a list, as in a drop-down; nothing else does.
    void listKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << true;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
        QTest::newRow("Alt+Down on the keypad")
            << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << false;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    }
    void listKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        const QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(vrmx::ui::opensList(&press), opens);
        const QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!vrmx::ui::opensList(&release));
    }
};

QTEST_MAIN(TestEnterKey)
#include "TestEnterKey.moc"
