#pragma once

#include "masterdata/KeyedListModel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <vector>

namespace vrmx::masterdata::picklists {

// The rows a pick list offers, for lists of any length. Loading runs the
// query for its keys only (the first column, in the query's order); the
// other columns are read for a block of rows when the view first shows them,
// under the same condition, so a key that is not unique in the source (a
// goods code in 分仓期初查询) still reads its own row. Rows taken by a pick can
// be removed; no statement stays open between calls.
class PickListModel : public QAbstractTableModel {
public:
    explicit PickListModel(const QStringList& headings, QObject* parent = nullptr);

    // Runs the query. On failure the DbError reaches the caller and the model
    // keeps the rows it showed.
    void setQuery(const ListQuery& query);
    // A one-column list of the given texts (no query behind it).
    void setItems(const QStringList& items);

    // The key (column 0) of a row; empty outside the rows.
    QString keyAt(int row) const;
    // The texts of a row, read now if they have not been (numbers as plain
    // text, Null as empty); a failing read reaches the caller as a DbError.
    QStringList rowTexts(int row) const;
    // Takes a row out of the list (a picked goods item).
    void removeListRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int BlockSize = 256;

private:
    using Row = std::vector<QVariant>;
    void reset(ListQuery query, QStringList keys);
    // The row of `row`, loading its block when needed (throws DbError).
    const Row& load(int row) const;

    QStringList m_headings;
    ListQuery m_query;
    QStringList m_keys;
    mutable QHash<QString, Row> m_rows;
};

} // namespace vrmx::masterdata::picklists
