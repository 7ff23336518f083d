/*
 * Stores a report grid's texts in blocks of BlockRows whole rows, each block one flat vector with
 * columnCount texts per row, beside a parallel block of Row records holding per-cell looks and the
 * merge-row flag. allocate adds a text block and a Row block together, and cells and Rows beyond
 * rowCount() are kept empty, so growing the row count needs no clearing. Public accessors validate
 * indices and throw std::out_of_range; the private cell and row helpers do not. Changes that can
 * alter merging call changed(), and span rebuilds the vertical runs in buildRuns only when asked
 * after such a change. appendQueryRows fills a grid straight from a query.
 */
#include "core/report/ReportGrid.h"

#include "core/Format.h"
#include "core/report/CellText.h"
#include "core/report/ReportFormat.h"

#include <algorithm>
#include <stdexcept>

namespace vrmx::report {

// Negative counts are taken as zero; the header rows exist from the start as empty rows.
ReportGrid::ReportGrid(int columns, int headerRows)
    : m_columns(size_t(std::max(columns, 0)))
    , m_headerRows(std::max(headerRows, 0))
{
    setRowCount(m_headerRows);
}

void ReportGrid::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    const size_t keep = std::min(m_columns.size(), size_t(columns));
    // Every block is rebuilt at the new row stride, with each row's first `keep` texts moved into
    // it: going from 3 to 2 columns, row 5's second text moves from index 16 to 11. Unused rows
    // are rebuilt too, so cells beyond rowCount() stay empty.
    std::vector<std::vector<QString>> blocks;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        blocks.emplace_back(BlockRows * size_t(columns));
        for (size_t r = 0; r < BlockRows; ++r)
            for (size_t c = 0; c < keep; ++c)
                blocks[b][r * size_t(columns) + c] = std::move(m_blocks[b][r * m_columns.size() + c]);
    }
    m_blocks = std::move(blocks);
    m_columns.resize(size_t(columns));
    for (int r = 0; r < rowCount(); ++r)
        std::erase_if(row(r).styles, [columns](const Style& s) { return s.column >= columns; });
    changed();
}

void ReportGrid::allocate(size_t rows)
{
    // Text and look blocks are added as a pair, so both always cover the same rows; existing
    // blocks keep their buffers, so texts already in place do not move.
    while (m_blocks.size() * BlockRows < rows) {
        m_blocks.emplace_back(BlockRows * m_columns.size());
        m_rowBlocks.emplace_back(BlockRows);
    }
}

GridColumn& ReportGrid::column(int c)
{
    checkColumn(c);
    // The caller may change the column's merge flag through the returned reference, so the cached
    // runs are dropped in advance.
    changed();
    return m_columns[size_t(c)];
}

const GridColumn& ReportGrid::column(int c) const
{
    checkColumn(c);
    return m_columns[size_t(c)];
}

void ReportGrid::setColumn(int c, int width, const QStringList& headers, bool merge)
{
    GridColumn& col = column(c);
    col.width = width;
    col.merge = merge;
    // Texts beyond the header rows are ignored; header rows without a text keep theirs.
    for (int r = 0; r < std::min(int(headers.size()), m_headerRows); ++r)
        setText(r, c, headers.at(r));
}

void ReportGrid::setRowCount(int rows)
{
    // Never fewer rows than header rows: setRowCount(0) leaves just the headers.
    rows = std::max(rows, m_headerRows);
    // Rows taken away leave empty cells and rows behind, for rows added later.
    for (int r = rows; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c)
            cell(r, c) = QString();
        row(r) = Row();
    }
    // Rows added between the old and the new count are already empty, cleared by this loop on an
    // earlier shrink or fresh from allocate.
    allocate(size_t(rows));
    m_rowCount = size_t(rows);
    changed();
}

QString* ReportGrid::appendCells()
{
    allocate(m_rowCount + 1);
    ++m_rowCount;
    changed();
    // A row never crosses a block, so its cells lie side by side and the pointer reaches all
    // columnCount() of them; with no columns there are no cells and the result is null.
    return m_columns.empty() ? nullptr : &cell(rowCount() - 1, 0);
}

int ReportGrid::appendRow(const QString& first)
{
    QString* cells = appendCells();
    // cells is null when there are no columns, hence the test.
    if (columnCount() > 0)
        cells[0] = first;
    return rowCount() - 1;
}

int ReportGrid::appendRow(QStringList&& cells)
{
    QString* row = appendCells();
    // Texts beyond the column count are dropped; the row's remaining cells stay empty.
    for (int c = 0; c < std::min(columnCount(), int(cells.size())); ++c)
        row[c] = std::move(cells[c]);
    return rowCount() - 1;
}

int ReportGrid::appendRow(const QStringList& cells)
{
    QString* row = appendCells();
    for (int c = 0; c < std::min(columnCount(), int(cells.size())); ++c)
        row[c] = cells.at(c);
    return rowCount() - 1;
}

void ReportGrid::checkColumn(int c) const
{
    if (c < 0 || c >= columnCount())
        throw std::out_of_range(QStringLiteral("表格没有第%1列").arg(c).toStdString());
}

void ReportGrid::checkRow(int r) const
{
    if (r < 0 || r >= rowCount())
        throw std::out_of_range(QStringLiteral("表格没有第%1行").arg(r).toStdString());
}

void ReportGrid::check(int r, int c) const
{
    checkRow(r);
    checkColumn(c);
}

const QString& ReportGrid::text(int r, int c) const
{
    check(r, c);
    return cell(r, c);
}

void ReportGrid::setText(int r, int c, const QString& text)
{
    check(r, c);
    cell(r, c) = text;
    changed();
}

QStringList ReportGrid::rowTexts(int r) const
{
    checkRow(r);
    // With no columns there is no first cell to point at, hence the early return.
    if (columnCount() == 0)
        return {};
    const QString* row = &cell(r, 0);
    return QStringList(row, row + columnCount());
}

const ReportGrid::Style* ReportGrid::styleOf(int r, int c) const
{
    check(r, c);
    // A row carries few looks, so a linear search suffices; null means the cell has none of its
    // own.
    for (const Style& s : row(r).styles)
        if (s.column == c)
            return &s;
    return nullptr;
}

ReportGrid::Style& ReportGrid::styleFor(int r, int c)
{
    check(r, c);
    std::vector<Style>& styles = row(r).styles;
    for (Style& s : styles)
        if (s.column == c)
            return s;
    // A row with a look of its own mostly has a few such cells (a red line,
    // a bold total row): room for them at once.
    if (styles.empty())
        styles.reserve(4);
    // A new look starts with no flags, so each getter reports nothing until its own setter sets
    // its flag.
    styles.push_back(Style { c });
    return styles.back();
}

bool ReportGrid::bold(int r, int c) const
{
    const Style* s = styleOf(r, c);
    return s && (s->flags & Bold);
}

void ReportGrid::setBold(int r, int c, bool on)
{
    // Looks take no part in merging, so these setters leave the cached runs in place.
    Style& s = styleFor(r, c);
    s.flags = on ? (s.flags | Bold) : (s.flags & ~Bold);
}

std::optional<quint32> ReportGrid::foreground(int r, int c) const
{
    const Style* s = styleOf(r, c);
    return s && (s->flags & Fore) ? std::optional<quint32>(s->fore) : std::nullopt;
}

void ReportGrid::setForeground(int r, int c, quint32 rgb)
{
    Style& s = styleFor(r, c);
    s.flags |= Fore;
    s.fore = rgb;
}

std::optional<quint32> ReportGrid::background(int r, int c) const
{
    const Style* s = styleOf(r, c);
    return s && (s->flags & Back) ? std::optional<quint32>(s->back) : std::nullopt;
}

void ReportGrid::setBackground(int r, int c, quint32 rgb)
{
    Style& s = styleFor(r, c);
    s.flags |= Back;
    s.back = rgb;
}

CellAlign ReportGrid::align(int r, int c) const
{
    const Style* s = styleOf(r, c);
    // A cell without its own alignment takes its column's, which is CellAlign::Auto unless set.
    return s && (s->flags & Aligned) ? s->align : m_columns[size_t(c)].align;
}

void ReportGrid::setAlign(int r, int c, CellAlign align)
{
    Style& s = styleFor(r, c);
    s.flags |= Aligned;
    s.align = align;
}

bool ReportGrid::isMergeRow(int r) const
{
    checkRow(r);
    return row(r).merge;
}

void ReportGrid::setMergeRow(int r, bool on)
{
    checkRow(r);
    row(r).merge = on;
    // Merge rows cut vertical runs, so the cached runs must be rebuilt.
    changed();
}

// Callers pass an already checked row and column. Equal texts include empty ones, so neighbouring
// empty cells of a merge row form a run too; with "A", "A", "B", c = 1 gives {0, 1}.
std::pair<int, int> ReportGrid::rowRun(int r, int c) const
{
    const QString* cells = &cell(r, 0);
    int left = c;
    while (left > 0 && cells[left - 1] == cells[c])
        --left;
    int right = c;
    while (right + 1 < columnCount() && cells[right + 1] == cells[c])
        ++right;
    return { left, right };
}

void ReportGrid::buildRuns() const
{
    const int rows = rowCount();
    // Non-merge columns keep empty vectors; span never reads them.
    m_runTop.assign(m_columns.size(), {});
    m_runBottom.assign(m_columns.size(), {});
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_columns[size_t(c)].merge)
            continue;
        // A cell joins the run above it when both hold the same text, lie in
        // the same part of the grid and neither is taken by a merge row.
        const auto free = [&](int r) {
            if (!row(r).merge)
                return true;
            const auto [left, right] = rowRun(r, c);
            return left == right;
        };
        // joinsAbove[r] is 1 when row r continues row r − 1's run; row 0 never joins.
        std::vector<char> joinsAbove(size_t(rows), 0);
        bool previousFree = false;
        for (int r = 0; r < rows; ++r) {
            const bool f = free(r);
            joinsAbove[size_t(r)]
                = r > 0 && f && previousFree && isHeaderRow(r) == isHeaderRow(r - 1) && cell(r, c) == cell(r - 1, c);
            previousFree = f;
        }
        std::vector<int>& top = m_runTop[size_t(c)];
        std::vector<int>& bottom = m_runBottom[size_t(c)];
        top.resize(size_t(rows));
        bottom.resize(size_t(rows));
        // A forward pass carries each run's first row down, and a backward pass carries its last
        // row up. With header row 0 and texts "x", "x", "y" in rows 1 to 3, rows 1 and 2 get top 1
        // and bottom 2, and row 3 gets top and bottom 3.
        for (int r = 0; r < rows; ++r)
            top[size_t(r)] = joinsAbove[size_t(r)] ? top[size_t(r - 1)] : r;
        for (int r = rows - 1; r >= 0; --r)
            bottom[size_t(r)] = r + 1 < rows && joinsAbove[size_t(r + 1)] ? bottom[size_t(r + 1)] : r;
    }
    m_runsValid = true;
}

CellSpan ReportGrid::span(int r, int c) const
{
    check(r, c);
    // A horizontal run of two or more wins; a lone cell in a merge row may still join its column's
    // vertical run.
    if (row(r).merge) {
        const auto [left, right] = rowRun(r, c);
        if (left != right)
            return { r, left, r, right };
    }
    if (m_columns[size_t(c)].merge) {
        // Runs are computed for every merge column at once and reused until the next change.
        if (!m_runsValid)
            buildRuns();
        return { m_runTop[size_t(c)][size_t(r)], c, m_runBottom[size_t(c)][size_t(r)], c };
    }
    return { r, c, r, c };
}

int appendQueryRows(ReportGrid& grid, const QString& sql, const Params& params)
{
    // Parameters bind by position, starting at 1.
    Query q(sql);
    for (int i = 0; i < int(params.size()); ++i)
        q.bind(i + 1, params[i]);
    // Query columns past the grid's are ignored; grid columns past the query's stay empty.
    const int columns = std::min(q.columnCount(), grid.columnCount());
    std::vector<bool> dates;
    for (int c = 0; c < columns; ++c)
        dates.push_back(isDateColumn(q.columnName(c)));
    // One TextCache per column goes to boundCellText with every row of that column.
    std::vector<TextCache> caches(static_cast<size_t>(columns));
    int appended = 0;
    while (q.next()) {
        // For a grid with no columns, cells is null, but columns is 0, so it is never used.
        QString* cells = grid.appendCells();
        for (int c = 0; c < columns; ++c)
            cells[c] = boundCellText(q, c, dates[size_t(c)], caches[size_t(c)]);
        ++appended;
    }
    return appended;
}

} // namespace vrmx::report
