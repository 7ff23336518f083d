/*
 * Exercises the maintenance tool's users window, opened by its registered name frm用户, and then the
 * main program as a user saved there. The Users helper wraps one UsersWindow. It types, clicks,
 * ticks warehouses and grants rights through their check boxes, and reads back the listed users,
 * the ticked warehouses and the granted rights. Each test starts from a fresh TestDb with two
 * warehouses, the database path set in Session and YHname cleared. Tests check the window's state
 * against rows read back with SQL and against messages captured by MessageRecorder.
 */
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Password.h"
#include "core/RightsCheck.h"
#include "core/Session.h"
#include "core/engine/MemoryDocumentWindow.h"
#include "core/ui/LoginDialog.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/ui/UsersWindow.h"
#include "masterdata/ui/picklists/PickListWindow.h"
#include "masterdata/ui/picklists/PickListWindows.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrmx;
using maint::ui::UsersWindow;

namespace {

// The two warehouses made in every init. Tests use them for ticks and for the expected 用户仓库 rows.
const QString N1 = QStringLiteral("北库");
const QString N2 = QStringLiteral("南库");

// Types as the user would; characters beyond ASCII come as an input method gives them.
void typeInto(QLineEdit* box, const QString& text)
{
    // ASCII characters arrive as key presses, so Return handling and text editing see them as
    // typing. Any other character skips key events and is inserted at the cursor.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(box, QString(c));
        else
            box->insert(QString(c));
    }
}

// The users window as the tool's main window opens it: by name.
struct Users {
    Users()
    {
        // The registry returns a QWidget, so dynamic_cast leaves w null if the name maps to
        // another type.
        w.reset(dynamic_cast<UsersWindow*>(
            vrmx::ui::WindowRegistry::instance().create(QStringLiteral("frm用户"), nullptr, true)));
        QVERIFY(w);
        w->show();
        // The test waits until the window is active, so the focus and key checks that follow act
        // on it.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    // Finds a child by object name, or returns null if there is none.
    template <typename T = QWidget> T* get(const QString& name) const { return w->findChild<T*>(name); }
    QLineEdit* box(const char* name) const { return get<QLineEdit>(QString::fromUtf8(name)); }
    QPushButton* button(const char* name) const { return get<QPushButton>(QString::fromUtf8(name)); }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QTreeWidget* users() const { return get<QTreeWidget>(QStringLiteral("ListView1")); }
    QTreeWidget* warehouses() const { return get<QTreeWidget>(QStringLiteral("ListView2")); }
    QStringList listed() const { return test::listedIn(users()); }
    // Names of the ticked warehouses, in list order.
    QStringList ticked() const
    {
        QStringList t;
        for (int i = 0; i < warehouses()->topLevelItemCount(); ++i)
            if (warehouses()->topLevelItem(i)->checkState(0) == Qt::Checked)
                t << warehouses()->topLevelItem(i)->text(0);
        return t;
    }
    // Sets the tick on every row with exactly that name. A name not in the list changes nothing.
    void tick(const QString& warehouse, bool on) const
    {
        for (int i = 0; i < warehouses()->topLevelItemCount(); ++i)
            if (warehouses()->topLevelItem(i)->text(0) == warehouse)
                warehouses()->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The rights the check boxes show, by column.
    QStringList granted() const
    {
        QStringList g;
        // Walks kRights in its own order, so the result follows that order rather than the pages
        // of the window.
        for (const RightInfo& r : kRights)
            if (w->rightBox(r.name())->isChecked())
                g << r.name();
        return g;
    }
    void grant(const char* column, bool on = true) const
    {
        QCheckBox* box = w->rightBox(QString::fromUtf8(column));
        // Clicks only when the state differs, at a point 6 pixels in on the box's left side, so
        // granting twice has no further effect.
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void type(const char* name, const QString& text) const
    {
        // Selecting all first makes the typing replace the whole text.
        box(name)->selectAll();
        typeInto(box(name), text);
    }
    // Whether the window is editing is read from whether the Frame3 group is visible.
    bool editing() const { return get<QGroupBox>(QStringLiteral("Frame3"))->isVisible(); }
    void select(int row) const
    {
        // Clicks the centre of the row's rectangle in the viewport, as a user would select it.
        QTest::mouseClick(
            users()->viewport(), Qt::LeftButton, {}, users()->visualItemRect(users()->topLevelItem(row)).center());
    }

    std::unique_ptr<UsersWindow> w;
};

QStringList rows(const char* sql)
{
    // Takes a UTF-8 literal and returns the rows in the form test::rows gives.
    return test::rows(QString::fromUtf8(sql));
}

} // namespace

class TestMaintUsersWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        vrmx::ui::applyAppearance();
        app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
    }
    void init()
    {
        m_db = std::make_unique<test::TestDb>();
        Session::app().DBpath = m_db->path();
        // No user name from an earlier test is left in the session.
        Session::app().YHname.clear();
        m_db->warehouse(N1);
        m_db->warehouse(N2);
    }
    void cleanup() { m_db.reset(); }

    void layout()
    {
        // One user with four rights spread over the pages, responsible only for the second
        // warehouse.
        m_db->user(QStringLiteral("张三"),
            { QStringLiteral("货品资料"), QStringLiteral("借货出库"), QStringLiteral("库存明细报表"),
                QStringLiteral("部门资料") },
            { N2 });
        Users u;
        QCOMPARE(u.w->windowTitle(), QStringLiteral("用户资料"));
        QCOMPARE(u.users()->headerItem()->text(0), QStringLiteral("    用户"));
        QCOMPARE(u.warehouses()->headerItem()->text(0), QStringLiteral("         请选择负责仓库"));
        QCOMPARE(u.get<QGroupBox>(QStringLiteral("Frame1"))->title(), QStringLiteral("用户名称与权限分配"));
        const QStringList buttons { QStringLiteral("CmdAdd|添加&A"), QStringLiteral("CmdEdit|修改&E"),
            QStringLiteral("CmdDel|删除&D"), QStringLiteral("Command4|关闭&C"), QStringLiteral("Command5|更新&U"),
            QStringLiteral("Command6|取消&C") };
        // Each entry holds an object name and a caption split at the bar. The two buttons with
        // 取消&C and 关闭&C share one accelerator letter.
        for (const QString& b : buttons)
            QCOMPARE(u.button(qPrintable(b.section(u'|', 0, 0)))->text(), b.section(u'|', 1));
        // The three pages, each box's caption and column, in reading order (rows of four).
        auto* tabs = u.get<QTabWidget>(QStringLiteral("SSTab1"));
        QCOMPARE(tabs->count(), 3);
        const QStringList pages { QStringLiteral("基本资料"), QStringLiteral("业务开单"), QStringLiteral("查看报表") };
        // Each entry holds the object name, the caption, the kRights name the box edits, its row
        // and its column. For example, Check13 on the second page sits in row 2, column 3, and is
        // that row's only box.
        const QList<QStringList> expected { { "Check4 来往单位资料 来往单位资料 0 0", "Check5 仓库资料 仓库资料 0 1",
                                                "Check3 计量单位 计量单位 0 2", "Check1 货品类别 货品类别 0 3",
                                                "Check2 货品资料 货品资料 1 0", "Check6 公司名称 公司名称 1 1",
                                                "Check32 部门资料 部门资料 1 2" },
            { "Check7 采购收货入库 采购收货 0 0", "Check8 销售退货入库 销售退货 0 1",
                "Check9 生产产品入库 产品入库 0 2", "Check10 领用退回入库 领用退回 0 3",
                "Check11 借货入库 借货入库 1 0", "Check12 借出还入 借出还入 1 1", "Check13 采购退货出库 采购退货 2 3",
                "Check14 销售提货出库 销售出货 3 0", "Check15 物品领用出库 领用出库 3 1",
                "Check16 借货出库 借货出库 3 2", "Check17 借入还出 借入还出 3 3", "Check18 货品组装 货品组装 4 0",
                "Check19 货品拆卸 货品拆卸 4 1", "Check20 库存盘点 库存盘点 4 2", "Check21 仓库调拨 仓库调拨 4 3" },
            { "Check22 采购报表 采购报表 0 0", "Check23 销售报表 销售报表 0 1", "Check24 产品入库报表 产品入库报表 0 2",
                "Check25 物品领用报表 物品领用报表 0 3", "Check26 货品组装报表 货品组装报表 1 0",
                "Check27 库存汇总表 库存汇总报表 1 1", "Check28 库存明细表 库存明细报表 1 2",
                "Check29 货品货位表 货品货位报表 1 3", "Check30 分仓库存表 分仓库存表 2 0",
                "Check31 库存报警表 库存报警明细报表 2 1" } };
        int boxes = 0;
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(tabs->tabText(p), pages[p]);
            tabs->setCurrentIndex(p);
            QWidget* page = tabs->widget(p);
            QList<QCheckBox*> checks = page->findChildren<QCheckBox*>();
            QList<int> lefts, tops;
            // Controls grow about their rectangle's centre: columns and rows share centres.
            const auto column = [](QCheckBox* c) { return c->geometry().center().x(); };
            const auto row = [](QCheckBox* c) { return c->geometry().center().y(); };
            // Distinct centre x values become the page's columns and distinct y values its rows.
            // After sorting, a box's index in each list is its column and its row.
            for (QCheckBox* c : checks) {
                if (!lefts.contains(column(c)))
                    lefts << column(c);
                if (!tops.contains(row(c)))
                    tops << row(c);
                // Nothing is cut off.
                QVERIFY2(page->rect().contains(c->geometry()), qPrintable(c->objectName()));
                // A width at least as large as the size hint means the caption is not cut.
                QVERIFY(c->sizeHint().width() <= c->width());
            }
            std::sort(lefts.begin(), lefts.end());
            std::sort(tops.begin(), tops.end());
            // Sorted by row and then column, the reading order the expected list uses.
            std::sort(checks.begin(), checks.end(), [&](QCheckBox* a, QCheckBox* b) {
                return std::pair(row(a), column(a)) < std::pair(row(b), column(b));
            });
            QStringList seen;
            for (QCheckBox* c : checks) {
                QString edited;
                // The right a box edits is found by asking rightBox for each name in kRights. A
                // box that no right uses reads as an empty name.
                for (const RightInfo& r : kRights)
                    if (u.w->rightBox(r.name()) == c)
                        edited = r.name();
                seen << QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(c->objectName(), c->text(), edited)
                            .arg(tops.indexOf(row(c)))
                            .arg(lefts.indexOf(column(c)));
            }
            QCOMPARE(seen, expected[p]);
            boxes += checks.size();
            test::screenshot(u.w.get(), QStringLiteral("maint-users-") + pages[p]);
        }
        // 32 boxes over the three pages: 7, 15 and 10.
        QCOMPARE(boxes, 32);
        // Browse mode: the list and the browse buttons; names, rights and warehouses locked.
        QCOMPARE(u.listed(), QStringList { QStringLiteral("张三") });
        // In browse mode, the first listed user's details are on show.
        QCOMPARE(u.box("Text1")->text(), QStringLiteral("张三"));
        QCOMPARE(u.granted(),
            (QStringList { QStringLiteral("货品资料"), QStringLiteral("借货出库"), QStringLiteral("库存明细报表"),
                QStringLiteral("部门资料") }));
        QCOMPARE(u.ticked(), QStringList { N2 });
        QVERIFY(!u.editing());
        QVERIFY(u.button("CmdAdd")->isVisible());
        // Both groups are disabled, so rights and warehouses cannot be changed while browsing.
        QVERIFY(!u.get<QGroupBox>(QStringLiteral("Frame1"))->isEnabled());
        QVERIFY(!u.get<QGroupBox>(QStringLiteral("Frame4"))->isEnabled());
        QVERIFY(u.users()->isEnabled());
        // The window ends just below the user list.
        QVERIFY(u.w->height() - u.users()->geometry().bottom() <= 20);
    }

    void onlyTheAdministrator()
    {
        vrmx::ui::MessageRecorder messages;
        // With no warehouses and no ordinary user, adding is refused with a message and the window
        // stays in browse. Edit and delete have nothing to act on.
        db::exec(QStringLiteral("DELETE FROM 仓库资料"));
        Users u;
        // The administrator row is never listed.
        QVERIFY(u.listed().isEmpty());
        QVERIFY(!u.button("CmdEdit")->isEnabled());
        QVERIFY(!u.button("CmdDel")->isEnabled());
        QVERIFY(u.button("CmdAdd")->isEnabled());
        u.click("CmdAdd");
        QCOMPARE(test::last(messages), QStringLiteral("vrmxmaint|请先输入仓库资料,然后再输入用户资料！"));
        QCOMPARE(messages.messages.last().icon, MsgIcon::Information);
        QVERIFY(!u.editing());
    }

    // Add a user with some rights and one warehouse, then log in to the main
    // program as that user: only the granted commands open, only that
    // warehouse is listed.
    void addedUserLogsInToTheMainProgram()
    {
        vrmx::ui::MessageRecorder messages;
        {
            // The inner scope destroys the users window before the main program starts.
            Users u;
            u.click("CmdAdd");
            QVERIFY(u.editing());
            QVERIFY(!u.users()->isEnabled());
            QCOMPARE(QApplication::focusWidget(), u.box("Text1"));
            QVERIFY(u.box("Text1")->text().isEmpty());
            // A new user starts with four master-data rights and with every warehouse ticked.
            QCOMPARE(u.granted(),
                (QStringList { QStringLiteral("货品类别"), QStringLiteral("计量单位"), QStringLiteral("来往单位资料"),
                    QStringLiteral("仓库资料") }));
            QCOMPARE(u.ticked(), (QStringList { N1, N2 }));
            u.get<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
            test::screenshot(u.w.get(), QStringLiteral("maint-users-adding"));
            // The name holds a quote, a space and a non-ASCII character, so saving must cope with
            // all three.
            typeInto(u.box("Text1"), QStringLiteral("O'Neil 张"));
            // Return in the name box moves focus to the first password box.
            QTest::keyClick(u.box("Text1"), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), u.box("Text2(0)"));
            typeInto(u.box("Text2(0)"), QStringLiteral("pw'1"));
            typeInto(u.box("Text2(1)"), QStringLiteral("pw'1"));
            u.grant("采购收货");
            u.grant("采购报表");
            u.grant("仓库资料", false);
            u.tick(N2, false);
            // Saving shows no message, returns to browse, lists the new user and clears the
            // password boxes.
            u.click("Command5");
            QVERIFY(messages.messages.isEmpty());
            QVERIFY(!u.editing());
            QCOMPARE(u.listed(), QStringList { QStringLiteral("O'Neil 张") });
            QCOMPARE(u.ticked(), QStringList { N1 });
            QVERIFY(u.box("Text2(0)")->text().isEmpty());
            u.w->close();
            // Closing asks one question. The messages are cleared so the main program's checks
            // start empty.
            QCOMPARE(messages.texts(), QStringList { QStringLiteral("要关闭用户窗口吗？") });
            messages.clear();
        }
        // Only the ticked warehouse is stored, and the stored password is hashed and does not
        // contain the typed text.
        QCOMPARE(rows("SELECT 用户名, 仓库名 FROM 用户仓库"), QStringList { QStringLiteral("O'Neil 张|北库") });
        const QString stored
            = db::scalar(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = ?"), { QStringLiteral("O'Neil 张") })
                  .toString();
        QVERIFY(password::isHashed(stored));
        QVERIFY(!stored.contains(QStringLiteral("pw'1")));

        // The main program's start: splash, login as the new user, main window.
        vrmx::ui::ModalRecorder modals;
        QStringList warehousesListed;
        // Each modal window is handled as it comes. The login is filled in and confirmed as the
        // new user; a pick list is shown, its keys are recorded, and it is closed.
        modals.onModal = [&](QWidget* w) {
            if (auto* login = dynamic_cast<vrmx::ui::LoginDialog*>(w)) {
                login->userList()->setCurrentText(QStringLiteral("O'Neil 张"));
                login->passwordBox()->setText(QStringLiteral("pw'1"));
                login->confirm();
            } else if (auto* list = dynamic_cast<masterdata::ui::PickListWindow*>(w)) {
                list->show();
                QVERIFY(QTest::qWaitForWindowExposed(list));
                warehousesListed = test::keysOf(list->model());
                list->close();
            }
        };
        // Starts the main program with its database argument, as from the command line.
        vrmx::ui::Startup startup({ QStringLiteral("vrmx6.4"), QStringLiteral("--database"), m_db->path() });
        QVERIFY(startup.run());
        QCOMPARE(Session::app().YHname, QStringLiteral("O'Neil 张"));
        QVERIFY(messages.messages.isEmpty());
        vrmx::ui::MainWindow* main = startup.mainWindow();

        struct Case {
            const char* command;
            const char* window;
            bool opens;
        };
        // The cases cover granted rights, a default right that was kept, one that was taken away
        // and rights never granted.
        const Case cases[] = {
            { "menu采购收货入库", "frm采购收货", true }, // granted
            { "menu供应商供货汇总表", "frm供货汇总表", true }, // granted
            { "menu计量单位", "frm计量单位", true }, // a default of a new user
            { "menu仓库", "frm仓库资料", false }, // taken away before saving
            { "menu销售出货出库", "frm销售出货", false },
            { "menu库存盘点", "frm库存盘点", false },
        };
        for (const Case& c : cases) {
            messages.clear();
            modals.shown.clear();
            main->run(QString::fromUtf8(c.command));
            // qWait(0) lets queued events run, so a window the command opened is shown before the
            // check.
            QTest::qWait(0);
            // A command counts as opened if it went through a modal call or left a visible child
            // window of that name.
            bool opened = modals.names().contains(QString::fromUtf8(c.window));
            for (QWidget* child : main->findChildren<QWidget*>(QString::fromUtf8(c.window)))
                opened = opened || child->isVisible();
            QVERIFY2(opened == c.opens, c.command);
            // A refused command must leave exactly the no-rights message, and an allowed one must
            // leave the last message empty.
            QCOMPARE(test::last(messages), c.opens ? QString() : QStringLiteral("Velmora软件|您没有此项权限！"));
        }
        // Check权限 is asked directly: the granted report right is set, and the sales report right
        // is not.
        QVERIFY(Check权限(QStringLiteral("采购报表")));
        QVERIFY(!Check权限(QStringLiteral("销售报表")));

        // An in-memory document window acts as the pick list's caller. The onModal handler above
        // records which warehouses it lists.
        engine::MemoryDocumentWindow document(QStringLiteral("采购收货入库"));
        masterdata::ui::show仓库列表(document);
        QCOMPARE(warehousesListed, QStringList { N1 });
        // The session's warehouses match what the list showed: only the one left ticked.
        QCOMPARE(Session::app().warehouses(), QStringList { N1 });
    }

    // Enter on a right's check box moves on as Tab does and leaves the right
    // as it was; the window has no default button.
    void enterOnARightMovesOn()
    {
        Users u;
        u.click("CmdAdd");
        // The first right's box, in add mode.
        QCheckBox* box = u.w->rightBox(kRights.front().name());
        const bool granted = box->isChecked();
        box->setFocus(Qt::TabFocusReason);
        // Tab is pressed first to learn where focus goes next.
        QTest::keyClick(box, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next && next != box);
        box->setFocus(Qt::TabFocusReason);
        // Return from the same box must reach the same widget and leave the tick unchanged, so it
        // neither toggles the box nor presses a default button.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(box->isChecked(), granted);
        QVERIFY(u.editing());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << QString() << QStringLiteral("a") << QStringLiteral("a")
                                 << QStringLiteral("消息|用户不能为空！") << QStringLiteral("Text1");
        QTest::newRow("no password") << QStringLiteral("ann") << QString() << QString()
                                     << QStringLiteral("消息|密码不能为空！") << QStringLiteral("Text2(0)");
        QTest::newRow("passwords differ")
            << QStringLiteral("ann") << QStringLiteral("pw") << QStringLiteral("PW")
            << QStringLiteral("消息|您输入的密码不一致，请重新输入") << QStringLiteral("Text2(0)");
        QTest::newRow("duplicate") << QStringLiteral("bob") << QStringLiteral("pw") << QStringLiteral("pw")
                                   << QStringLiteral("消息|用户不能重复！") << QStringLiteral("Text1");
        // Names clash regardless of letter case, and the administrator's name counts as taken even
        // though it is never listed.
        QTest::newRow("duplicate, letter case differs")
            << QStringLiteral("BOB") << QStringLiteral("pw") << QStringLiteral("pw")
            << QStringLiteral("消息|用户不能重复！") << QStringLiteral("Text1");
        QTest::newRow("the administrator's name")
            << QStringLiteral("管理员") << QStringLiteral("pw") << QStringLiteral("pw")
            << QStringLiteral("消息|用户不能重复！") << QStringLiteral("Text1");
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // bob already exists for the duplicate rows.
        m_db->user(QStringLiteral("bob"));
        vrmx::ui::MessageRecorder messages;
        Users u;
        u.click("CmdAdd");
        typeInto(u.box("Text1"), name);
        typeInto(u.box("Text2(0)"), first);
        typeInto(u.box("Text2(1)"), second);
        u.click("Command5");
        // Exactly one exclamation, edit mode kept and focus on the box at fault. A refused name is
        // selected so that typing replaces it.
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(test::last(messages), message);
        QCOMPARE(messages.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(u.editing());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (!name.isEmpty() && focus == QLatin1String("Text1"))
            QCOMPARE(u.box("Text1")->selectedText(), name);
        // Nothing was stored: only the administrator and bob remain, and there are no warehouse
        // rows.
        QCOMPARE(rows("SELECT 用户名 FROM 用户 ORDER BY rowid"),
            (QStringList { QStringLiteral("管理员"), QStringLiteral("bob") }));
        QVERIFY(rows("SELECT * FROM 用户仓库").isEmpty());
    }

    void editRenamesAndResetsThePassword()
    {
        m_db->user(QStringLiteral("ann"), { QStringLiteral("货品类别") }, { N1 });
        m_db->user(QStringLiteral("bob"), {}, { N2 });
        // bob's password is set to the hash of old so that a later login can show whether the edit
        // kept it.
        db::exec(
            QStringLiteral("UPDATE 用户 SET 密码 = ? WHERE 用户名 = 'bob'"), { password::hash(QStringLiteral("old")) });
        vrmx::ui::MessageRecorder messages;
        Users u;
        // Row 1 is bob, the second user listed.
        u.select(1);
        QCOMPARE(u.box("Text1")->text(), QStringLiteral("bob"));
        QCOMPARE(u.ticked(), QStringList { N2 });
        QVERIFY(u.granted().isEmpty());
        u.click("CmdEdit");
        QVERIFY(u.editing());
        QCOMPARE(QApplication::focusWidget(), u.box("Text1"));
        QCOMPARE(u.box("Text1")->selectedText(), QStringLiteral("bob"));
        // Typing replaces the selected name.
        typeInto(u.box("Text1"), QStringLiteral("bert"));
        u.grant("销售报表");
        u.tick(N1, true);
        u.click("Command5"); // password boxes left empty: the password stays
        QVERIFY(messages.messages.isEmpty());
        // The rename carries bob's 南库 row over to bert, and the newly ticked 北库 adds another.
        // ann's row is untouched.
        QCOMPARE(rows("SELECT 用户名, 仓库名 FROM 用户仓库 ORDER BY rowid"),
            (QStringList { QStringLiteral("ann|北库"), QStringLiteral("bert|北库"), QStringLiteral("bert|南库") }));
        // gate.attempt returns the outcome of a login with the given name and password.
        login::Gate gate;
        QCOMPARE(gate.attempt(QStringLiteral("bert"), QStringLiteral("old")), login::Outcome::Admitted);
        // After a save the first user of the list is on show.
        QCOMPARE(u.box("Text1")->text(), QStringLiteral("ann"));

        // bert is still the second listed user.
        u.select(1);
        u.click("CmdEdit");
        typeInto(u.box("Text2(0)"), QStringLiteral("new"));
        typeInto(u.box("Text2(1)"), QStringLiteral("new"));
        u.click("Command5");
        QVERIFY(messages.messages.isEmpty());
        // The new password now replaces the old one.
        QCOMPARE(gate.attempt(QStringLiteral("bert"), QStringLiteral("old")), login::Outcome::Wrong);
        QCOMPARE(gate.attempt(QStringLiteral("bert"), QStringLiteral("new")), login::Outcome::Admitted);
        // The report right granted in the first edit is stored as 1.
        QCOMPARE(rows("SELECT 销售报表 FROM 用户 WHERE 用户名 = 'bert'"), QStringList { QStringLiteral("1") });
    }

    // Cancel drops the change; rights and ticks show what is stored again.
    void cancel()
    {
        m_db->user(QStringLiteral("ann"), { QStringLiteral("货品类别") }, { N1 });
        Users u;
        // Cancel is tried once from edit and once from add. Each time the name, rights and ticks
        // return to the stored ann.
        for (const char* start : { "CmdEdit", "CmdAdd" }) {
            u.click(start);
            u.type("Text1", QStringLiteral("changed"));
            u.grant("库存盘点");
            u.tick(N1, false);
            u.tick(N2, true);
            u.click("Command6");
            QVERIFY(!u.editing());
            QVERIFY(u.button("CmdEdit")->isEnabled());
            QCOMPARE(u.box("Text1")->text(), QStringLiteral("ann"));
            QCOMPARE(u.granted(), QStringList { QStringLiteral("货品类别") });
            QCOMPARE(u.ticked(), QStringList { N1 });
        }
        QCOMPARE(rows("SELECT 用户名 FROM 用户 ORDER BY rowid"),
            (QStringList { QStringLiteral("管理员"), QStringLiteral("ann") }));
    }

    void deleteAsksAndTakesTheWarehouseRows()
    {
        m_db->user(QStringLiteral("ann"), {}, { N1 });
        m_db->user(QStringLiteral("bob"), {}, { N2 });
        vrmx::ui::MessageRecorder messages;
        Users u;
        // Only the first question is answered Cancel, and the list keeps both users.
        messages.answers = { vrmx::ui::Answer::Cancel };
        u.click("CmdDel");
        QCOMPARE(test::last(messages), QStringLiteral("删除询问？|真的要删除ann吗？"));
        QCOMPARE(messages.messages.last().icon, MsgIcon::Question);
        QCOMPARE(messages.messages.last().buttons, vrmx::ui::Buttons::OkCancel);
        QCOMPARE(u.listed().size(), 2);
        u.click("CmdDel");
        // After the delete, the next user is listed and shown together with that user's warehouse.
        QCOMPARE(u.listed(), QStringList { QStringLiteral("bob") });
        QCOMPARE(u.box("Text1")->text(), QStringLiteral("bob"));
        QCOMPARE(u.ticked(), QStringList { N2 });
        QCOMPARE(rows("SELECT 用户名, 仓库名 FROM 用户仓库"), QStringList { QStringLiteral("bob|南库") });
        // Deleting the last user empties the box and disables edit and delete.
        u.click("CmdDel");
        QVERIFY(u.listed().isEmpty());
        QVERIFY(u.box("Text1")->text().isEmpty());
        QVERIFY(!u.button("CmdEdit")->isEnabled());
        QVERIFY(!u.button("CmdDel")->isEnabled());
        QVERIFY(rows("SELECT * FROM 用户仓库").isEmpty());
        // A user added later under a deleted name starts with no warehouse of the old one.
        m_db->user(QStringLiteral("ann"));
        QVERIFY(rows("SELECT * FROM 用户仓库").isEmpty());
    }

    void editOfAUserDeletedMeanwhile()
    {
        // ann is the only ordinary user, so the window shows ann.
        m_db->user(QStringLiteral("ann"));
        vrmx::ui::MessageRecorder messages;
        Users u;
        // ann is deleted behind the open window. Edit then reports that and stays in browse.
        db::exec(QStringLiteral("DELETE FROM 用户 WHERE 用户名 = 'ann'"));
        u.click("CmdEdit");
        QCOMPARE(test::last(messages), QStringLiteral("vrmxmaint|用户“ann”已被删除。"));
        QCOMPARE(messages.messages.last().icon, MsgIcon::Information);
        QVERIFY(!u.editing());
    }

    // Long user and warehouse names: cut in their lists, whole in the tooltip.
    void longNamesHaveTheirTooltip()
    {
        // Both names are made long enough, 30 as passed to longName, to be cut in their lists.
        const QString user = test::longName(QStringLiteral("用户"), 30);
        const QString warehouse = test::longName(QStringLiteral("仓库"), 30);
        m_db->warehouse(warehouse);
        m_db->user(user, {}, { warehouse });
        Users u;
        // Returns the model index of the first row with exactly this text, or an invalid index if
        // there is none.
        const auto rowOf = [](QTreeWidget* list, const QString& text) {
            const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            return found.isEmpty() ? QModelIndex() : list->model()->index(list->indexOfTopLevelItem(found[0]), 0);
        };
        const QModelIndex userRow = rowOf(u.users(), user);
        const QModelIndex warehouseRow = rowOf(u.warehouses(), warehouse);
        QVERIFY(userRow.isValid() && warehouseRow.isValid());
        QCOMPARE(test::toolTipAt(u.users(), userRow), user);
        QCOMPARE(test::toolTipAt(u.warehouses(), warehouseRow), warehouse);
        // A name that fits has no tooltip of this kind.
        QCOMPARE(test::toolTipAt(u.warehouses(), rowOf(u.warehouses(), N1)), QString());
    }

    void closeAsks()
    {
        vrmx::ui::MessageRecorder messages;
        Users u;
        messages.answers = { vrmx::ui::Answer::Cancel };
        // The close question answered Cancel leaves the window open. Its title ends in an
        // ideographic space, U+3000.
        u.click("Command4");
        QCOMPARE(test::last(messages), QStringLiteral("退出询问?\u3000|要关闭用户窗口吗？"));
        QCOMPARE(messages.messages.last().icon, MsgIcon::Question);
        QCOMPARE(messages.messages.last().buttons, vrmx::ui::Buttons::OkCancel);
        QVERIFY(u.w->isVisible());
        // Esc while adding does nothing; in browse it is 关闭's.
        u.click("CmdAdd");
        // Escape while adding adds no message and keeps the window.
        QTest::keyClick(u.w.get(), Qt::Key_Escape);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(u.w->isVisible());
        u.click("Command6");
        // After the cancel, Escape in browse asks the close question, and the window closes.
        QTest::keyClick(u.w.get(), Qt::Key_Escape);
        QCOMPARE(messages.messages.size(), 2);
        QVERIFY(!u.w->isVisible());
    }

    // The window holds the tool's connection while it is open, and only then.
    void holdsTheFileWhileOpen()
    {
        m_db->user(QStringLiteral("ann"));
        // Closed first, so that opening the window is what opens the connection.
        Database::instance().close();
        {
            Users u;
            QVERIFY(Database::instance().isOpen());
            QCOMPARE(u.listed(), QStringList { QStringLiteral("ann") });
            // Records the close question, so closing the window goes through the recorder.
            vrmx::ui::MessageRecorder messages;
            u.w->close();
            QVERIFY(!Database::instance().isOpen());
        }
        // Still closed after the window is destroyed.
        QVERIFY(!Database::instance().isOpen());
    }

private:
    // Replaced in init and reset in cleanup.
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_MAIN(TestMaintUsersWindow)
#include "TestMaintUsersWindow.moc"
