#pragma once

// A line grid held in memory: the rows and kept numbers of the one on screen.

#include "core/engine/LineGrid.h"

#include <QList>
#include <QString>

namespace vrmx::engine {

// A line grid held in memory, for code that runs without windows and for
// tests: the same row numbering and kept numbers as the grid on screen.
class MemoryLineGrid : public LineGrid {
public:
    MemoryLineGrid();

    int rows() const override { return int(m_rows.size()); }
    void setRows(int rows) override;
    int cols() const override { return m_cols; }
    void setCols(int cols) override;

    QString text(int row, int col) const override;
    void setText(int row, int col, const QString& text) override;
    void setStoredValue(int row, int col, double exact, const QString& shown) override;
    std::optional<double> storedValue(int row, int col) const override;

    int colWidth(int col) const override;
    void setColWidth(int col, int twips) override;

    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override { m_current = row; }
    void removeRow(int row) override;

private:
    struct Cell {
        QString text;
        std::optional<double> exact;
        QString shown;  // the text the exact number was stored with
    };
    Cell& cell(int row, int col);
    const Cell* find(int row, int col) const;

    QList<QList<Cell>> m_rows;
    QList<int> m_widths;
    int m_cols = 0;
    int m_current = 0;
};

} // namespace vrmx::engine
