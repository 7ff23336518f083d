// A document window from the keys alone, on a desktop with a window manager
// (tests/x11/run-under-x.sh), where the calendar a date box drops down is a
// window of its own that takes the keyboard: a date typed and saved at once
// by Alt+S is saved as shown; Shift+Tab into the date and a whole date typed
// goes in whole; F4 and Alt+Down drop the calendar down, the arrow keys move
// in it, Enter picks and Esc closes it with the date as it was, the focus
// back in the date; after 保存 the grid shows its current cell and the next
// document's first line is picked by Enter; 保存 or 取消 and 新增 typed in a
// row act in turn.
#include "ui/TestDocumentSupport.h"

#include <QCalendarWidget>
#include <QTimer>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

namespace {

// A key pressed as the desktop delivers it: to the window, where Qt finds
// the shortcut, the focused control or the open calendar.
void pressIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

void typeIn(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

QString focusName()
{
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// A new 采购收货 in 甲仓 from 甲供应商 with a line of G1, its quantity 2,
// in its window, the focus in the date.
void newDocument(DocWin& d)
{
    pressIn(&d.w, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(d.entering());
    d.w.Txt仓库().setText(East);
    d.w.Txt对方单位()->setText(u"甲供应商"_s);
    d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
    d.typeInto(1, 4, u"2"_s);
    d.date()->setFocus(Qt::TabFocusReason);
}

struct NewDocument {
    NewDocument() { newDocument(d); }
    TestDb t;
    bool seeded = (fixture(t), true);
    MessageRecorder r;
    DocWin d { u"采购收货"_s };
};

} // namespace

class TestDateBoxUnderX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        startUp();
    }
    void init()
    {
        Session::app().YHname = Session::adminName();
        documents::membersOf(*kinds::byType(u"采购收货"_s)).SDH.clear();
    }

    void typedAndSavedAtOnce()
    {
        NewDocument entry;
        DocWin& d = entry.d;
        const MessageRecorder& r = entry.r;
        typeIn(&d.w, u"2024031"_s);
        QCOMPARE(d.date()->text(), u"2024-03-1"_s);
        pressIn(&d.w, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(d.browsing());
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        QCOMPARE(d.number(), u"CG-2024-03-01-0001"_s);
        QCOMPARE(db::scalar(u"SELECT 日期 FROM 库存业务"_s).toDate(), QDate(2024, 3, 1));

        // The grid has the focus and shows its current cell; the next
        // document's first line is picked from it by Enter.
        QCOMPARE(focusName(), u"MSF"_s);
        QCOMPARE(d.grid()->currentIndex(), d.grid()->model()->index(0, 0));
        QVERIFY(d.grid()->selectionModel()->isSelected(d.grid()->currentIndex()));
        pressIn(&d.w, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(d.entering());
        d.w.Txt仓库().setText(East);
        d.w.Txt对方单位()->setText(u"甲供应商"_s);
        for (int presses = 0; presses < 8 && focusName() != u"MSF"_s; ++presses)
            pressIn(&d.w, Qt::Key_Tab);
        QCOMPARE(focusName(), u"MSF"_s);
        vrmx::ui::ModalRecorder modals;
        modals.onModal = [](QWidget* w) { pickIn(w, u"G2"_s); };
        pressIn(&d.w, Qt::Key_Return);
        QCOMPARE(modals.names(), QStringList { u"frm所有货品"_s });
        QCOMPARE(d.cell(1, 0), u"G2"_s);
    }

    // Alt+S or Alt+C, then Alt+A 15 ms later, as a clerk types them
    // holding Alt: the document is stored with its line, or dropped, and a
    // new one starts, the focus in its date.
    void accessKeysInARow_data()
    {
        QTest::addColumn<int>("first");
        QTest::newRow("Alt+S Alt+A") << int(Qt::Key_S);
        QTest::newRow("Alt+C Alt+A") << int(Qt::Key_C);
    }
    void accessKeysInARow()
    {
        QFETCH(int, first);
        NewDocument entry;
        DocWin& d = entry.d;
        const MessageRecorder& r = entry.r;
        pressIn(&d.w, Qt::Key(first), Qt::AltModifier);
        bool pressed = false;
        QTimer later;
        later.setSingleShot(true);
        later.callOnTimeout([&] {
            pressIn(&d.w, Qt::Key_A, Qt::AltModifier);
            pressed = true;
        });
        later.start(15);
        QTRY_VERIFY(pressed);
        QTRY_VERIFY(d.entering() && d.cell(1, 0).isEmpty());
        QCOMPARE(d.lines(), 1);
        QTRY_COMPARE(focusName(), u"DT日期"_s);
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        const bool saved = first == Qt::Key_S;
        QCOMPARE(db::scalar(u"SELECT COUNT(*) FROM 库存业务"_s).toInt(), saved ? 1 : 0);
        QCOMPARE(db::scalar(u"SELECT COUNT(*) FROM 库存业务货品明细"_s).toInt(), saved ? 1 : 0);
    }

    void wholeDateAfterShiftTab()
    {
        NewDocument entry;
        DocWin& d = entry.d;
        const MessageRecorder& r = entry.r;
        pressIn(&d.w, Qt::Key_Tab);
        QCOMPARE(focusName(), u"Txt仓库"_s);
        pressIn(&d.w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), u"DT日期"_s);
        typeIn(&d.w, u"20240315"_s);
        QCOMPARE(d.date()->date(), QDate(2024, 3, 15));
        QCOMPARE(d.number(), u"CG-2024-03-15-0001"_s);
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
    }

    void calendarFromTheKeys()
    {
        NewDocument entry;
        DocWin& d = entry.d;
        const MessageRecorder& r = entry.r;
        const auto calendar = [] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup && popup->isVisible() ? popup->findChild<QCalendarWidget*>() : nullptr;
        };

        pressIn(&d.w, Qt::Key_F4);
        QTRY_VERIFY(calendar());
        QVERIFY(calendar()->isAncestorOf(QApplication::focusWidget()));
        pressIn(&d.w, Qt::Key_Down);
        QCOMPARE(calendar()->selectedDate(), Today.addDays(7));
        QCOMPARE(d.date()->date(), Today);
        pressIn(&d.w, Qt::Key_Return);
        QTRY_VERIFY(!calendar());
        QCOMPARE(d.date()->date(), Today.addDays(7));
        QCOMPARE(d.number(), u"CG-2024-03-14-0001"_s);
        QTRY_COMPARE(focusName(), u"DT日期"_s);

        pressIn(&d.w, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(calendar());
        pressIn(&d.w, Qt::Key_Right);
        pressIn(&d.w, Qt::Key_Escape);
        QTRY_VERIFY(!calendar());
        QCOMPARE(d.date()->date(), Today.addDays(7));
        QTRY_COMPARE(focusName(), u"DT日期"_s);
        QVERIFY(d.entering());
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
    }
};

QTEST_MAIN(TestDateBoxUnderX)
#include "TestDateBoxUnderX.moc"
