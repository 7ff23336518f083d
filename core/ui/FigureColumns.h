#pragma once

// Figures never cut in tables and boxes: columns widen to their widest
// figure, the room taken from a column of names.

#include <QObject>

#include <vector>

class QLineEdit;
class QTableView;

namespace vrmx::ui {

// Keeps the figures of a table's cells whole, as the report grids do: a
// column widens beyond its designed width to its widest figure (a number as
// fmt::isNumberText reads one, on one line as it is drawn; an unrounded one
// at least up to its second decimal and "…"), and the room comes from one
// column of names, which then shows the start of a long name and "…", the
// whole in its tooltip (tipElidedCells). The names' column gives the room
// the view lacks too (a vertical scroll bar's), so the columns after it stay
// in sight, but never goes narrower than its heading. The widths follow
// every change of the cells and of the view's size.
class FigureColumns : public QObject {
public:
    // `names`: the column that gives the room. A child of the view, it goes
    // with the view at the latest.
    FigureColumns(QTableView* view, int names);

    // The width a column is designed with, in pixels; a column given none
    // keeps the one it had when first fitted.
    void setDesignedWidth(int column, int width);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the view is whole: while it is destroyed, its model, going
    // with it, still tells of its rows, and nothing is to be fitted.
    bool alive() const;
    void measureAll();
    // Finds the needs of the cells; true when a column's widest changed.
    bool measure(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void fit();
    void fitOnce();

    QTableView* m_view;
    QWidget* m_viewport; // its own, known before it is destroyed
    int m_names;
    std::vector<int> m_designed; // pixels; -1 when not given
    std::vector<std::vector<int>> m_needs; // per row, per column: a figure's width, else 0
    std::vector<int> m_widest; // per column: the widest of its needs
    std::vector<bool> m_stale; // per column: its widest to be found again
    int m_beside = 0; // what a column takes beside its text
    int m_heading = -1; // the width of the names' heading; -1: to be found
    qreal m_widestCharacter = 0; // of those a plain figure is made of
    bool m_fitting = false;
    bool m_again = false;
};

// A box that holds a figure (a total, a cost, a quantity) shows it whole:
// a figure wider than the box is set in a smaller font, as small as it
// needs, and in the box's own font again once it fits.
void showFigureWhole(QLineEdit* edit);

} // namespace vrmx::ui
