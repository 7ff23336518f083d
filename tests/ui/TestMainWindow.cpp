/*
 * Tests the main window through QtTest: each slot acts on it through actions, keys or run() and
 * checks the menus, toolbar, MDI children, messages and modal windows that result. Before each
 * slot, init opens the database as tester, clears the background setting and opens a fresh main
 * window; cleanup closes it and clears any desktop starter, so every slot starts from the same
 * state. The data-driven slots take their rows from kMenuTree and kRows. MessageRecorder and
 * ModalRecorder record the message boxes and modal windows that a command shows, and
 * ModalRecorder's onModal hook can act on a modal window while it is open.
 */
#include "core/Database.h"
#include "core/DesktopTools.h"
#include "core/Login.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/NavigationPanel.h"
#include "core/ui/Startup.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QToolBar>

using namespace vrmx;
using commands::Show;
using test::childNames;
using test::textOf;

namespace {

// The menu tree as the main window must show it: depth, caption, name; "-" a separator.
const char16_t* const kMenuTree = uR"(0|基本资料 [&L]|menu基本资料
1|来往单位资料 [&V]|menu来往单位
1|仓库资料 [&K]|menu仓库
1|常用计量单位 [&J]|menu计量单位
1|货品类别 [&G]|menu货品类别
1|部门资料 [&D]|menu部门资料
1|货品资料 [&W]|menu货品资料
1|公司名称 [&N]|menu公司名称
0|仓库管理 [M]|menu仓库管理
1|货品入库|menu入库
2|采购收货入库 [&V]|menu采购收货入库
2|销售退货入库 [&R]|menu销售退货入库
2|生产产品入库 [&D]|menu产品入库
2|领用退回入库 [&T]|menu退料单
2|借货入库 [&Y]|menu借入
2|借出还入 [&G]|menu还货入库
1|-
1|货品出库|menu货品出库
2|采购退货出库 [&U]|menu采购退货出库
2|销售提货出库 [&I]|menu销售出货出库
2|物品领用出库 [&L]|menu领料单
2|借货出库 [&C]|menu借出
2|借入还出 [&H]|menu还货出库
1|-
1|货品组装 [&Z]|menu产品组装
1|货品拆卸 [X]|menu货品拆卸
1|-
1|库存盘点 [&K]|menu库存盘点
1|仓库调拨 [&E]|menu仓库调拨
0|报表 [&R]|menu报表
1|货品采购报表|menu货品采购报表
2|供应商供货汇总表|menu供应商供货汇总表
2|供应商供货明细表|menu供应商供货明细表
2|-
2|采购货品汇总表|menu商品采购汇总表
2|采购货品明细表|menu商品采购明细表
1|货品销售报表|menu货品销售报表
2|客户销售汇总表|menu客户销售汇总表
2|客户销售明细表|menu客户销售明细表
2|-
2|销售货品汇总表|menu商品销售汇总表
2|销售货品明细表|menu商品销售明细表
2|-
2|销售毛利汇总表|menu销售毛利汇总表
3|按商品方式|menu按商品
3|按客户方式|menu按客户
2|销售毛利明细表|menu销售毛利明细表
2|销售年度报表|menu销售年度报表
1|产品入库报表|menu生产报表
2|部门生产入库汇总表|menu部门生产汇总表
2|部门生产入库明细表|menu部门生产明细表
2|-
2|产品入库汇总表|menu产品汇总表
2|产品入库明细表|menu产品明细表
1|物品领用报表|menu物料领用报表
2|部门领用汇总表|menu部门领料汇总表
2|部门领用明细表|menu部门领料明细表
2|-
2|领用物品汇总表|menu领料单货品汇总表
2|领用物品明细表|menu领料单货品明细表
1|货品组装报表|menu货品组装报表
2|货品组装汇总表|menu货品组装汇总表
2|货品组装明细表|menu货品组装明细表
1|-
1|仓库库存汇总表|menu库存汇总表
1|仓库库存明细表(普通式)|menu库存明细表
1|仓库库存明细表(三栏式)|menu三栏式明细表
1|库存货品货位表|menu商品货位表
1|分仓库存状况表|menu分仓库存表
1|库存报警明细表|menu报警明细表
0|业务查询 [&Q]|menu业务查询
1|查找单据 [&S]|menu查找单据
0|帮助 [&H]|menu帮助
1|使用手册 [&C]|menu使用手册
1|关于Velmora库管 [&A]|menu关于
1|显示导航|menu导航
1|-
1|调整日期格式 [&F]|menu日期格式
1|校正日期/时间 [&D]|menu日期
1|修改密码 [&P]|menu修改密码
1|-
1|计算器 [&C]|menu计算器
1|记事本 [&B]|menu记事本
0|更换操作员 [&O]|menu更换操作员
0|退出 [&X]|menu退出)";

// Flattens a menu tree depth first into lines in the kMenuTree form: an action adds
// "depth|text|name", or "depth|-" for a separator, and a submenu's actions follow at depth + 1.
// For example, the first top-level menu gives "0|基本资料 [&L]|menu基本资料", and its first entry gives
// "1|来往单位资料 [&V]|menu来往单位". A failing QVERIFY here returns only from the current call, but the
// test is already marked failed.
void outline(const QList<QAction*>& actions, int depth, QStringList& lines)
{
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            lines << QStringLiteral("%1|-").arg(depth);
            continue;
        }
        // No item may carry a key shortcut; the [&X] part of a caption is a mnemonic and is
        // checked through the text comparison instead.
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
        // Every item starts enabled, visible and unchecked, which is why the caller builds a
        // window that has not been loaded.
        QVERIFY2(a->isEnabled() && a->isVisible() && !a->isChecked(), qPrintable(a->objectName()));
        lines << QStringLiteral("%1|%2|%3").arg(depth).arg(a->text(), a->objectName());
        if (QMenu* m = a->menu()) {
            // A submenu must carry the same object name as its action, so findChild<QMenu*> can
            // locate it by the names listed in kMenuTree.
            QCOMPARE(m->objectName(), a->objectName());
            outline(m->actions(), depth + 1, lines);
        }
    }
}

// The windows the commands open: name, right, window, show, replaces.
struct Row {
    // Object name of the action that the test triggers.
    const char16_t* command;
    // Name of the column in the 用户 table that grants the command; nullptr means no right is
    // needed, so only the held case is run.
    const char16_t* right;
    // Object name of the window that the command must open.
    const char16_t* window;
    // How the window must appear: as a modal dialog, as a separate top-level window, or as a
    // maximised MDI child.
    Show show;
    // Whether opening the window closes the report child that was current beforehand.
    bool replaces;
};
// Each row with a right runs twice in commandsOpenTheirWindows, once held and once missing; the
// three rows without a right run once. Every Child row replaces the current child, and menu还货出库 is
// the only Modal row that does.
constexpr Row kRows[] = {
    {u"menu来往单位", u"来往单位资料", u"frm来往单位", Show::Modal, false},
    {u"menu仓库", u"仓库资料", u"frm仓库资料", Show::Modal, false},
    {u"menu计量单位", u"计量单位", u"frm计量单位", Show::Modal, false},
    {u"menu货品类别", u"货品类别", u"frm货品类别", Show::Modal, false},
    {u"menu部门资料", u"部门资料", u"frm部门资料", Show::Modal, false},
    {u"menu货品资料", u"货品资料", u"frm货品列表", Show::Child, true},
    {u"menu公司名称", u"公司名称", u"frm公司名称", Show::Modal, false},
    {u"menu采购收货入库", u"采购收货", u"frm采购收货", Show::Modal, false},
    {u"menu销售退货入库", u"销售退货", u"frm销售退货", Show::Modal, false},
    {u"menu产品入库", u"产品入库", u"frm产品入库单", Show::Modal, false},
    {u"menu退料单", u"领用退回", u"frm退料单", Show::Modal, false},
    {u"menu借入", u"借货入库", u"frm借入单", Show::Modal, false},
    {u"menu还货入库", u"借出还入", u"frm借出还入单", Show::Modal, false},
    {u"menu采购退货出库", u"采购退货", u"frm采购退货", Show::Modal, false},
    {u"menu销售出货出库", u"销售出货", u"frm销售出货", Show::Modal, false},
    {u"menu领料单", u"领用出库", u"frm领料单", Show::Modal, false},
    {u"menu借出", u"借货出库", u"frm借出单", Show::Modal, false},
    {u"menu还货出库", u"借入还出", u"frm借入还出单", Show::Modal, true},
    {u"menu产品组装", u"货品组装", u"frm组装单", Show::Modeless, false},
    {u"menu货品拆卸", u"货品拆卸", u"frm拆卸单", Show::Modal, false},
    {u"menu库存盘点", u"库存盘点", u"frm盘点", Show::Modal, false},
    {u"menu仓库调拨", u"仓库调拨", u"frm调拨单", Show::Modal, false},
    {u"menu供应商供货汇总表", u"采购报表", u"frm供货汇总表", Show::Child, true},
    {u"menu供应商供货明细表", u"采购报表", u"frm供货明细表", Show::Child, true},
    {u"menu商品采购汇总表", u"采购报表", u"frm商品采购汇总表", Show::Child, true},
    {u"menu商品采购明细表", u"采购报表", u"frm商品采购明细表", Show::Child, true},
    {u"menu客户销售汇总表", u"销售报表", u"frm收货汇总表", Show::Child, true},
    {u"menu客户销售明细表", u"销售报表", u"frm收货明细表", Show::Child, true},
    {u"menu商品销售汇总表", u"销售报表", u"frm货品出库汇总表", Show::Child, true},
    {u"menu商品销售明细表", u"销售报表", u"frm货品出库明细表", Show::Child, true},
    {u"menu按商品", u"销售报表", u"frm货品毛利汇总", Show::Child, true},
    {u"menu按客户", u"销售报表", u"frm客户毛利汇总", Show::Child, true},
    {u"menu销售毛利明细表", u"销售报表", u"frm货品毛利明细表", Show::Child, true},
    {u"menu销售年度报表", u"销售报表", u"frm销售年报表", Show::Child, true},
    {u"menu部门生产汇总表", u"产品入库报表", u"frm部门生产汇总表", Show::Child, true},
    {u"menu部门生产明细表", u"产品入库报表", u"frm部门生产明细表", Show::Child, true},
    {u"menu产品汇总表", u"产品入库报表", u"frm产品入库汇总表", Show::Child, true},
    {u"menu产品明细表", u"产品入库报表", u"frm产品入库明细表", Show::Child, true},
    {u"menu部门领料汇总表", u"物品领用报表", u"frm部门汇总表", Show::Child, true},
    {u"menu部门领料明细表", u"物品领用报表", u"frm部门明细表", Show::Child, true},
    {u"menu领料单货品汇总表", u"物品领用报表", u"frm领用物料汇总表", Show::Child, true},
    {u"menu领料单货品明细表", u"物品领用报表", u"frm领用物料明细表", Show::Child, true},
    {u"menu货品组装汇总表", u"货品组装报表", u"frm组装汇总表", Show::Child, true},
    {u"menu货品组装明细表", u"货品组装报表", u"frm组装明细表", Show::Child, true},
    {u"menu库存汇总表", u"库存汇总报表", u"frm库存汇总表", Show::Child, true},
    {u"menu库存明细表", u"库存明细报表", u"frm库存明细表", Show::Child, true},
    {u"menu三栏式明细表", u"库存明细报表", u"frm库存明细表三栏式", Show::Child, true},
    {u"menu商品货位表", u"货品货位报表", u"frm商品货位表", Show::Child, true},
    {u"menu分仓库存表", u"分仓库存表", u"frm分仓库存表", Show::Child, true},
    {u"menu报警明细表", u"库存报警明细报表", u"frm库存报警表", Show::Child, true},
    {u"menu查找单据", nullptr, u"frm查找单据", Show::Child, true},
    {u"menu关于", nullptr, u"frm关于", Show::Modal, false},
    {u"menu修改密码", nullptr, u"frm修改密码", Show::Modal, false},
};

} // namespace

// Fixture members m_main, m_gate and m_db, and the open/close helpers, come from the privately
// inherited test::MainWindowFixture.
class TestMainWindow : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    // startUpMainWindows runs once for the whole class, before the first init.
    void initTestCase() { startUpMainWindows(); }

    void init()
    {
        openDatabaseAsTester();
        // The background is cleared before the window opens because the window reads the setting
        // when it starts; backgroundPicture shows that the setting decides both the picture and
        // the panel.
        setBackground(QString());
        openMainWindow();
    }

    void cleanup()
    {
        closeMainWindow();
        // This removes the fake starter that desktopTools installs, whose lambda captures local
        // lists by reference that no longer exist once that slot ends.
        desktop::setStarter(nullptr);
    }

    void menuTreeIsTheListed()
    {
        // Before its load, so that no item is checked yet.
        ui::MainWindow fresh(*m_gate);
        QStringList lines;
        outline(fresh.menuBar()->actions(), 0, lines);
        // kMenuTree is split on line feeds, so each of its lines must match one outline line
        // exactly and in order; a new menu item needs its own line at the same place in the tree.
        QCOMPARE(lines, QString::fromUtf16(kMenuTree).split(QLatin1Char('\n')));
    }

    void toolbarButtonsInOrder()
    {
        QStringList captions;
        for (QAction* a : m_main->toolbar()->actions()) {
            // Separators show as "|" and every other button must have an icon, so one joined
            // string fixes the whole toolbar order.
            captions << (a->isSeparator() ? QStringLiteral("|") : a->text());
            if (!a->isSeparator())
                QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(captions.join(QLatin1Char(' ')),
                 QStringLiteral("记事本 计算器 | 显示导航 | 库存汇总 库存明细 货品货位 分仓库存 库存报警 | 货品资料 | "
                                "更换操作员 | 关闭"));
        // The toolbar must be exactly 53 pixels high.
        QCOMPARE(m_main->toolbar()->height(), 53);
    }

    void startsMaximisedWithPanelAndCaption()
    {
        QVERIFY(m_main->isMaximized());
        // The caption joins the company name with the current user; changeOfUser shows that an
        // empty company name drops the prefix.
        QCOMPARE(m_main->windowTitle(), QStringLiteral("星河贸易仓库管理系统---当前用户：tester"));
        QVERIFY(m_main->navigationPanel());
        QVERIFY(m_main->action(QStringLiteral("menu导航"))->isChecked());
        QCOMPARE(m_main->mdiArea()->subWindowList().first()->pos(), QPoint(0, 0));
        test::screenshot(m_main.get(), QStringLiteral("main-window"));
    }

    // Every command that opens a window, with the right held and without it.
    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("show");
        QTest::addColumn<bool>("replaces");
        QTest::addColumn<bool>("held");
        // A row with a nullptr right gets only a "held" test row, because without a right there is
        // nothing to withhold; every other row gets both "held" and "missing". For example, menu关于
        // yields just "menu关于 held".
        for (const Row& r : kRows) {
            for (bool held : {true, false}) {
                if (!r.right && !held)
                    continue;
                QTest::addRow("%s %s", qPrintable(textOf(r.command)), held ? "held" : "missing")
                    << textOf(r.command) << textOf(r.right) << textOf(r.window) << int(r.show) << r.replaces << held;
            }
        }
    }
    void commandsOpenTheirWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, right);
        QFETCH(QString, window);
        QFETCH(int, show);
        QFETCH(bool, replaces);
        QFETCH(bool, held);
        // Only the held case with a named right grants the right; the missing rows rely on tester
        // not holding it.
        if (held && !right.isEmpty())
            db::exec(QStringLiteral("UPDATE 用户 SET %1 = 1 WHERE 用户名 = 'tester'").arg(db::ident(right)));
        // A report window is the current child when the command runs.
        const QString prior = window == QStringLiteral("frm分仓库存表") ? QStringLiteral("frm库存汇总表")
                                                                         : QStringLiteral("frm分仓库存表");
        // prior is frm分仓库存表 unless that is the window under test, in which case frm库存汇总表 is used;
        // prior therefore never equals window, and the replaces check can tell the two apart.
        m_main->showWindow(prior, Show::Child);
        // before is read after prior opens, so the missing case can check that a refused command
        // leaves the child list exactly as it was.
        const QStringList before = childNames(m_main->mdiArea());

        // Both recorders exist before the trigger, so they capture everything the command shows.
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        m_main->action(command)->trigger();

        // A refused command shows exactly one exclamation message under the Velmora title, opens
        // no modal and leaves the children untouched.
        if (!held) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("您没有此项权限！")});
            QCOMPARE(messages.messages.first().title, QStringLiteral("Velmora软件"));
            QCOMPARE(messages.messages.first().icon, MsgIcon::Exclamation);
            QVERIFY(modals.shown.isEmpty());
            QCOMPARE(childNames(m_main->mdiArea()), before);
            return;
        }
        // Any message in the held case fails the test, and the failure output lists the texts
        // joined by "/".
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('/'))));
        const QStringList children = childNames(m_main->mdiArea());
        // When replaces is true, prior must be gone; when it is false, prior must still be open.
        // For example, menu货品资料 closes frm分仓库存表, while menu仓库 leaves it open.
        QCOMPARE(children.contains(prior), !replaces);
        // Opening a window never closes the navigation panel child.
        QVERIFY(children.contains(QStringLiteral("frm导航")));
        // The show column was stored as an int, so it is cast back to Show to choose the checks.
        switch (Show(show)) {
        case Show::Modal:
            QCOMPARE(modals.names(), QStringList{window});
            // The caption comes from commands::windowCaption, and the next line ensures that this
            // mapping is not empty for the window.
            QCOMPARE(modals.shown.first().caption, commands::windowCaption(window));
            QVERIFY(!modals.shown.first().caption.isEmpty());
            break;
        case Show::Modeless: {
            QVERIFY(modals.shown.isEmpty());
            // A modeless window is found as a top-level child of the main window by its object
            // name; it is neither a modal nor an MDI child.
            auto* top = m_main->findChild<QWidget*>(window);
            QVERIFY(top && top->isWindow() && top->isVisible());
            QCOMPARE(top->windowTitle(), commands::windowCaption(window));
            break;
        }
        case Show::Child: {
            QVERIFY(modals.shown.isEmpty());
            // A child window must become the current MDI subwindow, maximised, with its caption on
            // the subwindow frame.
            QMdiSubWindow* sub = m_main->mdiArea()->currentSubWindow();
            QCOMPARE(sub->widget()->objectName(), window);
            QVERIFY(sub->isMaximized());
            QCOMPARE(sub->windowTitle(), commands::windowCaption(window));
            break;
        }
        }
    }

    void openChildComesToFrontUnchanged()
    {
        // User r holds only the two report rights used here, and making r the session user means
        // the commands check r's rights.
        m_db->user(QStringLiteral("r"), {QStringLiteral("库存汇总报表"), QStringLiteral("分仓库存表")});
        Session::app().YHname = QStringLiteral("r");
        QWidget* summary = m_main->showWindow(QStringLiteral("frm库存汇总表"), Show::Child);
        m_main->showWindow(QStringLiteral("frm分仓库存表"), Show::Child);
        // Not active: the active one closes, the chosen one comes to the front as it was.
        m_main->run(QStringLiteral("menu库存汇总表"));
        // The current child is the same widget object that was opened first, not a new one.
        QCOMPARE(m_main->mdiArea()->currentSubWindow()->widget(), summary);
        QVERIFY(!childNames(m_main->mdiArea()).contains(QStringLiteral("frm分仓库存表")));
        // Active: it closes and opens afresh.
        m_main->run(QStringLiteral("menu库存汇总表"));
        QWidget* fresh = m_main->mdiArea()->currentSubWindow()->widget();
        QCOMPARE(fresh->objectName(), QStringLiteral("frm库存汇总表"));
        // A new widget replaces the old one, and only one frm库存汇总表 child remains.
        QVERIFY(fresh != summary);
        QCOMPARE(childNames(m_main->mdiArea()).count(QStringLiteral("frm库存汇总表")), 1);
    }

    // From the keys: Ctrl+F4 closes the active child window through its own
    // close (the panel too, its check mark with it), Ctrl+Tab and
    // Ctrl+Shift+Tab move between the open ones.
    void childWindowKeys()
    {
        m_db->user(QStringLiteral("r"), {QStringLiteral("库存汇总报表"), QStringLiteral("分仓库存表")});
        Session::app().YHname = QStringLiteral("r");
        QMdiArea* area = m_main->mdiArea();
        QWidget* summary = m_main->showWindow(QStringLiteral("frm库存汇总表"), Show::Child);
        QWidget* perWarehouse = m_main->showWindow(QStringLiteral("frm分仓库存表"), Show::Child);
        // activeSubWindow is null while the main window is not the active window, so the main
        // window is activated before active() and press() depend on it.
        QApplication::setActiveWindow(m_main.get());
        const auto active = [&] { return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr; };
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
            // The keys go to the active child (where the focus is in the program).
            QWidget* focus = area->activeSubWindow() ? area->activeSubWindow()->widget() : static_cast<QWidget*>(area);
            if (focus->focusWidget())
                focus = focus->focusWidget();
            QTest::keyClick(focus, Qt::Key(key), modifiers);
            // The Control release is sent separately because keyClick releases only the main key,
            // and QMdiArea's Ctrl+Tab cycling settles its choice when Control is let go.
            QTest::keyRelease(focus, Qt::Key_Control);
        };
        // The child opened last is active first; Ctrl+Tab moves away from it, and Ctrl+Shift+Tab
        // comes back to it.
        QCOMPARE(active(), perWarehouse);
        press(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(active() != perWarehouse);
        press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(active(), perWarehouse);
        press(Qt::Key_F4, Qt::ControlModifier);
        // Closed subwindows are deleted later, so deferred deletes are flushed before the child
        // list is read; the same flush follows each Ctrl+F4 below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!childNames(area).contains(QStringLiteral("frm分仓库存表")));
        QVERIFY(childNames(area).contains(QStringLiteral("frm库存汇总表")));
        // summary's parent is its QMdiSubWindow, which is activated directly before the next
        // Ctrl+F4.
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(summary->parentWidget()));
        press(Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(childNames(area), QStringList{QStringLiteral("frm导航")});
        // The panel closes as its own close does; the main window stays.
        area->setActiveSubWindow(area->subWindowList().first());
        press(Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(childNames(area).isEmpty());
        // Closing the panel from the keys also clears the menu导航 mark, just as toggling the panel
        // off does.
        QVERIFY(!m_main->action(QStringLiteral("menu导航"))->isChecked());
        QVERIFY(m_main->isVisible());
    }

    // frm组装单 is modeless: a second run brings back the existing window instead of opening another,
    // and once the window has closed and been deleted, a third run creates it anew.
    void assemblyWindowComesToFront()
    {
        m_db->user(QStringLiteral("a"), {QStringLiteral("货品组装")});
        Session::app().YHname = QStringLiteral("a");
        m_main->run(QStringLiteral("menu产品组装"));
        auto* first = m_main->findChild<QWidget*>(QStringLiteral("frm组装单"));
        QVERIFY(first);
        m_main->run(QStringLiteral("menu产品组装"));
        QCOMPARE(m_main->findChildren<QWidget*>(QStringLiteral("frm组装单")).size(), 1);
        first->close();
        // Deferred deletes are flushed so the closed window is gone before the third run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_main->run(QStringLiteral("menu产品组装"));
        QVERIFY(m_main->findChild<QWidget*>(QStringLiteral("frm组装单")));
    }

    // Neither command needs a right: menu更换操作员 shows the login modal frm登录, and menu查找单据 opens
    // frm查找单据 as the current child, with no message from either.
    void noRightNeededForSearchAndChangeOfUser()
    {
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        m_main->run(QStringLiteral("menu更换操作员"));
        m_main->run(QStringLiteral("menu查找单据"));
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(modals.names(), QStringList{QStringLiteral("frm登录")});
        QCOMPARE(m_main->mdiArea()->currentSubWindow()->widget()->objectName(), QStringLiteral("frm查找单据"));
    }

    // The first run is refused; the right is then granted in the table, and the second run opens
    // the window. Rights are therefore read from the database at each command, not kept from
    // login.
    void rightsAreReadAtEveryCommand()
    {
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        m_main->run(QStringLiteral("menu仓库"));
        db::exec(QStringLiteral("UPDATE 用户 SET 仓库资料 = 1 WHERE 用户名 = 'tester'"));
        m_main->run(QStringLiteral("menu仓库"));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("您没有此项权限！")});
        QCOMPARE(modals.names(), QStringList{QStringLiteral("frm仓库资料")});
    }

    void changeOfUser_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("caption");
        QTest::newRow("another user") << QStringLiteral("星河贸易") << true
                                      << QStringLiteral("星河贸易仓库管理系统---当前用户：管理员");
        QTest::newRow("cancelled") << QStringLiteral("星河贸易") << false
                                   << QStringLiteral("星河贸易仓库管理系统---当前用户：tester");
        // An empty GSname drops the company prefix from the caption.
        QTest::newRow("empty company name") << QString() << true << QStringLiteral("仓库管理系统---当前用户：管理员");
    }
    void changeOfUser()
    {
        QFETCH(QString, company);
        QFETCH(bool, accept);
        QFETCH(QString, caption);
        // GSname is set before the command because the caption is rebuilt from it when the user
        // changes.
        Session::app().GSname = company;
        ui::ModalRecorder modals;
        // The hook fills in the login window while it is open: it picks 管理员 in Combo1, types the
        // admin password into Text1, and clicks CMDOK or CMDCancel. Accepting changes both the
        // caption and YHname; cancelling keeps tester.
        modals.onModal = [accept](QWidget* w) {
            auto* users = w->findChild<QComboBox*>(QStringLiteral("Combo1"));
            users->setCurrentText(QStringLiteral("管理员"));
            w->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(test::TestDb::adminPassword());
            QTest::mouseClick(w->findChild<QPushButton*>(accept ? QStringLiteral("CMDOK") : QStringLiteral("CMDCancel")),
                              Qt::LeftButton);
        };
        m_main->run(QStringLiteral("menu更换操作员"));
        QCOMPARE(m_main->windowTitle(), caption);
        QCOMPARE(Session::app().YHname, accept ? QStringLiteral("管理员") : QStringLiteral("tester"));
    }

    // The closed panel goes at once or, asked back quickly, only after the
    // new one shows: either way the new one and its check mark stay.
    void navigationToggle_data()
    {
        QTest::addColumn<bool>("goneFirst");
        QTest::newRow("closed panel gone first") << true;
        QTest::newRow("closed panel goes after") << false;
    }
    void navigationToggle()
    {
        QFETCH(bool, goneFirst);
        QAction* mark = m_main->action(QStringLiteral("menu导航"));
        // Running menu导航 toggles the panel off: the panel no longer exists and the mark is
        // cleared.
        m_main->run(QStringLiteral("menu导航"));
        QVERIFY(!m_main->navigationPanel());
        QVERIFY(!mark->isChecked());
        // goneFirst flushes the old panel's deferred delete before the panel is asked back;
        // otherwise the flush after the toolbar trigger deletes the old panel, and that must not
        // take the new panel or its mark with it.
        if (goneFirst) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!childNames(m_main->mdiArea()).contains(QStringLiteral("frm导航")));
        }
        m_main->action(QStringLiteral("Toolbar1.显示导航"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(childNames(m_main->mdiArea()).count(QStringLiteral("frm导航")), 1);
        QVERIFY(m_main->navigationPanel());
        QVERIFY(mark->isChecked());
        // The reopened panel shows tab index 1.
        QCOMPARE(m_main->navigationPanel()->currentTab(), 1);
    }

    // The toolbar's 关闭: a child window closes; otherwise the exit question.
    void toolbarClose_data()
    {
        // Each row gives whether a report child is open, whether the panel is kept, the queued
        // answer, and whether the question and the exit are expected.
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("exits");
        QTest::newRow("report window active") << true << true << int(ui::Answer::Ok) << false << false;
        QTest::newRow("panel active, cancel") << false << true << int(ui::Answer::Cancel) << true << false;
        QTest::newRow("no child, cancel") << false << false << int(ui::Answer::Cancel) << true << false;
        QTest::newRow("no child, OK") << false << false << int(ui::Answer::Ok) << true << true;
    }
    void toolbarClose()
    {
        QFETCH(bool, report);
        QFETCH(bool, panel);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, exits);
        // Without the panel, menu导航 closes it, so no child is left for 关闭 to close.
        if (!panel)
            m_main->run(QStringLiteral("menu导航"));
        if (report)
            m_main->showWindow(QStringLiteral("frm库存汇总表"), Show::Child);
        QSignalSpy exited(m_main.get(), &ui::MainWindow::exited);
        ui::MessageRecorder messages;
        // The recorder returns this queued answer when the exit question is shown.
        messages.answers << ui::Answer(answer);
        m_main->action(QStringLiteral("Toolbar1.关闭"))->trigger();
        if (asked) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("要退出Velmora库管吗？")});
            QCOMPARE(messages.messages.first().title, QStringLiteral("退出询问？"));
            QCOMPARE(messages.messages.first().icon, MsgIcon::Question);
            QCOMPARE(messages.messages.first().buttons, ui::Buttons::OkCancel);
        } else {
            QVERIFY(messages.messages.isEmpty());
            QVERIFY(!childNames(m_main->mdiArea()).contains(QStringLiteral("frm库存汇总表")));
        }
        QCOMPARE(exited.size(), exits ? 1 : 0);
        QCOMPARE(m_main->isVisible(), !exits);
        // The panel stays only if it was kept and the program did not exit; an exit closes every
        // child.
        QCOMPARE(childNames(m_main->mdiArea()).contains(QStringLiteral("frm导航")), panel && !exits);
    }

    // The close box and menu退出 both ask the exit question. The first time the answer is Cancel, so
    // close() returns false and the window stays; the second time it is OK, so exited fires once
    // and every child, the panel included, closes.
    void exitByMenuAndCloseBox()
    {
        QSignalSpy exited(m_main.get(), &ui::MainWindow::exited);
        ui::MessageRecorder messages;
        messages.answers << ui::Answer::Cancel << ui::Answer::Ok;
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        m_main->run(QStringLiteral("menu退出"));
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(exited.size(), 1);
        QVERIFY(childNames(m_main->mdiArea()).isEmpty());
    }

    void backgroundPicture_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("panel");
        QTest::newRow("no setting") << QString() << false << true;
        QTest::newRow("a picture") << QStringLiteral("good.png") << true << true;
        // An unreadable picture also leaves out the navigation panel.
        QTest::newRow("unreadable picture") << QStringLiteral("missing.png") << false << false;
    }
    // The file is a 40x30 red picture, a name with no file behind it, or no setting at all; it is
    // written before a new window is built and started, because the window reads it then.
    void backgroundPicture()
    {
        QFETCH(QString, setting);
        QFETCH(bool, picture);
        QFETCH(bool, panel);
        QTemporaryDir dir;
        QString file;
        if (!setting.isEmpty()) {
            file = dir.filePath(setting);
            if (picture) {
                QPixmap pm(40, 30);
                pm.fill(Qt::red);
                QVERIFY(pm.save(file));
            }
        }
        setBackground(file);
        test::registerAllWindows();
        // Replacing m_main destroys the window that init opened.
        m_main = std::make_unique<ui::MainWindow>(*m_gate);
        m_main->start();
        QCOMPARE(bool(m_main->navigationPanel()), panel);
        QCOMPARE(m_main->action(QStringLiteral("menu导航"))->isChecked(), panel);
        // The panel is closed so the grab shows only the area's background.
        if (panel)
            m_main->run(QStringLiteral("menu导航"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The picture is not stretched: 5 pixels in from the top-left corner it is red, while the
        // bottom-right corner lies beyond 40x30 and shows the ToolTipBase colour. With no picture,
        // both corners show that colour.
        const QImage shot = m_main->mdiArea()->viewport()->grab().toImage();
        const QColor plain = m_main->mdiArea()->palette().color(QPalette::ToolTipBase);
        QCOMPARE(shot.pixelColor(shot.width() - 5, shot.height() - 5), plain);
        QCOMPARE(shot.pixelColor(5, 5), picture ? QColor(Qt::red) : plain);
    }

    // Each tool starts the first installed program of its list; "HELP" stands
    // for the help file of the program folder.
    void desktopTools_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("helpFile");
        QTest::addColumn<QStringList>("started");
        const auto list = [](std::initializer_list<const char*> names) {
            QStringList l;
            for (const char* n : names)
                l << QString::fromLatin1(n);
            return l;
        };
        // Each row gives the command, the programs put on PATH, whether the help file exists, and
        // the expected program followed by its arguments. With xcalc and kcalc both installed,
        // kcalc is started, so the tool's own list decides, not the order given here.
        QTest::newRow("calculator") << QStringLiteral("menu计算器") << list({"xcalc", "kcalc"}) << false << list({"kcalc"});
        QTest::newRow("calculator from the toolbar") << QStringLiteral("Toolbar1.计算器") << list({"xcalc"}) << false
                                                     << list({"xcalc"});
        QTest::newRow("editor") << QStringLiteral("Toolbar1.记事本") << list({"mousepad", "xed"}) << false
                                << list({"mousepad"});
        // The date tool starts kcmshell5 with the argument clock.
        QTest::newRow("date and time") << QStringLiteral("menu日期") << list({"kcmshell5"}) << false
                                       << list({"kcmshell5", "clock"});
        QTest::newRow("regional settings") << QStringLiteral("menu日期格式") << list({"gnome-control-center", "kcmshell5"})
                                           << false << list({"gnome-control-center", "region"});
        // With nothing installed, nothing starts and no message is shown either.
        QTest::newRow("nothing installed") << QStringLiteral("menu计算器") << QStringList{} << false << QStringList{};
        QTest::newRow("help file") << QStringLiteral("menu使用手册") << list({"xdg-open"}) << true
                                   << list({"xdg-open", "HELP"});
        QTest::newRow("help file missing") << QStringLiteral("menu使用手册") << list({"xdg-open"}) << false
                                           << QStringList{};
    }
    void desktopTools()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, installed);
        QFETCH(bool, helpFile);
        QFETCH(QStringList, started);
        // Each installed name becomes an empty, owner-executable file in a temporary folder that
        // alone forms PATH, so only these names can be found.
        QTemporaryDir bin;
        for (const QString& name : installed) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        QFile help(desktop::helpFile());
        if (helpFile) {
            QVERIFY(help.open(QIODevice::WriteOnly));
            help.close();
        }
        // PATH is swapped only around the trigger and restored right after it, before any QCOMPARE
        // can return early.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        QStringList starts;
        QStringList folders;
        // The starter records the program's file name and then its arguments in one list, and the
        // working folder in another; it returns true without starting anything.
        desktop::setStarter([&](const QString& p, const QStringList& a, const QString& folder) {
            starts << QFileInfo(p).fileName() << a;
            folders << folder;
            return true;
        });
        ui::MessageRecorder messages;
        m_main->action(command)->trigger();
        qputenv("PATH", oldPath);
        if (helpFile)
            help.remove();
        // "HELP" in the expected list becomes the real help file path before the comparison.
        started.replaceInStrings(QStringLiteral("HELP"), desktop::helpFile());
        QCOMPARE(starts, started);
        // Every start must run in the application's folder.
        for (const QString& folder : folders)
            QCOMPARE(folder, QCoreApplication::applicationDirPath());
        QVERIFY(messages.messages.isEmpty());
    }

    void openedMenuScreenshot()
    {
        auto* reports = m_main->findChild<QMenu*>(QStringLiteral("menu报表"));
        // 报表 is opened from the menu bar and its 货品销售报表 submenu beside it; screenshots are saved
        // once both menus are on screen. menu帮助 is captured as it stands, and both popups are
        // closed afterwards.
        m_main->menuBar()->setActiveAction(reports->menuAction());
        auto* sales = m_main->findChild<QMenu*>(QStringLiteral("menu货品销售报表"));
        reports->setActiveAction(sales->menuAction());
        sales->popup(reports->geometry().topRight());
        QVERIFY(QTest::qWaitForWindowExposed(reports));
        QVERIFY(QTest::qWaitForWindowExposed(sales));
        test::screenshot(reports, QStringLiteral("menu-reports"));
        test::screenshot(sales, QStringLiteral("menu-sales-reports"));
        test::screenshot(m_main->findChild<QMenu*>(QStringLiteral("menu帮助")), QStringLiteral("menu-help"));
        sales->close();
        reports->close();
    }

private:
    // Writes or removes the bj key in the form group of the vrmx settings; an empty file removes
    // the key, which is how init starts each slot with no background.
    void setBackground(const QString& file)
    {
        QSettings settings(QStringLiteral("vrmx"), QStringLiteral("vrmx"));
        settings.beginGroup(QStringLiteral("form"));
        if (file.isEmpty())
            settings.remove(QStringLiteral("bj"));
        else
            settings.setValue(QStringLiteral("bj"), file);
    }
};

// Creates the application and runs every private slot in declaration order, with init and cleanup
// around each one.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
