/*
 * Widens a table view's columns so the figures in them show whole, or up to their second decimal
 * and "…", and fits one names column into the room the other visible columns leave. Each cell's
 * need in pixels is kept per row and column (m_needs), with each column's widest (m_widest) and a
 * stale flag for a column whose widest cell shrank or was removed. Model signals update these row
 * by row, and fit() then sets the widths. showFigureWhole gives a line edit a WholeFigure, which
 * shrinks the edit's font until its text fits.
 */
#include "core/ui/FigureColumns.h"

#include "core/Format.h"
#include "core/OneLine.h"
#include "core/ui/ElidedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vrmx::ui {

// Parented to the view, so it is deleted with it. The signals connected are those of the model the
// view has at construction.
FigureColumns::FigureColumns(QTableView* view, int names)
    : QObject(view)
    , m_view(view)
    , m_viewport(view->viewport())
    , m_names(names)
{
    QAbstractItemModel* model = view->model();
    // Used for signals after which the row-by-row needs cannot be followed: everything is measured
    // again.
    const auto all = [this] {
        if (!alive())
            return;
        measureAll();
        fit();
    };
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (!alive())
            return;
        if (measure(from.row(), to.row(), from.column(), to.column()))
            fit();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!alive())
            return;
        // Inserts empty need rows at `first`, clamped to the end; e.g. first 2, last 4 inserts
        // three rows at index 2, whose every column is then measured.
        m_needs.insert(m_needs.begin() + std::min<size_t>(first, m_needs.size()), size_t(last - first + 1), {});
        if (measure(first, last, 0, m_view->model()->columnCount() - 1))
            fit();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (!alive())
            return;
        // A removed cell whose need (above 0) equalled its column's widest marks that column
        // stale, so fitOnce reads its rows again; only then is a refit needed.
        const auto from = m_needs.begin() + std::min<size_t>(first, m_needs.size());
        const auto to = m_needs.begin() + std::min<size_t>(last + 1, m_needs.size());
        bool narrower = false;
        for (auto row = from; row != to; ++row)
            for (size_t c = 0; c < row->size(); ++c)
                if (c < m_widest.size() && (*row)[c] > 0 && (*row)[c] == m_widest[c])
                    m_stale[c] = narrower = true;
        m_needs.erase(from, to);
        if (narrower)
            fit();
    });
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
        if (!alive())
            return;
        // -1 makes fitOnce ask the header for its size hint again.
        m_heading = -1;
        fit();
    });
    connect(model, &QAbstractItemModel::modelReset, this, all);
    connect(model, &QAbstractItemModel::layoutChanged, this, all);
    connect(model, &QAbstractItemModel::rowsMoved, this, all);
    connect(model, &QAbstractItemModel::columnsInserted, this, all);
    connect(model, &QAbstractItemModel::columnsRemoved, this, all);
    view->installEventFilter(this);
    m_viewport->installEventFilter(this);
    measureAll();
}

void FigureColumns::setDesignedWidth(int column, int width)
{
    if (column < 0)
        return;
    if (size_t(column) >= m_designed.size())
        m_designed.resize(size_t(column) + 1, -1);
    // A column designed narrower may need the figures it passed over.
    const bool narrower = m_designed[size_t(column)] < 0 || width < m_designed[size_t(column)];
    m_designed[size_t(column)] = width;
    // measure records 0 for a plain figure whose estimate fitted the old designed width, so a
    // narrower one needs those figures measured.
    if (narrower)
        measureAll();
    fit();
}

// Guards every handler: once the view's destruction has gone below its QTableView part, the cast
// fails and signals and events arriving then are ignored.
bool FigureColumns::alive() const
{
    return qobject_cast<const QTableView*>(static_cast<const QObject*>(m_view)) != nullptr;
}

// Always returns false, so the view still handles each event. A font or style change alters both
// the pixel needs and m_beside.
bool FigureColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (!alive())
        return false;
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        fit();
    } else if (watched == m_view && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        measureAll();
        fit();
    }
    return false;
}

// m_widestCharacter is the widest advance of any character a figure's text may hold, giving a
// cheap upper bound: 7 characters at 8 px with m_beside 10 make 66 px.
void FigureColumns::measureAll()
{
    const QAbstractItemModel* model = m_view->model();
    m_needs.assign(size_t(model->rowCount()), {});
    m_widest.assign(size_t(model->columnCount()), 0);
    m_stale.assign(size_t(model->columnCount()), false);
    m_beside = besideCellText(m_view);
    m_heading = -1;
    const QFontMetricsF metrics(m_view->font());
    m_widestCharacter = 0;
    for (const QChar ch : QStringLiteral("0123456789.-+eE …"))
        m_widestCharacter = std::max(m_widestCharacter, metrics.horizontalAdvance(ch));
    measure(0, model->rowCount() - 1, 0, model->columnCount() - 1);
}

// Returns true when a column's widest grew or went stale. Rows past m_needs and columns past the
// model's count are skipped; a text that is not a figure needs 0.
bool FigureColumns::measure(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    bool changed = false;
    const QAbstractItemModel* model = m_view->model();
    const size_t columns = size_t(model->columnCount());
    if (m_widest.size() < columns) {
        m_widest.resize(columns, 0);
        m_stale.resize(columns, false);
    }
    std::optional<QFontMetricsF> metrics;
    lastRow = std::min(lastRow, int(m_needs.size()) - 1);
    for (int r = std::max(firstRow, 0); r <= lastRow; ++r) {
        std::vector<int>& needs = m_needs[size_t(r)];
        if (needs.size() < columns)
            needs.resize(columns, 0);
        for (int c = std::max(firstColumn, 0); c <= lastColumn && c < int(columns); ++c) {
            const QString text = oneLine(model->index(r, c).data(Qt::DisplayRole).toString());
            int need = 0;
            if (fmt::isNumberText(text)) {
                // A figure of plain characters short enough for the width
                // its column is designed with needs no more: not measured.
                const QString least = leastOfFigure(text);
                const int designed = size_t(c) < m_designed.size() ? m_designed[size_t(c)] : -1;
                const bool plain
                    = std::all_of(least.cbegin(), least.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
                // E.g. "12.34…" is 6 characters: at 8 px plus 10 beside that is 58; against a
                // designed 80 it stays 0 unmeasured. A designed -1 (unset) is always exceeded, so
                // such a column is measured.
                if (!plain || least.size() * m_widestCharacter + m_beside > designed) {
                    if (!metrics)
                        metrics.emplace(m_view->font());
                    need = int(std::ceil(metrics->horizontalAdvance(least))) + m_beside;
                }
            }
            // The widest of a column is known without reading its rows
            // again, unless its widest figure became narrower.
            int& old = needs[size_t(c)];
            int& widest = m_widest[size_t(c)];
            // A wider need is taken at once. A cell that was the widest and shrank only marks the
            // column stale; its rows are read again in fitOnce.
            if (need > widest) {
                widest = need;
                changed = true;
            } else if (need < old && old == widest) {
                m_stale[size_t(c)] = changed = true;
            }
            old = need;
        }
    }
    return changed;
}

void FigureColumns::fit()
{
    // Setting a width may show or hide a scroll bar, which changes the room
    // in sight: fitted again then, a few times at most.
    if (m_fitting) {
        // Reached when a setColumnWidth below raises a resize: the running fit only makes one more
        // pass.
        m_again = true;
        return;
    }
    m_fitting = true;
    // Three passes at most, so scroll bars that keep appearing and vanishing cannot loop.
    for (int pass = 0; pass < 3; ++pass) {
        m_again = false;
        fitOnce();
        if (!m_again)
            break;
    }
    m_fitting = false;
}

// Each column gets the larger of its designed width and its widest need; the names column then
// only shrinks into the room the visible others leave.
void FigureColumns::fitOnce()
{
    const int columns = m_view->model()->columnCount();
    if (m_designed.size() < size_t(columns))
        m_designed.resize(size_t(columns), -1);
    std::vector<int> widths(size_t(columns), 0);
    int others = 0;
    for (int c = 0; c < columns; ++c) {
        int& designed = m_designed[size_t(c)];
        // A column never given a designed width keeps the width it has at its first fit as its
        // designed one.
        if (designed < 0)
            designed = m_view->columnWidth(c);
        // A stale column's widest is taken again from every row.
        if (size_t(c) < m_widest.size() && m_stale[size_t(c)]) {
            int widest = 0;
            for (const std::vector<int>& row : m_needs)
                if (size_t(c) < row.size())
                    widest = std::max(widest, row[size_t(c)]);
            m_widest[size_t(c)] = widest;
            m_stale[size_t(c)] = false;
        }
        widths[size_t(c)] = std::max(designed, size_t(c) < m_widest.size() ? m_widest[size_t(c)] : 0);
        if (c != m_names && !m_view->isColumnHidden(c))
            others += widths[size_t(c)];
    }
    if (m_names >= 0 && m_names < columns) {
        // The room in sight; before the view is shown, what its size gives.
        const int room = m_view->isVisible() ? m_view->viewport()->width() : m_view->maximumViewportSize().width();
        // Its own figures and its heading stay whole.
        int& names = widths[size_t(m_names)];
        const int designed = m_designed[size_t(m_names)];
        if (m_heading < 0)
            m_heading = m_view->horizontalHeader()->sectionSizeHint(m_names);
        // E.g. room 600, others 450, names width 200 equal to its designed 200, heading 80: floor
        // 80, width min(200, 150) = 150. With only 40 left it stays at 80.
        const int floor = std::max(names > designed ? names : 0, m_heading);
        names = std::max(floor, std::min(names, room - others));
    }
    // Only widths that differ are set, so no needless resize reaches the viewport.
    for (int c = 0; c < columns; ++c)
        if (m_view->columnWidth(c) != widths[size_t(c)])
            m_view->setColumnWidth(c, widths[size_t(c)]);
}

namespace {

// What showFigureWhole installs on a box: it sets the box's font to the
// largest, up to the box's own, in which the text fits.
class WholeFigure : public QObject {
public:
    // m_font is the ceiling: the edit's font shrinks from it and never grows past it.
    explicit WholeFigure(QLineEdit* edit)
        : QObject(edit)
        , m_edit(edit)
        , m_font(edit->font())
    {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &WholeFigure::fit);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_fitting skips the FontChange raised by its own setFont, which would otherwise make the
        // shrunk font the new ceiling.
        if (watched == m_edit && !m_fitting) {
            // A font given from outside (a style, the application) is the
            // box's own from then on.
            if (event->type() == QEvent::FontChange) {
                m_font = m_edit->font();
                fit();
            } else if (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange) {
                fit();
            }
        }
        return false;
    }

private:
    void fit()
    {
        // Steps of a tenth of a point: near enough to the room, and few even
        // for a figure far too long (the floor stops a box too narrow for
        // anything).
        constexpr qreal Step = 0.1;
        constexpr qreal Floor = 4;
        const QString text = m_edit->text();
        const int room = editRoom(m_edit);
        QFont font = m_font;
        // A font sized in pixels has no point size (-1) and is left as it is. E.g. at 10 pt with
        // text 130 px wide in 100 px, it steps down a tenth at a time until the text fits or 4 pt
        // is reached.
        if (font.pointSizeF() > 0)
            while (QFontMetricsF(font).horizontalAdvance(text) > room && font.pointSizeF() - Step >= Floor)
                font.setPointSizeF(font.pointSizeF() - Step);
        // An unchanged font is not set again, so no FontChange follows.
        if (font == m_edit->font())
            return;
        m_fitting = true;
        m_edit->setFont(font);
        m_fitting = false;
    }

    QLineEdit* m_edit;
    QFont m_font;
    bool m_fitting = false;
};

} // namespace

void showFigureWhole(QLineEdit* edit)
{
    // The property marks a box already served, so a second call installs no second filter.
    if (edit->property("vrmxShowsFigureWhole").toBool())
        return;
    edit->setProperty("vrmxShowsFigureWhole", true);
    new WholeFigure(edit);
}

} // namespace vrmx::ui
