/*
 * Lists the users and edits each one's name, password, rights and warehouses, switching between a
 * browse layout and an edit layout that share one place. A non-spontaneous show opens the window's
 * connection and, through Form_Activate, fills the user list, shows the first user and ticks that
 * user's warehouses. Picking a user looks it up by name and shows it. 添加 and 修改 enter the edit
 * layout with m_editing set to 0 or to the user's id. 更新 checks the input and then saves the user,
 * ticked warehouses and password in one call before reloading, while 取消 rereads the current user.
 * m_filling suppresses list-selection handling while the list is being refilled, and hiding the
 * window drops the connection.
 */
#include "maint/ui/UsersWindow.h"

#include "core/Database.h"
#include "core/Password.h"
#include "core/Refusal.h"
#include "core/ui/EditLayout.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/TextLimits.h"
#include "core/ui/WindowPlacement.h"
#include "maint/ui/MaintenanceWindows.h"
#include "masterdata/ui/Fields.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <vector>

namespace vrmx::maint::ui {

using vrmx::ui::Buttons;
using vrmx::ui::place;

namespace {

// A right's check box: CheckN edits the right kRights[N - 1] under its
// caption, at a row and column of four on its page.
struct RightBox {
    // One-based: CheckN edits kRights[N - 1], and the constructor indexes m_rights the same way.
    int check;
    int row;
    int column;
};

struct RightsPage {
    const char16_t* caption;
    std::vector<RightBox> boxes; // in reading order
};

// Across the three pages the check numbers cover 1 to 32 once each; showUser and shownUser
// dereference every entry of m_rights, so each right needs a row here. Example: Check13 at row 2,
// column 3 is placed at 180 + 3 * 1530 = 4770 and 165 + 2 * 345 = 855.
const RightsPage kPages[] = {
    { u"基本资料", { { 4, 0, 0 }, { 5, 0, 1 }, { 3, 0, 2 }, { 1, 0, 3 }, { 2, 1, 0 }, { 6, 1, 1 }, { 32, 1, 2 } } },
    { u"业务开单",
        { { 7, 0, 0 }, { 8, 0, 1 }, { 9, 0, 2 }, { 10, 0, 3 }, { 11, 1, 0 }, { 12, 1, 1 }, { 13, 2, 3 }, { 14, 3, 0 },
            { 15, 3, 1 }, { 16, 3, 2 }, { 17, 3, 3 }, { 18, 4, 0 }, { 19, 4, 1 }, { 20, 4, 2 }, { 21, 4, 3 } } },
    { u"查看报表",
        { { 22, 0, 0 }, { 23, 0, 1 }, { 24, 0, 2 }, { 25, 0, 3 }, { 26, 1, 0 }, { 27, 1, 1 }, { 28, 1, 2 },
            { 29, 1, 3 }, { 30, 2, 0 }, { 31, 2, 1 } } },
};

const QString kMessage = QStringLiteral("消息");

QGroupBox* panel(QWidget* parent, const char* name, const QString& caption = QString())
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromUtf8(name));
    return g;
}

// Every button sits 270 twips from the top and measures 1215 by 405; the lefts 300, 1965, 3630 and
// 5295 step by 1665.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    place(b, left, 270, 1215, 405);
    return b;
}

// A single-column list without root decoration, used both for the user list and for the warehouse
// tick list.
QTreeWidget* list(QWidget* parent, const char* name, const QString& heading)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setRootIsDecorated(false);
    l->setColumnCount(1);
    l->setHeaderLabels({ heading });
    vrmx::ui::tipElidedCells(l);
    return l;
}

// After the message, the offending box's text is selected and the box gets focus, so the user can
// retype at once.
void refuse(const QString& text, QLineEdit* focus, QWidget* parent)
{
    vrmx::ui::show(text, kMessage, MsgIcon::Exclamation, Buttons::Ok, parent);
    focus->selectAll();
    focus->setFocus();
}

} // namespace

UsersWindow::UsersWindow(QWidget* parent)
    : ConfirmCloseDialog(QStringLiteral("要关闭用户窗口吗？"), QStringLiteral("退出询问?\u3000"), parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm用户"));
    vrmx::ui::centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("用户资料"));
    // The window ends 180 twips below the user list.
    vrmx::ui::setFixedClientSize(this, 11940, 4860);

    m_users = list(this, "ListView1", QStringLiteral("    用户"));
    m_users->setGeometry(vrmx::ui::px(QRect(120, 120, 1800, 4560)));

    m_fields = panel(this, "Frame1", QStringLiteral("用户名称与权限分配"));
    m_fields->setGeometry(vrmx::ui::px(QRect(2040, 45, 6900, 3720)));
    auto* nameLabel = new QLabel(QStringLiteral("用户名："), m_fields);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    place(nameLabel, 240, 390, 780, 210);
    m_name = new QLineEdit(m_fields);
    m_name->setObjectName(QStringLiteral("Text1"));
    vrmx::ui::limitToColumn(m_name, QStringLiteral("用户"), QStringLiteral("用户名"));
    masterdata::ui::placeBox(m_name, 1020, 345, 1980, 300);
    masterdata::ui::styleField(m_name);

    const char16_t* passwordLabels[] = { u"密码：", u"确认密码：" };
    const int passwordLefts[] = { 240, 3480 };
    // Box 0 is the password and box 1 the confirmation: box 0 starts at 240 + 780 = 1020 with
    // width 1980, matching the name box, and box 1 at 3480 + 900 = 4380 with width 2160.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf16(passwordLabels[i]), m_fields);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        place(label, passwordLefts[i], 810, 900, 210);
        m_password[i] = new QLineEdit(m_fields);
        m_password[i]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
        m_password[i]->setEchoMode(QLineEdit::Password);
        // Each typed character is shown as the character with code 42, the asterisk.
        m_password[i]->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        masterdata::ui::placeBox(m_password[i], passwordLefts[i] + (i ? 900 : 780), 765, i ? 2160 : 1980, 300);
    }

    m_pages = new QTabWidget(m_fields);
    m_pages->setObjectName(QStringLiteral("SSTab1"));
    m_pages->setGeometry(vrmx::ui::px(QRect(240, 1230, 6480, 2340)));
    for (const RightsPage& p : kPages) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromUtf16(p.caption));
        for (const RightBox& b : p.boxes) {
            const RightInfo& right = kRights[size_t(b.check - 1)];
            auto* box = new QCheckBox(right.label(), page);
            box->setObjectName(QStringLiteral("Check%1").arg(b.check));
            place(box, 180 + b.column * 1530, 165 + b.row * 345, 1500, 270);
            m_rights[size_t(b.check - 1)] = box;
        }
        m_pages->addTab(page, QString::fromUtf16(p.caption));
    }

    m_warehousePanel = panel(this, "Frame4");
    m_warehousePanel->setGeometry(vrmx::ui::px(QRect(9060, 45, 2760, 4635)));
    m_warehouses = list(m_warehousePanel, "ListView2", QStringLiteral("         请选择负责仓库"));
    m_warehouses->setGeometry(vrmx::ui::px(QRect(120, 240, 2520, 4275)));

    m_browse = panel(this, "Frame2");
    m_browse->setGeometry(vrmx::ui::px(QRect(2040, 3840, 6900, 840)));
    m_add = button(m_browse, "CmdAdd", QStringLiteral("添加&A"), 300);
    m_change = button(m_browse, "CmdEdit", QStringLiteral("修改&E"), 1965);
    m_delete = button(m_browse, "CmdDel", QStringLiteral("删除&D"), 3630);
    auto* closeButton = button(m_browse, "Command4", QStringLiteral("关闭&C"), 5295);

    // The edit panel takes the browse panel's place; only one shows at a time.
    m_edit = panel(this, "Frame3");
    // The edit panel copies the browse panel's geometry, so the two panels occupy the same space.
    m_edit->setGeometry(m_browse->geometry());
    auto* save = button(m_edit, "Command5", QStringLiteral("更新&U"), 1965);
    auto* cancel = button(m_edit, "Command6", QStringLiteral("取消&C"), 3630);

    // Tab order runs through the name, both passwords, the tabs, every right in page and reading
    // order, the warehouses, the edit buttons, the browse buttons, and finally the user list.
    QList<QWidget*> order { m_name, m_password[0], m_password[1], m_pages };
    for (const RightsPage& p : kPages)
        for (const RightBox& b : p.boxes)
            order << m_rights[size_t(b.check - 1)];
    order << m_warehouses << save << cancel << m_add << m_change << m_delete << closeButton << m_users;
    vrmx::ui::chainTabOrder(order);

    // Turns a member handler into a slot that runs it through vrmx::ui::guarded.
    const auto handler = [this](void (UsersWindow::*h)()) {
        return [this, h] { vrmx::ui::guarded(this, [this, h] { (this->*h)(); }); };
    };
    // The signal also fires while viewdata clears and refills the list; m_filling makes those
    // calls skip, and a null item, which is reported when the list is emptied, is ignored.
    connect(m_users, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling && item)
            vrmx::ui::guarded(this, [this, item] { ListView1_ItemClick(item); });
    });
    connect(m_add, &QPushButton::clicked, this, handler(&UsersWindow::CmdAdd_Click));
    connect(m_change, &QPushButton::clicked, this, handler(&UsersWindow::CmdEdit_Click));
    connect(m_delete, &QPushButton::clicked, this, handler(&UsersWindow::CmdDel_Click));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(save, &QPushButton::clicked, this, handler(&UsersWindow::Command5_Click));
    connect(cancel, &QPushButton::clicked, this, handler(&UsersWindow::Command6_Click));

    // The window starts in the browse layout.
    EditMode(false);
}

// Linear search over kRights by column name; returns nullptr when no right has that name.
QCheckBox* UsersWindow::rightBox(const QString& column) const
{
    for (size_t i = 0; i < kRights.size(); ++i)
        if (kRights[i].name() == column)
            return m_rights[i];
    return nullptr;
}

void UsersWindow::Form_Activate()
{
    // Each showing opens its own connection, which is kept until hideEvent resets it.
    m_connection.emplace();
    EditMode(false);
    viewdata();
    Norecord(!m_current);
    // This runs after viewdata because the ticks depend on the name that showUser has just put in
    // the name box.
    view管理仓库();
}

void UsersWindow::view管理仓库()
{
    // Every warehouse is rebuilt unticked, and then only those held by the name in the name box
    // are ticked.
    m_warehouses->clear();
    for (const QString& w : users::warehouses()) {
        auto* item = new QTreeWidgetItem(m_warehouses, QStringList { w });
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    const QStringList held = users::warehousesOf(m_name->text());
    for (int i = 0; i < m_warehouses->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_warehouses->topLevelItem(i);
        if (held.contains(item->text(0)))
            item->setCheckState(0, Qt::Checked);
    }
}

void UsersWindow::viewdata()
{
    m_filling = true;
    m_users->clear();
    const QStringList names = users::names();
    for (const QString& name : names)
        new QTreeWidgetItem(m_users, QStringList { name });
    // Selecting the first row happens while m_filling is true, so ListView1_ItemClick does not
    // run; the user is looked up once, just below.
    if (!names.isEmpty())
        m_users->setCurrentItem(m_users->topLevelItem(0));
    m_filling = false;
    // With an empty list, m_current becomes none and showUser clears the fields.
    m_current = names.isEmpty() ? std::nullopt : users::find(names.first());
    showUser(m_current);
}

void UsersWindow::EditMode(bool isEdit)
{
    vrmx::ui::showEditLayout({ m_users, m_browse, m_edit, { m_fields, m_warehousePanel } }, isEdit);
}

void UsersWindow::Norecord(bool isno)
{
    m_change->setEnabled(!isno);
    m_delete->setEnabled(!isno);
}

void UsersWindow::showUser(const std::optional<users::User>& user)
{
    // No user clears the name and unticks every right.
    m_name->setText(user ? user->name : QString());
    for (size_t i = 0; i < kRights.size(); ++i)
        m_rights[i]->setChecked(user && user->rights[i]);
}

users::User UsersWindow::shownUser() const
{
    users::User u;
    // The id is 0 both when adding and when no edit is in progress.
    u.id = m_editing.value_or(0);
    u.name = m_name->text();
    for (size_t i = 0; i < kRights.size(); ++i)
        u.rights[i] = m_rights[i]->isChecked();
    return u;
}

QStringList UsersWindow::tickedWarehouses() const
{
    QStringList ticked;
    for (int i = 0; i < m_warehouses->topLevelItemCount(); ++i)
        if (m_warehouses->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << m_warehouses->topLevelItem(i)->text(0);
    return ticked;
}

void UsersWindow::clearPasswords()
{
    // The placeholder set by CmdEdit_Click is cleared as well as the text.
    for (QLineEdit* box : m_password) {
        box->clear();
        box->setPlaceholderText(QString());
    }
}

void UsersWindow::ListView1_ItemClick(QTreeWidgetItem* item)
{
    // The user is found by the name shown in the row, not by id.
    m_current = users::find(item->text(0));
    showUser(m_current);
    view管理仓库();
}

void UsersWindow::startEditing(qint64 id)
{
    // m_editing is set before the layout changes, so escIgnored already holds in the edit layout.
    m_editing = id;
    EditMode(true);
    m_name->selectAll();
    m_name->setFocus();
}

void UsersWindow::CmdAdd_Click()
{
    // The warehouse list always holds every warehouse, so an empty list means that no warehouse
    // exists yet.
    if (m_warehouses->topLevelItemCount() == 0) {
        vrmx::ui::show(QStringLiteral("请先输入仓库资料,然后再输入用户资料！"), toolTitle(), MsgIcon::Information,
            Buttons::Ok, this);
        return;
    }
    showUser(users::fresh());
    clearPasswords();
    startEditing(0);
    // The list is rebuilt for the fresh user and then every warehouse is ticked, so a new user
    // starts with all warehouses.
    view管理仓库();
    for (int i = 0; i < m_warehouses->topLevelItemCount(); ++i)
        m_warehouses->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void UsersWindow::CmdEdit_Click()
{
    std::optional<users::User> user;
    // The failure text follows what is known: no current user, then a user whose reread returned
    // nothing, that is, deleted, and finally a database error's own message.
    QString failure = QStringLiteral("没有当前用户。");
    try {
        if (m_current) {
            user = users::reread(m_current->id);
            failure = QStringLiteral("用户“%1”已被删除。").arg(m_current->name);
        }
    } catch (const DbError& e) {
        failure = e.message();
    }
    if (!user) {
        vrmx::ui::show(failure, toolTitle(), MsgIcon::Information, Buttons::Ok, this);
        return;
    }
    // The fresh copy replaces the one shown while browsing, so the edit starts from the stored
    // data.
    m_current = user;
    showUser(m_current);
    view管理仓库();
    clearPasswords();
    // Empty password boxes keep the stored password.
    m_password[0]->setPlaceholderText(QStringLiteral("不修改请留空"));
    startEditing(user->id);
}

void UsersWindow::CmdDel_Click()
{
    const QString name = m_name->text();
    if (vrmx::ui::show(QStringLiteral("真的要删除") + name + QStringLiteral("吗？"), QStringLiteral("删除询问？"),
            MsgIcon::Question, Buttons::OkCancel, this)
        != vrmx::ui::Answer::Ok)
        return;
    // The user is deleted by the name in the name box; the reload then shows the first remaining
    // user, or none.
    users::remove(name);
    viewdata();
    Norecord(!m_current);
    view管理仓库();
}

void UsersWindow::Command5_Click()
{
    if (m_name->text().isEmpty()) {
        refuse(QStringLiteral("用户不能为空！"), m_name, this);
        return;
    }
    // No edit in progress counts as adding, the same as id 0.
    const bool adding = m_editing.value_or(0) == 0;
    const QString typed = m_password[0]->text();
    // The password is checked whenever adding, and when editing only if either box has text. For
    // example, an edit with only the confirmation filled in is checked with an empty password.
    if (adding || !typed.isEmpty() || !m_password[1]->text().isEmpty()) {
        const QString refusal = password::refusalOfNew(typed, m_password[1]->text(), false);
        if (!refusal.isEmpty()) {
            refuse(refusal, m_password[0], this);
            return;
        }
    }
    try {
        // One call saves the shown name and rights, the ticked warehouses and the typed password,
        // which may be empty.
        users::save({ shownUser(), tickedWarehouses(), typed });
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal(), this);
        m_name->selectAll();
        m_name->setFocus();
        return;
    } catch (const DbError& e) {
        vrmx::ui::show(e.message(), kMessage, MsgIcon::Exclamation, Buttons::Ok, this);
        return;
    }
    // Only after a successful save does the window leave editing. The reload shows the first
    // listed user, not the one just saved.
    m_editing.reset();
    clearPasswords();
    Norecord(false);
    EditMode(false);
    viewdata();
    view管理仓库();
}

void UsersWindow::Command6_Click()
{
    m_editing.reset();
    clearPasswords();
    // A user deleted meanwhile makes m_current none, so the fields clear and 修改 and 删除 are
    // disabled below.
    if (m_current)
        m_current = users::reread(m_current->id);
    showUser(m_current);
    EditMode(false);
    if (!m_current)
        Norecord(true);
    // The ticks show what is stored again, not what the cancelled edit made of them.
    view管理仓库();
}

void UsersWindow::showEvent(QShowEvent* event)
{
    ConfirmCloseDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimized, and shows while a connection is already
    // held are skipped, so loading runs once per showing.
    if (event->spontaneous() || m_connection)
        return;
    m_editing.reset();
    clearPasswords();
    vrmx::ui::guarded(this, [this] { Form_Activate(); });
}

void UsersWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Only a hide done by the program drops the connection, so a later showing reloads everything;
    // a spontaneous hide, such as minimizing, keeps it.
    if (!event->spontaneous())
        m_connection.reset();
}

} // namespace vrmx::maint::ui
