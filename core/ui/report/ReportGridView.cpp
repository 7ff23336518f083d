#include "core/ui/report/ReportGridView.h"

#include "core/Format.h"
#include "core/OneLine.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"
#include "core/ui/SelectionLook.h"

#include <QFocusEvent>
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
        lookByFocus(&opt, m_view);
        const QRect span = spanOf(index);
        // Every cell of a selected merged cell paints the highlight, so that
        // its text, placed over the whole block, shows in one colour.
        const bool selected = (opt.state & QStyle::State_Selected) || m_view->isSelectedBlock(span);
        const QVariant back = index.data(Qt::BackgroundRole);
        p->fillRect(opt.rect,
                    selected             ? opt.palette.highlight()
                        : back.isValid() ? back.value<QBrush>()
                                         : opt.palette.base());
        drawText(p, opt.rect, m_view->mergedRect(index), index, m_view->shownText(index), opt.font,
            opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawRules(p, opt.rect, span, index.row(), index.column(), opt.palette.color(QPalette::Mid));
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
        connect(m, &QAbstractItemModel::modelReset, this, [this] {
            applyGrid();
            // A grid refilled under the focus (显示 by its access key) shows
            // where the keys go, as when it takes the focus.
            if (hasFocus())
                showCurrentCell();
        });
    }
    applyGrid();
}

ReportGridModel* ReportGridView::gridModel() const
{
    return qobject_cast<ReportGridModel*>(model());
}

// Measures the texts of a grid's columns in the view's font. Measuring every
// text whole costs microseconds a text; the sum of its characters' advances
// (kept per character, for every column) is near enough to find the few
// widest, which are then measured whole. Bold texts (a ledger's opening and
// closing rows) are estimated in the bold face alike.
class ReportGridView::Measure {
public:
    explicit Measure(const QFont& font)
        : m_faces { Face(font), Face(boldOf(font)) }
        , m_fullWidth(m_faces[0].estimating.horizontalAdvance(QChar(0x4E2D))) // 中
    {
    }

    // The room each of `columns` needs. The rows are read once, each row's
    // cells one after the other, as they lie in memory.
    std::vector<int> neededWidths(const report::ReportGrid& g, const std::vector<int>& columns)
    {
        std::vector<Column> state(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            state[i].index = columns[i];
            state[i].fit = g.column(columns[i]).fit;
        }
        for (int r = g.headerRowCount(); r < g.rowCount(); ++r)
            for (Column& c : state)
                look(g, r, c);
        std::vector<int> widths;
        widths.reserve(state.size());
        for (const Column& c : state)
            widths.push_back(finish(g, c));
        return widths;
    }

private:
    struct Candidate {
        qreal estimate;
        int row;
    };
    // The texts of the highest estimates met, at most Kept of them: a
    // min-heap, so a text below all of them costs one comparison.
    class Widest {
    public:
        static constexpr size_t Kept = 64;
        void offer(qreal estimate, int row)
        {
            if (m_heap.size() == Kept) {
                if (estimate <= m_heap.front().estimate)
                    return;
                std::pop_heap(m_heap.begin(), m_heap.end(), later);
                m_heap.pop_back();
            }
            m_heap.push_back({estimate, row});
            std::push_heap(m_heap.begin(), m_heap.end(), later);
        }
        // Those whose estimate comes within `slack` of the highest.
        std::vector<Candidate> near(qreal slack) const
        {
            std::vector<Candidate> result;
            if (m_heap.empty())
                return result;
            const qreal top = std::max_element(m_heap.begin(), m_heap.end(), later)->estimate;
            for (const Candidate& c : m_heap)
                if (c.estimate >= top - slack)
                    result.push_back(c);
            return result;
        }

    private:
        static bool later(const Candidate& a, const Candidate& b) { return a.estimate > b.estimate; }
        std::vector<Candidate> m_heap;
    };

    // A font's metrics and the advances of the characters met in it.
    struct Face {
        explicit Face(const QFont& font)
            : metrics(font)
            , estimating(font)
            , advances(0x10000, -1)
            , ellipsis(estimating.horizontalAdvance(QStringLiteral("…")))
            , slack(2 * estimating.averageCharWidth())
        {
            for (const char16_t c : u"0123456789.-+\u2212eE \t\n\v\f\r")
                if (c != 0)
                    figureAdvance = std::max(figureAdvance, shownAdvance(c));
        }

        qreal advance(char16_t c)
        {
            qreal& a = advances[c];
            if (a < 0)
                a = estimating.horizontalAdvance(QChar(c));
            return a;
        }

        // The advance of a character as oneLine draws it: a blank for each
        // line break, tab or control character.
        qreal shownAdvance(char16_t c) { return advance(breaksLine(c) ? u' ' : c); }

        // The sum of the advances of a text's characters as it shows: each
        // character oneLine makes a blank counts as one.
        qreal estimate(QStringView text)
        {
            qreal sum = 0;
            for (const QChar ch : text) {
                if (ch.isSurrogate())
                    return estimating.horizontalAdvance(oneLine(text.toString()));
                sum += shownAdvance(ch.unicode());
            }
            return sum;
        }

        // The estimate of a figure as it shows: an unrounded one up to its
        // second decimal and "…".
        qreal figureEstimate(QStringView text)
        {
            qreal sum = 0;
            qsizetype decimals = -1; // the digits after the point so far; -1 before it
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                if (c == u'.') {
                    decimals = 0;
                } else if (decimals >= 0 && c >= u'0' && c <= u'9' && ++decimals > 2) {
                    // With an exponent after the digits it shows whole.
                    return cutAfterSecondDecimal(text) < 0 ? sum + estimate(text.sliced(i)) : sum + ellipsis;
                }
                sum += shownAdvance(c);
            }
            return sum;
        }

        QFontMetrics metrics;
        QFontMetricsF estimating;
        std::vector<qreal> advances;
        qreal ellipsis;
        // How far below the widest estimate a text is still measured whole.
        qreal slack;
        // The widest character a figure may hold.
        qreal figureAdvance = 0;
    };

    // What a column has met so far, in each face (plain, bold).
    struct Column {
        int index = 0;
        bool fit = false;
        Widest figures[2], texts[2];
        qreal topFigure[2] = { 0, 0 }; // the highest figure estimate offered
        const QChar* previous = nullptr;
    };

    // The form a cell needs room for, on one line as it is drawn: a figure
    // whole, an unrounded one up to its second decimal and "…".
    static QString needed(const QString& text, bool figure)
    {
        return figure ? leastOfFigure(oneLine(text)) : oneLine(text);
    }

    void look(const report::ReportGrid& g, int r, Column& c)
    {
        const QString& text = g.text(r, c.index);
        if (text.isEmpty())
            return;
        // A text shared with the cell above (the same name, price or date on
        // the next line) needs the same room, unless it is bold: passed over
        // without reading it.
        const bool shared = text.constData() == c.previous;
        c.previous = text.constData();
        const int bold = g.bold(r, c.index) ? 1 : 0;
        if (shared && !bold)
            return;
        Face& face = m_faces[bold];
        if (!c.fit) {
            // Outside a fit column only figures count. A text too short to
            // come near the widest figure met is passed over by its length:
            // no figure of that many characters reaches the candidates.
            // (A cut figure ends in "…" in place of one digit or more.) A
            // figure holds characters beyond ASCII only as the blanks
            // around it, which may be wider: one whose ends are ASCII has
            // none; and as the minus "−", which figureAdvance counts.
            const char16_t first = text.front().unicode();
            if (first < 0x80 && text.back().unicode() < 0x80
                && text.size() * face.figureAdvance + std::max<qreal>(face.ellipsis - face.figureAdvance, 0)
                    < c.topFigure[bold] - face.slack)
                return;
            // A name is passed over at its first character.
            if (!fmt::mayBeginNumber(first))
                return;
        }
        if (fmt::isNumberText(text)) {
            const qreal e = face.figureEstimate(text);
            c.topFigure[bold] = std::max(c.topFigure[bold], e);
            c.figures[bold].offer(e, r);
        } else if (c.fit) {
            c.texts[bold].offer(face.estimate(text), r);
        }
    }

    int finish(const report::ReportGrid& g, const Column& c)
    {
        int widestFigure = 0;
        int widestText = 0;
        for (int bold : { 0, 1 }) {
            const Face& face = m_faces[bold];
            for (const Candidate& k : c.figures[bold].near(face.slack))
                widestFigure = std::max(widestFigure, face.metrics.horizontalAdvance(needed(g.text(k.row, c.index), true)));
            for (const Candidate& k : c.texts[bold].near(face.slack))
                widestText = std::max(widestText, face.metrics.horizontalAdvance(needed(g.text(k.row, c.index), false)));
        }
        if (const int limit = g.column(c.index).fitLimit; limit > 0)
            widestText = std::min(widestText, int(std::ceil(limit * m_fullWidth)));
        return std::max(widestFigure, widestText) + 2 * kTextMargin + 1;
    }

    static QFont boldOf(QFont font)
    {
        font.setBold(true);
        return font;
    }

    Face m_faces[2];
    qreal m_fullWidth;
};

void ReportGridView::applyGrid()
{
    const ReportGridModel* m = gridModel();
    if (!m)
        return;
    const report::ReportGrid& g = m->grid();
    for (int r = 0; r < std::max(g.headerRowCount(), m_hiddenRows); ++r)
        setRowHidden(r, r < g.headerRowCount());
    m_hiddenRows = g.headerRowCount();
    std::vector<int> shown;
    for (int c = 0; c < g.columnCount(); ++c) {
        const bool hidden = g.column(c).width == 0;
        setColumnHidden(c, hidden);
        if (!hidden)
            shown.push_back(c);
    }
    const std::vector<int> needed = Measure(font()).neededWidths(g, shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        const int twips = g.column(shown[i]).width;
        const int width = px(twips == report::GridColumn::DefaultWidth ? DefaultColumnWidth : twips);
        setColumnWidth(shown[i], std::max(width, needed[i]));
    }
    horizontalHeader()->setVisible(g.headerRowCount() > 0);
    updateGeometries();
    viewport()->update();
}

QFont ReportGridView::cellFont(const QModelIndex& index) const
{
    const QVariant f = index.data(Qt::FontRole);
    return f.isValid() ? qvariant_cast<QFont>(f).resolve(font()) : font();
}

QString ReportGridView::shownText(const QModelIndex& index) const
{
    const QString text = oneLine(index.data(Qt::DisplayRole).toString());
    if (text.isEmpty() || !gridModel() || index.row() < gridModel()->headerRowCount())
        return text;
    // The width in sight, whether the row is in sight or not.
    QRect area = spanRect(index);
    area.setLeft(std::max(area.left(), 0));
    area.setRight(std::min(area.right(), viewport()->width() - 1));
    const int room = textRoom(area).width();
    const QFont font = cellFont(index);
    return cellText(text, font, room);
}

QString ReportGridView::toolTipText(const QModelIndex& index) const
{
    const QString text = oneLine(index.data(Qt::DisplayRole).toString());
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

bool ReportGridView::isSelectedBlock(const QRect& span) const
{
    if (span.width() * span.height() <= 1 || !selectionModel())
        return false;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.top() <= span.bottom() && r.bottom() >= span.top() && r.left() <= span.right()
            && r.right() >= span.left())
            return true;
    return false;
}

void ReportGridView::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first cell current without selecting it: the user would
    // see no cell, and the first Down would pass that one by.
    QTableView::focusInEvent(event);
    showCurrentCell();
}

void ReportGridView::showCurrentCell()
{
    if (!selectionModel())
        return;
    QModelIndex cell = currentIndex();
    if (!cell.isValid())
        cell = moveCursor(MoveNext, Qt::NoModifier); // the first cell, as Qt takes it
    if (!cell.isValid() || selectionModel()->isSelected(cell))
        return;
    // Nothing scrolls, as with Qt's own choice of the first cell: a click
    // that gave the focus is about to choose its cell where it stands.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(cell);
    setAutoScroll(scrolls);
}

void ReportGridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Qt repaints only the cells (de)selected; the rest of a merged cell
    // they belong to changes with them.
    viewport()->update();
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
