#include "core/ui/report/ReportGridView.h"

#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vrmx::ui {

namespace {

constexpr int kTextMargin = 3;

QRect spanOf(const QModelIndex& index)
{
    return index.data(ReportGridModel::SpanRole).toRect();
}

// Rules at the right and bottom edge of a cell, unless its merged cell goes
// on beyond that edge.
void drawRules(QPainter* p, const QRect& cell, const QRect& span, int row, int column, const QColor& colour)
{
    p->save();
    p->setPen(colour);
    if (span.isNull() || span.right() == column)
        p->drawLine(cell.topRight(), cell.bottomRight());
    if (span.isNull() || span.bottom() == row)
        p->drawLine(cell.bottomLeft(), cell.bottomRight());
    p->restore();
}

// The room for a cell's text in the area it is drawn in.
QRect textRoom(const QRect& area)
{
    return area.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

// A merged cell's text, placed in its whole visible area and drawn only
// within one of its cells: every cell of the merge draws its own part.
void drawText(QPainter* p, const QRect& cell, const QRect& area, const QModelIndex& index, const QString& text,
    const QFont& font, const QColor& colour)
{
    if (text.isEmpty())
        return;
    const QVariant a = index.data(Qt::TextAlignmentRole);
    const int align = a.isValid() ? a.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    p->save();
    p->setClipRect(cell, Qt::IntersectClip);
    p->setFont(font);
    p->setPen(colour);
    p->drawText(textRoom(area), align | Qt::TextSingleLine, text);
    p->restore();
}

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(ReportGridView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        const QVariant back = index.data(Qt::BackgroundRole);
        p->fillRect(opt.rect,
                    selected             ? opt.palette.highlight()
                        : back.isValid() ? back.value<QBrush>()
                                         : opt.palette.base());
        drawText(p, opt.rect, m_view->mergedRect(index), index, m_view->shownText(index), opt.font,
            opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawRules(p, opt.rect, spanOf(index), index.row(), index.column(), opt.palette.color(QPalette::Mid));
    }

    // A cell whose text is cut shows all of it in its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString tip = m_view->toolTipText(index);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return false;
        }
        QToolTip::showText(event->globalPos(), tip, view->viewport(), m_view->mergedRect(index));
        return true;
    }

private:
    ReportGridView* m_view;
};

// The horizontal header: the grid's header rows, one above the other, each
// cell merged as the grid says.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(0);
    }

    int rows() const
    {
        const auto* m = qobject_cast<const ReportGridModel*>(model());
        return m ? m->headerRowCount() : 1;
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(rows() * ReportGridView::rowHeight());
        return s;
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        if (!rect.isValid() || !model())
            return;
        const int h = ReportGridView::rowHeight();
        for (int r = 0; r < rows(); ++r) {
            const QModelIndex index = model()->index(r, logical);
            const QRect cell(rect.left(), r * h, rect.width(), h);
            const QRect span = spanOf(index);
            QRect area(sectionViewportPosition(span.left()), span.top() * h, 0, span.height() * h);
            area.setRight(sectionViewportPosition(span.right()) + sectionSize(span.right()) - 1);
            p->fillRect(cell, palette().button());
            drawText(p, cell, area & viewport()->rect(), index, index.data().toString(), font(),
                palette().color(QPalette::ButtonText));
            drawRules(p, cell, span, r, logical, palette().color(QPalette::Dark));
        }
    }
};

} // namespace

ReportGridView::ReportGridView(QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new GridHeader(this));
    setItemDelegate(new GridDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(rowHeight());
    setModel(new ReportGridModel(this));
}

int ReportGridView::rowHeight()
{
    return px(285);
}

void ReportGridView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (auto* m = gridModel()) {
        m->setBaseFont(font());
        connect(m, &QAbstractItemModel::modelReset, this, [this] { applyGrid(); });
    }
    applyGrid();
}

ReportGridModel* ReportGridView::gridModel() const
{
    return qobject_cast<ReportGridModel*>(model());
}

void ReportGridView::applyGrid()
{
    const ReportGridModel* m = gridModel();
    if (!m)
        return;
    const report::ReportGrid& g = m->grid();
    for (int r = 0; r < std::max(g.headerRowCount(), m_hiddenRows); ++r)
        setRowHidden(r, r < g.headerRowCount());
    m_hiddenRows = g.headerRowCount();
    for (int c = 0; c < g.columnCount(); ++c) {
        const int twips = g.column(c).width;
        setColumnHidden(c, twips == 0);
        if (twips == 0)
            continue;
        const int width = px(twips == report::GridColumn::DefaultWidth ? DefaultColumnWidth : twips);
        setColumnWidth(c, g.column(c).fit ? std::max(width, fitWidth(c)) : width);
    }
    horizontalHeader()->setVisible(g.headerRowCount() > 0);
    updateGeometries();
    viewport()->update();
}

int ReportGridView::fitWidth(int column) const
{
    const report::ReportGrid& g = gridModel()->grid();
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetricsF metrics(font());
    const QFontMetricsF boldMetrics(boldFont);
    // Measuring every text whole costs microseconds a text; the sum of its
    // characters' advances (kept per character) is near enough to find the
    // few widest, which are then measured whole.
    std::vector<qreal> advance(0x10000, -1);
    std::vector<std::pair<qreal, int>> estimates;
    estimates.reserve(size_t(g.dataRowCount()));
    qreal widest = 0;
    qreal widestEstimate = 0;
    for (int r = g.headerRowCount(); r < g.rowCount(); ++r) {
        const QString& text = g.text(r, column);
        if (g.bold(r, column)) {
            widest = std::max(widest, boldMetrics.horizontalAdvance(text));
            continue;
        }
        qreal estimate = 0;
        for (const QChar ch : text) {
            if (ch.isSurrogate()) {
                estimate = metrics.horizontalAdvance(text);
                break;
            }
            qreal& a = advance[ch.unicode()];
            if (a < 0)
                a = metrics.horizontalAdvance(ch);
            estimate += a;
        }
        estimates.emplace_back(estimate, r);
        widestEstimate = std::max(widestEstimate, estimate);
    }
    const qreal slack = 2 * metrics.averageCharWidth();
    std::erase_if(estimates, [&](const auto& e) { return e.first < widestEstimate - slack; });
    constexpr size_t Measured = 64;
    const auto last = estimates.begin() + qsizetype(std::min(Measured, estimates.size()));
    std::partial_sort(estimates.begin(), last, estimates.end(), std::greater<>());
    for (auto e = estimates.begin(); e != last; ++e)
        widest = std::max(widest, metrics.horizontalAdvance(g.text(e->second, column)));
    const int limit = g.column(column).fitLimit;
    if (limit > 0)
        widest = std::min(widest, limit * metrics.horizontalAdvance(QChar(0x4E2D))); // 中, a full-width character
    return int(std::ceil(widest)) + 2 * kTextMargin + 1;
}

QFont ReportGridView::cellFont(const QModelIndex& index) const
{
    const QVariant f = index.data(Qt::FontRole);
    return f.isValid() ? qvariant_cast<QFont>(f).resolve(font()) : font();
}

QString ReportGridView::shownText(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty() || !gridModel() || index.row() < gridModel()->headerRowCount())
        return text;
    // The width in sight, whether the row is in sight or not.
    QRect area = spanRect(index);
    area.setLeft(std::max(area.left(), 0));
    area.setRight(std::min(area.right(), viewport()->width() - 1));
    return elidedText(text, cellFont(index), textRoom(area).width());
}

QString ReportGridView::toolTipText(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    return shownText(index) == text ? QString() : text;
}

QRect ReportGridView::spanRect(const QModelIndex& index) const
{
    const QRect span = spanOf(index);
    if (span.isNull())
        return visualRect(index);
    const QRect first = visualRect(model()->index(span.top(), span.left()));
    const QRect last = visualRect(model()->index(span.bottom(), span.right()));
    return first | last;
}

QRect ReportGridView::mergedRect(const QModelIndex& index) const
{
    return spanOf(index).isNull() ? visualRect(index) : spanRect(index) & viewport()->rect();
}

void ReportGridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A merged cell's text stands in the part of it that is in sight, so it
    // moves when the grid scrolls: paint everything in sight afresh.
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

} // namespace vrmx::ui
