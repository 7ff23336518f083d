#pragma once

// The one window of the stock report family.

#include "core/ui/report/ReportGridView.h"
#include "stock/StockReports.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace vrmx::stock::ui {

// The stock report window: one template for the family's windows, each a row
// of stockReportForms(). Along the top the title, the warehouse and category
// lists and the two dates, 显示 and 下一页, 打印 and the export button, as
// the row has them; the grid fills the rest of the window. A modeless child
// window of the main window; it checks no right (its opener does).
class StockReportWindow : public QWidget {
public:
    explicit StockReportWindow(const StockReportForm& form, QWidget* parent = nullptr);

    const StockReportForm& form() const { return m_form; }

    // Computes for the warehouse named `CKname`, the category and the dates
    // shown, from JLpos on, and shows the result; the busy window (and the
    // wait cursor) are up meanwhile. A failure is shown under "错误提示" and
    // leaves grid, work table and JLpos as they were.
    void Fill表格(const QString& CKname);

    // The paging offset: rows of the goods list the next 下一页 passes over.
    qint64 JLpos() const { return m_JLpos; }
    // The run that filled the grid, if any: print and export are titled with it.
    const std::optional<StockReportRun>& lastRun() const { return m_lastRun; }
    vrmx::ui::ReportGridModel* model() const { return m_grid->gridModel(); }
    vrmx::ui::ReportGridView* grid() const { return m_grid; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void Command4_Click(); // 显示
    void Command2_Click(); // 下一页
    void Command1_Click(); // 打印
    // Writes this window's rows into a shared work table again unless it still holds them.
    void writeOwnRows();
    void exportClick(); // the export button (Command3 or Command2)
    QPushButton* button(const QString& name, const QString& caption, int left, void (StockReportWindow::*handler)());
    // The controls as they stand, with the warehouse list's text.
    StockReportRun currentRun() const;
    QString warehouseText() const;

    const StockReportForm& m_form;
    QLabel* m_title = nullptr;
    QComboBox* m_warehouse = nullptr;
    QComboBox* m_category = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    vrmx::ui::ReportGridView* m_grid = nullptr;
    qint64 m_JLpos = 0;
    std::optional<StockReportRun> m_lastRun;
    report::WorkTableStamp m_stamp; // what the work table held after this window's last write
    bool m_loaded = false;
};

} // namespace vrmx::stock::ui
