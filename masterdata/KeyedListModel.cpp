#include "masterdata/KeyedListModel.h"

#include "core/Format.h"

namespace vrmx::masterdata {

QString ListQuery::fullSql() const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

Query ListQuery::run() const
{
    Query q(fullSql());
    int i = 1;
    for (const SqlValue& v : params)
        q.bind(i++, v);
    return q;
}

KeyedListModel::KeyedListModel(QObject* parent) : QAbstractTableModel(parent) {}

void KeyedListModel::setQuery(const ListQuery& query)
{
    beginResetModel();
    m_query = query;
    m_keys.clear();
    m_headers.clear();
    m_blocks.clear();
    try {
        ListQuery keys = query;
        keys.columns = query.key;
        Query k = keys.run();
        while (k.next())
            m_keys << k.text(0);
        Query shape(QStringLiteral("SELECT %1 FROM %2 WHERE 0").arg(query.columns, query.table));
        for (int c = 0; c < shape.columnCount(); ++c)
            m_headers << shape.columnName(c);
    } catch (...) {
        m_keys.clear();
        m_headers.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

QString KeyedListModel::keyAt(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : QString();
}

int KeyedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int KeyedListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

void KeyedListModel::loadBlock(int block) const
{
    const int first = block * BlockSize;
    const int count = std::min<int>(BlockSize, int(m_keys.size()) - first);
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    Query q(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                .arg(m_query.columns, m_query.table, m_query.key, marks.join(QLatin1Char(','))));
    QHash<QString, int> position;
    for (int i = 0; i < count; ++i) {
        q.bind(i + 1, m_keys.at(first + i));
        position.insert(m_keys.at(first + i), i);
    }
    std::vector<Row> rows(static_cast<size_t>(count));
    const int columns = q.columnCount();
    while (q.next()) {
        const auto it = position.constFind(q.text(0));
        if (it == position.constEnd())
            continue;
        Row& r = rows[size_t(*it)];
        r.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            r.push_back(q.value(c));
    }
    m_blocks.insert(block, std::move(rows));
}

const KeyedListModel::Row* KeyedListModel::rowAt(int row) const
{
    if (row < 0 || row >= m_keys.size())
        return nullptr;
    const int block = row / BlockSize;
    if (!m_blocks.contains(block)) {
        try {
            loadBlock(block);
        } catch (const DbError&) {
            // A row that cannot be read shows empty; the next load reports the failure.
            m_blocks.insert(block, std::vector<Row>(size_t(std::min<int>(BlockSize, int(m_keys.size()) - block * BlockSize))));
        }
    }
    const Row& r = m_blocks[block][size_t(row % BlockSize)];
    return r.empty() ? nullptr : &r;
}

QString KeyedListModel::textAt(int row, int column) const
{
    const Row* r = rowAt(row);
    if (!r || column < 0 || column >= int(r->size()))
        return QString();
    const QVariant& v = (*r)[size_t(column)];
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return fmt::plain(v.toDouble());
    return v.toString();
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return textAt(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const Row* r = rowAt(index.row());
        if (r && index.column() < int(r->size())) {
            const QVariant& v = (*r)[size_t(index.column())];
            // As a general grid aligns: numbers, and texts that read as numbers, to the right.
            double ignored = 0;
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
                || (v.typeId() == QMetaType::QString && fmt::parseNumber(v.toString(), &ignored));
            return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
    }
    return QVariant();
}

QVariant KeyedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vrmx::masterdata
