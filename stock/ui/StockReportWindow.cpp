/*
 * Builds one stock report window from a StockReportForm row, which decides its controls, buttons,
 * work table and fill functions. Form_Load sets the dates to the month so far, loads the lists and
 * empties the work table. Fill表格 turns the controls into a StockReportRun and passes it to
 * form.fill with the paging offset. It keeps the grid, offset, run and work-table stamp that come
 * back. Print and export reuse the last run, and first write the grid back to the shared work
 * table if another run has written since.
 */
#include "stock/ui/StockReportWindow.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/ui/ChildWindowSupport.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ExportToExcel.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/GoodsQueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vrmx::stock::ui {

using vrmx::ui::place;
using vrmx::ui::px;

namespace {

// The band above the grid: the title and the lists on the first line, the
// dates on the second, the buttons beside both.
constexpr int GridTop = 960;
// Buttons sit ButtonStep apart; from top 90 and 720 high they reach 810, beside both the first
// line (90) and the dates (510).
constexpr int ButtonTop = 90;
constexpr int ButtonHeight = 720;
constexpr int ButtonWidth = 950;
constexpr int ButtonStep = 1100;
constexpr int TitleGap = 120;

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(l, left, top, width, 240);
    return l;
}

} // namespace

StockReportWindow::StockReportWindow(const StockReportForm& form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
{
    setObjectName(form.window);
    setWindowTitle(form.caption);
    resize(px(14200), px(7500));

    // A long goods name in the title shows its start and "…".
    m_title = new vrmx::ui::ElidedLabel(form.caption, this);
    m_title->setObjectName(QStringLiteral("Label3"));
    m_title->setFont(vrmx::ui::kaiFont(15.75, true));
    place(m_title, 120, 60, 2700, 390);

    if (form.warehouses != WarehouseList::None) {
        label(this, "Label4", form.warehouseLabel, 2900, 120, 1200);
        m_warehouse = new QComboBox(this);
        m_warehouse->setObjectName(form.warehouseControl);
        place(m_warehouse, 4100, 90, 1900, 300);
    }
    if (form.category) {
        label(this, "Label5", QStringLiteral("查看货品类别："), 6100, 120, 1450);
        m_category = new QComboBox(this);
        m_category->setObjectName(QStringLiteral("cmb类别"));
        place(m_category, 7550, 90, 1900, 300);
    }
    if (form.dates) {
        label(this, "Label1", form.fromLabel, 2900, 540, 1200);
        label(this, "Label2", form.toLabel, 6100, 540, 1450);
        m_from = new QDateEdit(this);
        m_from->setObjectName(QStringLiteral("DT1"));
        place(m_from, 4100, 510, 1900, 300);
        m_to = new QDateEdit(this);
        m_to->setObjectName(QStringLiteral("DT2"));
        place(m_to, 7550, 510, 1900, 300);
        for (QDateEdit* d : {m_from, m_to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
    }

    // With paging, 显示 goes at 9650, 下一页 at 10750, 打印 at 11850 and export at 12950; without paging,
    // 打印 goes at 9650 and export at 10750.
    int left = 9650;
    if (form.paging) {
        button(QStringLiteral("Command4"), QStringLiteral("显示&D"), left, &StockReportWindow::Command4_Click);
        button(QStringLiteral("Command2"), QStringLiteral("下一页&N"), left += ButtonStep,
               &StockReportWindow::Command2_Click);
        left += ButtonStep;
    }
    if (form.layout)
        button(QStringLiteral("Command1"), QStringLiteral("打印&P"), left, &StockReportWindow::Command1_Click);
    if (!form.exportSheet.isEmpty()) {
        QPushButton* b = button(form.exportButton, QString(), left + ButtonStep, &StockReportWindow::exportClick);
        b->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(QStringLiteral("导出EXCEL"));
    }

    // The title (a goods item's name in it) takes the room up to the first
    // caption or control beside it, never less than its place.
    m_title->resize(std::max(m_title->width(), vrmx::ui::roomBeside(m_title, TitleGap)), m_title->height());
    for (QComboBox* box : {m_warehouse, m_category})
        if (box)
            vrmx::ui::elideChoice(box);

    m_grid = new vrmx::ui::ReportGridView(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    // A row with openingGrid shows that grid before any fill; the others start with the view's
    // model as it comes.
    if (form.openingGrid)
        model()->setGrid(form.openingGrid());
    vrmx::ui::fitGrid(m_grid, this, GridTop);

    // Form_Load runs before the refill connections below, so its setDate calls and list loading
    // fill nothing; the first fill comes on Show.
    Form_Load();
    // Only Refill::Selection windows refill when the warehouse is chosen or either date changes.
    if (form.refill == Refill::Selection) {
        const auto refill = [this] { vrmx::ui::guarded(this, [this] { Fill表格(warehouseText()); }); };
        if (m_warehouse)
            connect(m_warehouse, &QComboBox::activated, this, refill);
        for (QDateEdit* d : {m_from, m_to})
            if (d)
                connect(d, &QDateEdit::dateChanged, this, refill);
    }
}

QPushButton* StockReportWindow::button(const QString& name, const QString& caption, int left,
                                       void (StockReportWindow::*handler)())
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    place(b, left, ButtonTop, ButtonWidth, ButtonHeight);
    connect(b, &QPushButton::clicked, this,
            [this, handler] { vrmx::ui::guarded(this, [this, handler] { (this->*handler)(); }); });
    return b;
}

void StockReportWindow::Form_Load()
{
    // Opening reports nothing: a list whose table cannot be read stays empty.
    if (m_from) {
        // The range is the month so far: on the 17th, it runs from the 1st of that month to the
        // 17th.
        const QDate today = Clock::today();
        m_from->setDate(firstOfMonth(today));
        m_to->setDate(today);
    }
    if (m_warehouse) {
        // Each load swallows its own failure, so one unreadable table leaves only that list empty.
        try {
            m_warehouse->addItems(warehouseEntries(m_form.warehouses));
        } catch (const std::exception&) {
        }
    }
    if (m_category) {
        try {
            m_category->addItems(masterdata::goods::categories());
        } catch (const std::exception&) {
        }
    }
    // The window's own rows only: what another window left in the work table
    // is not this window's to print.
    if (!m_form.workTable.isEmpty()) {
        try {
            // CreateTab, when the row has one, runs before the DELETE, so the table exists to be
            // emptied.
            if (m_form.CreateTab)
                m_form.CreateTab();
            db::exec(QStringLiteral("DELETE FROM ") + db::ident(m_form.workTable));
        } catch (const std::exception&) {
        }
    }
}

bool StockReportWindow::event(QEvent* e)
{
    // A window that refills on its choices shows the first warehouse at once,
    // as choosing it would.
    if (e->type() == QEvent::Show && !m_loaded) {
        // m_loaded limits the first fill to the first Show, and keeps the QHP refill below from
        // running before it.
        m_loaded = true;
        if (m_form.refill == Refill::Selection)
            vrmx::ui::guarded(this, [this] { Fill表格(warehouseText()); });
    }
    // The goods list hands an open goods ledger another goods item: it shows
    // that item at once, for the warehouse and dates shown, once the opener
    // is done.
    if (e->type() == QEvent::DynamicPropertyChange && m_loaded && m_form.refill == Refill::Selection
        && static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "QHP")
        QMetaObject::invokeMethod(
            this, [this] { vrmx::ui::guarded(this, [this] { Fill表格(warehouseText()); }); }, Qt::QueuedConnection);
    return QWidget::event(e);
}

QString StockReportWindow::warehouseText() const
{
    return m_warehouse ? m_warehouse->currentText() : QString();
}

StockReportRun StockReportWindow::currentRun() const
{
    StockReportRun run;
    run.warehouse = warehouseText();
    run.category = m_category ? m_category->currentText() : QString();
    run.from = m_from ? m_from->date() : QDate();
    run.to = m_to ? m_to->date() : QDate();
    // The goods item comes from the window's QHP dynamic property, and is empty while none is set.
    run.goods = property("QHP").toString();
    return run;
}

void StockReportWindow::Fill表格(const QString& CKname)
{
    StockReportRun run = currentRun();
    // The warehouse is taken from the argument, not the box, so a caller can fill for a name other
    // than the one shown.
    run.warehouse = CKname;
    std::optional<vrmx::ui::WaitCursor> wait;
    if (m_form.hourglass)
        wait.emplace();
    BusyScope busy;
    // fill advances a copy of the offset; offset, grid, run and stamp change only after fill
    // returns, so a throw leaves them as they were.
    qint64 next = m_JLpos;
    StockReportResult result = m_form.fill(run, next);
    model()->setGrid(std::move(result.grid));
    // A null title keeps the caption shown; a non-null one, even an empty one, replaces it.
    if (!result.title.isNull())
        m_title->setText(result.title);
    m_JLpos = next;
    m_lastRun = run;
    m_stamp = result.workTableStamp;
}

void StockReportWindow::Command4_Click()
{
    // A run that fails leaves the offset with the rows still shown.
    const qint64 shown = m_JLpos;
    // 显示 starts again from offset 0; 下一页 continues from the offset the last fill left.
    m_JLpos = 0;
    try {
        Fill表格(warehouseText());
    } catch (...) {
        // The exception is rethrown so it still reaches the button's guarded call.
        m_JLpos = shown;
        throw;
    }
}

void StockReportWindow::Command2_Click()
{
    Fill表格(warehouseText());
}

void StockReportWindow::writeOwnRows()
{
    // Only when another run has written since this window's own.
    if (m_form.FillTempTab && !report::holdsWorkTable(m_stamp))
        m_stamp = m_form.FillTempTab(model()->grid());
}

void StockReportWindow::Command1_Click()
{
    // Print uses the run that filled the grid, so controls changed since do not retitle it; with
    // no fill yet, it uses the controls as they stand.
    const StockReportRun run = m_lastRun.value_or(currentRun());
    writeOwnRows();
    report::Layout rp = m_form.layout(run);
    // A dated report's job name carries the period; the others take the caption.
    rp.setJobName(m_form.dates ? report::periodJobName(m_form.caption, run.from, run.to) : m_form.caption);
    const BoundSelect rows = m_form.printRows(run);
    // The recordset of the print rows stays open while Show报表 runs.
    auto rs = report::environment(rp.source()).open(rp.command(), rows.sql, rows.params);
    report::Show报表(rp, this);
}

void StockReportWindow::exportClick()
{
    writeOwnRows();
    const BoundSelect rows = m_form.exportRows(m_lastRun.value_or(currentRun()));
    report::Export到Excel(rows.sql, m_form.exportSheet, rows.params, this);
}

void StockReportWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    vrmx::ui::fitGrid(m_grid, this, GridTop);
}

} // namespace vrmx::stock::ui
