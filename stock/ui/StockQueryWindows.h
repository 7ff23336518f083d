#pragma once

#include "masterdata/KeyedListModel.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace vrmx::ui {
class ReportGridModel;
class ReportGridView;
class WindowRegistry;
} // namespace vrmx::ui

namespace vrmx::stock::ui {

// The windows of stock status and queries that the main program opens by
// name: the document search frm查找单据, the current-stock lists
// frm商品货位表, frm库存报警表, frm分仓库存表, the per-warehouse stock
// query frm分仓库存查询 (which no command opens) and the list it fills.
void registerQueryWindows(vrmx::ui::WindowRegistry& registry);

// The list that shows what the per-warehouse stock query selects: every
// column of 分仓期初查询. A child window of the main window.
class StockQueryResultWindow : public QWidget {
public:
    static QString name(); // "frm分仓库存查询结果"
    explicit StockQueryResultWindow(QWidget* parent = nullptr);

    // Shows the rows of the query; a failure is shown ("错误提示").
    void viewdata(const masterdata::ListQuery& query);
    vrmx::ui::ReportGridModel* model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    vrmx::ui::ReportGridModel* m_model;
    vrmx::ui::ReportGridView* m_grid;
};

// frm分仓库存查询 ("分仓库存查询"): a warehouse, part of a goods code and part
// of a name; "执行" shows the matching stock rows in StockQueryResultWindow
// (opened in the main window, or brought to the front) and closes.
class StockQueryDialog : public QDialog {
public:
    explicit StockQueryDialog(QWidget* parent = nullptr);

private:
    void Command1_Click();

    QComboBox* m_warehouse;
    QLineEdit* m_code;
    QLineEdit* m_name;
};

} // namespace vrmx::stock::ui
