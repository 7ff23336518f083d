/*
 * A Qt table model that loads a list in two steps: setQuery reads only the keys in the query's
 * order, and load reads the remaining columns for up to BlockSize rows at a time when a cell is
 * first asked for, caching them by key in m_rows. ListQuery carries the select list, table, key,
 * condition with its bound values, and order; both reads reuse it, one selecting only the key, the
 * other adding a key IN condition. reset clears the cache and the failure flag whenever the list
 * changes. A read failure while painting shows empty cells and reaches the window once through the
 * queued m_readFailed callback.
 */
#include "masterdata/KeyedListModel.h"

#include "core/Format.h"

namespace vrmx::masterdata {

namespace {

// Doubles go through fmt::plain; an invalid value (no row, no column, a failed read) shows as
// empty text.
QString shown(const QVariant& v)
{
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return fmt::plain(v.toDouble());
    return v.toString();
}

} // namespace

QString ListQuery::fullSql() const
{
    // Values never enter the text; run() binds them.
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
    // Placeholders are bound from 1 in the order their conditions were added, so params must stay
    // in step with where.
    int i = 1;
    for (const SqlValue& v : params)
        q.bind(i++, v);
    return q;
}

void ListQuery::addCondition(const QString& condition, std::initializer_list<SqlValue> values)
{
    addCondition(condition, std::vector<SqlValue>(values));
}

void ListQuery::addCondition(const QString& condition, const std::vector<SqlValue>& values)
{
    // Earlier conditions are not wrapped in parentheses here; load wraps the list's condition
    // before adding its own.
    if (!where.isEmpty())
        where += QStringLiteral(" AND ");
    where += condition;
    params.insert(params.end(), values.begin(), values.end());
}

void ListQuery::addContains(const QString& column, const QString& text)
{
    // db::likeContains prepares the pattern and db::LikeEscape supplies the escape clause, so the
    // text matches literally.
    addCondition(column + QStringLiteral(" LIKE ?") + QLatin1String(db::LikeEscape), {db::likeContains(text)});
}

KeyedListModel::KeyedListModel(QObject* parent) : KeyedListModel(Style{}, parent) {}

// m_headers can read m_style because m_style is declared first and so is initialised first.
KeyedListModel::KeyedListModel(Style style, QObject* parent)
    : QAbstractTableModel(parent)
    , m_style(std::move(style))
    , m_headers(m_style.headings)
{
}

void KeyedListModel::setQuery(const ListQuery& query)
{
    QStringList keys;
    QStringList headers = m_style.headings;
    try {
        // The same condition, values and order with only the key selected, so the keys come in the
        // list's order.
        ListQuery keysOnly = query;
        keysOnly.columns = query.key;
        keys = keysOnly.run().texts();
        if (m_style.headings.isEmpty()) {
            // WHERE 0 returns no rows; the statement only supplies the column names of the select
            // list.
            Query shape(QStringLiteral("SELECT %1 FROM %2 WHERE 0").arg(query.columns, query.table));
            for (int c = 0; c < shape.columnCount(); ++c)
                headers << shape.columnName(c);
        }
    } catch (...) {
        // Nothing has been reset when a read fails, so with keepRowsOnFailure the old rows stay
        // exactly as they were.
        if (!m_style.keepRowsOnFailure)
            reset(query, QStringList(), m_style.headings);
        throw;
    }
    // The model changes only here, after every read succeeded.
    reset(query, std::move(keys), std::move(headers));
}

void KeyedListModel::setItems(const QStringList& items)
{
    // An empty ListQuery has no table, which load takes as a list of bare keys.
    reset(ListQuery(), items, m_style.headings);
}

void KeyedListModel::reset(ListQuery query, QStringList keys, QStringList headers)
{
    beginResetModel();
    m_query = std::move(query);
    m_keys = std::move(keys);
    m_headers = std::move(headers);
    m_rows.clear();
    // A new list may report a read failure again.
    m_failureTold = false;
    endResetModel();
}

QString KeyedListModel::keyAt(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : QString();
}

const KeyedListModel::Row& KeyedListModel::load(int row) const
{
    const QString& key = m_keys.at(row);
    if (const auto it = m_rows.constFind(key); it != m_rows.constEnd())
        return *it;
    // Without a query each key is its own one-column row.
    if (m_query.table.isEmpty())
        return *m_rows.insert(key, Row {key});

    // The rows from here on that are not read yet, one block at a time.
    QStringList block;
    // The block starts at the requested row, so that row is always in it, and goes forward past
    // cached and repeated keys: with 1000 keys, the first paint of row 300 reads keys 300 to 555.
    for (int r = row; r < m_keys.size() && block.size() < BlockSize; ++r)
        if (!m_rows.contains(m_keys.at(r)) && !block.contains(m_keys.at(r)))
            block << m_keys.at(r);
    // The list's own condition and the block's keys, in no particular order.
    ListQuery rows = m_query;
    // Parentheses keep an OR in the list's condition from binding to the IN added next.
    if (!rows.where.isEmpty())
        rows.where = QStringLiteral("(%1)").arg(rows.where);
    QStringList marks(block.size(), QStringLiteral("?"));
    rows.addCondition(QStringLiteral("%1 IN (%2)").arg(rows.key, marks.join(QLatin1Char(','))));
    // The block keys follow the list's own values, matching the IN placeholders that come last in
    // the condition.
    rows.params.insert(rows.params.end(), block.cbegin(), block.cend());
    // m_keys already gives the order, so the block query needs none.
    rows.orderBy.clear();
    Query q = rows.run();
    QHash<QString, Row> read;
    while (q.next()) {
        Row r;
        for (int c = 0; c < q.columnCount(); ++c)
            r.push_back(q.value(c));
        // The first column is the key, which matches result rows to block keys.
        read.insert(q.text(0), std::move(r));
    }
    // A row deleted since the keys were read shows empty.
    for (const QString& k : block)
        m_rows.insert(k, read.value(k));
    // The key was in the block, so this finds the row just inserted.
    return m_rows[key];
}

QVariant KeyedListModel::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_keys.size())
        return QVariant();
    try {
        const Row& r = load(row);
        // A column past the row's width is empty rather than an error.
        return column >= 0 && column < int(r.size()) ? r[size_t(column)] : QVariant();
    } catch (const DbError& e) {
        // A row that cannot be read shows empty; a pick of it reports the
        // failure, and the window is told once, out of the painting.
        if (m_readFailed && !m_failureTold) {
            // Set before queuing so further failed cells of the same query queue nothing; the row
            // stays uncached, so a later paint tries again.
            m_failureTold = true;
            // Queued, so the callback runs from the event loop after painting, with its own copy
            // of the error.
            QMetaObject::invokeMethod(
                const_cast<KeyedListModel*>(this), [this, e] { m_readFailed(e); }, Qt::QueuedConnection);
        }
        return QVariant();
    }
}

QString KeyedListModel::textAt(int row, int column) const
{
    return shown(valueAt(row, column));
}

QStringList KeyedListModel::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= m_keys.size())
        return texts;
    // No catch here: a DbError goes to the caller, unlike textAt.
    const Row& r = load(row);
    // One text per header, empty where the row is narrower.
    for (int c = 0; c < m_headers.size(); ++c)
        texts << (c < int(r.size()) ? shown(r[size_t(c)]) : QString());
    return texts;
}

void KeyedListModel::removeListRow(int row)
{
    if (row < 0 || row >= m_keys.size())
        return;
    // Only the key leaves; its cached row stays in m_rows until the next reset.
    beginRemoveRows(QModelIndex(), row, row);
    m_keys.removeAt(row);
    endRemoveRows();
}

int KeyedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int KeyedListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    // Only display text and alignment are answered; every other role gets an invalid value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return QVariant();
    const QVariant value = valueAt(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return shown(value);
    double ignored = 0;
    // Stored doubles and 64-bit integers always align right; a numeric text does only under
    // numericTextsRight.
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
        || (m_style.numericTextsRight && value.typeId() == QMetaType::QString
            && fmt::parseNumber(value.toString(), &ignored));
    return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
}

QVariant KeyedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vrmx::masterdata
