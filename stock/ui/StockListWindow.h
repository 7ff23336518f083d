#pragma once

// The one window of the current-stock lists.

#include "stock/StockLists.h"

#include <QWidget>

class QComboBox;

namespace vrmx::ui {
class ReportGridModel;
class ReportGridView;
} // namespace vrmx::ui

namespace vrmx::stock::ui {

// The window of any current-stock list (frm商品货位表, frm库存报警表,
// frm分仓库存表): a title, the grid of the list's query, print and export;
// the per-warehouse list also chooses its warehouse. A child window of the
// main window that lists the stock afresh each time it becomes the active
// child; what differs between the lists is their row of stockLists().
class StockListWindow : public QWidget {
public:
    explicit StockListWindow(const StockList& list, QWidget* parent = nullptr);

    // Lists the stock as it stands now.
    void Fill表格();
    const StockList& list() const { return m_list; }
    vrmx::ui::ReportGridModel* model() const { return m_model; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the grid, the print and the export show now.
    masterdata::ListQuery currentQuery() const;
    void Command1_Click();
    void Command2_Click();

    const StockList& m_list;
    QComboBox* m_warehouse = nullptr;
    vrmx::ui::ReportGridModel* m_model;
    vrmx::ui::ReportGridView* m_grid;
    bool m_shown = false;
};

} // namespace vrmx::stock::ui
