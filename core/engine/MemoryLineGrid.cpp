/*
 * Keeps the grid as a list of rows of cells, with row 0 always present as the heading row. Each
 * cell remembers the text its exact number was stored with, so any later, different text makes
 * that number unreadable.
 */
#include "core/engine/MemoryLineGrid.h"

#include <stdexcept>

namespace vrmx::engine {

MemoryLineGrid::MemoryLineGrid()
{
    m_rows.resize(1);
}

void MemoryLineGrid::setRows(int rows)
{
    // Never fewer than one row; every row, new ones included, is resized to the column count.
    m_rows.resize(qMax(rows, 1));
    for (auto& r : m_rows)
        r.resize(m_cols);
    // The current row is pulled back to the last remaining row.
    if (m_current >= m_rows.size())
        m_current = int(m_rows.size()) - 1;
}

void MemoryLineGrid::setCols(int cols)
{
    m_cols = qMax(cols, 0);
    for (auto& r : m_rows)
        r.resize(m_cols);
    // Widths follow the columns; new ones start at 0.
    m_widths.resize(m_cols);
}

MemoryLineGrid::Cell& MemoryLineGrid::cell(int row, int col)
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_cols)
        throw std::out_of_range("grid cell out of range");
    return m_rows[row][col];
}

const MemoryLineGrid::Cell* MemoryLineGrid::find(int row, int col) const
{
    // Out-of-range reads throw like writes, so the pointer is never null.
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_cols)
        throw std::out_of_range("grid cell out of range");
    return &m_rows[row][col];
}

QString MemoryLineGrid::text(int row, int col) const
{
    return find(row, col)->text;
}

void MemoryLineGrid::setText(int row, int col, const QString& text)
{
    Cell& c = cell(row, col);
    // Writing the same text keeps the exact number.
    if (c.text != text)
        c.exact.reset();
    c.text = text;
}

void MemoryLineGrid::setStoredValue(int row, int col, double exact, const QString& shown)
{
    Cell& c = cell(row, col);
    c.text = shown;
    c.shown = shown;
    c.exact = exact;
}

std::optional<double> MemoryLineGrid::storedValue(int row, int col) const
{
    const Cell* c = find(row, col);
    // A stored 3.3333 shown as "3.33" is returned only until the text changes.
    if (c->exact && c->text == c->shown)
        return c->exact;
    return std::nullopt;
}

int MemoryLineGrid::colWidth(int col) const
{
    return col >= 0 && col < m_widths.size() ? m_widths[col] : 0;
}

void MemoryLineGrid::setColWidth(int col, int twips)
{
    if (col >= 0 && col < m_widths.size())
        m_widths[col] = twips;
}

void MemoryLineGrid::removeRow(int row)
{
    if (row < 1 || row >= m_rows.size())
        throw std::out_of_range("no such line row");
    m_rows.removeAt(row);
    if (m_current >= m_rows.size())
        m_current = int(m_rows.size()) - 1;
}

} // namespace vrmx::engine
