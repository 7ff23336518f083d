/*
 * A table model that holds only the list of keys and fetches the other columns lazily, caching
 * rows by key. setQuery() runs the caller's query with its columns replaced by the key, then
 * reset() stores the query and keys and drops every cached row. load() reads a block of up to
 * BlockSize unread keys, starting at the requested row, with one IN select under the query's own
 * condition and parameters. data() and rowTexts() both go through load(). setItems() stores an
 * empty query, so load() builds one-column rows from the key text itself.
 */
#include "masterdata/picklists/PickListModel.h"

#include "core/Format.h"

namespace vrmx::masterdata::picklists {

namespace {

QString shown(const QVariant& v)
{
    if (!v.isValid())
        return QString();
    // Doubles are shown through fmt::plain, anything else through toString, and an invalid value
    // as empty text.
    if (v.typeId() == QMetaType::Double)
        return fmt::plain(v.toDouble());
    return v.toString();
}

} // namespace

PickListModel::PickListModel(const QStringList& headings, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headings(headings)
{
}

void PickListModel::setQuery(const ListQuery& query)
{
    ListQuery keysOnly = query;
    // Only the key column is selected. The condition, parameters and order are kept, so the keys
    // arrive in the query's order.
    keysOnly.columns = query.key;
    // If the query throws, reset() is never reached and the model keeps its previous rows.
    Query q = keysOnly.run();
    QStringList keys;
    while (q.next())
        keys << q.text(0);
    reset(query, std::move(keys));
}

void PickListModel::setItems(const QStringList& items)
{
    reset(ListQuery(), items);
}

void PickListModel::reset(ListQuery query, QStringList keys)
{
    beginResetModel();
    m_query = std::move(query);
    m_keys = std::move(keys);
    // Cached rows are dropped because they may have been read under the previous query.
    m_rows.clear();
    endResetModel();
}

QString PickListModel::keyAt(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : QString();
}

const PickListModel::Row& PickListModel::load(int row) const
{
    // load() expects a row inside m_keys; rowTexts() and data() check this before calling.
    const QString& key = m_keys.at(row);
    if (const auto it = m_rows.constFind(key); it != m_rows.constEnd())
        return *it;
    if (m_query.table.isEmpty())
        return *m_rows.insert(key, Row {key});

    // The rows from here on that are not read yet, one block at a time.
    QStringList block;
    // The block runs from the requested row onward and skips keys already cached or already in the
    // block. For example, with 1000 uncached keys and row 300 requested first, it takes keys 300
    // to 555.
    for (int r = row; r < m_keys.size() && block.size() < BlockSize; ++r)
        if (!m_rows.contains(m_keys.at(r)) && !block.contains(m_keys.at(r)))
            block << m_keys.at(r);
    QStringList marks(block.size(), QStringLiteral("?"));
    QString condition = QStringLiteral("%1 IN (%2)").arg(m_query.key, marks.join(QLatin1Char(',')));
    if (!m_query.where.isEmpty())
        condition = QStringLiteral("(%1) AND %2").arg(m_query.where, condition);
    // The where clause comes first in the condition, so the query's own parameters bind to
    // positions 1..n and the block's keys bind after them.
    Query q(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(m_query.columns, m_query.table, condition));
    int i = 1;
    for (const SqlValue& v : m_query.params)
        q.bind(i++, v);
    for (const QString& k : block)
        q.bind(i++, k);
    QHash<QString, Row> read;
    while (q.next()) {
        Row r;
        for (int c = 0; c < q.columnCount(); ++c)
            r.push_back(q.value(c));
        // Rows are keyed by the text of the first selected column. If two rows share a key, the
        // one read last is kept.
        read.insert(q.text(0), std::move(r));
    }
    // A row deleted since the keys were read shows empty.
    for (const QString& k : block)
        m_rows.insert(k, read.value(k));
    // The requested key was uncached, so the block's first entry is this key and it is now in
    // m_rows.
    return m_rows[key];
}

QStringList PickListModel::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= m_keys.size())
        return texts;
    const Row& r = load(row);
    for (int c = 0; c < m_headings.size(); ++c)
        texts << (c < int(r.size()) ? shown(r[size_t(c)]) : QString());
    return texts;
}

void PickListModel::removeListRow(int row)
{
    if (row < 0 || row >= m_keys.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // Only the key goes; its cached row stays in m_rows under the same key.
    m_keys.removeAt(row);
    endRemoveRows();
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return QVariant();
    QVariant value;
    // The view calls data() and cannot handle exceptions, so read failures are caught here;
    // rowTexts() lets them through instead.
    try {
        const Row& r = load(index.row());
        if (index.column() < int(r.size()))
            value = r[size_t(index.column())];
    } catch (const DbError&) {
        // A row that cannot be read shows empty; a pick of it reports the failure.
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return shown(value);
    // Doubles and 64-bit integers are aligned right; everything else, including empty values, is
    // aligned left.
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
    return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vrmx::masterdata::picklists
