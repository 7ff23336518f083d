/*
 * Serves a report grid to Qt views. setGrid replaces the grid and update edits it in place, both
 * inside a model reset, so views re-read every cell. data answers each role from the grid's
 * per-cell queries and chooses fallbacks for colour and alignment. headerData gives each column
 * the text of the last header row.
 */
#include "core/ui/report/ReportGridModel.h"

#include "core/Format.h"

#include <QBrush>
#include <QColor>
#include <QRect>

namespace vrmx::ui {

using report::CellAlign;

ReportGridModel::ReportGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ReportGridModel::setGrid(report::ReportGrid grid)
{
    beginResetModel();
    m_grid = std::move(grid);
    endResetModel();
}

void ReportGridModel::update(const std::function<void(report::ReportGrid&)>& change)
{
    beginResetModel();
    // The reset is ended even when `change` throws, so views are not left inside a reset that
    // never ends. The grid may then be partly changed.
    try {
        change(m_grid);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

int ReportGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int ReportGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.text(r, c);
    // A cell's own colour wins. Otherwise the grid's text colour applies to non-header rows. With
    // neither, the view's palette decides.
    case Qt::ForegroundRole: {
        const std::optional<quint32> rgb = m_grid.foreground(r, c);
        if (rgb)
            return QBrush(QColor::fromRgb(*rgb));
        if (m_grid.textColour() && !m_grid.isHeaderRow(r))
            return QBrush(QColor::fromRgb(*m_grid.textColour()));
        return {};
    }
    case Qt::BackgroundRole:
        if (const std::optional<quint32> rgb = m_grid.background(r, c))
            return QBrush(QColor::fromRgb(*rgb));
        return {};
    case Qt::FontRole:
        if (m_grid.bold(r, c)) {
            // m_font comes from setBaseFont; until that is called it is a default QFont.
            QFont f = m_font;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole: {
        CellAlign a = m_grid.align(r, c);
        // Auto right-aligns number text only outside header rows. For example, "12.5" in a data
        // row gives AlignRight|AlignVCenter, but in a header row it gives AlignLeft.
        if (a == CellAlign::Auto)
            a = !m_grid.isHeaderRow(r) && fmt::isNumberText(m_grid.text(r, c)) ? CellAlign::Right : CellAlign::Left;
        if (a == CellAlign::BottomRight)
            return int(Qt::AlignRight | Qt::AlignBottom);
        const Qt::Alignment h = a == CellAlign::Right ? Qt::AlignRight
            : a == CellAlign::Center                  ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
        return int(h | Qt::AlignVCenter);
    }
    case SpanRole: {
        const report::CellSpan s = m_grid.span(r, c);
        // The span's edges are inclusive: left 2 and right 4 give a width of 3 columns.
        return QRect(s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1);
    }
    default:
        return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || m_grid.headerRowCount() == 0 || section < 0
        || section >= m_grid.columnCount())
        return {};
    return m_grid.text(m_grid.headerRowCount() - 1, section);
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace vrmx::ui
