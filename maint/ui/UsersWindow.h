#pragma once

#include "core/ui/ConfirmCloseDialog.h"
#include "maint/Connection.h"
#include "maint/Users.h"

#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vrmx::maint::ui {

// frm用户: the users other than 管理员 with their 32 rights and their
// warehouses. The user list on the left; the name, the password boxes and
// the three rights pages in Frame1; the warehouse tick list in Frame4; a
// browse panel (添加 修改 删除 关闭) and an edit panel (更新 取消) in the same
// place. Holds the tool's connection from its showing to its closing.
class UsersWindow : public vrmx::ui::ConfirmCloseDialog {
public:
    explicit UsersWindow(QWidget* parent = nullptr);

    // Rebuilds the warehouse list, ticking those of the name in the name box.
    void view管理仓库();
    // Rebuilds the user list and shows the first listed user.
    void viewdata();
    // Browse layout (false) or edit layout (true).
    void EditMode(bool isEdit);
    // True: there is no user, 修改 and 删除 are disabled.
    void Norecord(bool isno);

    // The check box of a right, by its column in 用户.
    QCheckBox* rightBox(const QString& column) const;

protected:
    // Esc is the 关闭 button's, which the edit layout hides.
    bool escIgnored() const override { return m_editing.has_value(); }
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Form_Activate();
    void ListView1_ItemClick(QTreeWidgetItem* item);
    void CmdAdd_Click();
    void CmdEdit_Click();
    void CmdDel_Click();
    void Command5_Click();
    void Command6_Click();

    void showUser(const std::optional<users::User>& user);
    users::User shownUser() const;
    QStringList tickedWarehouses() const;
    void startEditing(qint64 id);
    void clearPasswords();

    std::optional<Connection> m_connection;
    // The user the window shows while browsing (none when there is none).
    std::optional<users::User> m_current;
    // While adding or editing: the id of the user being changed, 0 when adding.
    std::optional<qint64> m_editing;
    bool m_filling = false;

    QTreeWidget* m_users;
    QGroupBox* m_fields;
    QLineEdit* m_name;
    std::array<QLineEdit*, 2> m_password {};
    QTabWidget* m_pages;
    std::array<QCheckBox*, kRights.size()> m_rights {};
    QGroupBox* m_warehousePanel;
    QTreeWidget* m_warehouses;
    QGroupBox* m_browse;
    QGroupBox* m_edit;
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_delete;
};

} // namespace vrmx::maint::ui
