// The keys that move between the controls of a document window while a
// clerk stays at the keyboard: Tab, Shift+Tab, Ctrl+Tab and Ctrl+Shift+Tab
// leave the line grid (and its cell editor, once its text is accepted) for
// the next or previous control of the window's tab order, which every kind
// follows round its controls both ways, the date box one stop as the grid
// is; the buttons that switch between browse and entry leave the focus
// where Enter on them does, also when pressed by their access keys from a
// field; Esc in the grid does what it does elsewhere in the window; Ctrl+V on
// a price or quantity types the clipboard's text there; Down in the
// department box emptied by 新增 picks its first entry; a date typed and
// saved at once is saved as shown, a whole date typed after Shift+Tab goes
// in whole, and 日期's calendar drops down by F4 and Alt+Down; after 保存 or
// 取消 the grid shows its current cell and the next document's first line
// is picked from it by Enter; access keys typed in a row act in turn, each
// as it is pressed, and a held one repeats as Qt repeats it.
#include "TestAssemblySupport.h"

#include "documents/DocumentForms.h"

#include <QClipboard>
#include <QTimer>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

namespace {

const QString NotNumber = u"输入错误|请输入正确的数值！"_s;

bool assembled(const QString& type)
{
    return type == Assembly || type == Disassembly;
}

// A new document of the kind in the window it opens in, the grid's focus on
// the quantity of its first line; `user(window, messages)` works it. The
// template gets a line of goods; the assembly window built on it product P,
// whose components are its lines.
template <typename User> void adding(const QString& type, User user)
{
    const auto onTheQuantity = [](auto& d) {
        QVERIFY(d.entering());
        QVERIFY(!d.cell(1, 0).isEmpty());
        d.grid()->setFocus();
        d.grid()->setCurrentCell(0, 4);
    };
    if (assembled(type)) {
        Bench b;
        AsmWin d(type);
        start(d, b, Dong, u"P"_s);
        onTheQuantity(d);
        if (!QTest::currentTestFailed())
            user(d, b.r);
        return;
    }
    TestDb t;
    fixture(t);
    MessageRecorder r;
    DocWin d(type);
    d.click(u"CMD新增"_s);
    d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
    onTheQuantity(d);
    if (!QTest::currentTestFailed())
        user(d, r);
}

// Types on the grid's current cell: the first character opens the cell
// editor, the others go into it.
void typeOnCell(const QString& text)
{
    typeKeys(text.left(1));
    typeKeys(text.mid(1));
}

// Alt with `first`, then Alt with `second` 15 ms later, as a clerk types
// them holding Alt: sooner than the 100 ms after which Qt's own handling
// clicks an access key's button. Returns once the second has been pressed.
bool altKeysInARow(Qt::Key first, Qt::Key second)
{
    press(first, Qt::AltModifier);
    bool pressed = false;
    QTimer later;
    later.setSingleShot(true);
    later.callOnTimeout([&] {
        press(second, Qt::AltModifier);
        pressed = true;
    });
    later.start(15);
    return QTest::qWaitFor([&] { return pressed; });
}

// The controls the focus stops on as Tab (or Shift+Tab) is pressed from the
// focused one until it comes back there, one for each press.
QStringList tabRound(Qt::Key key = Qt::Key_Tab)
{
    const QString start = focusName();
    QStringList path { start };
    for (int presses = 0; presses < 80; ++presses) {
        press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        path << focusName();
        if (path.last() == start)
            break;
    }
    return path;
}

// The kind's tab order as its form lists it, without the controls Qt passes
// over as the window is now (hidden, disabled, or no tab stop).
QStringList tabStops(QWidget* window, const BusinessKind& kind)
{
    QStringList stops;
    for (const QString& name : documents::formOf(kind).headerTabOrder()) {
        const QWidget* w = window->findChild<QWidget*>(name);
        if (w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << name;
    }
    return stops;
}

// The kind's tab order from the date round to it again.
QStringList formRound(QWidget* window, const BusinessKind& kind)
{
    const QStringList stops = tabStops(window, kind);
    const qsizetype date = stops.indexOf(u"DT日期"_s);
    QStringList round = stops.mid(date) + stops.mid(0, date);
    round << u"DT日期"_s;
    return round;
}

// The control Tab goes to from `name` in the kind's tab order.
QString nextStop(QWidget* window, const BusinessKind& kind, const QString& name)
{
    const QStringList stops = tabStops(window, kind);
    return stops.isEmpty() ? QString() : stops.at((stops.indexOf(name) + 1) % stops.size());
}

// A document of the kind with two lines, stored from its window, which
// shows it in browse; `user(window, messages, begin)` works it, `begin`
// starting a new document that saves. The template's lines are G1 and G2
// from 甲仓 (to 乙客户, 一车间 or 乙仓 where the kind asks); the assembly
// window's are the components of product P.
template <typename User> void stored(const QString& type, User user)
{
    const auto save = [](auto& d, MessageRecorder& r, const std::function<void()>& begin) {
        begin();
        d.click(u"CMD保存"_s);
        QVERIFY2(d.browsing(), qPrintable(last(r)));
        QCOMPARE(d.lines(), 2);
    };
    if (assembled(type)) {
        Bench b;
        AsmWin d(type);
        const std::function<void()> begin = [&] { start(d, b, Dong, u"P"_s); };
        save(d, b.r, begin);
        if (!QTest::currentTestFailed())
            user(d, b.r, begin);
        return;
    }
    TestDb t;
    fixture(t);
    MessageRecorder r;
    DocWin d(type);
    const std::function<void()> begin = [&] {
        startNew(d);
        if (auto* department = d.get<QComboBox>(u"Cmb部门"_s))
            department->setEditText(u"一车间"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.typeInto(1, 4, u"1"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.typeInto(2, 4, u"1"_s);
    };
    save(d, r, begin);
    if (!QTest::currentTestFailed())
        user(d, r, begin);
}

} // namespace

class TestDocumentKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    void init()
    {
        Session::app().YHname = Session::adminName();
        for (const BusinessKind& k : kinds::all())
            documents::membersOf(k).SDH.clear();
    }

    // ------------------------------------------------------------ Tab out of the grid

    // Every kind while a document is entered: Tab leaves the grid for the
    // control after it in the kind's tab order and Shift+Tab comes back;
    // Shift+Tab leaves for the control before it; Ctrl+Tab and
    // Ctrl+Shift+Tab do as Tab and Shift+Tab.
    void tabLeavesTheGrid_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        for (const BusinessKind& k : kinds::all()) {
            const QString& type = k.type();
            QString next = u"TXT开单人"_s;
            QString previous = u"Txt备注"_s;
            if (type == u"领用退回"_s || type == Disassembly) {
                next = u"Txt原始单号"_s;
                previous = u"DT日期"_s;
            } else if (type == u"产品入库"_s) {
                next = u"DT日期"_s;
            } else if (type == Assembly) {
                next = u"Command1"_s;
            }
            QTest::newRow(qPrintable(type)) << type << next << previous;
        }
    }
    void tabLeavesTheGrid()
    {
        QFETCH(QString, type);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        adding(type, [&](auto& d, MessageRecorder& r) {
            const QString quantity = d.cell(1, 4);
            QCOMPARE(tabAndBackTwice(), (QStringList { next, u"MSF"_s, previous }));
            d.grid()->setFocus();
            press(Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(focusName(), next);
            d.grid()->setFocus();
            press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(focusName(), previous);
            QCOMPARE(d.cell(1, 4), quantity); // no cell was entered on the way
            QVERIFY(d.entering());
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // Tab in the open cell editor: the editor's check runs, an accepted
    // text is committed and the focus goes on from the grid, as the grid's
    // own key takes it; a refused text keeps the focus and the text in the
    // editor and the cell as it was, until it is put right.
    void tabLeavesTheCellEditor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("leavesFor");
        const int tab = Qt::Key_Tab;
        const int backtab = Qt::Key_Backtab;
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const QString purchase = u"采购收货"_s;
        QTest::newRow("purchase, Tab") << purchase << u"5"_s << tab << none << u"TXT开单人"_s;
        QTest::newRow("purchase, Shift+Tab") << purchase << u"5"_s << backtab << shift << u"Txt备注"_s;
        QTest::newRow("purchase, Ctrl+Tab") << purchase << u"5"_s << tab << ctrl << u"TXT开单人"_s;
        QTest::newRow("purchase, refused") << purchase << u"abc"_s << tab << none << u"TXT开单人"_s;
        QTest::newRow("assembly, Tab") << Assembly << u"5"_s << tab << none << u"Command1"_s;
        QTest::newRow("assembly, Ctrl+Shift+Tab") << Assembly << u"5"_s << backtab << (ctrl | shift) << u"Txt备注"_s;
        QTest::newRow("assembly, refused") << Assembly << u"abc"_s << tab << none << u"Command1"_s;
    }
    void tabLeavesTheCellEditor()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, leavesFor);
        adding(type, [&](auto& d, MessageRecorder& r) {
            const QString before = d.cell(1, 4);
            typeOnCell(typed);
            QVERIFY(d.editor()->isVisible());
            QCOMPARE(d.editor()->text(), typed);
            press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QString entered = typed;
            if (typed == u"abc"_s) {
                QCOMPARE(last(r), NotNumber);
                QCOMPARE(focusName(), u"Text1"_s);
                QVERIFY(d.editor()->isVisible());
                QCOMPARE(d.editor()->text(), typed);
                QCOMPARE(d.cell(1, 4), before);
                entered = u"8"_s;
                d.type(entered);
                press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            }
            QCOMPARE(d.cell(1, 4), entered);
            QVERIFY(!d.editor()->isVisible());
            QCOMPARE(focusName(), leavesFor);
            screenshot(&d.w, u"Tab-"_s + QString::fromUtf8(QTest::currentDataTag()));
            QCOMPARE(r.messages.size(), typed == entered ? 0 : 1);
        });
    }

    // From the date, Tab goes round the kind's controls in its form's
    // order, the grid and the date box one stop each, and back to the date;
    // Shift+Tab goes round the other way.
    void tabGoesRoundTheForm_data()
    {
        QTest::addColumn<QString>("type");
        for (const BusinessKind& k : kinds::all())
            QTest::newRow(qPrintable(k.type())) << k.type();
    }
    void tabGoesRoundTheForm()
    {
        QFETCH(QString, type);
        adding(type, [&](auto& d, MessageRecorder& r) {
            d.date()->setFocus(Qt::TabFocusReason);
            const QStringList round = formRound(&d.w, d.w.kind());
            QCOMPARE(tabRound(), round);
            QCOMPARE(tabRound(Qt::Key_Backtab), QStringList(round.crbegin(), round.crend()));
            QVERIFY(!d.cell(1, 0).isEmpty()); // the grid was passed with its lines
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // 领用退回's order leads from the date into the grid: its header is
    // reached by Tab beyond the grid.
    void returnHeaderByTab()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"领用退回"_s);
        d.click(u"CMD新增"_s);
        QCOMPARE(focusName(), u"DT日期"_s);
        QCOMPARE(tabRound(),
            (QStringList { u"DT日期"_s, u"MSF"_s, u"Txt原始单号"_s, u"CMD取消"_s, u"CMD保存"_s, u"Command3"_s,
                u"Command4"_s, u"Cmb部门"_s, u"Txt备注"_s, u"TXT开单人"_s, u"Txt仓库"_s, u"Command1"_s, u"DT日期"_s }));
        QVERIFY(d.entering());
        QVERIFY(r.messages.isEmpty());
    }

    // ------------------------------------------------------------ the date as typed

    // A date typed into 日期 and saved at once by 保存's access key, the
    // focus still in the box and a part of it open (a lone day digit waits
    // for a second one, and so does a lone month digit 1): the document is
    // saved under the date the box shows, as after Tab.
    void dateTypedAndSavedAtOnce_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("date");
        for (const QString& type : { u"采购收货"_s, Assembly }) {
            QTest::newRow(qPrintable(type + u", a lone day digit"_s))
                << type << u"2024031"_s << u"2024-03-1"_s << QDate(2024, 3, 1);
            QTest::newRow(qPrintable(type + u", a lone month digit"_s))
                << type << u"20241"_s << u"2024-1-07"_s << QDate(2024, 1, 7);
        }
    }
    void dateTypedAndSavedAtOnce()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        stored(type, [&](auto& d, MessageRecorder& r, const std::function<void()>& begin) {
            begin();
            d.date()->setFocus(Qt::TabFocusReason);
            typeKeys(typed);
            QCOMPARE(d.date()->text(), shown);
            press(Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(d.browsing());
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
            const QString number = d.number();
            QCOMPARE(number.mid(3, 10), date.toString(Qt::ISODate));
            QCOMPARE(db::scalar(u"SELECT 日期 FROM 库存业务 WHERE 单号 = ?"_s, { number }).toDate(), date);
            QCOMPARE(d.date()->date(), date);
        });
    }

    // Entered backwards, by Shift+Tab from the control after it, 日期 has
    // its year selected as from Tab: a whole date typed goes in whole, and
    // the number follows it.
    void wholeDateAfterShiftTab_data()
    {
        QTest::addColumn<QString>("type");
        for (const QString& type : { u"采购收货"_s, Assembly })
            QTest::newRow(qPrintable(type)) << type;
    }
    void wholeDateAfterShiftTab()
    {
        QFETCH(QString, type);
        adding(type, [&](auto& d, MessageRecorder& r) {
            d.get(nextStop(&d.w, d.w.kind(), u"DT日期"_s))->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusName(), u"DT日期"_s);
            typeKeys(u"20240315"_s);
            QCOMPARE(d.date()->date(), QDate(2024, 3, 15));
            QCOMPARE(d.number().mid(3, 10), u"2024-03-15"_s);
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // F4 and Alt+Down drop 日期's calendar down; the arrow keys move in it
    // while the number stays, Enter picks the day and the number follows
    // it, Esc leaves the date as it is.
    void calendarOfTheDate_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void calendarOfTheDate()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        adding(u"采购收货"_s, [&](auto& d, MessageRecorder& r) {
            d.date()->setFocus(Qt::TabFocusReason);
            const QString number = d.number();
            for (const bool pick : { false, true }) {
                press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                QWidget* popup = QApplication::activePopupWidget();
                QVERIFY(popup && popup->isVisible());
                press(Qt::Key_Up); // a week back
                QCOMPARE(d.date()->date(), Today);
                QCOMPARE(d.number(), number);
                press(pick ? Qt::Key_Return : Qt::Key_Escape);
                QVERIFY(!QApplication::activePopupWidget());
                QCOMPARE(focusName(), u"DT日期"_s);
            }
            QCOMPARE(d.date()->date(), Today.addDays(-7));
            QCOMPARE(d.number(), u"CG-2024-02-29-0001"_s);
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // ------------------------------------------------------------ the next document

    // 保存 or 取消, by its access key or by Enter on it, leaves the grid
    // with the focus and a current cell, the first line's, shown as
    // selected; 新增 by its access key, Tab on to the grid and Enter there
    // then open the goods list for the new document's first line, as in a
    // window just opened.
    void nextDocumentFromTheKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("goodsList");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("accessKey"); // 0: Enter on the button
        const struct {
            const char* tag;
            QString button;
            int accessKey;
        } buttons[] = {
            { "Alt+S", u"CMD保存"_s, Qt::Key_S },
            { "Enter on 保存", u"CMD保存"_s, 0 },
            { "Alt+C", u"CMD取消"_s, Qt::Key_C },
            { "Enter on 取消", u"CMD取消"_s, 0 },
        };
        for (const auto& [type, list] :
            { std::pair { u"采购收货"_s, u"frm所有货品"_s }, std::pair { u"销售出货"_s, u"frm分仓货品"_s } })
            for (const auto& b : buttons)
                QTest::newRow(qPrintable(type + u", "_s + QString::fromUtf8(b.tag)))
                    << type << list << b.button << b.accessKey;
    }
    void nextDocumentFromTheKeys()
    {
        QFETCH(QString, type);
        QFETCH(QString, goodsList);
        QFETCH(QString, button);
        QFETCH(int, accessKey);
        stored(type, [&](auto& d, MessageRecorder& r, const std::function<void()>& begin) {
            begin();
            if (accessKey) {
                d.get(u"Txt备注"_s)->setFocus(Qt::TabFocusReason);
                press(Qt::Key(accessKey), Qt::AltModifier);
            } else {
                d.get(button)->setFocus(Qt::TabFocusReason);
                press(Qt::Key_Return);
            }
            QTRY_VERIFY(d.browsing());
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
            QCOMPARE(focusName(), u"MSF"_s);
            const QModelIndex cell = d.grid()->currentIndex();
            QCOMPARE(cell, d.grid()->model()->index(0, 0));
            QVERIFY(d.grid()->selectionModel()->isSelected(cell));
            screenshot(&d.w, u"next-"_s + QString::fromUtf8(QTest::currentDataTag()));

            press(Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(d.entering());
            QCOMPARE(focusName(), u"DT日期"_s);
            d.w.Txt仓库().setText(East);
            if (auto* p = d.w.Txt对方单位())
                p->setText(u"乙客户"_s);
            for (int presses = 0; presses < 8 && focusName() != u"MSF"_s; ++presses)
                press(Qt::Key_Tab);
            QCOMPARE(focusName(), u"MSF"_s);
            vrmx::ui::ModalRecorder modals;
            modals.onModal = [](QWidget* w) { pickIn(w, u"G2"_s); };
            press(Qt::Key_Return);
            QCOMPARE(modals.names(), QStringList { goodsList });
            QCOMPARE(d.cell(1, 0), u"G2"_s);
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // Two access keys typed in a row, Alt held, the second 15 ms after the
    // first: each acts as it is pressed, the second on what the first left.
    // 保存 or 取消, then 新增 (in browse; entering, the key is 增行's): the
    // document is stored with its lines, or dropped, and a new one starts as
    // 新增 starts it, the focus in its date. Back in browse the document
    // shows its lines, no line added.
    void accessKeysInARow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("first");
        for (const QString& type : { u"采购收货"_s, Assembly }) {
            QTest::newRow(qPrintable(type + u", Alt+S Alt+A"_s)) << type << int(Qt::Key_S);
            QTest::newRow(qPrintable(type + u", Alt+C Alt+A"_s)) << type << int(Qt::Key_C);
        }
    }
    void accessKeysInARow()
    {
        QFETCH(QString, type);
        QFETCH(int, first);
        const bool save = first == Qt::Key_S;
        stored(type, [&](auto& d, MessageRecorder& r, const std::function<void()>& begin) {
            const QString before = d.number();
            begin();
            const QString number = d.number();
            const QString firstCode = d.cell(1, 0);
            d.get(u"Txt备注"_s)->setFocus(Qt::TabFocusReason);
            QVERIFY(altKeysInARow(Qt::Key(first), Qt::Key_A));
            // The entered lines gone and the grid empty: the new document.
            QTRY_VERIFY(d.entering() && d.cell(1, 0).isEmpty());
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
            QCOMPARE(d.lines(), 1);
            QCOMPARE(focusName(), u"DT日期"_s);

            const QString lines = u"SELECT COUNT(*) FROM 库存业务货品明细 WHERE 单号 = ?"_s;
            QCOMPARE(db::scalar(u"SELECT COUNT(*) FROM 库存业务 WHERE 单号 = ?"_s, { number }).toInt(), save ? 1 : 0);
            QCOMPARE(db::scalar(lines, { number }).toInt(), save ? 2 : 0);
            QCOMPARE(db::scalar(lines, { before }).toInt(), 2);

            press(Qt::Key_C, Qt::AltModifier);
            QVERIFY(d.browsing());
            QCOMPARE(d.number(), save ? number : before);
            QCOMPARE(d.lines(), 2);
            QCOMPARE(d.cell(1, 0), firstCode);
            QVERIFY(!d.cell(2, 0).isEmpty());
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // 增行's access key held down while a document is entered: the press
    // adds a line at once; its repeats are Qt's, which shows the button
    // pressed and adds one line a moment later, however many repeats come
    // meanwhile.
    void heldAccessKey()
    {
        adding(u"采购收货"_s, [&](auto& d, MessageRecorder& r) {
            QWidget* focus = QApplication::focusWidget();
            QPushButton* addLine = d.button(u"Command4"_s);
            QTest::keyPress(focus, Qt::Key_A, Qt::AltModifier);
            QCOMPARE(d.lines(), 2);
            for (int repeats = 0; repeats < 3; ++repeats)
                QTest::simulateEvent(focus, true, Qt::Key_A, Qt::AltModifier, u"a"_s, true);
            QTest::keyRelease(focus, Qt::Key_A, Qt::AltModifier);
            QTRY_COMPARE(d.lines(), 3);
            QVERIFY(!addLine->isDown()); // no other line to come
            QVERIFY(d.entering());
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // ------------------------------------------------------------ the focus after the buttons

    // 新增 and 修改 from a browse button, 保存 and 取消 from a field, after
    // 新增 and after 修改, each by its access key and by Enter on it: the
    // button hides the control that has the focus (its bar, or the disabled
    // header the field is in), and the focus goes on where Enter on the
    // button takes it: into the date for a new document, to the grid for an
    // edit, and back in browse to the grid. There Tab goes on to the next
    // control of the kind's tab order, and Down in the grid to the next line
    // (the first, where none is current).
    void theFocusAfterTheButton_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start"); // the button that starts the entry the button ends, if any
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("accessKey"); // the button's, or 0: Enter on the button
        QTest::addColumn<QString>("from"); // the control that has the focus when the key is pressed
        QTest::addColumn<QString>("focus");
        const struct {
            QString type;
            QString field; // a field of its header
        } kinds[] = {
            { u"采购收货"_s, u"Txt备注"_s },
            { u"销售出货"_s, u"Txt对方单位"_s },
            { u"库存盘点"_s, u"Txt原始单号"_s },
            { u"仓库调拨"_s, u"Txt仓库2"_s },
            { Assembly, u"txt数量"_s },
            { u"领用退回"_s, u"Cmb部门"_s },
        };
        const struct {
            const char* name;
            QString start;
            QString button;
            int accessKey;
            QString from; // empty: the kind's field
            QString focus; // empty: the grid
        } buttons[] = {
            { "新增", {}, u"CMD新增"_s, Qt::Key_A, u"CMD打印"_s, u"DT日期"_s },
            { "修改", {}, u"CMD修改"_s, Qt::Key_E, u"CMD打印"_s, u"MSF"_s },
            { "新增, 保存", u"CMD新增"_s, u"CMD保存"_s, Qt::Key_S, {}, {} },
            { "修改, 保存", u"CMD修改"_s, u"CMD保存"_s, Qt::Key_S, {}, {} },
            { "新增, 取消", u"CMD新增"_s, u"CMD取消"_s, Qt::Key_C, {}, {} },
            { "修改, 取消", u"CMD修改"_s, u"CMD取消"_s, Qt::Key_C, {}, {} },
        };
        for (const auto& k : kinds)
            for (const auto& b : buttons) {
                const QString from = b.from.isEmpty() ? k.field : b.from;
                const QString focus = b.focus.isEmpty() ? u"MSF"_s : b.focus;
                const QString tag = k.type + u", "_s + QString::fromUtf8(b.name);
                QTest::newRow(qPrintable(tag + u", Alt from "_s + from))
                    << k.type << b.start << b.button << b.accessKey << from << focus;
                QTest::newRow(qPrintable(tag + u", Enter"_s))
                    << k.type << b.start << b.button << 0 << b.button << focus;
            }
    }
    void theFocusAfterTheButton()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, button);
        QFETCH(int, accessKey);
        QFETCH(QString, from);
        QFETCH(QString, focus);
        stored(type, [&](auto& d, MessageRecorder& r, const std::function<void()>& begin) {
            if (start == u"CMD新增"_s)
                begin();
            else if (!start.isEmpty())
                d.click(start);
            const bool entering = d.entering();
            d.get(from)->setFocus(Qt::TabFocusReason);
            QCOMPARE(focusName(), from);
            if (accessKey) {
                press(Qt::Key(accessKey), Qt::AltModifier);
                QVERIFY(d.entering() != entering);
            } else {
                press(Qt::Key_Return);
                QVERIFY(d.entering() != entering);
            }
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
            QCOMPARE(focusName(), focus);

            if (focus == u"MSF"_s) {
                const int line = d.grid()->currentRow();
                press(Qt::Key_Down);
                QCOMPARE(d.grid()->currentRow(), line + 1);
            }
            const QString next = nextStop(&d.w, d.w.kind(), focus);
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), next);
        });
    }

    // ------------------------------------------------------------ Esc in the grid

    // Esc in the grid, on a cell or in the cell editor a click laid over
    // it, closes the window in browse, as elsewhere in it; while a document
    // is entered it does nothing there either.
    void escInTheGrid_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("entering");
        QTest::addColumn<bool>("clicked");
        for (const QString& type : { u"采购收货"_s, Assembly })
            for (const bool entering : { false, true })
                for (const bool clicked : { false, true })
                    QTest::newRow(qPrintable(
                        type + (entering ? u", adding"_s : u", browse"_s) + (clicked ? u", editor"_s : u", cell"_s)))
                        << type << entering << clicked;
    }
    void escInTheGrid()
    {
        QFETCH(QString, type);
        QFETCH(bool, entering);
        QFETCH(bool, clicked);
        adding(type, [&](auto& d, MessageRecorder& r) {
            if (!entering) { // the document stored, and shown with its lines
                if (QLineEdit* partner = d.box(u"Txt对方单位"_s))
                    partner->setText(u"甲供应商"_s);
                d.box(u"Txt仓库"_s)->setText(assembled(type) ? Dong : East);
                d.typeInto(1, 4, u"1"_s);
                d.click(u"CMD保存"_s);
                QVERIFY2(d.browsing(), qPrintable(last(r)));
                QVERIFY(!d.cell(1, 0).isEmpty());
            }
            d.grid()->setFocus();
            d.grid()->setCurrentCell(0, 4);
            if (clicked) {
                d.clickCell(1, 4);
                QCOMPARE(focusName(), u"Text1"_s);
            }
            press(Qt::Key_Escape);
            QCOMPARE(d.w.isVisible(), entering);
            if (entering) {
                QVERIFY(d.entering());
                QCOMPARE(focusName(), clicked ? u"Text1"_s : u"MSF"_s);
            }
            QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        });
    }

    // ------------------------------------------------------------ Ctrl+V on a cell

    // Ctrl+V on a price or quantity reached by the arrow keys types the
    // clipboard's text there: the cell editor opens with it, and Enter finds
    // what it finds for the same text typed (a text of two lines, which
    // cannot be typed: pasted into the open editor) — the cell's value and
    // the line's amount, or the refusal, the editor keeping the text and the
    // cell and amount as they were. A cell that takes no typing takes no
    // paste, nor does a text of blanks.
    void pasteOnACell_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("way"); // "Ctrl+V" or the way it is compared with
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("refusal"); // "title|text", or empty when taken
        QTest::addColumn<QString>("amount"); // the line's amount when taken
        const QString purchase = u"采购收货"_s;
        const QString negative = u"输入错误|不能输入负值！"_s;
        const struct {
            const char* name;
            QString type;
            int column;
            QString text;
            bool opens;
            QString refusal;
            QString amount;
        } cases[] = {
            { "quantity 5", purchase, 4, u"5"_s, true, {}, u"62.5"_s },
            { "price 9.5", purchase, 3, u"9.5"_s, true, {}, {} },
            { "quantity -5", purchase, 4, u"-5"_s, true, negative, {} },
            { "quantity −5", purchase, 4, u"\u22125"_s, true, negative, {} },
            { "price -5", purchase, 3, u"-5"_s, true, negative, {} },
            { "quantity abc", purchase, 4, u"abc"_s, true, NotNumber, {} },
            { "price past the limit", purchase, 3, u"1e13"_s, true,
                u"输入错误|第1行的单价超出允许的范围（最大为9999999999999.99）！"_s, {} },
            { "count −5", u"库存盘点"_s, 4, u"\u22125"_s, true, {}, u"-62.5"_s },
            { "quantity of two lines", purchase, 4, u"5\n6"_s, true, NotNumber, {} },
            { "blanks", purchase, 4, u"  "_s, false, {}, {} },
            { "price of a kind that opens none", u"借货入库"_s, 3, u"5"_s, false, {}, {} },
        };
        for (const auto& c : cases) {
            const bool oneLine = !c.text.contains(u'\n');
            for (const QString& way : { u"Ctrl+V"_s, oneLine ? u"typed"_s : u"pasted into the editor"_s })
                QTest::newRow(qPrintable(QString::fromUtf8(c.name) + u", "_s + way))
                    << c.type << c.column << c.text << way << c.opens << c.refusal << c.amount;
        }
    }
    void pasteOnACell()
    {
        QFETCH(QString, type);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, way);
        QFETCH(bool, opens);
        QFETCH(QString, refusal);
        QFETCH(QString, amount);
        adding(type, [&](auto& d, MessageRecorder& r) {
            if (column == 3)
                press(Qt::Key_Left);
            QCOMPARE(d.grid()->currentColumn(), column);
            const QString before = d.cell(1, column);
            const QString amountBefore = d.cell(1, 5);
            QGuiApplication::clipboard()->setText(text);
            if (way == u"typed"_s) {
                typeCharacters(&d.w, text);
            } else {
                if (way != u"Ctrl+V"_s)
                    press(Qt::Key_F2); // the editor opens on the cell's text, selected
                press(Qt::Key_V, Qt::ControlModifier);
            }
            QCOMPARE(d.editor()->isVisible(), opens);
            if (!opens) {
                QCOMPARE(focusName(), u"MSF"_s);
                QCOMPARE(d.grid()->currentColumn(), column);
                QCOMPARE(d.cell(1, column), before);
                QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
                return;
            }
            const QString entered = d.editor()->text();
            if (way != u"pasted into the editor"_s)
                QCOMPARE(entered, text);
            press(Qt::Key_Return);
            if (refusal.isEmpty()) {
                QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
                QVERIFY(!d.editor()->isVisible());
                QCOMPARE(d.cell(1, column), entered);
                QCOMPARE(d.cell(1, 5), amount.isEmpty() ? amountBefore : amount);
                return;
            }
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(last(r), refusal);
            QCOMPARE(focusName(), u"Text1"_s);
            QCOMPARE(d.editor()->text(), entered);
            QCOMPARE(d.cell(1, column), before);
            QCOMPARE(d.cell(1, 5), amountBefore);
        });
    }

    // ------------------------------------------------------------ Down in the department box

    // 新增 empties the department box's text and leaves its entry current:
    // Down picks the first entry; Up there picks none; Down again the next.
    void downPicksTheFirstDepartment_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("more");
        QTest::newRow("one entry") << u"领用出库"_s << QStringList();
        QTest::newRow("three entries") << u"领用退回"_s << QStringList { u"二车间"_s, u"三车间"_s };
    }
    void downPicksTheFirstDepartment()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, more);
        TestDb t;
        fixture(t);
        for (const QString& name : more)
            db::exec(u"INSERT INTO 部门资料 VALUES (?)"_s, { name });
        MessageRecorder r;
        DocWin d(type);
        auto* box = d.get<QComboBox>(u"Cmb部门"_s);
        QCOMPARE(box->count(), more.size() + 1);
        d.click(u"CMD新增"_s);
        QCOMPARE(box->currentText(), QString());
        box->setFocus();
        press(Qt::Key_Up);
        QCOMPARE(box->currentText(), QString());
        press(Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), box->itemText(0));
        screenshot(&d.w, u"Down-"_s + QString::fromUtf8(QTest::currentDataTag()));
        press(Qt::Key_Down);
        QCOMPARE(box->currentText(), box->itemText(more.isEmpty() ? 0 : 1));
        QCOMPARE(focusName(), u"Cmb部门"_s);
        QVERIFY(r.messages.isEmpty());
    }
};

QTEST_MAIN(TestDocumentKeys)
#include "TestDocumentKeys.moc"
