#pragma once

// A report grid on screen: header rows fixed on top, merges painted once,
// figures never cut.

#include "core/ui/report/ReportGridModel.h"

#include <QTableView>

namespace vrmx::ui {

// The view of a ReportGridModel: the grid's header rows stand fixed on top
// (in the horizontal header, which paints them with their merges), the data
// rows scroll below; merged cells show as one cell with their text once, in
// the part of the cell that is in sight; column widths come from the grid
// (twips; 0 hides a column), never narrower, and every column widens to its
// widest figure: a figure is never cut, but an unrounded one (more than two
// decimals) may show up to its second decimal and "…". A column marked `fit`
// also widens to its longest text, up to its fitLimit. A text that does not
// fit its cell shows its start and "…" and the whole of it in the cell's
// tooltip (elidedText); a line break, tab or control character in it shows
// as a blank (oneLine).
// Rows have one fixed height, so a grid of hundreds of thousands of rows
// scrolls as fast as a short one.
// The grid with the focus shows its current cell selected (the first cell
// when it has none), in the highlight colours; without the focus its
// selection shows in a quieter look (lookByFocus). A merged cell shows
// selected as a whole when any of its cells is.
class ReportGridView : public QTableView {
public:
    explicit ReportGridView(QWidget* parent = nullptr);

    // Takes a ReportGridModel (any other model is shown as a plain table).
    void setModel(QAbstractItemModel* model) override;
    ReportGridModel* gridModel() const;

    // The height of every row, header rows included, in pixels.
    static int rowHeight();
    // A column's width when the grid gives it none: twips.
    static constexpr int DefaultColumnWidth = 1000;

    // The rectangle a merged cell covers in the viewport (header rows: in
    // the header), clipped to what is in sight.
    QRect mergedRect(const QModelIndex& index) const;

    // A data cell's text as it shows in the part of the cell in sight: the
    // whole text, or its start and "…" when it does not fit.
    QString shownText(const QModelIndex& index) const;
    // The cell's tooltip: its whole text when that is cut, else nothing.
    QString toolTipText(const QModelIndex& index) const;

    // Whether a merged cell (the SpanRole of its cells) holds a selected cell.
    bool isSelectedBlock(const QRect& span) const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // After the grid changed: header rows out of the body, widths, header height.
    void applyGrid();
    // Finds the pixels a column needs: for its widest figure (an unrounded
    // one up to its second decimal) and, in a fit column, its longest text
    // up to the column's fitLimit.
    class Measure;
    // The rectangle of a merged cell in the viewport, in sight or not.
    QRect spanRect(const QModelIndex& index) const;
    // The font of a cell: the view's, bold where the cell is.
    QFont cellFont(const QModelIndex& index) const;
    // Selects the current cell, or makes the first cell current and selects
    // it, without scrolling.
    void showCurrentCell();

    int m_hiddenRows = 0; // the header rows taken out of the body
};

} // namespace vrmx::ui
