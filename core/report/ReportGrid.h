#pragma once

// A report window's grid as values, without widgets: header rows, cells with
// their looks and merges, rows in blocks filled in place by the engines.

#include "core/report/ReportSource.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vrmx::report {

// Colours of a report grid as 0xRRGGBB.
namespace colour {
constexpr quint32 Red = 0xFF0000; // outgoing and return lines
constexpr quint32 Green = 0x00FF00; // the separator rows of the ledgers
constexpr quint32 Blue = 0x0000FF;
} // namespace colour

// Where a cell's text stands. Auto: numbers to the right, other text to the
// left, as report grids show them unless told otherwise; the others centred
// in the row's height but BottomRight, which sits on the cell's foot.
enum class CellAlign : quint8 { Auto, Left, Center, Right, BottomRight };

struct GridColumn {
    static constexpr int DefaultWidth = -1;
    int width = DefaultWidth; // twips; DefaultWidth: the grid's default; 0 hides the column
    bool merge = false; // equal neighbouring cells one above the other show as one cell
    CellAlign align = CellAlign::Auto;
    // The view widens the column to its longest text (never narrows it): for
    // the document numbers and dates that must show whole.
    bool fit = false;
    // A fit column of names widens at most to this many full-width
    // characters, so that the figure columns beside it stay in sight; a
    // longer text shows its start and "…". 0: no limit.
    int fitLimit = 0;
};

// The cells a merged cell covers, inclusive; one cell when not merged.
struct CellSpan {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool single() const { return top == bottom && left == right; }
    bool operator==(const CellSpan&) const = default;
};

// A report grid without widgets: columns with their widths and alignment,
// fixed header rows on top (rows 0 … headerRows − 1, numbered with the data
// rows below them, as report windows address their grids), and rows of
// cells holding text and, for the few cells that have them, a look of their
// own: bold, a text colour, a background colour, an alignment.
//
// Merging joins equal neighbouring cells into one cell on the screen: one
// above the other in a merge column, side by side in a merge row. Header rows
// and data rows never merge with each other. Where a merge row's run of equal
// cells is longer than one, it wins over the merge columns it crosses.
//
// The rows' texts lie in blocks of rows, so that a grid of several hundred
// thousand rows costs its texts and little more, and growing moves nothing;
// cell looks are kept per cell only where one is set.
class ReportGrid {
public:
    explicit ReportGrid(int columns = 0, int headerRows = 1);

    int columnCount() const { return int(m_columns.size()); }
    // Changes the number of columns; rows keep their first cells.
    void setColumnCount(int columns);
    GridColumn& column(int c);
    const GridColumn& column(int c) const;
    // Width, merge flag and the header texts of a column in one call; the
    // texts go into the header rows from the top.
    void setColumn(int c, int width, const QStringList& headers, bool merge = false);

    int headerRowCount() const { return m_headerRows; }
    int rowCount() const { return int(m_rowCount); }
    int dataRowCount() const { return rowCount() - m_headerRows; }
    bool isHeaderRow(int r) const { return r < m_headerRows; }
    // Keeps the first `rows` rows (never fewer than the header rows); adds
    // empty rows when there are fewer.
    void setRowCount(int rows);
    // Drops every data row.
    void clearData() { setRowCount(m_headerRows); }
    void reserve(int rows) { allocate(size_t(std::max(rows, 0))); }

    // Appends a row whose first cell holds `first` and returns its number.
    int appendRow(const QString& first = QString());
    // Appends a row of texts, one per column from the first (the rest empty).
    int appendRow(const QStringList& cells);
    int appendRow(QStringList&& cells);
    // Appends an empty row and returns its cells, one per column, to be
    // filled in place: the engines build their rows without a list per row.
    // The pointer is good while the rows and columns stay as they are
    // (texts and looks may be set meanwhile); keep none past the next row
    // added or a change of the rows or columns.
    QString* appendCells();

    const QString& text(int r, int c) const;
    void setText(int r, int c, const QString& text);
    QStringList rowTexts(int r) const;

    bool bold(int r, int c) const;
    void setBold(int r, int c, bool on = true);
    std::optional<quint32> foreground(int r, int c) const;
    void setForeground(int r, int c, quint32 rgb);
    void setRed(int r, int c) { setForeground(r, c, colour::Red); }
    std::optional<quint32> background(int r, int c) const;
    void setBackground(int r, int c, quint32 rgb);
    // The cell's own alignment, else its column's.
    CellAlign align(int r, int c) const;
    void setAlign(int r, int c, CellAlign align);

    bool isMergeRow(int r) const;
    void setMergeRow(int r, bool on = true);

    // The colour of every cell's text that has none of its own (none: the view's).
    std::optional<quint32> textColour() const { return m_textColour; }
    void setTextColour(quint32 rgb) { m_textColour = rgb; }

    // The merged cell that (r, c) belongs to.
    CellSpan span(int r, int c) const;

private:
    enum Flag : quint8 { Bold = 1, Fore = 2, Back = 4, Aligned = 8 };
    struct Style {
        int column = 0;
        quint8 flags = 0;
        CellAlign align = CellAlign::Auto;
        quint32 fore = 0;
        quint32 back = 0;
    };
    // The texts of the rows lie in blocks of BlockRows rows, row after row,
    // and the rows' looks in blocks beside them, so that a grid of several
    // hundred thousand rows costs its texts, no list per row, and growing
    // never moves (or copies) what is already there.
    struct Row {
        std::vector<Style> styles;
        bool merge = false;
    };
    static constexpr size_t BlockRows = 1024;
    QString& cell(int r, int c)
    {
        return m_blocks[size_t(r) / BlockRows][size_t(r) % BlockRows * m_columns.size() + size_t(c)];
    }
    const QString& cell(int r, int c) const
    {
        return m_blocks[size_t(r) / BlockRows][size_t(r) % BlockRows * m_columns.size() + size_t(c)];
    }
    Row& row(int r) { return m_rowBlocks[size_t(r) / BlockRows][size_t(r) % BlockRows]; }
    const Row& row(int r) const { return m_rowBlocks[size_t(r) / BlockRows][size_t(r) % BlockRows]; }
    // Room for `rows` rows; the cells and rows beyond rowCount() are empty.
    void allocate(size_t rows);

    void checkRow(int r) const;
    void checkColumn(int c) const;
    void check(int r, int c) const;
    const Style* styleOf(int r, int c) const;
    Style& styleFor(int r, int c);
    void changed() { m_runsValid = false; }
    // The first and last column of the run of equal cells through (r, c) in a
    // merge row.
    std::pair<int, int> rowRun(int r, int c) const;
    void buildRuns() const;

    std::vector<GridColumn> m_columns;
    int m_headerRows = 1;
    size_t m_rowCount = 0;
    std::vector<std::vector<Row>> m_rowBlocks;
    std::vector<std::vector<QString>> m_blocks;
    std::optional<quint32> m_textColour;

    // Per merge column the first and last row of each cell's vertical run,
    // computed when a span is first asked for after a change.
    mutable bool m_runsValid = false;
    mutable std::vector<std::vector<int>> m_runTop;
    mutable std::vector<std::vector<int>> m_runBottom;
};

// Appends one row per row of a select, as a grid bound to it shows them: a
// number as plain number text, a date column's date in the short form, Null
// empty, any other text as it is. Returns the number of rows appended.
int appendQueryRows(ReportGrid& grid, const QString& sql, const Params& params = {});

} // namespace vrmx::report
