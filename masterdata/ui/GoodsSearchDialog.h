#pragma once

// frm货品查找, the goods list's search.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vrmx::masterdata::ui {

class GoodsListWindow;

// frm货品查找: code, name and category conditions for the goods list; 执行
// closes the dialog and loads the list with them.
class GoodsSearchDialog : public QDialog {
public:
    explicit GoodsSearchDialog(GoodsListWindow* list);

private:
    void Command1_Click();

    GoodsListWindow* m_list;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QComboBox* m_category;
};

} // namespace vrmx::masterdata::ui
