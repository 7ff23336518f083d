// The keys that move between the controls of the report, list and search
// windows, as a user at the keyboard meets them in the main window: Tab and
// Shift+Tab leave a grid in one press for the next or previous control of
// the window's tab order, the arrow keys move within it, and Ctrl+Tab goes
// to another child window; a date box is one stop of the tab order, its
// parts reached by typing and the arrow keys, a whole date typed goes in
// whole however the box was reached, a button's access key, Enter on the
// window's default button and a click on a button that takes no focus take
// a typed date as the box shows it, and F4, Alt+Down and its arrow drop its
// calendar down; the annual sales report's year is a stop too, stepped by
// Up, Down, PageUp and PageDown.
#include "core/Clock.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/report/ReportGridModel.h"
#include "reports/PeriodReportForms.h"
#include "reports/ui/PeriodReportWindow.h"
#include "stock/StockLists.h"
#include "stock/StockReports.h"
#include "stock/ui/StockReportWindow.h"
#include "support/GoodsReportFixture.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <cstdlib>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

// How a window comes to show rows, as its user gets them.
enum class Opening {
    Shown, // it computes as it opens
    Show, // 显示 computes it
    GoodsItem, // the goods list hands it a goods item (QHP)
    Partner, // the partner window hands it a partner (DFDW)
    Query, // its query dialog's 执行 fills it
};

QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// A key pressed where the focus is, as at the keyboard.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key, modifiers);
    else
        QTest::qFail("no control has the focus", __FILE__, __LINE__);
}

// Text typed where the focus is.
void typeKeys(const QString& text)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClicks(focus, text);
    else
        QTest::qFail("no control has the focus", __FILE__, __LINE__);
}

// The controls of a tab order that the window has.
QStringList stopsIn(const QWidget* window, const QStringList& order)
{
    QStringList stops;
    for (const QString& name : order)
        if (window->findChild<QWidget*>(name))
            stops << name;
    return stops;
}

// The first row of a grid below its headers.
int firstRow(const QTableView* grid)
{
    const auto* report = qobject_cast<const ui::ReportGridModel*>(grid->model());
    return report ? report->headerRowCount() : 0;
}

// What a window shows after a computation: the dates a stock report ran
// for, and the texts of its grid.
QString outcome(QWidget* w)
{
    QStringList texts;
    if (auto* report = dynamic_cast<stock::ui::StockReportWindow*>(w))
        if (const auto& run = report->lastRun())
            texts << run->from.toString(Qt::ISODate) + u" "_s + run->to.toString(Qt::ISODate);
    if (const auto* grid = w->findChild<QTableView*>(u"MSF"_s)) {
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                texts << m->index(r, c).data().toString();
    }
    return texts.join(u'|');
}

// The colour a cell is painted in beside its text, where the user sees
// whether it is selected.
QRgb groundOf(const QTableView* grid, const QModelIndex& index)
{
    const QRect cell = grid->visualRect(index);
    return grid->viewport()->grab(QRect(cell.left() + 1, cell.center().y(), 1, 1)).toImage().pixel(0, 0);
}

// Whether a colour is the highlight as the style paints it (the goods list's
// shades it a little from top to bottom).
bool isHighlight(const QTableView* grid, QRgb colour)
{
    const QColor h = grid->palette().color(QPalette::Highlight);
    return std::abs(qRed(colour) - h.red()) + std::abs(qGreen(colour) - h.green()) + std::abs(qBlue(colour) - h.blue())
        <= 12;
}

// Whether the grid has its current cell selected and shows it so: in the
// highlight colour while it has the focus.
bool showsCurrentSelected(const QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    return current.isValid() && grid->selectionModel()->isSelected(current)
        && isHighlight(grid, groundOf(grid, current));
}

// Stock for the stock windows besides the documents of the goods reports:
// stock in both warehouses, G1 beyond its upper limit and G2 below its lower
// one (two alarms).
void fixture(test::TestDb& t)
{
    test::goodsReportFixture(t);
    t.stock(u"总仓"_s, u"G1"_s, 20, 2.5, 128);
    t.stock(u"总仓"_s, u"G3"_s, 0, 0, 2.5);
    t.stock(u"分仓"_s, u"G2"_s, 1, 280, 2);
    db::exec(u"UPDATE 货品资料 SET 总库存量 = 128, 库存上限 = 100 WHERE 货品编码 = 'G1'"_s);
    db::exec(u"UPDATE 货品资料 SET 总库存量 = 2, 库存下限 = 5 WHERE 货品编码 = 'G2'"_s);
}

} // namespace

class TestReportKeys : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { startUpMainWindows(); }

    void init()
    {
        Clock::setToday(QDate(2024, 3, 31));
        openDatabase(u"tester"_s);
        fixture(*m_db);
        Session::app().YHname = Session::adminName();
        openMainWindow(QSize(1100, 700));
        QApplication::setActiveWindow(m_main.get());
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    void cleanup() { closeMainWindow(); }

    // ------------------------------------------------------------ Tab out of a grid

    // In every report, list and search window, on a grid with rows: Tab
    // leaves the grid in one press for the next control of the window's tab
    // order, Shift+Tab comes back to it and leaves it for the previous one;
    // no cell is passed on the way. The arrow keys move within the grid, and
    // Ctrl+Tab goes to another child window of the main window.
    void tabLeavesTheGrid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QStringList>("order"); // the family's tab order
        for (const stock::StockReportForm& f : stock::stockReportForms())
            QTest::newRow(qPrintable(f.window))
                << f.window << int(f.paging ? Opening::Show : Opening::GoodsItem)
                << QStringList { f.warehouseControl, u"cmb类别"_s, u"DT1"_s, u"DT2"_s, u"Command4"_s, u"Command2"_s,
                       u"Command1"_s, f.exportButton, u"MSF"_s };
        for (const stock::StockList& l : stock::stockLists())
            QTest::newRow(qPrintable(l.form())) << l.form() << int(Opening::Shown)
                                                << QStringList { u"Cmb部门"_s, u"Command1"_s, u"Command2"_s, u"MSF"_s };
        QTest::newRow("frm查找单据") << u"frm查找单据"_s << int(Opening::Shown)
                                     << QStringList { u"Text1(0)"_s, u"Text1(1)"_s, u"Text1(2)"_s, u"Text1(3)"_s,
                                            u"Text1(4)"_s, u"Text1(5)"_s, u"Text1(7)"_s, u"Text1(6)"_s, u"DT(0)"_s,
                                            u"DT(1)"_s, u"Command1"_s, u"Command3"_s, u"Command2"_s, u"CMB业务类型"_s,
                                            u"MSF"_s };
        QTest::newRow("frm分仓库存查询结果")
            << u"frm分仓库存查询结果"_s << int(Opening::Query) << QStringList { u"MSF"_s };
        for (const reports::PeriodReportForm& f : reports::periodReportForms())
            QTest::newRow(qPrintable(f.window)) << f.window << int(f.partner ? Opening::Partner : Opening::Shown)
                                                << QStringList { u"DT1"_s, u"DT2"_s, u"UpDown1"_s, u"Cmb部门"_s,
                                                       u"cmb类别"_s, u"MSF"_s, u"Command1"_s, u"Command2"_s };
        QTest::newRow("frm货品列表") << u"frm货品列表"_s << int(Opening::Shown)
                                     << QStringList { u"Cmb货品类别"_s, u"CmdADD"_s, u"CmdEdit"_s, u"CMDdel"_s,
                                            u"CMDquery"_s, u"Command1"_s, u"CMDPrint"_s, u"Command2"_s, u"MSF"_s };
    }
    void tabLeavesTheGrid()
    {
        QFETCH(QStringList, order);
        const auto [w, grid] = windowWithRows();
        QVERIFY2(grid, "no grid with two rows or more");
        const int first = firstRow(grid);
        // The user clicks the first cell in sight.
        int column = 0;
        while (grid->isColumnHidden(column))
            ++column;
        const QModelIndex cell = grid->model()->index(first, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(focusName(), u"MSF"_s);
        QCOMPARE(grid->currentIndex(), cell);

        const QStringList stops = stopsIn(w, order);
        const qsizetype at = stops.indexOf(u"MSF"_s);
        const QString next = stops.at((at + 1) % stops.size());
        const QString previous = stops.at((at + stops.size() - 1) % stops.size());
        QCOMPARE(test::tabAndBackTwice(), (QStringList { next, u"MSF"_s, previous }));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"MSF"_s);
        QCOMPARE(grid->currentIndex(), cell);

        press(Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), first + 1);
        press(Qt::Key_Right);
        QVERIFY(grid->currentIndex().column() > column);
        press(Qt::Key_Up);
        QCOMPARE(grid->currentIndex().row(), first);
        QCOMPARE(focusName(), u"MSF"_s);

        // Ctrl+Tab is the main window's: another child window comes to the front.
        const QModelIndex current = grid->currentIndex();
        QMdiArea* area = m_main->mdiArea();
        QMdiSubWindow* own = area->activeSubWindow();
        QCOMPARE(own->widget(), w);
        press(Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        QVERIFY(area->activeSubWindow() != own);
        QCOMPARE(grid->currentIndex(), current);
    }

    // ------------------------------------------------------------ the current cell in sight

    // Tab into the grid of every report, list and search window and of the
    // goods list: its current cell, the first one, shows selected at once,
    // and the first Down selects the next row. When the focus goes to another
    // window the grid still shows its current cell selected, in another look.
    void tabShowsTheCurrentCell_data() { tabLeavesTheGrid_data(); }
    void tabShowsTheCurrentCell()
    {
        QFETCH(QStringList, order);
        const auto [w, grid] = windowWithRows();
        QVERIFY2(grid, "no grid with two rows or more");
        const int first = firstRow(grid);
        const QStringList stops = stopsIn(w, order);
        const QString previous = stops.at((stops.indexOf(u"MSF"_s) + stops.size() - 1) % stops.size());
        // A window of the grid alone has given it the focus as it opened.
        if (previous != u"MSF"_s) {
            w->findChild<QWidget*>(previous)->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Tab);
        }
        QCOMPARE(focusName(), u"MSF"_s);
        QCOMPARE(grid->currentIndex().row(), first);
        QVERIFY2(showsCurrentSelected(grid), "the current cell does not show");
        test::screenshot(w, u"grid-focus-"_s + w->objectName());

        press(Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), first + 1);
        QVERIFY2(showsCurrentSelected(grid), "the next row does not show");

        // Without the focus the selection shows otherwise, but shows.
        const QModelIndex current = grid->currentIndex();
        const QImage focused = grid->viewport()->grab().toImage();
        press(Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        QVERIFY(!grid->hasFocus());
        QCOMPARE(grid->currentIndex(), current);
        QVERIFY(grid->viewport()->grab().toImage() != focused);
        const QRgb ground = groundOf(grid, current);
        QVERIFY(!isHighlight(grid, ground));
        QVERIFY(ground != grid->palette().color(QPalette::Base).rgb());
        test::screenshot(w, u"grid-no-focus-"_s + w->objectName());
    }

    // The grid of a stock report refilled by 显示's access key while it has
    // the focus shows its first cell selected, and Down goes on from it.
    void aRefillUnderTheFocusShowsTheFirstCell_data()
    {
        QTest::addColumn<QString>("window");
        for (const stock::StockReportForm& f : stock::stockReportForms())
            if (f.paging)
                QTest::newRow(qPrintable(f.window)) << f.window;
    }
    void aRefillUnderTheFocusShowsTheFirstCell()
    {
        QFETCH(QString, window);
        QWidget* w = open(window, Opening::Show);
        QVERIFY(w);
        auto* grid = w->findChild<QTableView*>(u"MSF"_s);
        const int first = firstRow(grid);
        QTest::mouseClick(
            grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(first + 1, 1)).center());
        QCOMPARE(grid->currentIndex().row(), first + 1);
        int fills = 0;
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [&fills] { ++fills; });
        press(Qt::Key_D, Qt::AltModifier);
        QVERIFY(fills > 0);
        QCoreApplication::processEvents();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QCOMPARE(focusName(), u"MSF"_s);
        QCOMPARE(grid->currentIndex().row(), first);
        QVERIFY2(showsCurrentSelected(grid), "the current cell does not show");
        press(Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), first + 1);
        QVERIFY(showsCurrentSelected(grid));
    }

    // ------------------------------------------------------------ a date box is one stop

    // A date box of a report or search window is one stop of the tab order:
    // Tab reaches it from the control before it and leaves it for the next
    // one in one press each, from its first part or its last; Shift+Tab goes
    // back the same way, and finds its first part, the year, selected, as
    // Tab does; Enter leaves it for the next one too.
    void dateBoxIsOneStop_data() { dateBoxes(false); }
    void dateBoxIsOneStop()
    {
        QDateEdit* box = tabIntoDateBox();
        QVERIFY(box);
        QFETCH(QString, date);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QCOMPARE(box->currentSection(), QDateTimeEdit::YearSection);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), next);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), date);
        QCOMPARE(box->currentSection(), QDateTimeEdit::YearSection);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), previous);
        // From its last part, Shift+Tab; from its first, Tab.
        press(Qt::Key_Tab);
        moveToPart(QDateTimeEdit::DaySection);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), previous);
        box->parentWidget()->findChild<QWidget*>(next)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        moveToPart(QDateTimeEdit::YearSection);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), next);
        // Enter moves on as Tab does, among the controls of the child window.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Return);
        QCOMPARE(focusName(), next);
    }

    // In a date box, typing and the arrow keys change its parts: typed
    // digits fill a part and go on to the next, Left and Right move between
    // year, month and day, Up and Down step the part.
    void dateBoxPartsByTheKeys_data() { dateBoxes(true); }
    void dateBoxPartsByTheKeys()
    {
        QDateEdit* box = tabIntoDateBox();
        QVERIFY(box);
        QFETCH(QString, next);
        QTest::keyClicks(box, u"20230509"_s);
        QCOMPARE(box->date(), QDate(2023, 5, 9));
        // A part reached by Left or Right, the key that steps it, the date then.
        const std::tuple<QDateTimeEdit::Section, Qt::Key, QDate> steps[] = {
            { QDateTimeEdit::YearSection, Qt::Key_Down, QDate(2022, 5, 9) },
            { QDateTimeEdit::MonthSection, Qt::Key_Up, QDate(2022, 6, 9) },
            { QDateTimeEdit::DaySection, Qt::Key_Up, QDate(2022, 6, 10) },
            { QDateTimeEdit::MonthSection, Qt::Key_Down, QDate(2022, 5, 10) },
        };
        for (const auto& [part, key, after] : steps) {
            moveToPart(part);
            press(key);
            QCOMPARE(box->date(), after);
        }
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), next);
        QCOMPARE(box->date(), QDate(2022, 5, 10));
    }

    // A whole date typed into a date box goes in whole, whether the box was
    // reached by Tab or by Shift+Tab.
    void wholeDateTypedEitherWay_data() { dateBoxes(true); }
    void wholeDateTypedEitherWay()
    {
        QDateEdit* box = tabIntoDateBox();
        QVERIFY(box);
        QFETCH(QString, date);
        QFETCH(QString, next);
        typeKeys(u"20230509"_s);
        QCOMPARE(box->date(), QDate(2023, 5, 9));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), next);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), date);
        typeKeys(u"20261121"_s);
        QCOMPARE(box->date(), QDate(2026, 11, 21));
        QCOMPARE(box->text(), u"2026-11-21"_s);
    }

    // A date typed and acted on at once, with the focus still in the box
    // and a part of it open (the day waiting for a second digit): by a
    // button's access key, or by Enter where the button is the window's
    // default one (as a window that has one makes it). The button acts at
    // once, takes the date the box shows, and does what it does when Tab has
    // left the box first.
    void typedDateTakenAsShown_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("taken");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enter"); // Enter on the default button, else its access key
        const QString summary = u"frm库存汇总表"_s;
        const QString search = u"frm查找单据"_s;
        for (const bool enter : { false, true }) {
            const QString way = enter ? u", Enter"_s : u", access key"_s;
            QTest::newRow(qPrintable(u"stock summary, 显示, to"_s + way))
                << summary << u"DT2"_s << u"DT1"_s << u"2024031"_s << u"2024-03-1"_s << QDate(2024, 3, 1)
                << u"Command4"_s << enter;
            QTest::newRow(qPrintable(u"stock summary, 显示, from a lone month digit"_s + way))
                << summary << u"DT1"_s << u"cmb类别"_s << u"20241"_s << u"2024-1-01"_s << QDate(2024, 1, 1)
                << u"Command4"_s << enter;
            QTest::newRow(qPrintable(u"document search, 查找, from"_s + way))
                << search << u"DT(0)"_s << u"Text1(6)"_s << u"2024032"_s << u"2024-03-2"_s << QDate(2024, 3, 2)
                << u"Command1"_s << enter;
        }
    }
    void typedDateTakenAsShown()
    {
        QFETCH(QString, date);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, taken);
        QFETCH(QString, button);
        QFETCH(bool, enter);
        // Once with Tab before the key, once without; the same outcome.
        QStringList outcomes;
        for (const bool tabFirst : { true, false }) {
            QDateEdit* box = tabIntoDateBox();
            QVERIFY(box);
            QWidget* w = box->parentWidget();
            auto* b = w->findChild<QPushButton*>(button);
            QVERIFY(b);
            b->setDefault(enter);
            typeKeys(typed);
            QCOMPARE(box->text(), shown);
            if (tabFirst)
                press(Qt::Key_Tab);
            QSignalSpy clicks(b, &QAbstractButton::clicked);
            if (enter)
                press(Qt::Key_Return);
            else
                press(Qt::Key(QKeySequence::mnemonic(b->text())[0].key()), Qt::AltModifier);
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(box->date(), taken);
            QCOMPARE(box->text(), taken.toString(u"yyyy-MM-dd"_s));
            outcomes << outcome(w);
            m_main->mdiArea()->closeAllSubWindows();
        }
        QCOMPARE(outcomes.last(), outcomes.first());
        if (date.startsWith(u"DT("_s))
            return;
        // The stock summary's run: the dates it computed.
        QVERIFY2(outcomes.first().contains(taken.toString(Qt::ISODate)), qPrintable(outcomes.first()));
    }

    // A date typed and acted on at once by a click on a button that takes no
    // focus, a toolbar's, the focus left in the box with a part of it open:
    // the button's action reads the date the box shows. (In a child window
    // of the main window such a click passes the focus through the child
    // window and back, and the box, left for a moment, finishes the date of
    // itself; a toolbar's button leaves the focus where it is.)
    void typedDateTakenByAClick_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("taken");
        QTest::newRow("a lone day digit") << u"2024031"_s << u"2024-03-1"_s << QDate(2024, 3, 1);
        QTest::newRow("a lone month digit") << u"20241"_s << u"2024-1-31"_s << QDate(2024, 1, 31);
    }
    void typedDateTakenByAClick()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, taken);
        QMainWindow window;
        auto* box = new QDateEdit(Clock::today(), &window);
        box->setObjectName(u"DT1"_s);
        box->setCalendarPopup(true);
        box->setDisplayFormat(u"yyyy-MM-dd"_s);
        window.setCentralWidget(box);
        QDate read;
        QAction* act = window.addToolBar(QString())->addAction(u"显示"_s, [&] { read = box->date(); });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus(Qt::TabFocusReason);
        typeKeys(typed);
        QCOMPARE(box->text(), shown);
        QWidget* button = window.findChild<QToolBar*>()->widgetForAction(act);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(focusName(), u"DT1"_s);
        QCOMPARE(read, taken);
        QCOMPARE(box->text(), taken.toString(u"yyyy-MM-dd"_s));
    }

    // F4 and Alt+Down in a date box, and a click on its arrow, drop its
    // calendar down on the box's date. The arrow keys, PageUp and PageDown
    // move in it and leave the box as it is; Enter picks the day and closes it, the box's date
    // then announced once; Esc closes it with the date unchanged. The focus
    // is the box's again.
    void calendarFromTheKeys_data() { dateBoxes(true); }
    void calendarFromTheKeys()
    {
        QDateEdit* box = tabIntoDateBox();
        QVERIFY(box);
        QFETCH(QString, date);
        QSignalSpy changes(box, &QDateEdit::dateChanged);
        const QDate before = box->date();
        const auto calendar = [&]() -> QCalendarWidget* {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup || popup->parentWidget() != box || !popup->isVisible())
                return nullptr;
            // Below the box, under its left end.
            const QPoint under = box->mapToGlobal(QPoint(0, box->height()));
            const QRect at = popup->frameGeometry();
            if (at.top() < under.y() || at.left() > under.x() + box->width() / 2 || at.right() < under.x())
                return nullptr;
            return popup->findChild<QCalendarWidget*>();
        };

        press(Qt::Key_F4);
        QCalendarWidget* shown = calendar();
        QVERIFY(shown);
        QCOMPARE(shown->selectedDate(), before);
        test::screenshot(shown->window(), u"日历-"_s + QString::fromUtf8(QTest::currentDataTag()));
        press(Qt::Key_Down); // a week on
        press(Qt::Key_Right); // a day on
        QCOMPARE(shown->selectedDate(), before.addDays(8));
        press(Qt::Key_PageDown); // a month on
        QCOMPARE(shown->selectedDate(), before.addDays(8).addMonths(1));
        press(Qt::Key_PageUp);
        QCOMPARE(shown->selectedDate(), before.addDays(8));
        QCOMPARE(box->date(), before);
        QCOMPARE(changes.count(), 0);
        press(Qt::Key_Return);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(box->date(), before.addDays(8));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(focusName(), date);

        press(Qt::Key_Down, Qt::AltModifier);
        shown = calendar();
        QVERIFY(shown);
        QCOMPARE(shown->selectedDate(), before.addDays(8));
        press(Qt::Key_Up);
        press(Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(box->date(), before.addDays(8));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(focusName(), date);

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        shown = calendar();
        QVERIFY(shown);
        press(Qt::Key_Left);
        press(Qt::Key_Return);
        QCOMPARE(box->date(), before.addDays(7));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(focusName(), date);
    }

    // ------------------------------------------------------------ the year by the keys

    // The annual sales report's year is a stop of the tab order, before the
    // grid, and shows the focus: Up and Down step it by a year, PageUp and
    // PageDown by ten, within 2000 to 3000. Stepping computes nothing; the
    // refresh button computes the year shown.
    void yearByTheKeys_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("year");
        QTest::newRow("Up") << 2024 << int(Qt::Key_Up) << 2025;
        QTest::newRow("Down") << 2024 << int(Qt::Key_Down) << 2023;
        QTest::newRow("PageUp") << 2024 << int(Qt::Key_PageUp) << 2034;
        QTest::newRow("PageDown") << 2024 << int(Qt::Key_PageDown) << 2014;
        QTest::newRow("Up at 3000") << 3000 << int(Qt::Key_Up) << 3000;
        QTest::newRow("PageUp near 3000") << 2995 << int(Qt::Key_PageUp) << 3000;
        QTest::newRow("Down at 2000") << 2000 << int(Qt::Key_Down) << 2000;
        QTest::newRow("PageDown near 2000") << 2005 << int(Qt::Key_PageDown) << 2000;
    }
    void yearByTheKeys()
    {
        QFETCH(int, today);
        QFETCH(int, key);
        QFETCH(int, year);
        Clock::setToday(QDate(today, 3, 31));
        auto* w = dynamic_cast<reports::ui::PeriodReportWindow*>(open(u"frm销售年报表"_s, Opening::Shown));
        QVERIFY(w);
        auto* spin = w->findChild<QWidget*>(u"UpDown1"_s);
        auto* shown = w->findChild<QLabel*>(u"Label2"_s);
        auto* grid = w->findChild<QTableView*>(u"MSF"_s);
        QCOMPARE(shown->text(), QString::number(today));
        QCOMPARE(w->lastRun()->run.year, today);

        // From the grid: Tab to the buttons and round to the year.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(focusName(), u"MSF"_s);
        const QImage unfocused = spin->grab().toImage();
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"Command1"_s);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"Command2"_s);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"UpDown1"_s);
        QVERIFY2(spin->grab().toImage() != unfocused, "the focus does not show");

        press(Qt::Key(key));
        QCOMPARE(shown->text(), QString::number(year));
        QCOMPARE(w->lastRun()->run.year, today);
        QCOMPARE(focusName(), u"UpDown1"_s);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"MSF"_s);
        QCOMPARE(spin->grab().toImage(), unfocused);

        // 刷新报表 computes the year shown.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), u"Command2"_s);
        press(Qt::Key_Return);
        QCOMPARE(w->lastRun()->run.year, year);
        QCOMPARE(shown->text(), QString::number(year));
    }

private:
    // The date boxes the date tests go through, with the controls before and
    // after each in the tab order; `quiet`: only those of windows that
    // compute on a button, so that a date typed shows no busy window (which
    // the test platform makes the active window).
    static void dateBoxes(bool quiet)
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        struct Row {
            const char* tag;
            const char16_t* window;
            const char16_t* date;
            const char16_t* previous;
            const char16_t* next;
            bool computes; // a change of date computes
        };
        const Row rows[] = {
            { "stock summary, from", u"frm库存汇总表", u"DT1", u"cmb类别", u"DT2", false },
            { "stock summary, to", u"frm库存汇总表", u"DT2", u"DT1", u"Command4", false },
            { "goods stock ledger, to", u"frm货品库存明细表", u"DT2", u"DT1", u"Command1", true },
            { "supplier summary, from", u"frm供货汇总表", u"DT1", u"Command2", u"DT2", true },
            { "supplier summary, to", u"frm供货汇总表", u"DT2", u"DT1", u"MSF", true },
            { "department detail, to", u"frm部门明细表", u"DT2", u"DT1", u"Cmb部门", true },
            { "purchase by goods, to", u"frm商品采购汇总表", u"DT2", u"DT1", u"cmb类别", true },
            { "document search, from", u"frm查找单据", u"DT(0)", u"Text1(6)", u"DT(1)", false },
            { "document search, to", u"frm查找单据", u"DT(1)", u"DT(0)", u"Command1", false },
        };
        for (const Row& r : rows)
            if (!(quiet && r.computes))
                QTest::newRow(r.tag) << test::textOf(r.window) << test::textOf(r.date) << test::textOf(r.previous)
                                     << test::textOf(r.next);
    }

    // The date box of the test's row (dateBoxes), its window opened and the
    // box reached by Tab from the control before it, as the user does;
    // nullptr where Tab goes elsewhere.
    QDateEdit* tabIntoDateBox()
    {
        QFETCH(QString, window);
        QFETCH(QString, date);
        QFETCH(QString, previous);
        QWidget* w = open(window, Opening::Shown);
        QWidget* before = w ? w->findChild<QWidget*>(previous) : nullptr;
        if (!before)
            return nullptr;
        before->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        return focusName() == date ? qobject_cast<QDateEdit*>(QApplication::focusWidget()) : nullptr;
    }

    // Moves the cursor of the date box that has the focus to one of its
    // parts with the arrow keys.
    static void moveToPart(QDateTimeEdit::Section part)
    {
        auto* box = qobject_cast<QDateTimeEdit*>(QApplication::focusWidget());
        if (!box) {
            QTest::qFail("no date box has the focus", __FILE__, __LINE__);
            return;
        }
        int index = 0;
        while (index < box->sectionCount() && box->sectionAt(index) != part)
            ++index;
        const Qt::Key towards = index > box->currentSectionIndex() ? Qt::Key_Right : Qt::Key_Left;
        for (int presses = 0; presses < 12 && box->currentSection() != part; ++presses)
            QTest::keyClick(box, towards);
        if (box->currentSection() != part)
            QTest::qFail("the part is not reached by the arrow keys", __FILE__, __LINE__);
    }

    // The window of the test's row (tabLeavesTheGrid_data) opened as its user
    // opens it, and its grid; no grid where it has fewer than two rows.
    std::pair<QWidget*, QTableView*> windowWithRows()
    {
        QFETCH(QString, window);
        QFETCH(int, opening);
        QWidget* w = open(window, Opening(opening));
        auto* grid = w ? w->findChild<QTableView*>(u"MSF"_s) : nullptr;
        if (grid && grid->model()->rowCount() - firstRow(grid) < 2)
            grid = nullptr;
        return { w, grid };
    }

    // A window opened as its opener opens it, with the rows its user gets.
    QWidget* open(const QString& name, Opening opening)
    {
        if (opening == Opening::Query) {
            ui::ModalRecorder modals;
            modals.onModal = [](QWidget* dialog) {
                dialog->show();
                QTest::mouseClick(dialog->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
            };
            m_main->showWindow(u"frm分仓库存查询"_s, commands::Show::Modal);
        } else {
            m_main->showWindow(name, commands::Show::Child);
        }
        QMdiSubWindow* sub = m_main->mdiArea()->currentSubWindow();
        QWidget* w = sub ? sub->widget() : nullptr;
        if (!w || w->objectName() != name)
            return nullptr;
        switch (opening) {
        case Opening::Show:
            QTest::mouseClick(w->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
            break;
        case Opening::GoodsItem:
            w->setProperty("QHP", u"G1"_s);
            break;
        case Opening::Partner:
            w->setProperty("DFDW", u"丙客户"_s);
            break;
        default:
            break;
        }
        // What the opener hands over shows once it is done; the main window
        // is active again once the busy window has gone, as on the desktop.
        QCoreApplication::processEvents();
        m_main->activateWindow();
        return QTest::qWaitForWindowActive(m_main.get()) ? w : nullptr;
    }
};

QTEST_MAIN(TestReportKeys)
#include "TestReportKeys.moc"
