#pragma once

// A report grid as a read-only Qt model, its roles what the user sees.

#include "core/report/ReportGrid.h"

#include <QAbstractTableModel>
#include <QFont>

#include <functional>

namespace vrmx::ui {

// The Qt model of a report grid: one model row per grid row, the header rows
// first (so row numbers are those the report windows use), and the roles
// carry what the user sees — DisplayRole the text, ForegroundRole the text
// colour (red for outgoing lines), FontRole bold, BackgroundRole the cell's
// colour, TextAlignmentRole where the text stands, SpanRole the merged cell.
// Read-only; ReportGridView shows it with the header rows on top.
class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The merged cell an index belongs to: QRect(left column, top row,
    // columns, rows); one cell when it is not merged.
    static constexpr int SpanRole = Qt::UserRole + 1;

    explicit ReportGridModel(QObject* parent = nullptr);

    const report::ReportGrid& grid() const { return m_grid; }
    int headerRowCount() const { return m_grid.headerRowCount(); }
    // Shows another grid.
    void setGrid(report::ReportGrid grid);
    // Changes the grid in place (append rows, set texts and looks), then
    // tells the views.
    void update(const std::function<void(report::ReportGrid&)>& change);

    // The font a bold cell is the bold form of (the view's font).
    void setBaseFont(const QFont& font) { m_font = font; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The bottom header row's text of a column.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    report::ReportGrid m_grid {0, 0};
    QFont m_font;
};

} // namespace vrmx::ui
