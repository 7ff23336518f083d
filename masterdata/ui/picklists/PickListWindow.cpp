/*
 * Implements the shared pick list dialog. build lays out the filter boxes, the list or grid and
 * the two buttons from a PickListForm, while the caller's Behaviour does the filling and picking.
 * The list is filled on the first show and re-filled on each change in a filter box; every
 * successful fill makes row 0 current. pick passes the selected row's texts to the Behaviour and
 * acts on the Outcome it returns. An event filter on the boxes and the list turns Enter into a
 * pick and sends the navigation keys on to the list.
 */
#include "masterdata/ui/picklists/PickListWindow.h"

#include "core/Database.h"
#include "core/ui/ElidedText.h"
#include "core/ui/EnterKey.h"
#include "core/ui/FormLayout.h"
#include "core/ui/Messages.h"
#include "masterdata/ui/Fields.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace vrmx::masterdata::ui {

using vrmx::ui::place;
using vrmx::ui::px;

namespace {

// The grids' cells: the system's tool-tip background and blue text; the
// area below the last row keeps the view's white.
class GridColours : public QIdentityProxyModel {
public:
    // The source is also the proxy's QObject parent, so the proxy is deleted with the model.
    GridColours(const QColor& background, QAbstractItemModel* source)
        : QIdentityProxyModel(source)
        , m_background(background)
    {
        setSourceModel(source);
    }
    // Every cell gets the same background and blue text; every other role passes through
    // unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole)
            return m_background;
        if (role == Qt::ForegroundRole)
            return QColor(0, 0, 255);
        return QIdentityProxyModel::data(index, role);
    }

private:
    QColor m_background;
};

QStringList headings(const PickListForm& form)
{
    QStringList h;
    for (const PickListColumn& c : form.columns)
        h << QString::fromUtf16(c.heading);
    return h;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const Twips& box)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    place(b, box.left, box.top, box.width, box.height);
    return b;
}

} // namespace

// A DbError shows its own message; any other exception shows its what() text, read as UTF-8.
void showPickFailure(const std::exception& error, QWidget* parent)
{
    const auto* db = dynamic_cast<const DbError*>(&error);
    vrmx::ui::show(db ? db->message() : QString::fromUtf8(error.what()), picklists::title(), MsgIcon::Exclamation,
        vrmx::ui::Buttons::Ok, parent);
}

// The widgets are built here but left empty; the first query waits for showEvent. m_form is held
// by reference, so the form must outlive the window.
PickListWindow::PickListWindow(const PickListForm& form, Behaviour behaviour, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_form(form)
    , m_behaviour(std::move(behaviour))
{
    setObjectName(form.name());
    setWindowTitle(form.caption());
    vrmx::ui::setFixedClientSize(this, form.width, form.height);
    build();
    // The lists open at the top left corner of the screen, out of the way of
    // the document they fill.
    move(0, 0);
}

// m_loaded limits the automatic fill to the first show; later shows keep the list as it was.
void PickListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        viewdata();
    }
}

void PickListWindow::build()
{
    // With a frame (width above 0) the filters are children of Frame1, so their coordinates are
    // relative to it. Without one they sit directly on the dialog.
    QWidget* filterParent = this;
    if (m_form.frame.width > 0) {
        auto* frame = new QGroupBox(this);
        frame->setObjectName(QStringLiteral("Frame1"));
        place(frame, m_form.frame.left, m_form.frame.top, m_form.frame.width, m_form.frame.height);
        filterParent = frame;
    }
    // Row i gets the names Label<i+1> and Text<i+1>, which tabOrderText refers to.
    for (int i = 0; i < int(m_form.filters.size()); ++i) {
        const PickFilterRow& row = m_form.filters[size_t(i)];
        auto* label = new QLabel(QString::fromUtf16(row.label), filterParent);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        place(label, row.labelBox.left, row.labelBox.top, row.labelBox.width, row.labelBox.height);
        QLineEdit* box = m_boxes[size_t(i)] = new QLineEdit(filterParent);
        box->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        placeBox(box, row.textBox.left, row.textBox.top, row.textBox.width, row.textBox.height);
        if (box->y() < 0) // a box at the very top grows downwards only
            box->move(box->x(), 0);
        // Enter in a box picks the chosen row; Up and Down move through the
        // list, so a row is chosen without leaving the box.
        box->installEventFilter(this);
        // i is captured so that filterChanged knows which box's filter to run.
        connect(box, &QLineEdit::textChanged, this, [this, i] { filterChanged(i); });
    }

    // The dialog owns the model. Read failures are reported over this window.
    m_model = new KeyedListModel(KeyedListModel::pickList(headings(m_form)), this);
    m_model->setReadFailed([this](const DbError& e) { vrmx::ui::showError(e, this); });
    m_list = new QTableView(this);
    m_list->setObjectName(m_form.grid ? QStringLiteral("MSF") : QStringLiteral("ListView1"));
    // Grids wrap the model in GridColours. m_model stays the source for row counts and row texts,
    // and its row numbers match the proxy's because the proxy is an identity.
    if (m_form.grid)
        m_list->setModel(new GridColours(palette().color(QPalette::ToolTipBase), m_model));
    else
        m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(m_form.grid);
    vrmx::ui::tipElidedCells(m_list, vrmx::ui::Selection::ByFocus);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels.
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setGeometry(px(QRect(m_form.list.left, m_form.list.top, m_form.list.width, m_form.list.height)));
    // Every column shows in the list's width, room kept for the scroll bar:
    // what a column has beyond its heading's width is narrowed in proportion.
    QList<int> headingWidths;
    QList<int> beyond;
    const QFontMetrics headingFont(m_list->horizontalHeader()->font());
    const int headingMargin
        = 2 * m_list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_list->horizontalHeader()) + 2;
    // A column's minimum is its trimmed heading plus margin, capped at its designed width. beyond
    // holds what the design adds on top of that minimum.
    for (const PickListColumn& c : m_form.columns) {
        const int heading = headingFont.horizontalAdvance(QString::fromUtf16(c.heading).trimmed()) + headingMargin;
        headingWidths << std::min(heading, px(c.width));
        beyond << px(c.width) - headingWidths.back();
    }
    // The usable width is the view minus its frame on both sides and a vertical scroll bar's
    // width.
    const int room = m_list->width() - 2 * m_list->frameWidth()
        - m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    int headings = 0;
    for (int w : headingWidths)
        headings += w;
    QList<int> widths;
    // If all the headings fit, only the beyond parts are fitted into what is left. Example:
    // headings 60+40 and room 150 leave 50 for beyond parts of 40 and 60. Otherwise the full
    // designed widths are fitted into room.
    if (headings <= room) {
        beyond = vrmx::ui::fitWidths(beyond, room - headings);
        for (int c = 0; c < headingWidths.size(); ++c)
            widths << headingWidths[c] + beyond[c];
    } else {
        for (int c = 0; c < headingWidths.size(); ++c)
            widths << headingWidths[c] + beyond[c];
        widths = vrmx::ui::fitWidths(widths, room);
    }
    for (int c = 0; c < widths.size(); ++c)
        m_list->setColumnWidth(c, widths[c]);
    // Enter on a row picks it, as a double click does.
    m_list->installEventFilter(this);
    // pick reads the selection, not this index; the click has already selected the row.
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            pick();
    });

    QPushButton* pickButton
        = button(this, QString::fromUtf16(m_form.pickName), QStringLiteral("选择&S"), m_form.pickBox);
    QPushButton* closeButton
        = button(this, QStringLiteral("Command2"), QString::fromUtf16(m_form.closeCaption), m_form.closeBox);
    if (m_form.pickDrawnAsDefault)
        pickButton->setDefault(true);
    connect(pickButton, &QPushButton::clicked, this, &PickListWindow::pick);
    // Closing rejects the dialog, so runModal's caller sees no accept.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // chainTabOrder returns the first named widget, if any, and that widget takes the focus.
    if (QWidget* first = vrmx::ui::chainTabOrder(this, m_form.tabOrder()))
        first->setFocus();
}

// An exception is shown, and the list and current row are left as they were.
void PickListWindow::viewdata(const picklists::Filter& filter)
{
    try {
        m_behaviour.fill(*this, filter);
    } catch (const std::exception& e) {
        showPickFailure(e, this);
        return;
    }
    // The first row is the chosen one, drawn so because it is so: Enter or
    // the pick button picks it, Up and Down move from it.
    makeCurrent(0);
}

// Example: in Partners, clearing Text2 runs the filter {1, ""}. In the goods lists, clearing a box
// leaves the list alone.
void PickListWindow::filterChanged(int box)
{
    const QString text = m_boxes[size_t(box)]->text();
    if (text.isEmpty() && !m_form.emptyBoxFilters)
        return;
    viewdata({box, text});
}

// The range is checked against m_model, but the index comes from the view's own model, which is
// the proxy in grids.
void PickListWindow::makeCurrent(int row)
{
    // Current and selected at once (a single selection of whole rows).
    if (row >= 0 && row < m_model->rowCount())
        m_list->setCurrentIndex(m_list->model()->index(row, 0));
}

int PickListWindow::chosenRow() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// The row is checked against the model as well, since the selection may point past the rows now
// present.
void PickListWindow::pick()
{
    // What is drawn as chosen is picked; with nothing chosen nothing happens.
    const int row = chosenRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    Outcome outcome = Outcome::Stay;
    try {
        // A Behaviour that throws is reported, and the window stays as it was.
        outcome = m_behaviour.pick(*this, m_model->rowTexts(row));
    } catch (const std::exception& e) {
        showPickFailure(e, this);
        return;
    }
    switch (outcome) {
    case Outcome::Stay:
        break;
    // Example: picking the last of 3 rows (row 2) removes it and makes row 1 current. Picking the
    // only row empties the list and accepts the dialog.
    case Outcome::Taken:
        m_model->removeListRow(row);
        if (m_model->rowCount() == 0)
            accept();
        else
            makeCurrent(std::min(row, m_model->rowCount() - 1));
        break;
    case Outcome::Done:
        accept();
        break;
    }
}

// Enter on the list or on a box is consumed and picks. In a box, the navigation keys are forwarded
// to the list, so the selection moves while the focus stays in the box.
bool PickListWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool inBox = std::find(m_boxes.begin(), m_boxes.end(), watched) != m_boxes.end();
    if ((watched == m_list || inBox) && vrmx::ui::isEnter(event)) {
        pick();
        return true;
    }
    if (inBox && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(m_list, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vrmx::masterdata::ui
