/*
 * Implements the engine's line grid and text field over Qt widgets. Grid row 0 is the table's
 * horizontal header items, and grid row r is table row r − 1, so every method shifts by one before
 * touching the table. An exact number is stored on a cell's item in two data roles, together with
 * the text it was shown as. storedValue gives the number back only while the item's text still
 * equals that shown text. QtTextField writes either to a line edit or to a combo box's edit text,
 * whichever its constructor was given.
 */
#include "core/ui/engine/QtLineGrid.h"

#include "core/Format.h"
#include "core/ui/FigureColumns.h"
#include "core/ui/FormLayout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <stdexcept>

namespace vrmx::ui {

namespace {

// The exact number behind a cell and the text it was shown with.
constexpr int ExactRole = Qt::UserRole + 1;
constexpr int ShownRole = Qt::UserRole + 2;

// As in the grids users know: numbers to the right, text to the left.
void align(QTableWidgetItem* it, int row)
{
    // Headings in row 0 keep the header's own alignment; only line cells are aligned by their
    // content.
    if (row == 0)
        return;
    it->setTextAlignment(Qt::AlignVCenter | (fmt::isNumberText(it->text()) ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

QtLineGrid::QtLineGrid(QTableWidget* table)
    : m_table(table)
    , m_figures(new FigureColumns(table, NamesColumn))
{
}

QtLineGrid::~QtLineGrid()
{
    delete m_figures;
}

int QtLineGrid::rows() const
{
    // The header counts as row 0, so an empty table still has 1 row.
    return m_table->rowCount() + 1;
}

void QtLineGrid::setRows(int rows)
{
    // Both setRows(1) and setRows(0) leave no table rows, while the header remains.
    m_table->setRowCount(qMax(rows - 1, 0));
}

int QtLineGrid::cols() const
{
    return m_table->columnCount();
}

void QtLineGrid::setCols(int cols)
{
    m_table->setColumnCount(qMax(cols, 0));
}

void QtLineGrid::checkCell(int row, int col) const
{
    // Row rows() is already out of range: a table with 2 rows has grid rows 0 to 2, so row 3
    // throws.
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        throw std::out_of_range("grid cell out of range");
}

QTableWidgetItem* QtLineGrid::item(int row, int col) const
{
    checkCell(row, col);
    // Grid row 3 is read from table row 2. A cell that was never filled gives nullptr.
    return row == 0 ? m_table->horizontalHeaderItem(col) : m_table->item(row - 1, col);
}

QTableWidgetItem* QtLineGrid::ensureItem(int row, int col)
{
    if (QTableWidgetItem* it = item(row, col))
        return it;
    // The table or header takes ownership of the new item.
    auto* it = new QTableWidgetItem;
    if (row == 0)
        m_table->setHorizontalHeaderItem(col, it);
    else
        m_table->setItem(row - 1, col, it);
    return it;
}

QString QtLineGrid::text(int row, int col) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void QtLineGrid::setText(int row, int col, const QString& text)
{
    QTableWidgetItem* it = ensureItem(row, col);
    // Writing the same text keeps the exact number. With 1.2345 stored and shown as "1.23",
    // setText("1.23") keeps 1.2345, while setText("1.24") drops it.
    if (it->text() != text) {
        it->setData(ExactRole, QVariant());
        it->setData(ShownRole, QVariant());
    }
    it->setText(text);
    align(it, row);
}

void QtLineGrid::setStoredValue(int row, int col, double exact, const QString& shown)
{
    QTableWidgetItem* it = ensureItem(row, col);
    it->setText(shown);
    it->setData(ExactRole, exact);
    it->setData(ShownRole, shown);
    align(it, row);
}

std::optional<double> QtLineGrid::storedValue(int row, int col) const
{
    const QTableWidgetItem* it = item(row, col);
    if (!it)
        return std::nullopt;
    const QVariant exact = it->data(ExactRole);
    // Editing in the table changes the text but not the roles, so the text comparison drops the
    // stored number after such an edit.
    if (!exact.isValid() || it->text() != it->data(ShownRole).toString())
        return std::nullopt;
    return exact.toDouble();
}

int QtLineGrid::colWidth(int col) const
{
    // Counts 15 twips per pixel, so an 80-pixel column gives 1200.
    return m_table->columnWidth(col) * 15;
}

void QtLineGrid::setColWidth(int col, int twips)
{
    // As designed; a figure wider than that widens its column.
    m_figures->setDesignedWidth(col, px(twips));
}

int QtLineGrid::currentRow() const
{
    // QTableWidget gives −1 when there is no current cell, which makes the result 0 here.
    return m_table->currentRow() + 1;
}

void QtLineGrid::setCurrentRow(int row)
{
    // Keeps the current column, or uses column 0 when there is none.
    m_table->setCurrentCell(row - 1, qMax(m_table->currentColumn(), 0));
}

void QtLineGrid::removeRow(int row)
{
    // Row 0 is the header and cannot be removed.
    if (row < 1 || row >= rows())
        throw std::out_of_range("no such line row");
    m_table->removeRow(row - 1);
}

// ---------------------------------------------------------------- QtTextField

QtTextField::QtTextField(QLineEdit* edit) : m_edit(edit) {}

QtTextField::QtTextField(QComboBox* combo) : m_combo(combo) {}

QString QtTextField::text() const
{
    // Exactly one of m_edit and m_combo is set, depending on which constructor ran.
    return m_edit ? m_edit->text() : m_combo->currentText();
}

void QtTextField::setText(const QString& text)
{
    if (m_edit)
        m_edit->setText(text);
    else
        m_combo->setEditText(text);
}

void QtTextField::setReadOnly(bool readOnly)
{
    QLineEdit* edit = m_edit ? m_edit : m_combo->lineEdit();
    // A combo box without a line edit cannot be made read-only, so it is disabled instead.
    if (edit)
        edit->setReadOnly(readOnly);
    else
        m_combo->setEnabled(!readOnly);
}

} // namespace vrmx::ui
