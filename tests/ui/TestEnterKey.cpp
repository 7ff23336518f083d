// Enter at the keyboard in the windows of each family: where the window has a
// default button Enter presses it; elsewhere, in a text box, a drop-down, an
// editable drop-down, a date box, an option button or a check box, it moves
// on as Tab does; on a focused button it presses that button, never the
// window's default one; a list keeps its own Enter and the focus. F4 and
// Alt+Down are the keys that open a list. An access key that two buttons
// share moves the focus between them, a check box's focuses and toggles it.
#include "core/Session.h"
#include "core/ui/EnterKey.h"
#include "core/ui/LedgerChoiceDialog.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "support/ui/CommandWindows.h"
#include "support/ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace vrmx;
using vrmx::ui::Answer;
using vrmx::ui::MessageRecorder;

namespace {

using Opened = test::OpenedWindow;

Opened show(const QString& name, bool editing)
{
    return test::openWindow(name, editing);
}

QWidget* control(QWidget* window, const QString& name)
{
    return window->findChild<QWidget*>(name);
}

// The default button of each window that has one; no other window has one.
const QHash<QString, QString>& defaults()
{
    static const QHash<QString, QString> buttons {
        { QStringLiteral("frm登录"), QStringLiteral("CMDOK") },
        { QStringLiteral("frm来往单位"), QStringLiteral("CmdAdd") },
        { QStringLiteral("frm仓库资料"), QStringLiteral("CmdAdd") },
        { QStringLiteral("frm货品类别"), QStringLiteral("CmdAdd") },
        { QStringLiteral("frm计量单位"), QStringLiteral("CmdAdd") },
        { QStringLiteral("frm部门资料"), QStringLiteral("CmdAdd") },
    };
    return buttons;
}

// The kind of field a control is, as Enter treats it; empty for other controls.
QString kindOf(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(parent)
        && !qobject_cast<const QAbstractSpinBox*>(parent))
        return QStringLiteral("text box");
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable() ? QStringLiteral("editable drop-down") : QStringLiteral("drop-down");
    if (qobject_cast<const QDateEdit*>(w))
        return QStringLiteral("date box");
    if (qobject_cast<const QRadioButton*>(w))
        return QStringLiteral("option button");
    if (qobject_cast<const QCheckBox*>(w))
        return QStringLiteral("check box");
    if (qobject_cast<const QAbstractItemView*>(w))
        return QStringLiteral("list");
    return QString();
}

// The first field of each kind that Tab reaches in the window, by kind.
QMap<QString, QWidget*> fieldsByKind(QWidget* window)
{
    QMap<QString, QWidget*> fields;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || w->window() != window || !w->isVisible() || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const QString kind = kindOf(w);
        if (!kind.isEmpty() && !fields.contains(kind))
            fields.insert(kind, w);
    }
    return fields;
}

QWidget* focusIn(const QWidget* window)
{
    return window->window()->focusWidget();
}

QString nameOf(const QWidget* w)
{
    return w ? QStringLiteral("%1 %2").arg(QString::fromUtf8(w->metaObject()->className()), w->objectName())
             : QStringLiteral("nothing");
}

// Focuses a field as Tab does; a date box on its first part (day, month or year).
void focus(QWidget* field)
{
    field->setFocus(Qt::TabFocusReason);
    if (auto* date = qobject_cast<QDateEdit*>(field))
        date->setCurrentSectionIndex(0);
}

// Where Tab goes from a field (a date box is left whole, from its first part).
QWidget* tabFrom(QWidget* field)
{
    focus(field);
    QTest::keyClick(field, Qt::Key_Tab);
    return focusIn(field);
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
        QTest::addColumn<QString>("opens"); // the window the press opens, if any
        QTest::newRow("partner query 执行") << "Frm来往单位查询"
                                            << "CMDOK"
                                            << "请输入查询项目名称"
                                            << "";
        QTest::newRow("password 确定") << "frm修改密码"
                                       << "Command1"
                                       << "您输入的密码不一致，请重新输入"
                                       << "";
        QTest::newRow("company name 取消") << "frm公司名称"
                                           << "Command2"
                                           << ""
                                           << "";
        QTest::newRow("goods search 退出") << "frm货品查找"
                                           << "Command2"
                                           << ""
                                           << "";
        QTest::newRow("category list 关闭") << "frm货品类别"
                                            << "Command4"
                                            << "要关闭货品类别窗口吗？"
                                            << "";
        QTest::newRow("partner window 退出") << "frm来往单位"
                                             << "Cmdexit"
                                             << ""
                                             << "";
        QTest::newRow("goods list 查找, a tool button") << "frm货品列表"
                                                        << "CMDquery"
                                                        << ""
                                                        << "frm货品查找";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, opens);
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
        if (!opens.isEmpty()) {
            QCOMPARE(modals.names(), QStringList { opens });
            QVERIFY(o.window->isVisible());
        } else if (message.isEmpty()) {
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
        const QStringList windows = test::commandWindows(false);
        QVERIFY(windows.contains(QStringLiteral("frm采购收货")));
        for (const QString& name : windows) {
            const Opened o = show(name, false);
            QVERIFY(o.window);
            QStringList takesEnter;
            for (const QPushButton* b : o.window->findChildren<QPushButton*>())
                if (b->isDefault() || b->autoDefault())
                    takesEnter << b->objectName();
            const QStringList expected
                = defaults().contains(name) ? QStringList { defaults().value(name) } : QStringList();
            QVERIFY2(takesEnter == expected, qPrintable(name + QLatin1Char(':') + takesEnter.join(QLatin1Char(' '))));
        }
    }

    // Enter on each kind of field of every window a command opens, browsing
    // and (where the window has 添加 or 新增) editing, in a fresh window each
    // time: where the window shows its default button, Enter presses it;
    // elsewhere it moves the focus on to where Tab goes from the field; a
    // list or grid keeps its own Enter and the focus: it activates its
    // current row (none in an empty one), opens a cell editor over it, or in
    // a document's grid opens the goods list, or asks for the warehouse first.
    void enterOnEachKindOfField_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString& name : test::commandWindows(true))
            QTest::newRow(qPrintable(name)) << name;
    }
    void enterOnEachKindOfField()
    {
        QFETCH(QString, window);
        test::TestDb t;
        t.warehouse(QStringLiteral("一号仓"));
        t.goods(QStringLiteral("G1"), QStringLiteral("货品一"));
        t.partner(QStringLiteral("甲供应商"), QStringLiteral("供应商"));
        MessageRecorder messages;
        vrmx::ui::ModalRecorder modals;
        for (const bool editing : { false, true }) {
            QStringList kinds;
            {
                const Opened o = show(window, editing);
                if (editing && !test::addButton(o.window))
                    break;
                kinds = fieldsByKind(o.window).keys();
            }
            for (const QString& kind : kinds) {
                const QString where
                    = QStringLiteral("%1 %2, %3: ")
                          .arg(window, editing ? QStringLiteral("editing") : QStringLiteral("browsing"), kind);
                const Opened o = show(window, editing);
                QWidget* field = fieldsByKind(o.window).value(kind);
                QVERIFY2(field, qPrintable(where + QStringLiteral("gone in a fresh window")));
                auto* list = qobject_cast<QAbstractItemView*>(field);
                auto* button = o.window->findChild<QPushButton*>(defaults().value(window, QStringLiteral("-")));
                if (button && !(button->isVisible() && button->isEnabled()))
                    button = nullptr;
                QPointer<QWidget> next = button || list ? nullptr : tabFrom(field);
                focus(field);
                QVERIFY2(focusIn(field) == field, qPrintable(where + nameOf(focusIn(field))));
                std::optional<QSignalSpy> pressed;
                std::optional<QSignalSpy> activated;
                std::optional<QSignalSpy> dateChanged;
                if (button)
                    pressed.emplace(button, &QPushButton::clicked);
                if (list)
                    activated.emplace(list, &QAbstractItemView::activated);
                if (auto* date = qobject_cast<QDateEdit*>(field))
                    dateChanged.emplace(date, &QDateEdit::dateChanged);
                auto* combo = qobject_cast<QComboBox*>(field);
                const int items = combo ? combo->count() : 0;
                if (combo && combo->isEditable())
                    QTest::keyClicks(field, QStringLiteral("ab"));
                const qsizetype modalsBefore = modals.shown.size();
                const qsizetype messagesBefore = messages.messages.size();
                QTest::keyClick(field, Qt::Key_Return);
                if (button) {
                    QVERIFY2(
                        pressed->count() == 1, qPrintable(where + QStringLiteral("the default button not pressed")));
                    continue;
                }
                QVERIFY2(o.window && o.window->isVisible(), qPrintable(where + QStringLiteral("the window closed")));
                if (list) {
                    // Its own Enter opened a list or asked a question, or
                    // opened a cell editor over it, or activated its row.
                    if (modals.shown.size() > modalsBefore || messages.messages.size() > messagesBefore)
                        continue;
                    const QWidget* now = focusIn(list);
                    if (now != list) {
                        QVERIFY2(!(now->focusPolicy() & Qt::TabFocus),
                            qPrintable(where + QStringLiteral("left for ") + nameOf(now)));
                        continue;
                    }
                    QVERIFY2(activated->count() == 1 || !list->currentIndex().isValid(),
                        qPrintable(where + QStringLiteral("its row not activated")));
                    continue;
                }
                // A date box keeps its date unannounced, so nothing that follows a
                // change of date runs; a drop-down's list stays as it was.
                QVERIFY2(
                    !dateChanged || dateChanged->isEmpty(), qPrintable(where + QStringLiteral("the date announced")));
                QVERIFY2(!combo || combo->count() == items, qPrintable(where + QStringLiteral("the list extended")));
                QVERIFY2(next && next != field, qPrintable(where + QStringLiteral("Tab stays")));
                QVERIFY2(focusIn(field) == next,
                    qPrintable(where
                        + QStringLiteral("focus on %1, Tab goes to %2").arg(nameOf(focusIn(field)), nameOf(next))));
            }
        }
    }

    // A text box's own Enter runs once and is all Enter does: where it moved
    // the focus itself, the window does not move it on again; where it did
    // nothing, the window moves on.
    void aControlsOwnEnterIsAllItDoes_data()
    {
        QTest::addColumn<bool>("ownMove");
        QTest::addColumn<QString>("to");
        QTest::newRow("its Enter moves the focus to the third box") << true << "c";
        QTest::newRow("its Enter does nothing visible") << false << "b";
    }
    void aControlsOwnEnterIsAllItDoes()
    {
        QFETCH(bool, ownMove);
        QFETCH(QString, to);
        QDialog window;
        QLineEdit* boxes[3];
        for (int i = 0; i < 3; ++i) {
            boxes[i] = new QLineEdit(&window);
            boxes[i]->setObjectName(QString(QChar(u'a' + i)));
            boxes[i]->move(0, 30 * i);
        }
        auto* after = new QPushButton(QStringLiteral("d"), &window);
        after->setObjectName(QStringLiteral("d"));
        after->move(0, 90);
        int ran = 0;
        connect(boxes[0], &QLineEdit::returnPressed, &window, [&] {
            ++ran;
            if (ownMove)
                boxes[2]->setFocus(Qt::OtherFocusReason);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        boxes[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(boxes[0], Qt::Key_Return);
        QCOMPARE(ran, 1);
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        QVERIFY(window.isVisible());
    }

    // An access key that two buttons share clicks neither: each press moves
    // the focus on to the next of them, as Qt does.
    void aSharedAccessKeyMovesTheFocus()
    {
        QDialog window;
        auto* box = new QLineEdit(&window);
        auto* save = new QPushButton(QStringLiteral("保存 &S"), &window);
        auto* search = new QPushButton(QStringLiteral("查找 &S"), &window);
        save->move(0, 30);
        search->move(100, 30);
        QSignalSpy saves(save, &QAbstractButton::clicked);
        QSignalSpy searches(search, &QAbstractButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus(Qt::TabFocusReason);
        QList<QWidget*> focused;
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            focused << QApplication::focusWidget();
        }
        QVERIFY(focused[0] == save || focused[0] == search);
        QCOMPARE(focused[1], focused[0] == save ? search : save);
        QCOMPARE(focused[2], focused[0]);
        QCOMPARE(saves.count() + searches.count(), 0);
    }

    // A check box's access key gives it the focus and ticks it, or takes the
    // tick away, as Qt does: from a text box, then where the focus now is.
    void aCheckBoxsAccessKeyFocusesAndToggles()
    {
        QDialog window;
        auto* box = new QLineEdit(&window);
        auto* check = new QCheckBox(QStringLiteral("允许负库存 &N"), &window);
        check->move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus(Qt::TabFocusReason);
        for (const bool ticked : { true, false }) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), check);
            QCOMPARE(check->isChecked(), ticked);
        }
    }

    // The ledger choice opens on its first option, chosen. Enter on an option
    // moves on out of the two options to 显示 &D, keeping the choice; Enter
    // there opens the chosen ledger. Right and Left choose.
    void ledgerChoiceByEnter_data()
    {
        QTest::addColumn<QList<int>>("arrows");
        QTest::addColumn<bool>("ordinary");
        QTest::newRow("first option, untouched") << QList<int> {} << true;
        QTest::newRow("second option, Right") << QList<int> { Qt::Key_Right } << false;
        QTest::newRow("back to the first, Right and Left") << QList<int> { Qt::Key_Right, Qt::Key_Left } << true;
    }
    void ledgerChoiceByEnter()
    {
        QFETCH(QList<int>, arrows);
        QFETCH(bool, ordinary);
        test::TestDb t;
        const Opened o = show(QStringLiteral("frm选择明细表"), false);
        auto* choice = static_cast<vrmx::ui::LedgerChoiceDialog*>(o.window.data());
        QCOMPARE(QApplication::focusWidget(), control(choice, QStringLiteral("Option1(0)")));
        for (const int key : arrows)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QWidget* option = control(choice, ordinary ? QStringLiteral("Option1(0)") : QStringLiteral("Option1(1)"));
        QCOMPARE(QApplication::focusWidget(), option);
        QVERIFY(static_cast<QRadioButton*>(option)->isChecked());
        QTest::keyClick(option, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control(choice, QStringLiteral("Command1")));
        QVERIFY(choice->isVisible());
        test::screenshot(choice, QStringLiteral("ledger-choice-enter-%1").arg(ordinary ? 0 : 1));
        QCOMPARE(choice->ordinaryChosen(), ordinary);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!choice->isVisible());
        QCOMPARE(choice->result(), int(QDialog::Accepted));
        QCOMPARE(choice->ordinaryChosen(), ordinary);
    }

    // Enter in the ledger choice never does nothing: from each control in
    // turn it moves the focus on or closes the dialog (退出 &X refuses the
    // choice, 显示 &D takes it).
    void enterNeverDoesNothingInTheLedgerChoice_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to"); // "" when the dialog closes
        QTest::addColumn<int>("result");
        QTest::newRow("first option") << "Option1(0)"
                                      << "Command1" << 0;
        QTest::newRow("second option, not chosen") << "Option1(1)"
                                                   << "Command1" << 0;
        QTest::newRow("显示") << "Command1"
                              << "" << int(QDialog::Accepted);
        QTest::newRow("退出") << "Command2"
                              << "" << int(QDialog::Rejected);
    }
    void enterNeverDoesNothingInTheLedgerChoice()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, result);
        test::TestDb t;
        const Opened o = show(QStringLiteral("frm选择明细表"), false);
        auto* choice = static_cast<QDialog*>(o.window.data());
        QWidget* start = control(choice, from);
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(choice->isVisible(), !to.isEmpty());
        if (to.isEmpty())
            QCOMPARE(choice->result(), result);
        else
            QCOMPARE(QApplication::focusWidget()->objectName(), to);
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
        QTest::newRow("warehouse list, OK")
            << "frm仓库资料" << false << int(Answer::Ok) << "要关闭仓库资料吗？" << true;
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
