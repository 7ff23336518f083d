#pragma once

// A model for lists of any length: the ordered keys read at once, the other
// columns in blocks as the view paints them, no statement held open.

#include "core/Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <functional>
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

    // Adds a condition (joined by AND) with the values of its "?" placeholders.
    void addCondition(const QString& condition, std::initializer_list<SqlValue> values = {});
    void addCondition(const QString& condition, const std::vector<SqlValue>& values);
    // Adds "`column` contains `text`", every character of the text taken literally.
    void addContains(const QString& column, const QString& text);
};

// A read-only table model over a ListQuery for lists of any length. Loading
// reads only the keys in order; the other columns are read for a block of
// rows when the view first shows them, under the same condition, so a key
// that is not unique in the source (a goods code in 分仓期初查询) still reads
// its own row. Rows can be taken out (a picked goods item). No statement
// stays open between calls, so an open list never holds the database file
// against other programs.
class KeyedListModel : public QAbstractTableModel {
public:
    // Where the lists that use the model differ.
    struct Style {
        // Fixed headings, their number the number of columns; empty: the
        // query's column names.
        QStringList headings;
        // A failed query leaves the rows shown (a pick list while the user
        // types) rather than an empty list.
        bool keepRowsOnFailure = false;
        // Texts that read as numbers align right, as a general grid aligns
        // them; otherwise only numbers do.
        bool numericTextsRight = true;
    };
    // The style of the pick lists: fixed headings, rows kept on a failed
    // query, only numbers to the right.
    static Style pickList(const QStringList& headings) { return Style{headings, true, false}; }

    explicit KeyedListModel(QObject* parent = nullptr);
    explicit KeyedListModel(Style style, QObject* parent = nullptr);

    // Runs the query (throws DbError; the list is then empty, or as it was
    // with keepRowsOnFailure).
    void setQuery(const ListQuery& query);
    const ListQuery& query() const { return m_query; }
    // A one-column list of the given texts (no query behind it).
    void setItems(const QStringList& items);

    // The key of a row (its first column); empty outside the rows.
    QString keyAt(int row) const;
    // The text shown in a cell (numbers as plain text, Null as empty; a row
    // that cannot be read shows empty).
    QString textAt(int row, int column) const;
    // The texts of a row, read now if they have not been; a failing read
    // reaches the caller as a DbError.
    QStringList rowTexts(int row) const;
    // Takes a row out of the list (a picked goods item).
    void removeListRow(int row);

    // Called with the failure of a block of rows the view asked for, which
    // then show empty: once for each query, from the event loop after the
    // view's painting, so that the window can tell the user (a damaged page).
    void setReadFailed(std::function<void(const DbError&)> told) { m_readFailed = std::move(told); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int BlockSize = 256;

private:
    using Row = std::vector<QVariant>;
    void reset(ListQuery query, QStringList keys, QStringList headers);
    // The row of `row`, loading its block when needed (throws DbError).
    const Row& load(int row) const;
    // The value of a cell, invalid where there is none or it cannot be read.
    QVariant valueAt(int row, int column) const;

    Style m_style;
    ListQuery m_query;
    QStringList m_keys;
    QStringList m_headers;
    mutable QHash<QString, Row> m_rows;
    std::function<void(const DbError&)> m_readFailed;
    mutable bool m_failureTold = false; // since the query ran
};

} // namespace vrmx::masterdata
