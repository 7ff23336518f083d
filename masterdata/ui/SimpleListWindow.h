#pragma once

// The window of any simple list.

#include "core/ui/ConfirmCloseDialog.h"
#include "masterdata/SimpleLists.h"

#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vrmx::masterdata::ui {

// The window of one short lookup list (warehouses, goods categories, units,
// departments): the list of keys on the left, the record's boxes on the
// right, a browse panel (添加 修改 删除 关闭) and an edit panel (保存 取消) in
// the same place. Everything that differs between the four is the member's
// row of simpleListKinds().
class SimpleListWindow : public vrmx::ui::ConfirmCloseDialog {
public:
    SimpleListWindow(const SimpleListKind& kind, QWidget* parent = nullptr);

    // Refills the list and shows the first listed record.
    void viewdata();
    // Browse layout (false) or edit layout (true).
    void EditMode(bool isEdit);
    // True: the table has no record, 修改 and 删除 are disabled.
    void Norecord(bool isno);

protected:
    // Esc is the 关闭 button's, which the edit layout hides.
    bool escIgnored() const override { return m_inEdit; }

private:
    void showRecord(const std::optional<SimpleRecord>& record);
    void CmdAdd_Click();
    void CmdEdit_Click();
    void CmdDel_Click();
    void Command5_Click();
    void Command6_Click();

    const SimpleListKind& m_kind;
    SimpleListStore m_store;
    // The record the boxes show while browsing (none when the table is empty).
    std::optional<SimpleRecord> m_current;
    // While editing: the key of the record being changed; none while adding.
    std::optional<QString> m_editing;
    bool m_inEdit = false;
    bool m_filling = false;

    QTreeWidget* m_list;
    QGroupBox* m_fields;
    QLineEdit* m_key;
    QLineEdit* m_extra = nullptr;
    QGroupBox* m_browse;
    QGroupBox* m_edit;
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_delete;
    QPushButton* m_close;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace vrmx::masterdata::ui
