/*
 * Lists goods in a read-only grid fed by a KeyedListModel from a ListQuery, with a category box
 * above it that reloads the grid with that category's query. Seven tool buttons are made by
 * button(), which places each by its index and calls the handler at the same index in a fixed
 * table. The first Show loads the base query and registers a child-activation hook that reloads
 * while keeping the current row and scroll position. Adding and editing open GoodsEditor modally
 * and reload only if it saved and closed; deleting asks first, then takes a RecordLock on the code
 * before deleting.
 */
#include "masterdata/ui/GoodsListWindow.h"

#include "core/Database.h"
#include "core/ui/ChildWindowSupport.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ExportToExcel.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/Goods.h"
#include "masterdata/GoodsQueries.h"
#include "masterdata/RecordLock.h"
#include "masterdata/SimpleLists.h"
#include "masterdata/report/MasterDataLayouts.h"
#include "masterdata/ui/ChildWindows.h"
#include "masterdata/ui/Fields.h"
#include "masterdata/ui/GoodsEditor.h"
#include "masterdata/ui/GoodsSearchDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;
using vrmx::ui::px;

namespace {

// The band above the grid holds the title over the category box; the fonts
// need a little more height than the 645 twips the buttons were drawn for.
constexpr int GridTop = 750;
// Column widths in twips. Their sum is 11500, and any viewport width beyond that goes to the name
// column in setColumnWidths.
constexpr int ColumnWidths[] = {1600, 2500, 1400, 1000, 1200, 1900, 1900};

} // namespace

GoodsListWindow::GoodsListWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm货品列表"));
    setWindowTitle(QStringLiteral("货品列表"));
    resize(px(12000), px(7000));

    auto* title = new QLabel(QStringLiteral("库存货品列表"), this);
    title->setObjectName(QStringLiteral("Label3"));
    title->setFont(vrmx::ui::kaiFont(15.75, true));
    place(title, 120, 15, 2400, 390);
    auto* label = new QLabel(QStringLiteral("按货品类别显示："), this);
    label->setObjectName(QStringLiteral("Label1"));
    place(label, 120, 480, 1440, 180);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Cmb货品类别"));
    placeBox(m_category, 1560, 420, 2340, 300);

    // The index places the button and picks its handler from the table in button(), so this order
    // must match that table.
    button("CmdADD", QStringLiteral("添加&A"), 0, QStyle::SP_FileIcon);
    button("CmdEdit", QStringLiteral("修改&E"), 1, QStyle::SP_FileDialogDetailedView);
    button("CMDdel", QStringLiteral("删除&D"), 2, QStyle::SP_TrashIcon);
    button("CMDquery", QStringLiteral("查找&S"), 3, QStyle::SP_FileDialogContentsView);
    button("Command1", QStringLiteral("库存明细&M"), 4, QStyle::SP_FileDialogListView);
    button("CMDPrint", QStringLiteral("打印清单&P"), 5, QStyle::SP_DialogSaveButton);
    button("Command2", QStringLiteral("导出EXCEL"), 6, QStyle::SP_DriveHDIcon);

    m_model = new KeyedListModel(this);
    m_model->setReadFailed([this](const DbError& e) { vrmx::ui::showError(e, this); });
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(px(285));
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->hide();
    vrmx::ui::tipElidedCells(m_grid, vrmx::ui::Selection::ByFocus);
    vrmx::ui::fitGrid(m_grid, this, GridTop);
    connect(m_grid, &QTableView::doubleClicked, this,
            [this] { vrmx::ui::guarded(this, [this] { CmdEdit_Click(); }); });

    // Entry 0 is the all-categories item, which category() recognises by its index rather than its
    // text.
    vrmx::ui::guarded(this, [this] {
        m_category->addItem(goods::allCategories());
        m_category->addItems(goods::categories());
    });
    connect(m_category, &QComboBox::activated, this, [this] {
        vrmx::ui::guarded(this, [this] { viewdata(goods::categoryQuery(category())); });
    });
}

QToolButton* GoodsListWindow::button(const char* name, const QString& caption, int index, int icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromUtf8(name));
    b->setText(caption);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // For example, index 3 puts the left edge at 4035 + 3 × 1072 = 7251 twips. Each button is 1050
    // wide with a 22-twip gap, and is GridTop tall so it fills the band above the grid.
    b->setGeometry(px(4035 + index * 1072), 0, px(1050), px(GridTop));
    using Handler = void (GoodsListWindow::*)();
    static const Handler handlers[] = {&GoodsListWindow::CmdADD_Click,   &GoodsListWindow::CmdEdit_Click,
                                       &GoodsListWindow::CMDdel_Click,   &GoodsListWindow::CMDquery_Click,
                                       &GoodsListWindow::Command1_Click, &GoodsListWindow::CMDPrint_Click,
                                       &GoodsListWindow::Command2_Click};
    // The table has seven entries, so index must be 0 to 6.
    const Handler h = handlers[index];
    connect(b, &QToolButton::clicked, this, [this, h] { vrmx::ui::guarded(this, [this, h] { (this->*h)(); }); });
    return b;
}

QString GoodsListWindow::category() const
{
    // Entry 0 takes every category, whatever its text.
    return m_category->currentIndex() > 0 ? m_category->currentText() : QString();
}

QString GoodsListWindow::currentCode() const
{
    const QModelIndex i = m_grid->currentIndex();
    // With no current cell this falls back to row 0. Callers check first that the model has rows.
    return m_model->keyAt(i.isValid() ? i.row() : 0);
}

void GoodsListWindow::viewdata(const ListQuery& query)
{
    vrmx::ui::WaitCursor wait;
    BusyScope busy;
    try {
        m_model->setQuery(query);
    } catch (const DbError& e) {
        vrmx::ui::showError(e, this);
        return;
    }
    // Widths are reapplied after every load. The first row is made current so that currentCode()
    // and the buttons have a row to act on.
    setColumnWidths();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void GoodsListWindow::reloadKeepingPlace()
{
    // The code and scroll position are read before viewdata, because the reload makes row 0
    // current.
    const QString code = m_model->rowCount() > 0 ? currentCode() : QString();
    const int scroll = m_grid->verticalScrollBar()->value();
    viewdata(goods::baseQuery());
    // The loop stops at the first row with the same key. It is skipped when there was no row, and
    // if the code is gone the list stays on row 0; the scroll value is restored either way.
    for (int r = 0; r < m_model->rowCount() && !code.isEmpty(); ++r) {
        if (m_model->keyAt(r) == code) {
            m_grid->setCurrentIndex(m_model->index(r, 0));
            break;
        }
    }
    m_grid->verticalScrollBar()->setValue(scroll);
}

bool GoodsListWindow::event(QEvent* e)
{
    // m_loaded makes the first load and the activation hook happen once, on the first show rather
    // than at construction.
    if (e->type() == QEvent::Show && !m_loaded) {
        m_loaded = true;
        viewdata(goods::baseQuery());
        vrmx::ui::watchChildActivation(this, [this] { vrmx::ui::guarded(this, [this] { reloadKeepingPlace(); }); });
    }
    return QWidget::event(e);
}

void GoodsListWindow::setColumnWidths()
{
    constexpr int NameColumn = 1;
    // For example, a viewport 12000 twips wide leaves 500 spare, so the name column becomes 3000.
    // When spare is zero or less, the widths stay as listed.
    int spare = m_grid->viewport()->width();
    for (int c = 0; c < int(std::size(ColumnWidths)); ++c) {
        m_grid->setColumnWidth(c, px(ColumnWidths[c]));
        spare -= px(ColumnWidths[c]);
    }
    if (spare > 0)
        m_grid->setColumnWidth(NameColumn, px(ColumnWidths[NameColumn]) + spare);
}

void GoodsListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    vrmx::ui::fitGrid(m_grid, this, GridTop);
    setColumnWidths();
}

void GoodsListWindow::openEditor(bool add)
{
    // Add passes an empty code, and Edit passes the current row's code. The editor lives on the
    // stack with the top-level window as parent.
    GoodsEditor editor(add ? GoodsEditor::Mode::Add : GoodsEditor::Mode::Edit, add ? QString() : currentCode(),
                       window());
    vrmx::ui::runModal(&editor);
    // The reload uses the base query, not the chosen category's query, and returns to row 0.
    if (editor.savedAndClosed())
        viewdata(goods::baseQuery());
}

void GoodsListWindow::CmdADD_Click()
{
    // Goods need a warehouse, so adding is refused while the 仓库资料 list has no keys.
    if (SimpleListStore(*simpleListKind(QStringLiteral("frm仓库资料"))).keys().isEmpty()) {
        vrmx::ui::show(QStringLiteral("请先录入仓库资料，然后再录入货品资料！"), QString(), MsgIcon::Information,
                       vrmx::ui::Buttons::Ok, this);
        return;
    }
    openEditor(true);
}

void GoodsListWindow::CmdEdit_Click()
{
    if (m_model->rowCount() == 0)
        return;
    openEditor(false);
}

void GoodsListWindow::CMDdel_Click()
{
    if (m_model->rowCount() == 0)
        return;
    const QString code = currentCode();
    if (vrmx::ui::show(QStringLiteral("真的要删除") + code + QStringLiteral("吗？\n如果货品已有业务记录则不能在此删除，请启动vrmxmaint然后清除货品！"),
                       QStringLiteral("删除询问"), MsgIcon::Question, vrmx::ui::Buttons::OkCancel, this)
        != vrmx::ui::Answer::Ok)
        return;
    // A refusal from either taking the lock or deleting is shown, and the list is left unreloaded.
    try {
        RecordLock lock = RecordLock::acquire(QStringLiteral("货品资料"), code);
        deleteGoods(code);
    } catch (const RefusalError& e) {
        vrmx::ui::show(e.refusal(), this);
        return;
    }
    viewdata(goods::afterDeleteQuery());
}

void GoodsListWindow::CMDquery_Click()
{
    GoodsSearchDialog dialog(this);
    vrmx::ui::runModal(&dialog);
}

void GoodsListWindow::Command1_Click()
{
    if (m_model->rowCount() == 0)
        return;
    openSingleChildWindow(QStringLiteral("frm货品库存明细表"), "QHP", currentCode(), QStringLiteral("库存明细"));
    closeChildOf(this);
}

void GoodsListWindow::CMDPrint_Click()
{
    const ListQuery q = goods::printQuery();
    // The print query is opened on DE1 under 货品类别分组 before RP货品清单 is shown.
    auto rs = report::DE1().open(QStringLiteral("货品类别分组"), q.fullSql(), q.params);
    report::Show报表(RP货品清单(), this);
}

void GoodsListWindow::Command2_Click()
{
    // The export takes its SQL and parameters from currentQuery() rather than from a fixed list
    // query.
    const ListQuery& q = currentQuery();
    report::Export到Excel(q.fullSql(), QStringLiteral("货品资料"), q.params, this);
}

} // namespace vrmx::masterdata::ui
