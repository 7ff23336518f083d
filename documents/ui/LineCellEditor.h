#pragma once

#include "core/Refusal.h"

#include <QLineEdit>

class QTableWidget;

namespace vrmx::ui {
class QtLineGrid;
}

namespace vrmx::documents::ui {

// Text1: the box a click lays over a price or quantity cell of the line
// grid. Enter or leaving it checks the typed text, and then that the line's
// price and amount stay within what the file holds (cell::beyondMax); a
// refused text keeps the focus and the typed text in the box, and the cell
// its old text. An
// accepted text goes into the cell as typed, the line's amount (column 5)
// becomes price × quantity, and the box hides. Tab, Shift+Tab and Ctrl+Tab
// with an accepted text leave the grid as the grid's own keys do. Read-only
// (locked) in browse, where it shows the cell and writes the cell's own text back.
class LineCellEditor : public QLineEdit {
public:
    LineCellEditor(vrmx::ui::QtLineGrid& grid, QWidget* window);

    // Negative entries are the stock count's differences; elsewhere refused.
    void setNegativesAllowed(bool allowed) { m_negatives = allowed; }

    // Opens the box over grid cell (row, col) (grid rows count from 1).
    void open(int row, int col);
    bool isOpen() const { return isVisible(); }
    // The leaving check and, when it passes, the commit; the focus goes to
    // the grid unless it has gone elsewhere already. False when refused: the
    // box stays open with the focus.
    bool leave(bool focusGrid = true);
    // Closes the box without writing (the window drops what was entered).
    void discard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void commit();
    void refuse(const Refusal& message, bool selectAll);

    vrmx::ui::QtLineGrid& m_grid;
    QTableWidget* m_table;
    int m_row = 0;  // the cell the box was opened over
    int m_col = 0;
    bool m_negatives = false;
    bool m_busy = false;  // inside a check or commit: focus moves are ours
};

} // namespace vrmx::documents::ui
