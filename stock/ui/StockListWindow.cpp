/*
 * Builds and runs the window of one current-stock list from its StockList row. Fill表格 empties the
 * grid, then fills a fresh grid from currentQuery. Print and export run that same query, so all
 * three show the warehouse now chosen. The first Show fills the grid and hooks a refill to each
 * later activation as a child window. Choosing a warehouse also refills.
 */
#include "stock/ui/StockListWindow.h"

#include "core/ui/ChildWindowSupport.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ExportToExcel.h"
#include "core/ui/report/ReportGridView.h"
#include "core/ui/report/ReportPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <optional>

namespace vrmx::stock::ui {

using vrmx::ui::place;

namespace {

// Top of the grid below the title band, in the units place() takes; the constructor and
// resizeEvent both fit the grid under it.
constexpr int GridTop = 780;

} // namespace

StockListWindow::StockListWindow(const StockList& list, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
{
    setObjectName(list.form());
    setWindowTitle(list.caption());
    resize(vrmx::ui::px(11000), vrmx::ui::px(7000));

    auto* title = new QLabel(list.caption(), this);
    title->setObjectName(QStringLiteral("Label3"));
    title->setFont(vrmx::ui::kaiFont(18, true));
    place(title, 120, 60, 3600, 480);

    // A list with WarehouseList::None gets no box; m_warehouse stays null, and currentQuery passes
    // an empty name.
    if (list.warehouses != WarehouseList::None) {
        auto* label = new QLabel(QStringLiteral("查询仓库："), this);
        label->setObjectName(QStringLiteral("Label1"));
        place(label, 3960, 240, 1000, 300);
        m_warehouse = new QComboBox(this);
        m_warehouse->setObjectName(QStringLiteral("Cmb部门"));
        place(m_warehouse, 4960, 220, 2200, 330);
        vrmx::ui::elideChoice(m_warehouse);
    }

    auto* print = new QPushButton(QStringLiteral("打印&P"), this);
    print->setObjectName(QStringLiteral("Command1"));
    place(print, 7440, 180, 1100, 400);
    auto* exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("Command2"));
    exportButton->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    exportButton->setIconSize(QSize(20, 20));
    exportButton->setAutoRaise(false);
    place(exportButton, 8700, 180, 500, 400);

    m_model = new vrmx::ui::ReportGridModel(this);
    m_model->setGrid(list.emptyGrid());
    m_grid = new vrmx::ui::ReportGridView(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    m_grid->setModel(m_model);
    vrmx::ui::fitGrid(m_grid, this, GridTop);

    connect(print, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command1_Click(); }); });
    connect(
        exportButton, &QToolButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command2_Click(); }); });

    if (m_warehouse) {
        // Loading: the choices, the first chosen, which lists its stock.
        vrmx::ui::guarded(this, [this] { m_warehouse->addItems(warehouseEntries(m_list.warehouses)); });
        // activated comes only from a user's choice, so the addItems above fills nothing; the
        // first fill waits for Show.
        connect(m_warehouse, &QComboBox::activated, this, [this] { vrmx::ui::guarded(this, [this] { Fill表格(); }); });
    }
}

masterdata::ListQuery StockListWindow::currentQuery() const
{
    return m_list.query(m_warehouse ? m_warehouse->currentText() : QString());
}

void StockListWindow::Fill表格()
{
    // The wait cursor is held until the function returns, and only for lists whose row asks for
    // it.
    std::optional<vrmx::ui::WaitCursor> wait;
    if (m_list.waitCursor)
        wait.emplace();
    // Emptying first means a query that throws leaves an empty grid, not the last rows.
    m_model->setGrid(m_list.emptyGrid());
    BusyScope busy;
    report::ReportGrid g = m_list.emptyGrid();
    appendRows(g, currentQuery());
    m_model->setGrid(std::move(g));
}

void StockListWindow::Command1_Click()
{
    const masterdata::ListQuery q = currentQuery();
    // The recordset opened from the same query stays alive until Show报表 returns.
    auto rs = report::DE1().open(m_list.command(), q.fullSql(), q.params);
    report::Show报表(m_list.printLayout(), this);
}

void StockListWindow::Command2_Click()
{
    const masterdata::ListQuery q = currentQuery();
    report::Export到Excel(q.fullSql(), m_list.sheet(), q.params, this);
}

bool StockListWindow::event(QEvent* e)
{
    // m_shown limits the first fill and the activation hook to the first Show; later activations
    // refill through the hook.
    if (e->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        vrmx::ui::guarded(this, [this] { Fill表格(); });
        vrmx::ui::watchChildActivation(this, [this] { vrmx::ui::guarded(this, [this] { Fill表格(); }); });
    }
    return QWidget::event(e);
}

void StockListWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    vrmx::ui::fitGrid(m_grid, this, GridTop);
}

} // namespace vrmx::stock::ui
