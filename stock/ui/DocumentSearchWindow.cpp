/*
 * A child window that finds documents of one business type by criteria and opens the chosen one.
 * Choosing a type lists all of that type's documents, clears the text boxes and sets both dates to
 * today. 查找 builds a DocumentSearch from the boxes and dates, and Fill表格 puts the rows found into
 * the grid model. 显示单据 or a double-click writes the current row's number into the type's SDH and
 * shows that type's window modally. After the first show, the activation watch relists every
 * document of the chosen type and drops any criteria.
 */
#include "stock/ui/DocumentSearchWindow.h"

#include "core/Clock.h"
#include "core/report/ReportFormat.h"
#include "core/ui/ChildWindowSupport.h"
#include "core/ui/FormLayout.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportGridView.h"
#include "documents/DocumentForms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vrmx::stock::ui {

using vrmx::ui::place;

namespace {

// Twips from the top where the grid begins; fitGrid sizes the grid to the rest of the window at
// construction and on every resize.
constexpr int GridTop = 2040;

struct GridColumn {
    const char16_t* heading;
    int width;
};
// The number column is wider than the 1700 twips of the old layout, so that a
// whole number shows in today's fonts.
constexpr GridColumn kColumns[] = {
    {u"单号", 1950},
    {u"开单日期", 1000},
    {u"经办人", 1000},
    {u"相关仓库", 1400},
    {u"对方单位", 3000},
    {u"备注", 4000},
};

// One header row with the six headings, and every column left-aligned.
report::ReportGrid emptyGrid()
{
    report::ReportGrid g(int(std::size(kColumns)), 1);
    for (int c = 0; c < g.columnCount(); ++c) {
        g.setColumn(c, kColumns[c].width, {QString::fromUtf16(kColumns[c].heading)});
        g.column(c).align = report::CellAlign::Left;
    }
    // The number and the date show whole, however the fonts run.
    g.column(0).fit = true;
    g.column(1).fit = true;
    return g;
}

// Every label is 300 twips high; the title is placed again afterwards with its own height.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    place(l, left, top, width, 300);
    return l;
}

// The buttons share one row, 110 twips down and 380 high.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    place(b, left, 110, width, 380);
    return b;
}

} // namespace

DocumentSearchWindow::DocumentSearchWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frm查找单据"));
    setWindowTitle(QStringLiteral("单据查找"));
    resize(vrmx::ui::px(14000), vrmx::ui::px(7000));

    auto* title = label(this, QStringLiteral("Label3"), QStringLiteral("单据查找"), 120, 60, 2600);
    title->setFont(vrmx::ui::kaiFont(18, true));
    // Placed a second time because the 18-point title needs 480 twips rather than label's 300.
    place(title, 120, 60, 2600, 480);

    label(this, QStringLiteral("Label1"), QStringLiteral("业务类别："), 120, 660, 1000);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("CMB业务类型"));
    place(m_type, 1120, 640, 1800, 330);

    label(this, QStringLiteral("Label2"), QStringLiteral("日期范围："), 3180, 660, 1000);
    label(this, QStringLiteral("Label4"), QStringLiteral("至"), 5760, 660, 300);
    for (int i = 0; i < 2; ++i) {
        m_date[size_t(i)] = new QDateEdit(this);
        m_date[size_t(i)]->setObjectName(QStringLiteral("DT(%1)").arg(i));
        m_date[size_t(i)]->setCalendarPopup(true);
        m_date[size_t(i)]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        place(m_date[size_t(i)], i == 0 ? 4180 : 6060, 640, 1560, 330);
    }

    // The criteria go four to a row: i = 0 to 3 at top 1140, the rest at 1560. For example, i = 5
    // has its label at left 120 + 1 × 2700 = 2820 and its box 1000 further right.
    const auto criteria = searchCriteria();
    for (int i = 0; i < CriterionCount; ++i) {
        const int left = 120 + (i % 4) * 2700;
        const int top = i < 4 ? 1140 : 1560;
        label(this, QStringLiteral("Label5(%1)").arg(i), criteria[size_t(i)].label(), left, top, 1000);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        place(box, left + 1000, top - 15, 1560, 330);
        m_text[size_t(i)] = box;
    }

    QPushButton* find = button(this, "Command1", QStringLiteral("查找&S"), 3000, 1200);
    QPushButton* clear = button(this, "Command2", QStringLiteral("清空&C"), 4440, 1200);
    QPushButton* open = button(this, "Command3", QStringLiteral("显示单据&D"), 5880, 1500);

    m_model = new vrmx::ui::ReportGridModel(this);
    m_model->setGrid(emptyGrid());
    m_grid = new vrmx::ui::ReportGridView(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    vrmx::ui::fitGrid(m_grid, this, GridTop);

    vrmx::ui::chainTabOrder(this,
        {QStringLiteral("Text1(0)"), QStringLiteral("Text1(1)"), QStringLiteral("Text1(2)"), QStringLiteral("Text1(3)"),
            QStringLiteral("Text1(4)"), QStringLiteral("Text1(5)"), QStringLiteral("Text1(7)"),
            QStringLiteral("Text1(6)"), QStringLiteral("DT(0)"), QStringLiteral("DT(1)"), QStringLiteral("Command1"),
            QStringLiteral("Command3"), QStringLiteral("Command2"), QStringLiteral("CMB业务类型"),
            QStringLiteral("MSF")});

    // Turns a member slot into a lambda that runs it through guarded for this window, so an
    // exception from the slot goes there and not out of the signal.
    auto handler = [this](void (DocumentSearchWindow::*f)()) {
        return [this, f] { vrmx::ui::guarded(this, [this, f] { (this->*f)(); }); };
    };
    connect(find, &QPushButton::clicked, this, handler(&DocumentSearchWindow::Command1_Click));
    connect(clear, &QPushButton::clicked, this, handler(&DocumentSearchWindow::Command2_Click));
    connect(open, &QPushButton::clicked, this, handler(&DocumentSearchWindow::Command3_Click));
    connect(m_grid, &QAbstractItemView::doubleClicked, this, handler(&DocumentSearchWindow::Command3_Click));

    // Opening: the types the user holds, the first chosen (which lists its
    // documents and clears the criteria), today in both dates.
    vrmx::ui::guarded(this, [this] {
        for (const BusinessKind* k : searchableKinds())
            m_type->addItem(k->type());
    });
    // Connected only after the list is filled, because adding the first item changes the current
    // index; the first type is then listed explicitly.
    connect(m_type, &QComboBox::currentIndexChanged, this, handler(&DocumentSearchWindow::CMB业务类型_Click));
    // With no type the grid stays empty, and only the boxes and dates are reset.
    if (m_type->count() > 0)
        CMB业务类型_Click();
    else
        Command2_Click();
}

const BusinessKind* DocumentSearchWindow::chosenKind() const
{
    return kinds::byType(m_type->currentText());
}

void DocumentSearchWindow::allOfType()
{
    // No criteria (nullopt) means every document of the chosen type.
    m_search = DocumentSearch{chosenKind(), std::nullopt};
}

void DocumentSearchWindow::Fill表格()
{
    // The grid is emptied first, so a throw from appendDocuments does not leave the old rows
    // showing.
    m_model->setGrid(emptyGrid());
    report::ReportGrid g = emptyGrid();
    const int found = appendDocuments(g, m_search);
    m_model->setGrid(std::move(g));
    // Selects the first data row, which comes right after the header rows.
    if (found > 0)
        m_grid->setCurrentIndex(m_model->index(m_model->headerRowCount(), 0));
}

void DocumentSearchWindow::CMB业务类型_Click()
{
    // The listing is guarded on its own, so the criteria are still cleared when it fails.
    allOfType();
    vrmx::ui::guarded(this, [this] { Fill表格(); });
    Command2_Click();
}

void DocumentSearchWindow::Command1_Click()
{
    // Unlike choosing a type, a search leaves the criteria in the boxes.
    SearchCriteria c;
    for (int i = 0; i < CriterionCount; ++i)
        c.texts[size_t(i)] = m_text[size_t(i)]->text();
    c.from = m_date[0]->date();
    c.to = m_date[1]->date();
    m_search = DocumentSearch{chosenKind(), c};
    Fill表格();
}

void DocumentSearchWindow::Command2_Click()
{
    for (QLineEdit* box : m_text)
        box->clear();
    for (QDateEdit* d : m_date)
        d->setDate(Clock::today());
}

void DocumentSearchWindow::Command3_Click()
{
    const int row = m_grid->currentIndex().row();
    // Nothing opens without a search kind, with an empty grid, or with the current row among the
    // header rows; with no current index the row is -1, which also fails.
    if (!m_search.kind || m_model->grid().dataRowCount() == 0 || row < m_model->headerRowCount())
        return;
    vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current();
    if (!main)
        return;
    // The window shows the number its SDH names; one that is open already
    // (the assembly window) comes to the front on that document.
    documents::membersOf(*m_search.kind).SDH = m_model->grid().text(row, 0);
    main->showWindow(m_search.kind->form(), commands::Show::Modal);
}

bool DocumentSearchWindow::event(QEvent* e)
{
    // Only on the first Show event, so showing the window again does not add a second watch.
    if (e->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        vrmx::ui::watchChildActivation(this, [this] {
            allOfType();
            vrmx::ui::guarded(this, [this] { Fill表格(); });
        });
    }
    return QWidget::event(e);
}

void DocumentSearchWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Keeps the grid filling the window below GridTop.
    vrmx::ui::fitGrid(m_grid, this, GridTop);
}

} // namespace vrmx::stock::ui
