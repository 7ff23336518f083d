#pragma once

// A document window under test and the fixture its documents come from.

#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/engine/LineGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "documents/ui/DocumentDialog.h"
#include "masterdata/ui/picklists/PickListWindow.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <functional>

namespace vrmx::test::docs {

using namespace Qt::StringLiterals;
using documents::ui::DocumentDialog;

inline const QDate Today(2024, 3, 7);
inline const QString East = u"甲仓"_s;
inline const QString West = u"乙仓"_s;

// Once per test program: the program's look and a fixed today.
inline void startUp()
{
    ui::applyAppearance();
    Clock::setToday(Today);
}

// Two warehouses, two goods items with 10 of G1 and 5 of G2 in 甲仓, a
// supplier, a customer, a department.
inline void fixture(TestDb& t)
{
    t.warehouse(East);
    t.warehouse(West);
    t.goods(u"G1"_s, u"螺丝"_s, u"个"_s, 12.5, 20);
    t.goods(u"G2"_s, u"螺母"_s, u"只"_s, 3, 5);
    t.stock(East, u"G1"_s, 10, 8, 10);
    t.stock(East, u"G2"_s, 5, 2, 5);
    t.stock(West, u"G1"_s, 0, 0, 0);
    t.stock(West, u"G2"_s, 0, 0, 0);
    db::exec(u"UPDATE 货品资料 SET 库存均价 = 8, 总库存量 = 10 WHERE 货品编码 = 'G1'"_s);
    db::exec(u"UPDATE 货品资料 SET 库存均价 = 2, 总库存量 = 5 WHERE 货品编码 = 'G2'"_s);
    t.partner(u"甲供应商"_s, u"供应商"_s);
    t.partner(u"乙客户"_s, u"客户"_s);
    db::exec(u"INSERT INTO 部门资料 VALUES ('一车间')"_s);
}

inline double current(const QString& warehouse, const QString& code)
{
    return db::scalar(u"SELECT 当前库存量 FROM 分仓期初 WHERE 仓库名称 = ? AND 货品编码 = ?"_s, {warehouse, code})
        .toDouble();
}

// A number of a goods item's record (库存均价, 总库存量).
inline double goodsField(const QString& code, const QString& column)
{
    return db::scalar(u"SELECT %1 FROM 货品资料 WHERE 货品编码 = ?"_s.arg(db::ident(column)), {code}).toDouble();
}

// Shows a pick list as the desktop shows it (active, the focus where its
// form puts it), lets `user` work it, closes it if it is still open, and
// makes its opener active again, as on the desktop.
inline void workIn(QWidget* w, const std::function<void(masterdata::ui::PickListWindow& list)>& user)
{
    auto* list = dynamic_cast<masterdata::ui::PickListWindow*>(w);
    if (!list) {
        QTest::qFail("not a pick list", __FILE__, __LINE__);
        return;
    }
    list->show();
    if (!QTest::qWaitFor([list] { return QApplication::activeWindow() == list; }))
        QTest::qFail("the pick list is not active", __FILE__, __LINE__);
    user(*list);
    list->close();
    if (QWidget* opener = list->parentWidget()) {
        opener->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(opener->window()))
            QTest::qFail("the opener is not active again", __FILE__, __LINE__);
    }
}

// Picks `choice` in a pick list when it is listed and closes the list.
// Returns the keys it listed.
inline QStringList pickIn(QWidget* w, const QString& choice)
{
    QStringList listed;
    workIn(w, [&](masterdata::ui::PickListWindow& list) {
        listed = keysOf(list.model());
        if (const int r = int(listed.indexOf(choice)); r >= 0) {
            list.list()->setCurrentIndex(list.model()->index(r, 0));
            list.pick();
        }
    });
    return listed;
}

// A key pressed where the focus is, as at the keyboard; `text` typed there.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key, modifiers);
    else
        QTest::qFail("no control has the focus", __FILE__, __LINE__);
}
inline void typeKeys(const QString& text)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClicks(focus, text);
    else
        QTest::qFail("no control has the focus", __FILE__, __LINE__);
}

// The window of a kind, shown and active, as its opener shows it; `Window`
// is the template or a member built on it.
template <typename Window = DocumentDialog>
struct DocWinOf {
    explicit DocWinOf(const QString& type) : w(*kinds::byType(type))
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    template <typename T = QWidget>
    T* get(const QString& name)
    {
        return w.template findChild<T*>(name);
    }
    QPushButton* button(const QString& name) { return get<QPushButton>(name); }
    QLineEdit* box(const QString& name) { return get<QLineEdit>(name); }
    QTableWidget* grid() { return get<QTableWidget>(u"MSF"_s); }
    QLineEdit* editor() { return box(u"Text1"_s); }
    QDateEdit* date() { return get<QDateEdit>(u"DT日期"_s); }

    // Mouse clicks enter through the window, as the user's do, so the window
    // sees them before Qt moves the focus.
    void press(QWidget* target, QPoint at, bool twice = false)
    {
        QWindow* win = w.windowHandle();
        const QPoint p = win->mapFromGlobal(target->mapToGlobal(at));
        QTest::mouseClick(win, Qt::LeftButton, {}, p);
        if (twice)
            QTest::mouseDClick(win, Qt::LeftButton, {}, p);
    }
    void click(const QString& name)
    {
        QPushButton* b = button(name);
        if (b->isVisible())
            press(b, b->rect().center());
    }
    // A click on grid cell (row, col), rows counted from 1 as the grid does.
    void clickCell(int row, int col, bool twice = false)
    {
        QTableWidget* g = grid();
        press(g->viewport(), g->visualRect(g->model()->index(row - 1, col)).center(), twice);
    }
    void clickOn(QWidget* target) { press(target, QPoint(4, 4)); }
    // Replaces the editor's text as typing over its selection does (any
    // characters: the minus "−" too).
    void type(const QString& text)
    {
        editor()->selectAll();
        QTest::keyClick(editor(), Qt::Key_Delete);
        for (const QChar c : text)
            typeCharacter(editor(), c);
    }
    void enter(QWidget* target) { QTest::keyClick(target, Qt::Key_Return); }

    QString cell(int row, int col) { return w.MSF().text(row, col); }
    int lines() { return w.MSF().rows() - 1; }
    QString number() { return box(u"Txt单号"_s)->text(); }
    bool browsing() { return get(u"Frame2"_s)->isVisible() && !get(u"Frame3"_s)->isVisible(); }
    bool entering() { return !get(u"Frame2"_s)->isVisible() && get(u"Frame3"_s)->isVisible(); }

    // A goods line as a pick list writes it into grid row `row`.
    void pick(int row, const QString& code, const QString& name, const QString& unit, const QString& price)
    {
        engine::LineGrid& g = w.MSF();
        while (g.rows() <= row)
            g.addRow();
        g.setText(row, 0, code);
        g.setText(row, 1, name);
        g.setText(row, 2, unit);
        g.setText(row, 3, price);
        g.setText(row, 4, QString());
        g.setText(row, 5, QString());
    }
    // Types a value into a cell through the cell editor and commits it with Enter.
    void typeInto(int row, int col, const QString& text)
    {
        clickCell(row, col);
        QVERIFY(editor()->isVisible());
        type(text);
        enter(editor());
    }

    Window w;
};
using DocWin = DocWinOf<>;

// A new document in 甲仓, for 乙客户 or into 乙仓 where the kind asks.
inline void startNew(DocWin& d)
{
    d.click(u"CMD新增"_s);
    d.w.Txt仓库().setText(East);
    if (auto* p = d.w.Txt对方单位())
        p->setText(u"乙客户"_s);
    if (auto* p = d.w.Txt仓库2())
        p->setText(West);
}

// The header's labels and boxes neither overlap nor leave the header, every
// caption fits, and the grid and the button bar follow below it.
template <typename Window>
void checkHeader(DocWinOf<Window>& d)
{
    QWidget* frame = d.get(u"Frame1"_s);
    QList<QWidget*> parts;
    for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            parts << w;
    for (QWidget* w : parts) {
        QVERIFY2(frame->rect().contains(w->geometry()), qPrintable(w->objectName()));
        if (auto* l = qobject_cast<QLabel*>(w))
            QVERIFY2(l->sizeHint().width() <= l->width(), qPrintable(l->text()));
        for (QWidget* o : parts)
            if (o != w)
                QVERIFY2(!w->geometry().intersects(o->geometry()),
                         qPrintable(w->objectName() + w->property("text").toString() + u" / "_s + o->objectName()));
    }
    for (QPushButton* b : d.w.template findChildren<QPushButton*>())
        if (!b->text().isEmpty())
            QVERIFY2(b->sizeHint().width() <= b->width() + 8, qPrintable(b->text()));
    const QRect grid = d.grid()->geometry();
    QVERIFY(grid.top() >= frame->geometry().bottom());
    QVERIFY(d.get(u"Frame2"_s)->geometry().top() >= grid.bottom());
    QVERIFY(d.w.rect().contains(d.get(u"Frame2"_s)->geometry()));
}

} // namespace vrmx::test::docs
