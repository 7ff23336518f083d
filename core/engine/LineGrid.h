#pragma once

// The line grid of a document window, without widgets: cells of text that
// keep the exact number behind a shown "0.00", so a save never reads a
// rounded figure back.

#include <QString>

#include <optional>

namespace vrmx::engine {

// The line grid `MSF` of a document window, addressed as the line routines
// address it: row 0 is the heading row, the document's lines are rows 1 to
// rows() − 1, columns count from 0. Every cell holds text.
//
// A cell may also keep the exact number it was filled from (setStoredValue):
// the grid shows that number rounded to "0.00", and value() gives the exact
// number back for as long as the cell still shows the text it was given. Once
// the user (or code) puts other text into the cell, value() reads that text.
// So a stored quantity of 3.3333 shown as "3.33" is saved as 3.3333 again,
// unless somebody typed over it.
class LineGrid {
public:
    virtual ~LineGrid() = default;

    // Rows, the heading row included; setRows(1) leaves only the headings.
    virtual int rows() const = 0;
    virtual void setRows(int rows) = 0;
    virtual int cols() const = 0;
    virtual void setCols(int cols) = 0;

    virtual QString text(int row, int col) const = 0;
    // Writing text forgets the exact number the cell kept, if the text differs
    // from what the cell shows.
    virtual void setText(int row, int col, const QString& text) = 0;

    // Shows `shown` in the cell and keeps `exact` behind it.
    virtual void setStoredValue(int row, int col, double exact, const QString& shown) = 0;
    // The kept number while the cell still shows the text it was stored with.
    virtual std::optional<double> storedValue(int row, int col) const = 0;

    // Column widths in twips (15 to a pixel).
    virtual int colWidth(int col) const = 0;
    virtual void setColWidth(int col, int twips) = 0;

    // The current line row (0 when there is none).
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;

    // Removes one line row (never the heading row).
    virtual void removeRow(int row) = 0;

    // Appends an empty row at the end.
    void addRow() { setRows(rows() + 1); }
    // Shows the exact number formatted "0.00" and keeps it behind the cell.
    void setStoredNumber(int row, int col, double exact);

    // The number a cell stands for: the kept exact number while the cell is
    // unchanged, otherwise its text read as a number. Empty text gives
    // nullopt; text that is no number gives NaN.
    std::optional<double> value(int row, int col) const;
};

} // namespace vrmx::engine
