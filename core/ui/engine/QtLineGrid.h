#pragma once

// The line grid over a QTableWidget, exact numbers kept on the cells' items.

#include "core/engine/DocumentWindow.h"
#include "core/engine/LineGrid.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace vrmx::ui {

class FigureColumns;

// The line grid of a document window over a QTableWidget. The table's
// horizontal header is the grid's row 0 (the headings) and table row r − 1 is
// grid row r, so the line routines count rows as they always do. The exact
// number a cell was filled from rides on the cell's item, so it moves with
// the row when rows are removed; editing the cell in the table (or writing
// other text into it) lets the typed text count instead. A figure wider
// than its column widens it, the room taken from 品名规格 (FigureColumns).
class QtLineGrid : public engine::LineGrid {
public:
    explicit QtLineGrid(QTableWidget* table);
    ~QtLineGrid() override;
    QtLineGrid(const QtLineGrid&) = delete;
    QtLineGrid& operator=(const QtLineGrid&) = delete;

    QTableWidget* table() const { return m_table; }

    int rows() const override;
    void setRows(int rows) override;
    int cols() const override;
    void setCols(int cols) override;

    QString text(int row, int col) const override;
    void setText(int row, int col, const QString& text) override;
    void setStoredValue(int row, int col, double exact, const QString& shown) override;
    std::optional<double> storedValue(int row, int col) const override;

    int colWidth(int col) const override;
    void setColWidth(int col, int twips) override;

    int currentRow() const override;
    void setCurrentRow(int row) override;
    void removeRow(int row) override;

private:
    // 品名规格, whose names give wide figures their room.
    static constexpr int NamesColumn = 1;

    QTableWidgetItem* item(int row, int col) const;
    QTableWidgetItem* ensureItem(int row, int col);
    void checkCell(int row, int col) const;

    QTableWidget* m_table;
    // A child of the table: it goes with the table, or with the grid where
    // the grid goes first.
    QPointer<FigureColumns> m_figures;
};

// A text box of a document window over a QLineEdit, or over the editable
// text of a QComboBox (the department box).
class QtTextField : public engine::TextField {
public:
    explicit QtTextField(QLineEdit* edit);
    explicit QtTextField(QComboBox* combo);

    QString text() const override;
    void setText(const QString& text) override;
    void setReadOnly(bool readOnly) override;

private:
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
};

} // namespace vrmx::ui
