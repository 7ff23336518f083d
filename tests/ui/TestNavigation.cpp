/*
 * Drives the main window's navigation panel through Qt Test, using the MainWindowFixture that owns
 * m_main. Each test gets a freshly opened tester database and a 900×640 main window in init, and
 * that window is closed again in cleanup. The kButtons table feeds a data-driven test: for each
 * panel button, the user's right column in 用户 is granted or left alone, the button is clicked, and
 * the test checks the refusal message, the recorded modal, or the MDI child made current. Other
 * tests cover the panel's first tab, size and position, tab switching with label colours, the
 * close mark and reopening from the menu, and the toolbar's ledger choice by clicks or by Enter.
 */
#include "core/Database.h"
#include "core/Login.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/NavigationPanel.h"
#include "core/ui/Startup.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vrmx;
using test::childNames;
using test::textOf;

namespace {

// The panel's buttons: control, page, caption, right, window, modal, replace.
struct Button {
    // Object name of the panel's QLabel that acts as the button; buttons() finds it with
    // findChild.
    const char16_t* control;
    // Tab to select before the click. -1 marks a button outside the tabs: no tab is selected and
    // tab 1 is expected to stay current.
    int page;
    // Expected tooltip of the button; it also starts the test row's name.
    const char16_t* caption;
    // Column of 用户 set to 1 for the held row. A nullptr right gives the button only a held row,
    // with no column written.
    const char16_t* right;
    // Expected object name: among the recorded modals when modal is true, otherwise the current
    // MDI child. frm组装单 is checked only as a visible child of the main window.
    const char16_t* window;
    bool modal;
    bool replace;
};
// 39 buttons. 37 have a right and 2 do not, so buttons_data makes 37×2 + 2 = 76 rows.
constexpr Button kButtons[] = {
    {u"Picture17", 0, u"组装", u"货品组装", u"frm组装单", false, false},
    {u"Picture18", 0, u"拆卸", u"货品拆卸", u"frm拆卸单", true, false},
    {u"Picture19", 0, u"仓库调拨", u"仓库调拨", u"frm调拨单", true, false},
    {u"Picture20", 0, u"库存盘点", u"库存盘点", u"frm盘点", true, false},
    {u"Picture2", 1, u"采购收货入库", u"采购收货", u"frm采购收货", true, false},
    {u"Picture3", 1, u"销售退货入库", u"销售退货", u"frm销售退货", true, false},
    {u"Picture4", 1, u"生产产品入库", u"产品入库", u"frm产品入库单", true, false},
    {u"Picture5", 1, u"领用退回入库", u"领用退回", u"frm退料单", true, false},
    {u"Picture7", 1, u"借货入库", u"借货入库", u"frm借入单", true, false},
    {u"Picture6", 1, u"借出还入", u"借出还入", u"frm借出还入单", true, false},
    {u"Picture12", 2, u"采购退货出库", u"采购退货", u"frm采购退货", true, false},
    {u"Picture13", 2, u"销售提货出库", u"销售出货", u"frm销售出货", true, false},
    {u"Picture14", 2, u"领用出库", u"领用出库", u"frm领料单", true, false},
    {u"Picture15", 2, u"借货出库", u"借货出库", u"frm借出单", true, false},
    {u"Picture16", 2, u"借入还出", u"借入还出", u"frm借入还出单", true, true},
    {u"Picture21", 3, u"供应商供货汇总表", u"采购报表", u"frm供货汇总表", false, true},
    {u"Picture22", 3, u"供货商供货明细表", u"采购报表", u"frm供货明细表", false, true},
    {u"Picture23", 3, u"货品采购汇总表", u"采购报表", u"frm商品采购汇总表", false, true},
    {u"Picture24", 3, u"货品采购明细表", u"采购报表", u"frm商品采购明细表", false, true},
    {u"Picture25", 4, u"客户销售汇总表", u"销售报表", u"frm收货汇总表", false, true},
    {u"Picture26", 4, u"客户销售明细表", u"销售报表", u"frm收货明细表", false, true},
    {u"Picture27", 4, u"商品销售汇总表", u"销售报表", u"frm货品出库汇总表", false, true},
    {u"Picture28", 4, u"商品销售明细表", u"销售报表", u"frm货品出库明细表", false, true},
    {u"Picture29", 4, u"销售毛利客户汇总表", u"销售报表", u"frm客户毛利汇总", false, true},
    {u"Picture30", 4, u"销售毛利商品汇总表", u"销售报表", u"frm货品毛利汇总", false, true},
    {u"Picture31", 4, u"销售毛利明细表", u"销售报表", u"frm货品毛利明细表", false, true},
    {u"Picture32", 4, u"销售年度报表", u"销售报表", u"frm销售年报表", false, true},
    {u"Picture33", 5, u"部门生产入库汇总表", u"产品入库报表", u"frm部门生产汇总表", false, true},
    {u"Picture34", 5, u"部门生产入库明细表", u"产品入库报表", u"frm部门生产明细表", false, true},
    {u"Picture35", 5, u"产品入库汇总表", u"产品入库报表", u"frm产品入库汇总表", false, true},
    {u"Picture36", 5, u"产品入库明细表", u"产品入库报表", u"frm产品入库明细表", false, true},
    {u"Picture37", 5, u"部门领用汇总表", u"物品领用报表", u"frm部门汇总表", false, true},
    {u"Picture38", 5, u"部门领用明细表", u"物品领用报表", u"frm部门明细表", false, true},
    {u"Picture39", 5, u"物品领用汇总表", u"物品领用报表", u"frm领用物料汇总表", false, true},
    {u"Picture40", 5, u"物品领用明细表", u"物品领用报表", u"frm领用物料明细表", false, true},
    {u"Picture8", -1, u"货品资料", u"货品资料", u"frm货品列表", false, true},
    {u"Picture9", -1, u"来往单位资料", u"来往单位资料", u"frm来往单位", true, false},
    {u"Picture10", -1, u"更换操作员", nullptr, u"frm登录", true, false},
    {u"Picture11", -1, u"查找单据", nullptr, u"frm查找单据", false, true},
};

// Presses the left button at the centre of the widget's own rectangle, in widget coordinates; a
// null widget fails the test.
void click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

// The fixture is a private base, so m_main and the start and open helpers are members here.
class TestNavigation : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { startUpMainWindows(); }

    void init()
    {
        // Each test starts from a fresh tester database, so rights granted by one data row do not
        // carry over to the next.
        openDatabaseAsTester();
        // The panel size and position checked in opensOnTabOneAtTheTopLeft are taken with this
        // main window size.
        openMainWindow(QSize(900, 640));
    }

    // Closing here lets the next init open a new main window with a new panel.
    void cleanup() { closeMainWindow(); }

    void opensOnTabOneAtTheTopLeft()
    {
        ui::NavigationPanel* panel = m_main->navigationPanel();
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("业务导航"));
        QCOMPARE(panel->currentTab(), 1);
        QCOMPARE(panel->size(), QSize(639, 455));
        // The panel's parent widget is its MDI subwindow (buttons() casts it to QMdiSubWindow), so
        // this is the subwindow's place in the MDI area.
        QCOMPARE(panel->parentWidget()->pos(), QPoint(0, 0));
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("Picture1(1)"))->isVisible());
    }

    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        // One caption per tab index 0 to 5; row names are the tab numbers.
        const char16_t* captions[] = {u"其它登记", u"入库登记", u"出库登记", u"采购报表", u"销售报表", u"其它报表"};
        for (int i = 0; i < 6; ++i)
            QTest::addRow("%d", i) << i << textOf(captions[i]);
    }
    void tabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, caption);
        ui::NavigationPanel* panel = m_main->navigationPanel();
        auto* label = panel->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(tab));
        QCOMPARE(label->text(), caption);
        // The second pass clicks the tab that is already current, which must leave the same state.
        for (int twice = 0; twice < 2; ++twice) {
            click(label);
            QCOMPARE(panel->currentTab(), tab);
            for (int i = 0; i < 6; ++i) {
                // Only the current tab's Picture1 is shown. Its label is blue (0,0,255) and every
                // other label is green (0,255,0).
                QCOMPARE(panel->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(i))->isVisible(), i == tab);
                auto* l = panel->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(i));
                QCOMPARE(l->palette().color(QPalette::WindowText),
                         i == tab ? QColor(0, 0, 255) : QColor(0, 255, 0));
            }
        }
        test::screenshot(m_main.get(), QStringLiteral("navigation-tab-%1").arg(tab));
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("held");
        for (const Button& b : kButtons)
            for (bool held : {true, false}) {
                // Buttons without a right have no refused case, so only their held row is made.
                if (!b.right && !held)
                    continue;
                QTest::addRow("%s %s", qPrintable(textOf(b.caption)), held ? "held" : "missing")
                    << textOf(b.control) << b.page << textOf(b.caption) << textOf(b.right) << textOf(b.window) << b.modal
                    << held;
            }
    }
    void buttons()
    {
        QFETCH(QString, control);
        QFETCH(int, page);
        QFETCH(QString, caption);
        QFETCH(QString, right);
        QFETCH(QString, window);
        QFETCH(bool, modal);
        QFETCH(bool, held);
        // Only held rows with a right name write the column. Missing rows keep the database as
        // opened, where the click must be refused.
        if (held && !right.isEmpty())
            db::exec(QStringLiteral("UPDATE 用户 SET %1 = 1 WHERE 用户名 = 'tester'").arg(db::ident(right)));
        // A report window is open; clicking the panel makes the panel the current child.
        m_main->showWindow(QStringLiteral("frm库存报警表"), commands::Show::Child);
        ui::NavigationPanel* panel = m_main->navigationPanel();
        // Makes the panel's subwindow the current child while the report stays open, so the click
        // starts from the panel as the current window.
        m_main->mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(panel->parentWidget()));
        // Buttons with page -1 are reached without selecting a tab.
        if (page >= 0)
            panel->selectTab(page);
        auto* button = panel->findChild<QLabel*>(control);
        QVERIFY(button && button->isVisible());
        QVERIFY(!button->pixmap().isNull());
        QCOMPARE(button->toolTip(), caption);

        // Built just before the click, so what they collect comes from it.
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        click(button);
        const QStringList children = childNames(m_main->mdiArea());
        // The panel never closes another window: it is the current child itself.
        QVERIFY(children.contains(QStringLiteral("frm库存报警表")));
        QVERIFY(children.contains(QStringLiteral("frm导航")));
        // A click never changes the tab: it is the one selected above, or tab 1 for page -1
        // buttons.
        QCOMPARE(panel->currentTab(), page >= 0 ? page : 1);
        // A refused click shows exactly one message with this title, opens no modal, and ends the
        // row.
        if (!held) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("您没有此项权限！")});
            QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora软件"));
            QVERIFY(modals.shown.isEmpty());
            return;
        }
        QVERIFY(messages.messages.isEmpty());
        // Three outcomes: a modal is recorded by name, frm组装单 becomes a visible child of the main
        // window, or the new window is the current MDI child.
        if (modal)
            QCOMPARE(modals.names(), QStringList{window});
        else if (window == QStringLiteral("frm组装单"))
            QVERIFY(m_main->findChild<QWidget*>(window)->isVisible());
        else
            QCOMPARE(m_main->mdiArea()->currentSubWindow()->widget()->objectName(), window);
    }

    void captionsUnderButtonsDoNothing()
    {
        ui::NavigationPanel* panel = m_main->navigationPanel();
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        // Label3 and Label4 captions under the buttons. Only visible ones are clicked, so this
        // covers the tab shown at start.
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (l->objectName().startsWith(QStringLiteral("Label3")) || l->objectName().startsWith(QStringLiteral("Label4")))
                if (l->isVisible())
                    click(l);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(modals.shown.isEmpty());
        // No click added a child window: the panel is still the only one.
        QCOMPARE(childNames(m_main->mdiArea()), QStringList{QStringLiteral("frm导航")});
    }

    void closeMarkAndReopening()
    {
        ui::NavigationPanel* panel = m_main->navigationPanel();
        // Tab 4 is selected first, so the test can show that reopening does not keep it.
        panel->selectTab(4);
        click(panel->findChild<QWidget*>(QStringLiteral("Image2")));
        // Image2 closes the panel; navigationPanel() then returns null and the menu action is
        // unchecked.
        QVERIFY(!m_main->navigationPanel());
        QVERIFY(!m_main->action(QStringLiteral("menu导航"))->isChecked());
        m_main->run(QStringLiteral("menu导航"));
        QVERIFY(m_main->action(QStringLiteral("menu导航"))->isChecked());
        // The reopened panel starts on tab 1 again, not on tab 4.
        QCOMPARE(m_main->navigationPanel()->currentTab(), 1);
    }

    // The toolbar's 库存明细: the ledger choice, by clicks or by Enter: Enter
    // on the chosen option moves on to 显示 &D and Enter there presses it;
    // in the ledger opened, a child window, Enter moves on as Tab does.
    void ledgerChoice_data()
    {
        // Option 0 and 1 are the two radio buttons Option1(0) and Option1(1). -1 presses Command2
        // to quit instead.
        QTest::addColumn<int>("option");  // -1: 退出 &X
        // held grants the 库存明细报表 right; opened is the expected child's name, empty when no ledger
        // opens. Each of the 4 cases runs by clicks and by Enter, giving 8 rows.
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("byEnter");
        for (const bool byEnter : { false, true }) {
            const char* how = byEnter ? ", by Enter" : "";
            QTest::addRow("ordinary, untouched%s", how) << 0 << true << QStringLiteral("frm库存明细表") << byEnter;
            QTest::addRow("three-column%s", how) << 1 << true << QStringLiteral("frm库存明细表三栏式") << byEnter;
            QTest::addRow("quit%s", how) << -1 << true << QString() << byEnter;
            QTest::addRow("right missing%s", how) << 0 << false << QString() << byEnter;
        }
    }
    void ledgerChoice()
    {
        QFETCH(int, option);
        QFETCH(bool, held);
        QFETCH(QString, opened);
        QFETCH(bool, byEnter);
        if (held)
            db::exec(QStringLiteral("UPDATE 用户 SET 库存明细报表 = 1 WHERE 用户名 = 'tester'"));
        // The window that was current before the dialog opened.
        m_main->showWindow(QStringLiteral("frm库存报警表"), commands::Show::Child);
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        // Set at the end of onModal, so it records whether the dialog was already closed before
        // any permission message came.
        bool closedBeforeMessage = false;
        modals.onModal = [&](QWidget* dialog) {
            // Key presses need the dialog shown and active. The click rows skip this and work on
            // the dialog as the recorder gives it.
            if (byEnter) {
                // The user's dialog: shown and active, its controls get the focus.
                dialog->show();
                QVERIFY(QTest::qWaitForWindowActive(dialog));
            }
            QCOMPARE(dialog->windowTitle(), QStringLiteral("库存明细表"));
            // On opening, the first option is checked and holds the focus.
            auto* first = dialog->findChild<QRadioButton*>(QStringLiteral("Option1(0)"));
            QVERIFY(first->isChecked());
            QCOMPARE(dialog->focusWidget(), first);
            test::screenshot(dialog, QStringLiteral("ledger-choice"));
            auto* chosen = dialog->findChild<QRadioButton*>(
                option == 1 ? QStringLiteral("Option1(1)") : QStringLiteral("Option1(0)"));
            // Option 1 clicks the second radio button; option 0 keeps the default.
            if (option == 1)
                click(chosen);
            // Command2 quits and Command1 shows.
            auto* button
                = dialog->findChild<QPushButton*>(option < 0 ? QStringLiteral("Command2") : QStringLiteral("Command1"));
            if (!byEnter) {
                click(button);
            } else {
                // Enter on the chosen option keeps it checked and leaves result() at 0, so the
                // dialog is still open, and it moves the focus to Command1 (checked at 396). For
                // quit, the focus is set on Command2 directly.
                if (option >= 0) {
                    chosen->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(chosen, Qt::Key_Return);
                    QVERIFY(chosen->isChecked());
                    QCOMPARE(static_cast<QDialog*>(dialog)->result(), 0);
                } else {
                    button->setFocus(Qt::TabFocusReason);
                }
                QCOMPARE(dialog->focusWidget(), button);
                QTest::keyClick(button, Qt::Key_Return);
                // Enter on the focused button closes the dialog: Rejected for quit, Accepted
                // otherwise.
                QCOMPARE(
                    static_cast<QDialog*>(dialog)->result(), int(option < 0 ? QDialog::Rejected : QDialog::Accepted));
            }
            closedBeforeMessage = !dialog->isVisible();
        };
        m_main->action(QStringLiteral("Toolbar1.库存明细"))->trigger();
        // The toolbar action shows frm选择明细表 as its only modal, whether or not the right is held.
        QCOMPARE(modals.names(), QStringList{QStringLiteral("frm选择明细表")});
        QVERIFY(closedBeforeMessage);
        const QStringList children = childNames(m_main->mdiArea());
        // A missing right is reported after the choice dialog has closed.
        if (!held)
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("您没有此项权限！")});
        else
            QVERIFY(messages.messages.isEmpty());
        if (opened.isEmpty()) {
            QVERIFY(children.contains(QStringLiteral("frm库存报警表")));
            return;
        }
        QVERIFY(!children.contains(QStringLiteral("frm库存报警表")));
        QMdiSubWindow* ledger = m_main->mdiArea()->currentSubWindow();
        QCOMPARE(ledger->widget()->objectName(), opened);
        if (!byEnter)
            return;
        // The modal's activation has moved away; the main window is activated again so key clicks
        // reach the ledger.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        auto* date = ledger->widget()->findChild<QDateEdit*>(QStringLiteral("DT1"));
        date->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), date);
        // With the cursor in the date's last section, Tab leaves the date edit. The widget it
        // reaches inside the ledger becomes next.
        date->setCurrentSectionIndex(date->sectionCount() - 1);
        QTest::keyClick(date, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY2(next != date && ledger->isAncestorOf(next), qPrintable(next ? next->objectName() : QString()));
        date->setFocus(Qt::TabFocusReason);
        // From the first section, Enter moves the focus to the same widget Tab reached from the
        // last section, and shows no message.
        date->setCurrentSectionIndex(0);
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
        QVERIFY(messages.messages.isEmpty());
    }
};

// Standard Qt Test entry point: builds the application object and runs every private slot of
// TestNavigation.
QTEST_MAIN(TestNavigation)
#include "TestNavigation.moc"
