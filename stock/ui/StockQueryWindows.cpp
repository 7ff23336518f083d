/*
 * Registers the stock query windows by form name and implements the per-warehouse stock query
 * pair. The dialog reads a warehouse, a code and a name, and builds a ListQuery with stockQuery.
 * It then closes and hands the query to a StockQueryResultWindow, which the main window opens or
 * brings forward. That window empties its grid and fills it from the query. It has no other
 * controls, so its grid starts at the top.
 */
#include "stock/ui/StockQueryWindows.h"

#include "core/Session.h"
#include "core/ui/ChildWindowSupport.h"
#include "core/ui/FormLayout.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/ReportGridView.h"
#include "masterdata/ui/Fields.h"
#include "stock/StockQuery.h"
#include "stock/ui/DocumentSearchWindow.h"
#include "stock/ui/StockListWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vrmx::stock::ui {

using vrmx::ui::place;

void registerQueryWindows(vrmx::ui::WindowRegistry& r)
{
    r.add(QStringLiteral("frm查找单据"), [](QWidget* parent) { return new DocumentSearchWindow(parent); });
    // The lambda captures each StockList by reference, so the rows stockLists() returns must
    // outlive the registry and every window made from it.
    for (const StockList& list : stockLists())
        r.add(list.form(), [&list](QWidget* parent) { return new StockListWindow(list, parent); });
    r.add(QStringLiteral("frm分仓库存查询"), [](QWidget* parent) { return new StockQueryDialog(parent); });
    r.add(StockQueryResultWindow::name(), [](QWidget* parent) { return new StockQueryResultWindow(parent); });
}

// ------------------------------------------------------------ the list

QString StockQueryResultWindow::name()
{
    return QStringLiteral("frm分仓库存查询结果");
}

StockQueryResultWindow::StockQueryResultWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name());
    setWindowTitle(QStringLiteral("分仓库存查询结果"));
    resize(vrmx::ui::px(11000), vrmx::ui::px(7000));
    m_model = new vrmx::ui::ReportGridModel(this);
    m_grid = new vrmx::ui::ReportGridView(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    m_grid->setModel(m_model);
    vrmx::ui::fitGrid(m_grid, this, 0);
}

void StockQueryResultWindow::viewdata(const masterdata::ListQuery& query)
{
    // Emptying before the guarded fill means a failing query leaves an empty grid, not the
    // previous query's rows.
    m_model->setGrid(report::ReportGrid());
    vrmx::ui::guarded(this, [this, &query] { m_model->setGrid(gridOf(query)); });
}

void StockQueryResultWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    vrmx::ui::fitGrid(m_grid, this, 0);
}

// ------------------------------------------------------------ the dialog

StockQueryDialog::StockQueryDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm分仓库存查询"));
    setWindowTitle(QStringLiteral("分仓库存查询"));
    vrmx::ui::setFixedClientSize(this, 4200, 2460);

    const QString labels[] = {QStringLiteral("仓库"), QStringLiteral("货品编号"), QStringLiteral("货品名称")};
    // The three labels stand 480 apart from 300, level with the boxes placed below at 285, 765 and
    // 1245.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(labels[i], this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        place(l, 240, 300 + i * 480, 900, 300);
    }
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("Cmb仓库"));
    // Editable with NoInsert: the user may type a warehouse that is not listed, and typing adds
    // nothing to the list.
    m_warehouse->setEditable(true);
    m_warehouse->setInsertPolicy(QComboBox::NoInsert);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("txt编号"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt名称"));
    masterdata::ui::placeBox(m_warehouse, 1260, 285, 2640, 330);
    masterdata::ui::placeBox(m_code, 1260, 765, 2640, 330);
    masterdata::ui::placeBox(m_name, 1260, 1245, 2640, 330);

    auto* run = new QPushButton(QStringLiteral("执行"), this);
    run->setObjectName(QStringLiteral("Command1"));
    place(run, 2700, 1800, 1200, 420);
    connect(run, &QPushButton::clicked, this, [this] { vrmx::ui::guarded(this, [this] { Command1_Click(); }); });

    // The warehouses the user may see, none chosen.
    vrmx::ui::guarded(this, [this] { m_warehouse->addItems(Session::app().warehouses()); });
    // Clearing the index and the edit text leaves the warehouse empty until one is chosen or
    // typed; its text goes into the criteria as it stands.
    m_warehouse->setCurrentIndex(-1);
    m_warehouse->clearEditText();
}

void StockQueryDialog::Command1_Click()
{
    const masterdata::ListQuery query
        = stockQuery(StockQueryCriteria{m_warehouse->currentText(), m_code->text(), m_name->text()});
    // The dialog closes before the list appears; with no current main window, the query is
    // dropped.
    accept();
    vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current();
    if (!main)
        return;
    // The cast is null when the named window is not a StockQueryResultWindow, and then nothing is
    // filled.
    auto* list = dynamic_cast<StockQueryResultWindow*>(
        main->showWindow(StockQueryResultWindow::name(), commands::Show::Child));
    if (list)
        list->viewdata(query);
}

} // namespace vrmx::stock::ui
