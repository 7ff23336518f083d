/*
 * Turns a report grid, its item model or a saved workbook into plain string lists that tests can
 * compare. Rows become their cells' texts joined by "|", and marked cells become "row:column".
 * rowCells builds the expected side of a gridCells check.
 */
#include "support/ReportTexts.h"

#include "support/Workbook.h"

#include <QJsonArray>

namespace vrmx::test {

QStringList gridRows(const report::ReportGrid& grid)
{
    QStringList rows;
    // Starts at headerRowCount, so a grid with 2 header rows and 5 rows gives 3 strings, and a
    // grid of only header rows gives an empty list.
    for (int r = grid.headerRowCount(); r < grid.rowCount(); ++r)
        rows << grid.rowTexts(r).join(QLatin1Char('|'));
    return rows;
}

QStringList gridRows(const QAbstractItemModel& model, int headerRows)
{
    QStringList rows;
    // The caller gives the header count, since a plain model has none; data() reads the display
    // role.
    for (int r = headerRows; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList gridCells(const report::ReportGrid& grid, bool red)
{
    QStringList cells;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            if (red ? grid.foreground(r, c) == report::colour::Red : grid.bold(r, c))
                cells << QStringLiteral("%1:%2").arg(r).arg(c);
    return cells;
}

QStringList rowCells(int row, std::initializer_list<int> columns)
{
    QStringList cells;
    // rowCells(3, {1, 4}) gives "3:1" and "3:4", in the order the columns are given.
    for (int c : columns)
        cells << QStringLiteral("%1:%2").arg(row).arg(c);
    return cells;
}

QStringList workbookLines(const QString& file)
{
    const QJsonObject book = readWorkbook(file);
    // The first line is the first entry of "sheets" as text, and each workbook row follows it.
    QStringList lines { book[QStringLiteral("sheets")].toArray().first().toString() };
    for (const QStringList& row : workbookTexts(book))
        lines << row.join(QLatin1Char('|'));
    return lines;
}

} // namespace vrmx::test
