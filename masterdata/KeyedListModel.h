#pragma once

#include "core/Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <vector>

namespace vrmx::masterdata {

// A list query over one table whose first column is the table's key: the
// select list, the condition (with "?" placeholders and their values) and the
// order. fullSql() is the whole text, as the export runs it.
struct ListQuery {
    QString columns;  // select list; the first column is `key`
    QString table;
    QString key;
    QString where;    // empty: all rows
    std::vector<SqlValue> params;
    QString orderBy;

    QString fullSql() const;
    // The query run with its values bound.
    Query run() const;
};

// A read-only table model over a ListQuery for lists of any length. Loading
// reads only the keys in order; the rows' columns are read a block at a time
// when the view first shows them. No statement stays open between calls, so
// an open list never holds the database file against other programs.
class KeyedListModel : public QAbstractTableModel {
public:
    explicit KeyedListModel(QObject* parent = nullptr);

    // Runs the query (throws DbError; the model is then empty).
    void setQuery(const ListQuery& query);
    const ListQuery& query() const { return m_query; }

    // The key of a row (its first column).
    QString keyAt(int row) const;
    // The text shown in a cell (numbers as plain text, Null as empty).
    QString textAt(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int BlockSize = 256;

private:
    using Row = std::vector<QVariant>;
    const Row* rowAt(int row) const;
    void loadBlock(int block) const;

    ListQuery m_query;
    QStringList m_keys;
    QStringList m_headers;
    mutable QHash<int, std::vector<Row>> m_blocks;
};

} // namespace vrmx::masterdata
