#pragma once

// frm货品列表, the goods list window.

#include "masterdata/KeyedListModel.h"

#include <QWidget>

class QComboBox;
class QTableView;
class QToolButton;

namespace vrmx::masterdata::ui {

// frm货品列表: the goods the user may see, filtered by category, searched,
// added, changed and deleted through the goods editor, printed and exported.
// A child window of the main window.
class GoodsListWindow : public QWidget {
public:
    explicit GoodsListWindow(QWidget* parent = nullptr);

    // Reloads the grid from a list query; a failure is shown ("错误提示").
    void viewdata(const ListQuery& query);
    // What the grid holds now (the export writes it).
    const ListQuery& currentQuery() const { return m_model->query(); }
    // The category chosen in the box; empty for its first entry, "所有类别" (every category).
    QString category() const;
    KeyedListModel* model() const { return m_model; }
    // The goods code of the grid's current row (empty when the grid is empty).
    QString currentCode() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* button(const char* name, const QString& caption, int index, int icon);
    void reloadKeepingPlace();
    // The columns at their layout widths, the room the grid has beyond them
    // given to the name column.
    void setColumnWidths();
    void CmdADD_Click();
    void CmdEdit_Click();
    void CMDdel_Click();
    void CMDquery_Click();
    void Command1_Click();
    void CMDPrint_Click();
    void Command2_Click();
    void openEditor(bool add);

    KeyedListModel* m_model;
    QTableView* m_grid;
    QComboBox* m_category;
    bool m_loaded = false;
};

} // namespace vrmx::masterdata::ui
