#include "maint/RebuildTables.h"

#include "core/Schema.h"
#include "core/engine/StockFigures.h"
#include "maint/DatabaseFile.h"
#include "maint/Ownership.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace vrmx::maint {

bool isUnreadable(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
}

bool isDataTable(const SchemaEntry& entry)
{
    return entry.source != SchemaEntry::Source::None && entry.type == QLatin1String("table")
        && !entry.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

namespace {

// The engine's copy of a table failed on what it read (a damaged page, a
// record too large or of the wrong kind, one the constraints refuse), not
// on the rebuilt file or the machine, which the pages would meet too.
bool copyFailed(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return false;
    default:
        return true;
    }
}

class Statement {
public:
    Statement(sqlite3* handle, const QString& sql)
        : m_handle(handle)
    {
        const int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            db::failOn(handle, rc);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* operator*() const { return m_stmt; }
    int step() { return sqlite3_step(m_stmt); }
    [[noreturn]] void fail(int rc) const { db::failOn(m_handle, rc); }
    void bind(int at, const QString& text)
    {
        m_bound = text.toUtf8();
        sqlite3_bind_text(m_stmt, at, m_bound.constData(), int(m_bound.size()), SQLITE_STATIC);
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)));
    }

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
    QByteArray m_bound;
};

// An index of `table` named in the master table: one of the table's own
// keys (no text) or one made by a statement.
bool isIndexOf(const SchemaEntry& entry, const QString& table)
{
    return entry.source != SchemaEntry::Source::None && entry.type == QLatin1String("index")
        && entry.table.compare(table, Qt::CaseInsensitive) == 0;
}

bool isMadeIndexOf(const SchemaEntry& entry, const QString& table)
{
    return isIndexOf(entry, table) && !entry.sql.isEmpty();
}

// An index made by CREATE UNIQUE INDEX.
bool isUniqueIndex(const SchemaEntry& entry)
{
    static const QRegularExpression unique(
        QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s"), QRegularExpression::CaseInsensitiveOption);
    return entry.sql.contains(unique);
}

// ----------------------------------------------------------------------------
// Sums of rows, by which an index is matched against its table.

quint64 valueHash(sqlite3_value* value)
{
    RecordValue v;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        v.type = RecordValue::Type::Integer;
        v.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.type = RecordValue::Type::Real;
        v.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        v.type = RecordValue::Type::Text;
        v.bytes = QByteArray::fromRawData(
            reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        break;
    case SQLITE_BLOB:
        v.type = RecordValue::Type::Blob;
        v.bytes
            = QByteArray::fromRawData(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        break;
    default:
        break;
    }
    return hashOf(v);
}

// vrmx_rowsum(…): the sum, modulo 2^64, of a hash of each row's values. Two
// sets of rows with the same sum hold the same rows, but for a chance of
// one in 2^64: an index matched against its table without looking up each
// row in it.
void rowSumStep(sqlite3_context* context, int count, sqlite3_value** values)
{
    auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, sizeof(quint64)));
    if (!sum)
        return sqlite3_result_error_nomem(context);
    quint64 h = 0;
    for (int i = 0; i < count; ++i)
        h = (h ^ valueHash(values[i])) * 0x9e3779b97f4a7c15ULL + quint64(i);
    // A final mix (splitmix64), so that sums of similar rows do not cancel.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    *sum += h;
}

void rowSumFinal(sqlite3_context* context)
{
    const auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? qint64(*sum) : 0);
}

// vrmx_keyhash(…): a row's key as FilePages::keyHash() hashes it from the
// record, for the rows the engine copied to be judged as those read by pages.
void keyHashOf(sqlite3_context* context, int count, sqlite3_value** values)
{
    quint64 h = 0;
    for (int i = 0; i < count; ++i)
        h = combineKey(h, valueHash(values[i]));
    sqlite3_result_int64(context, qint64(h));
}

// vrmx_badtext(…): 1 where a text among the values is not UTF-8, as the
// program never writes one.
void badText(sqlite3_context* context, int count, sqlite3_value** values)
{
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(values[i]) == SQLITE_TEXT
            && !QByteArrayView(
                reinterpret_cast<const char*>(sqlite3_value_text(values[i])), sqlite3_value_bytes(values[i]))
                    .isValidUtf8())
            return sqlite3_result_int(context, 1);
    sqlite3_result_int(context, 0);
}

// An index of a table as the engine describes it: its key columns (their
// positions in the table, -1 the rowid), each with its collation, and
// whether two rows may share a key.
struct Index {
    QString name;
    QStringList columns;
    QStringList collations;
    QList<int> positions;
    bool unique = false;
    bool plain = true; // of columns alone and of every row: matched by sums
};

QList<Index> indexesOf(sqlite3* handle, const QString& table, const QString& schema = QStringLiteral("main"))
{
    QList<Index> indexes;
    {
        Statement list(
            handle, QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?, '%1')").arg(schema));
        list.bind(1, table);
        int rc;
        while ((rc = list.step()) == SQLITE_ROW)
            indexes.append(
                { list.text(0), {}, {}, {}, sqlite3_column_int(*list, 1) != 0, sqlite3_column_int(*list, 2) == 0 });
        if (rc != SQLITE_DONE)
            list.fail(rc);
    }
    for (Index& index : indexes) {
        Statement columns(handle,
            QStringLiteral("SELECT cid, name, coll FROM pragma_index_xinfo(?, '%1') WHERE key ORDER BY seqno")
                .arg(schema));
        columns.bind(1, index.name);
        int rc;
        while ((rc = columns.step()) == SQLITE_ROW) {
            const int cid = sqlite3_column_int(*columns, 0);
            if (cid < 0)
                index.plain = false;
            index.positions << cid;
            index.columns << db::ident(columns.text(1));
            index.collations << db::ident(columns.text(2));
        }
        if (rc != SQLITE_DONE)
            columns.fail(rc);
    }
    return indexes;
}

// The sum over an index's entries (key columns and rowid) as vrmx_rowsum().
QString rowSum(const Index& index)
{
    return QStringLiteral("vrmx_rowsum(%1, rowid)").arg(index.columns.join(QStringLiteral(", ")));
}

// The sum of an index's entries, read by the index's pages alone (a scan
// of the index that covers what it reads); none where a page cannot be read.
std::optional<qint64> sumByIndex(sqlite3* handle, const QString& table, const Index& index)
{
    try {
        return db::textsOn(handle,
            QStringLiteral("SELECT %1 FROM main.%2 INDEXED BY %3")
                .arg(rowSum(index), db::ident(table), db::ident(index.name)))
            .value(0)
            .toLongLong();
    } catch (const DbError& e) {
        if (!isUnreadable(e.code()))
            throw;
        return std::nullopt;
    }
}

// Whether no two rows of a unique index share a key (rows with a Null in it
// may), by the index's own order.
bool keysUnique(sqlite3* handle, const QString& table, const Index& index)
{
    QStringList keys;
    QStringList notNull;
    for (qsizetype i = 0; i < index.columns.size(); ++i) {
        keys << index.columns.at(i) + QStringLiteral(" COLLATE ") + index.collations.at(i);
        notNull << index.columns.at(i) + QStringLiteral(" IS NOT NULL");
    }
    return db::textsOn(handle,
        QStringLiteral("SELECT 1 FROM main.%1 INDEXED BY %2 WHERE %3 GROUP BY %4 HAVING count(*) > 1 LIMIT 1")
            .arg(db::ident(table), db::ident(index.name), notNull.join(QStringLiteral(" AND ")),
                keys.join(QStringLiteral(", "))))
        .isEmpty();
}

// ----------------------------------------------------------------------------
// A table as the rebuilt file declares it.

struct TableInfo {
    QString name;
    quint32 root = 0;
    int tree = -1; // its entry's place in the master table's entries
    QStringList columns;
    TableShape shape;
    QList<bool> key; // per column: part of a unique key or of a reference
    int nameColumn = -1; // the column that names a row in a message; -1: its place
    bool withoutRowid = false;
    QList<Index> indexes; // as the rebuilt file has them made
    // The keys of the indexes that judge its rows, in the order the
    // table's Ownership::Table lists them, as vrmx_keyhash() reads them.
    QStringList judgedKeys;
    QList<QList<int>> judgedPositions; // their key columns' positions (-1 the rowid)
};

TableShape::Kind kindOf(const QString& declared)
{
    const QString type = declared.trimmed().toUpper();
    using K = TableShape::Kind;
    if (type == QLatin1String("INT") || type == QLatin1String("INTEGER"))
        return K::Integer;
    if (type == QLatin1String("REAL"))
        return K::Real;
    if (type == QLatin1String("TEXT"))
        return K::Text;
    if (type == QLatin1String("BLOB"))
        return K::Blob;
    return K::Any;
}

TableInfo infoOf(sqlite3* handle, const SchemaEntry& entry)
{
    TableInfo info;
    info.name = entry.name;
    info.root = entry.rootPage;
    bool strict = false;
    {
        Statement list(handle, QStringLiteral("SELECT strict, wr FROM pragma_table_list(?) WHERE schema = 'main'"));
        list.bind(1, entry.name);
        if (list.step() == SQLITE_ROW) {
            strict = sqlite3_column_int(*list, 0) != 0;
            info.withoutRowid = sqlite3_column_int(*list, 1) != 0;
        }
    }
    QList<int> primary;
    QStringList types;
    {
        Statement columns(
            handle, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?, 'main') ORDER BY cid"));
        columns.bind(1, entry.name);
        int rc;
        while ((rc = columns.step()) == SQLITE_ROW) {
            info.columns << columns.text(0);
            types << columns.text(1);
            if (sqlite3_column_int(*columns, 2) > 0)
                primary << int(info.columns.size() - 1);
        }
        if (rc != SQLITE_DONE)
            columns.fail(rc);
    }
    info.shape.columns = int(info.columns.size());
    if (strict)
        for (const QString& type : std::as_const(types))
            info.shape.kinds << kindOf(type);
    if (!info.withoutRowid && primary.size() == 1
        && types.at(primary.first()).trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        info.shape.rowidAlias = primary.first();
    info.key.fill(false, info.columns.size());
    info.indexes = indexesOf(handle, entry.name);
    for (const Index& index : std::as_const(info.indexes)) {
        if (!index.unique)
            continue;
        for (int position : index.positions)
            if (position >= 0)
                info.key[position] = true;
        if (info.nameColumn < 0 && index.positions.size() == 1 && index.positions.first() >= 0)
            info.nameColumn = index.positions.first();
    }
    if (info.shape.rowidAlias >= 0)
        info.key[info.shape.rowidAlias] = true;
    {
        Statement references(handle, QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(?, 'main')"));
        references.bind(1, entry.name);
        while (references.step() == SQLITE_ROW) {
            const qsizetype at = info.columns.indexOf(references.text(0));
            if (at >= 0)
                info.key[at] = true;
        }
    }
    return info;
}

// ----------------------------------------------------------------------------
// The engine's copy of a table.

// The rows of a table of the rebuilt file as its judged indexes see them
// (Ownership::judge()).
std::vector<RowKeys> rowKeysOf(sqlite3* handle, const TableInfo& info)
{
    std::vector<RowKeys> rows;
    if (info.judgedKeys.isEmpty())
        return rows;
    Statement read(handle,
        QStringLiteral("SELECT rowid, %1 FROM main.%2")
            .arg(info.judgedKeys.join(QStringLiteral(", ")), db::ident(info.name)));
    int rc;
    while ((rc = read.step()) == SQLITE_ROW) {
        RowKeys row { sqlite3_column_int64(*read, 0), {} };
        row.keys.reserve(size_t(info.judgedKeys.size()));
        for (int i = 0; i < int(info.judgedKeys.size()); ++i)
            row.keys.push_back(quint64(sqlite3_column_int64(*read, i + 1)));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        read.fail(rc);
    return rows;
}

// A row of a table of the rebuilt file as a message names it: by its key
// where it has one, else by its place.
QString keyOf(sqlite3* handle, const TableInfo& info, qint64 rowid)
{
    if (info.nameColumn >= 0) {
        Statement read(handle,
            QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid = ?")
                .arg(db::ident(info.columns.at(info.nameColumn)), db::ident(info.name)));
        sqlite3_bind_int64(*read, 1, rowid);
        if (read.step() == SQLITE_ROW && sqlite3_column_type(*read, 0) == SQLITE_TEXT)
            return QStringLiteral("“%1”").arg(read.text(0));
    }
    return QStringLiteral("第%1行").arg(rowid);
}

// Gives the rows whose rowid was damaged theirs back (Witness::moves()),
// where no row holds it meanwhile: their keys by their rowids.
QMap<qint64, QString> moveBack(sqlite3* handle, const TableInfo& info, const std::unordered_map<qint64, qint64>& moves)
{
    QMap<qint64, QString> moved;
    if (moves.empty())
        return moved;
    WorkTransaction t(handle);
    Statement move(
        handle, QStringLiteral("UPDATE OR IGNORE main.%1 SET rowid = ? WHERE rowid = ?").arg(db::ident(info.name)));
    for (const auto& [from, to] : moves) {
        sqlite3_reset(*move);
        sqlite3_bind_int64(*move, 1, to);
        sqlite3_bind_int64(*move, 2, from);
        if (const int rc = move.step(); rc != SQLITE_DONE)
            move.fail(rc);
        if (sqlite3_changes(handle) > 0)
            moved.insert(to, keyOf(handle, info, to));
    }
    t.commit();
    return moved;
}

// The rows of a table of the rebuilt file whose texts are not UTF-8: their
// keys by their rowids.
QMap<qint64, QString> badTexts(sqlite3* handle, const TableInfo& info);

struct Copied {
    qint64 rows = 0;
    bool disagreed = false; // an index of the file did not hold the rows
    QMap<qint64, QString> damaged; // rows whose texts are not UTF-8 (badTexts())
};

// Copies table `table` of the damaged file (read through `damaged`) into the
// rebuilt one (`handle`, which has it attached as "damaged") with its
// indexes, as a compaction copies them: the engine's own copy of the table
// and of each index in key order, no index sorted anew. It is asked only of
// a table whose tree is its own and reads whole (Ownership::conflicted()),
// so the rows it copies are the table's. An index of the file is copied so
// only where every page of it can be read and its entries are its table's
// rows as copied, no other, and no key twice in a unique one (the sums of
// their hashes, vrmx_rowsum()); one whose pages read but whose entries
// disagree is made anew from the rows (the table is judged once it holds
// its rows: Copied::disagreed), as is one that does not read. The rows keep
// their rowids: the
// engine's copy of a whole table keeps them where the table has an index as
// it is copied, else they are named in the copy. None where the copy fails
// (a page that cannot be read, a row its constraints refuse, rowids not
// kept, the rows not fitting a unique index made anew): the table is then
// empty, with its own keys alone.
//
// The copy and its checks run in a transaction of their own, taken back
// whole where either fails: what the engine copied of a table before it met
// a damaged page, or records it copied as they were that do not read.
std::optional<Copied> copyByEngine(
    sqlite3* damaged, sqlite3* handle, const TableInfo& info, const QList<SchemaEntry>& entries)
{
    const QString& table = info.name;
    const auto eachIndex = [&](const std::function<bool(const SchemaEntry&)>& which,
                               const std::function<void(const SchemaEntry&)>& run) {
        for (const SchemaEntry& entry : entries)
            if (isMadeIndexOf(entry, table) && which(entry))
                run(entry);
    };
    const auto make = [&](const SchemaEntry& entry) { create(handle, entry); };
    const auto drop = [&](const SchemaEntry& entry) {
        db::execOn(handle, QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(db::ident(entry.name)));
    };

    // The indexes of the damaged file whose pages all read, by their sums.
    QHash<QString, qint64> readable;
    for (const Index& index : indexesOf(damaged, table))
        if (index.plain)
            if (const std::optional<qint64> sum = sumByIndex(damaged, table, index))
                readable.insert(index.name.toLower(), *sum);
    const auto copied = [&](const SchemaEntry& entry) { return readable.contains(entry.name.toLower()); };
    {
        WorkTransaction t(handle);
        eachIndex(copied, make);
        t.commit();
    }
    try {
        WorkTransaction copy(handle);
        // The engine's whole-table copy keeps the rowids where the table has
        // an index (or its rowid is a column); else it numbers the rows anew.
        const QList<Index> indexes = indexesOf(handle, table);
        const bool keepsRowids = info.shape.rowidAlias >= 0 || !indexes.isEmpty();
        if (keepsRowids) {
            db::execOn(handle, QStringLiteral("INSERT INTO main.%1 SELECT * FROM damaged.%1").arg(db::ident(table)));
        } else {
            QStringList columns { QStringLiteral("rowid") };
            for (const QString& column : info.columns)
                columns << db::ident(column);
            db::execOn(handle,
                QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM damaged.%1")
                    .arg(db::ident(table), columns.join(QStringLiteral(", "))));
        }
        Copied out;
        out.rows = sqlite3_changes64(handle);
        // Rows numbered anew end below the damaged table's last rowid.
        const QString last = QStringLiteral("SELECT max(rowid) FROM %1.%2");
        if (db::textsOn(handle, last.arg(QStringLiteral("main"), db::ident(table)))
            != db::textsOn(handle, last.arg(QStringLiteral("damaged"), db::ident(table))))
            throw DbError(QString(), SQLITE_CORRUPT);
        // Each index of the file against the rows copied, by one row of
        // sums read by the table alone (no index to match: none).
        QStringList sums;
        for (const Index& index : indexes)
            sums << rowSum(index);
        QList<qint64> byTable;
        if (!indexes.isEmpty()) {
            Statement read(handle,
                QStringLiteral("SELECT %1 FROM main.%2 NOT INDEXED")
                    .arg(sums.join(QStringLiteral(", ")), db::ident(table)));
            if (const int rc = read.step(); rc != SQLITE_ROW)
                read.fail(rc);
            for (int i = 0; i < int(indexes.size()); ++i)
                byTable << sqlite3_column_int64(*read, i);
        }
        QStringList remade;
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const Index& index = indexes.at(i);
            if (!index.plain)
                continue;
            // One that does not read is made anew too: the engine's copy of
            // the table's own keys copied its pages as they stand.
            const auto sum = readable.find(index.name.toLower());
            if (sum != readable.end() && *sum == byTable.at(i) && (!index.unique || keysUnique(handle, table, index)))
                continue;
            out.disagreed = true;
            remade << index.name.toLower();
        }
        // An index made anew that the rows do not fit (a unique one) takes
        // the copy back with it. The engine's copy of a table copies its
        // own keys' indexes too, as they stand in the file: those made
        // anew in place.
        const auto again = [&](const SchemaEntry& entry) { return remade.contains(entry.name.toLower()); };
        eachIndex(again, drop);
        eachIndex([&](const SchemaEntry& entry) { return !copied(entry) || again(entry); }, make);
        for (const QString& index : std::as_const(remade))
            if (!std::any_of(entries.begin(), entries.end(), [&](const SchemaEntry& e) {
                    return isMadeIndexOf(e, table) && e.name.compare(index, Qt::CaseInsensitive) == 0;
                }))
                db::execOn(handle, QStringLiteral("REINDEX main.%1").arg(db::ident(index)));
        // The engine copies a whole table's records as they stand, without
        // reading them: each is read once whole, by the search for texts
        // that are not UTF-8, and one that does not read takes the copy back.
        out.damaged = badTexts(handle, info);
        copy.commit();
        return out;
    } catch (const DbError& e) {
        if (!copyFailed(e.code()))
            throw;
    }
    WorkTransaction t(handle);
    eachIndex(copied, drop);
    t.commit();
    return std::nullopt;
}

QMap<qint64, QString> badTexts(sqlite3* handle, const TableInfo& info)
{
    QMap<qint64, QString> out;
    if (info.columns.isEmpty())
        return out;
    // Every column, so that every record is read whole.
    QStringList every;
    for (const QString& column : info.columns)
        every << db::ident(column);
    const QString name = info.nameColumn >= 0 ? db::ident(info.columns.at(info.nameColumn)) : QStringLiteral("NULL");
    Statement read(handle,
        QStringLiteral("SELECT rowid, %1 FROM main.%2 NOT INDEXED WHERE vrmx_badtext(%3)")
            .arg(name, db::ident(info.name), every.join(QStringLiteral(", "))));
    int rc;
    while ((rc = read.step()) == SQLITE_ROW)
        out.insert(sqlite3_column_int64(*read, 0),
            sqlite3_column_type(*read, 1) == SQLITE_TEXT
                ? QStringLiteral("“%1”").arg(read.text(1))
                : QStringLiteral("第%1行").arg(sqlite3_column_int64(*read, 0)));
    if (rc != SQLITE_DONE)
        read.fail(rc);
    return out;
}

// ----------------------------------------------------------------------------
// A table read by its pages.

// What a table's rows came to.
struct Kept {
    qint64 rows = 0;
    // Rows kept under a rowid other than their record's: their keys by
    // their rowids.
    QMap<qint64, QString> renumbered;
    // Values left empty: per set of columns, the rows' keys by their rowids.
    QMap<QStringList, QMap<qint64, QString>> emptied;
    // Rows kept whose texts are not what the program writes: their keys by
    // their rowids.
    QMap<qint64, QString> damaged;
    // The rowids of rows read that the table refused, or whose key could
    // not be read: lost, whatever an index says of them.
    std::vector<qint64> refused;
};

QString textOf(const RecordValue& value, int encoding)
{
    if (encoding == 1)
        return QString::fromUtf8(value.bytes);
    const qsizetype units = value.bytes.size() / 2;
    QString out(units, Qt::Uninitialized);
    const auto* bytes = reinterpret_cast<const uchar*>(value.bytes.constData());
    for (qsizetype i = 0; i < units; ++i)
        out[i]
            = encoding == 2 ? QChar(bytes[2 * i] | bytes[2 * i + 1] << 8) : QChar(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return out;
}

void bindValue(sqlite3_stmt* statement, int at, const RecordValue& value, int encoding)
{
    using T = RecordValue::Type;
    switch (value.lost ? T::Null : value.type) {
    case T::Null:
        sqlite3_bind_null(statement, at);
        break;
    case T::Integer:
        sqlite3_bind_int64(statement, at, value.integer);
        break;
    case T::Real:
        sqlite3_bind_double(statement, at, value.real);
        break;
    case T::Text:
        sqlite3_bind_text64(statement, at, value.bytes.constData(), sqlite3_uint64(value.bytes.size()), SQLITE_STATIC,
            encoding == 1       ? SQLITE_UTF8
                : encoding == 2 ? SQLITE_UTF16LE
                                : SQLITE_UTF16BE);
        break;
    case T::Blob:
        sqlite3_bind_blob64(statement, at, value.bytes.constData(), sqlite3_uint64(value.bytes.size()), SQLITE_STATIC);
        break;
    }
}

// Whether two cells hold the same record.
bool sameRow(const FilePages& pages, const TableCell& a, const TableCell& b)
{
    const std::optional<FilePages::Row> first = pages.row(a);
    const std::optional<FilePages::Row> second = pages.row(b);
    if (!first || !second || first->values.size() != second->values.size() || first->anyLost || second->anyLost)
        return false;
    for (qsizetype v = 0; v < first->values.size(); ++v)
        if (hashOf(first->values.at(v)) != hashOf(second->values.at(v)))
            return false;
    return true;
}

// The rows of `cells` (the tree's in its order, then those found elsewhere)
// under the rowids they keep: where several claim one rowid, the one the
// witness names under it keeps it, else the first that stands in rowid
// order among the cells beside it (those not claiming it); another goes to
// the rowid the witness names it under where none claims that one, else
// gets a new one (rowid absent); a copy of a row kept (the same record)
// none. In the order of the rowids, the new ones last. (A row whose rowid
// was damaged into one no row holds gets its own back once the table is
// judged: moveBack().)
struct Placed {
    TableCell cell;
    std::optional<qint64> rowid;
};

std::vector<Placed> placeRows(const FilePages& pages, const std::vector<TableCell>& cells,
    const std::function<const Witness&()>& witnessOf, const std::function<RowKeys(const FilePages::Row&)>& keysOf)
{
    std::vector<qint64> claimed(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        claimed[i] = cells[i].rowid;
    if (std::adjacent_find(claimed.begin(), claimed.end(), [](qint64 a, qint64 b) { return a >= b; })
        == claimed.end()) {
        std::vector<Placed> inOrder;
        inOrder.reserve(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            inOrder.push_back({ cells[i], claimed[i] });
        return inOrder;
    }
    // Who names whom is asked where rowids collide alone.
    const Witness& witness = witnessOf();
    std::unordered_map<qint64, std::vector<size_t>> claims;
    claims.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        claims[claimed[i]].push_back(i);
    std::vector<Placed> kept;
    std::vector<Placed> moved;
    kept.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const qint64 rowid = claimed[i];
        const std::vector<size_t>& claimants = claims[rowid];
        if (claimants.size() == 1) {
            kept.push_back({ cells[i], rowid });
            continue;
        }
        if (claimants.front() != i)
            continue; // the group is placed at its first claimant
        const auto inOrder = [&](size_t at) {
            size_t before = at;
            while (before > 0 && claimed[before - 1] == rowid)
                --before;
            size_t after = at + 1;
            while (after < cells.size() && claimed[after] == rowid)
                ++after;
            return (before == 0 || claimed[before - 1] < rowid) && (after == cells.size() || claimed[after] > rowid);
        };
        const auto named = [&](size_t at) {
            std::optional<FilePages::Row> row = pages.row(cells[at]);
            if (!row)
                return false;
            row->rowid = rowid;
            return witness.says(keysOf(*row)) == Witness::Says::Named;
        };
        auto keeper = std::find_if(claimants.begin(), claimants.end(), named);
        if (keeper == claimants.end())
            keeper = std::find_if(claimants.begin(), claimants.end(), inOrder);
        if (keeper == claimants.end())
            keeper = claimants.begin();
        kept.push_back({ cells[*keeper], rowid });
        std::vector<size_t> others;
        for (size_t at : claimants) {
            if (at == *keeper)
                continue;
            const bool copy = sameRow(pages, cells[*keeper], cells[at])
                || std::any_of(
                    others.begin(), others.end(), [&](size_t o) { return sameRow(pages, cells[o], cells[at]); });
            if (copy)
                continue;
            others.push_back(at);
            // Under the rowid the witness names it under, where no cell
            // claims that one; else under a new one.
            std::optional<qint64> to;
            if (const std::optional<FilePages::Row> row = pages.row(cells[at]))
                if (const std::optional<qint64> where = witness.elsewhere(keysOf(*row));
                    where && !claims.contains(*where)) {
                    to = *where;
                    claims[*where].push_back(at);
                }
            (to ? kept : moved).push_back({ cells[at], to });
        }
    }
    std::sort(kept.begin(), kept.end(), [](const Placed& a, const Placed& b) { return *a.rowid < *b.rowid; });
    kept.insert(kept.end(), moved.begin(), moved.end());
    return kept;
}

// Inserts the placed rows into the table, each on its own: its rowid kept,
// checked as the table declares it; one the table refuses is left out. A
// table filled anew has its unique indexes made before (each row checked
// against them), the others after; one the engine filled has them all. In
// one transaction.
Kept insertRows(sqlite3* handle, const FilePages& pages, const TableInfo& info, const std::vector<Placed>& rows,
    const QList<SchemaEntry>& entries, bool filled)
{
    Kept out;
    WorkTransaction t(handle);
    if (!filled)
        for (const SchemaEntry& entry : entries)
            if (isMadeIndexOf(entry, info.name) && isUniqueIndex(entry))
                create(handle, entry);

    // A statement per number of values a record holds: the columns added
    // after it was written take their defaults.
    std::map<int, std::unique_ptr<Statement>> inserts;
    const auto insertFor = [&](int values) -> Statement& {
        auto& statement = inserts[values];
        if (!statement) {
            QStringList columns { QStringLiteral("rowid") };
            QStringList marks { QStringLiteral("?") };
            for (int c = 0; c < values; ++c)
                if (c != info.shape.rowidAlias) {
                    columns << db::ident(info.columns.at(c));
                    marks << QStringLiteral("?");
                }
            statement = std::make_unique<Statement>(handle,
                QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                    .arg(db::ident(info.name), columns.join(QStringLiteral(", ")), marks.join(u',')));
        }
        return *statement;
    };

    quint32 at = 0;
    QByteArray page;
    for (const Placed& placed : rows) {
        if (placed.cell.page != at) {
            at = placed.cell.page;
            page = pages.page(at);
        }
        const std::optional<FilePages::Row> row = pages.row(page, placed.cell);
        if (!row)
            continue;
        QStringList emptied;
        bool keyLost = false;
        // A text the program would not have written: bytes damaged inside it.
        bool damaged = false;
        for (qsizetype c = 0; c < row->values.size(); ++c) {
            const RecordValue& value = row->values.at(c);
            if (value.lost) {
                emptied << info.columns.at(c);
                keyLost = keyLost || info.key.at(c);
            } else if (value.type == RecordValue::Type::Text && pages.encoding() == 1
                && !QByteArrayView(value.bytes).isValidUtf8()) {
                damaged = true;
            }
        }
        if (keyLost) {
            out.refused.push_back(placed.rowid.value_or(placed.cell.rowid));
            continue;
        }
        Statement& insert = insertFor(int(row->values.size()));
        sqlite3_reset(*insert);
        if (placed.rowid)
            sqlite3_bind_int64(*insert, 1, *placed.rowid);
        else
            sqlite3_bind_null(*insert, 1);
        int parameter = 2;
        for (qsizetype c = 0; c < row->values.size(); ++c)
            if (c != info.shape.rowidAlias)
                bindValue(*insert, parameter++, row->values.at(c), pages.encoding());
        const int rc = insert.step();
        if (rc == SQLITE_DONE) {
            ++out.rows;
            const bool renumbered = !placed.rowid || *placed.rowid != placed.cell.rowid;
            if (emptied.isEmpty() && !damaged && !renumbered)
                continue;
            // The row named by its key where it has one, else by its place.
            const RecordValue* name = info.nameColumn >= 0 && info.nameColumn < row->values.size()
                ? &row->values.at(info.nameColumn)
                : nullptr;
            const qint64 rowid = sqlite3_last_insert_rowid(handle);
            const QString key = name && !name->lost && name->type == RecordValue::Type::Text
                ? QStringLiteral("“%1”").arg(textOf(*name, pages.encoding()))
                : QStringLiteral("第%1行").arg(rowid);
            if (renumbered)
                out.renumbered.insert(rowid, key);
            if (!emptied.isEmpty())
                out.emptied[emptied].insert(rowid, key);
            if (damaged)
                out.damaged.insert(rowid, key);
            continue;
        }
        // A row of a table the engine filled whose rowid another holds:
        // a copy of a row kept, or one the filled rows hold already.
        if (filled && (rc & 0xff) == SQLITE_CONSTRAINT)
            continue;
        const int primary = rc & 0xff;
        if (primary != SQLITE_CONSTRAINT && primary != SQLITE_TOOBIG && primary != SQLITE_MISMATCH
            && primary != SQLITE_RANGE)
            insert.fail(rc);
        out.refused.push_back(placed.rowid.value_or(placed.cell.rowid));
    }
    inserts.clear();
    if (!filled)
        for (const SchemaEntry& entry : entries)
            if (isMadeIndexOf(entry, info.name) && !isUniqueIndex(entry))
                create(handle, entry);
    t.commit();
    return out;
}

// ----------------------------------------------------------------------------

// A table's part in the rebuild and what it came to.
struct TableState {
    TableInfo info;
    bool byEngine = false;
    std::optional<qint64> held {}; // rows its pages held; none where none tells
    qint64 kept = 0;
    qint64 read = 0; // rows read by its pages, of its tree and of leaves no tree reaches
    // Rows named as kept renumbered, with values emptied or damaged, or
    // possibly not the latest, by their rowids: one left out later is
    // counted lost instead.
    QMap<qint64, QString> renumbered {};
    QMap<QStringList, QMap<qint64, QString>> emptied {};
    QMap<qint64, QString> damaged {};
    QMap<qint64, QString> stale {};
    QMap<QString, qint64> leftOut {}; // rows whose referenced row was not there, per table referred to
    QStringList putBack {}; // the keys of rows put back as others name them
    std::vector<qint64> refused {}; // Kept::refused
    bool judged = false; // its indexes are judged again on the rows it holds at the end
};

// What the rebuilt file's check finds of one table: empty when sound.
QStringList checkOf(sqlite3* handle, const QString& table)
{
    const QStringList found = db::textsOn(handle, QStringLiteral("PRAGMA main.quick_check(%1)").arg(db::ident(table)));
    return found == QStringList { QStringLiteral("ok") } ? QStringList() : found;
}

// Empties a table of the rebuilt file and drops the indexes made of it,
// for its rows to go in anew.
void emptyTable(sqlite3* handle, const TableInfo& info, const QList<SchemaEntry>& entries)
{
    WorkTransaction t(handle);
    for (const SchemaEntry& entry : entries)
        if (isMadeIndexOf(entry, info.name))
            db::execOn(handle, QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(db::ident(entry.name)));
    db::execOn(handle, QStringLiteral("DELETE FROM main.%1").arg(db::ident(info.name)));
    t.commit();
}

// The rows that name a row that is not there, by the engine's foreign-key
// check: the row, the table it names and which of its keys names it.
struct Unreferred {
    QString table;
    qint64 rowid = 0;
    QString referred;
    int key = 0;
};

std::vector<Unreferred> unreferred(sqlite3* handle)
{
    std::vector<Unreferred> found;
    Statement check(handle, QStringLiteral("PRAGMA main.foreign_key_check"));
    int rc;
    while ((rc = check.step()) == SQLITE_ROW)
        found.push_back(
            { check.text(0), sqlite3_column_int64(*check, 1), check.text(2), sqlite3_column_int(*check, 3) });
    if (rc != SQLITE_DONE)
        check.fail(rc);
    return found;
}

// Leaves out the rows of `found`, each once, counted against its table.
void leaveOut(sqlite3* handle, const std::vector<Unreferred>& found, QHash<QString, TableState*>& byName)
{
    WorkTransaction t(handle);
    QSet<QPair<QString, qint64>> gone;
    std::map<QString, std::unique_ptr<Statement>> removes;
    for (const Unreferred& row : found) {
        if (gone.contains({ row.table.toLower(), row.rowid }))
            continue;
        gone.insert({ row.table.toLower(), row.rowid });
        std::unique_ptr<Statement>& remove = removes[row.table];
        if (!remove)
            remove = std::make_unique<Statement>(
                handle, QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(db::ident(row.table)));
        sqlite3_reset(**remove);
        sqlite3_bind_int64(**remove, 1, row.rowid);
        if (const int rc = remove->step(); rc != SQLITE_DONE)
            remove->fail(rc);
        if (TableState* state = byName.value(row.table.toLower())) {
            --state->kept;
            ++state->leftOut[row.referred];
            state->damaged.remove(row.rowid);
            state->renumbered.remove(row.rowid);
            state->stale.remove(row.rowid);
            for (auto it = state->emptied.begin(); it != state->emptied.end();)
                it = it->remove(row.rowid) && it->isEmpty() ? state->emptied.erase(it) : std::next(it);
        }
    }
    t.commit();
}

// The goods records, which document lines, product rows, stock rows and
// components name by their codes: where one was lost, it is put back under
// its code rather than all the rows that name it left out.
const QString Goods = QStringLiteral("货品资料");
const QString GoodsCode = QStringLiteral("货品编码");
const QString GoodsName = QStringLiteral("品名规格");
const QString LostGoodsName = QStringLiteral("（资料已丢失）");

// A text as the file's encoding holds it (FilePages::encoding()).
QByteArray textIn(const QString& text, int encoding)
{
    if (encoding == 1)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        out.append(encoding == 2 ? low : high).append(encoding == 2 ? high : low);
    }
    return out;
}

// Puts back the goods records that the rows of `naming` name where there
// is evidence that the record existed: a readable index of the goods' key
// holds the code (its rowid is then the record's), or a stock row or a
// component names it, or rows of two documents do (document lines and
// product rows). A code one document alone names is that document's
// damage: its rows are left out. Each code once (codes compare as the key
// column does), "（资料已丢失）" as its name, its total stock and average
// cost recomputed from the documents as the posting engine does. Returns
// the codes put back.
QStringList putBackGoods(
    sqlite3* handle, const Ownership& owners, int encoding, TableState& goods, const std::vector<Unreferred>& naming)
{
    // Per relation (a table's reference), the statement that reads a row's
    // code and, of a document's row, its document: none where the relation
    // names no column.
    std::map<std::pair<QString, int>, std::unique_ptr<Statement>> codeOf;
    const auto reading = [&](const Unreferred& row) -> Statement* {
        auto [at, added] = codeOf.try_emplace({ row.table, row.key });
        if (added) {
            Statement column(handle,
                QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(?, 'main') WHERE id = %1").arg(row.key));
            column.bind(1, row.table);
            if (column.step() == SQLITE_ROW) {
                const bool document = !db::textsOn(
                    handle, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = '单号'"), row.table)
                                           .isEmpty();
                at->second = std::make_unique<Statement>(handle,
                    QStringLiteral("SELECT %1, %2 FROM main.%3 WHERE rowid = ?")
                        .arg(db::ident(column.text(0)), document ? QStringLiteral("单号") : QStringLiteral("NULL"),
                            db::ident(row.table)));
            }
        }
        return at->second.get();
    };
    struct Named {
        QString code;
        bool byRecord = false; // a row of no document names it
        QSet<QString> documents;
    };
    QMap<QString, Named> codes;
    for (const Unreferred& row : naming) {
        Statement* value = reading(row);
        if (!value)
            continue;
        sqlite3_reset(**value);
        sqlite3_bind_int64(**value, 1, row.rowid);
        if (value->step() != SQLITE_ROW || sqlite3_column_type(**value, 0) != SQLITE_TEXT)
            continue;
        const QString code = value->text(0);
        Named& named = codes[engine::sameKey(code)];
        if (named.code.isEmpty())
            named.code = code;
        if (sqlite3_column_type(**value, 1) == SQLITE_NULL)
            named.byRecord = true;
        else
            named.documents.insert(engine::sameKey(value->text(1)));
    }
    // The readable indexes of the code alone, by the hash of a key.
    const int key = int(goods.info.columns.indexOf(GoodsCode));
    std::unordered_map<quint64, qint64> byKey;
    const Witness& witness = owners.witness(goods.info.tree);
    for (qsizetype i = 0; i < goods.info.judgedPositions.size(); ++i) {
        using Verdict = IndexJudgement::Verdict;
        const Verdict verdict = witness.judged().at(size_t(i)).verdict;
        if (goods.info.judgedPositions.at(i) != QList<int> { key }
            || (verdict != Verdict::Witness && verdict != Verdict::Stale))
            continue;
        for (const FilePages::IndexKey& entry : *witness.entries(size_t(i)))
            byKey.emplace(entry.hash, entry.rowid);
    }

    QStringList back;
    std::vector<qint64> rowids; // of the codes put back
    WorkTransaction t(handle);
    Statement insert(handle,
        QStringLiteral("INSERT INTO main.%1 (rowid, %2, %3) VALUES (?, ?, ?)")
            .arg(db::ident(Goods), db::ident(GoodsCode), db::ident(GoodsName)));
    Statement taken(handle, QStringLiteral("SELECT 1 FROM main.%1 WHERE rowid = ?").arg(db::ident(Goods)));
    const QByteArray name = LostGoodsName.toUtf8();
    sqlite3_bind_text(*insert, 3, name.constData(), int(name.size()), SQLITE_STATIC);
    for (const Named& named : std::as_const(codes)) {
        FilePages::Row row;
        row.values << RecordValue { .type = RecordValue::Type::Text, .bytes = textIn(named.code, encoding) };
        const auto indexed = byKey.find(FilePages::keyHash(row, { 0 }));
        if (indexed == byKey.end() && !named.byRecord && named.documents.size() < 2)
            continue;
        sqlite3_reset(*insert);
        // Under its own rowid, or a new one where another row holds it now.
        bool itsOwn = false;
        if (indexed != byKey.end()) {
            sqlite3_reset(*taken);
            sqlite3_bind_int64(*taken, 1, indexed->second);
            itsOwn = taken.step() != SQLITE_ROW;
        }
        if (itsOwn)
            sqlite3_bind_int64(*insert, 1, indexed->second);
        else
            sqlite3_bind_null(*insert, 1);
        insert.bind(2, named.code);
        if (const int rc = insert.step(); rc != SQLITE_DONE) {
            if ((rc & 0xff) != SQLITE_CONSTRAINT)
                insert.fail(rc);
            continue;
        }
        rowids.push_back(sqlite3_last_insert_rowid(handle));
        ++goods.kept;
        back << named.code;
    }
    Statement figures(handle,
        QStringLiteral("UPDATE main.%1 SET 总库存量 = ?, 库存均价 = coalesce(?, 库存均价) WHERE rowid = ?")
            .arg(db::ident(Goods)));
    const std::vector<engine::GoodsFigures> all = engine::goodsFiguresOn(handle, back);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::optional<double> average = all[i].averageCost();
        sqlite3_reset(*figures);
        sqlite3_bind_double(*figures, 1, all[i].quantity);
        if (average)
            sqlite3_bind_double(*figures, 2, *average);
        else
            sqlite3_bind_null(*figures, 2);
        sqlite3_bind_int64(*figures, 3, rowids[i]);
        if (const int rc = figures.step(); rc != SQLITE_DONE)
            figures.fail(rc);
    }
    t.commit();
    return back;
}

// Leaves out, table by table, the rows that name a row that is not there,
// until none does (the engine's foreign-key check); where goods records
// were lost, once nothing else is left to leave out, those the rows still
// name are put back (putBackGoods) and the rest left out.
void settleReferences(sqlite3* handle, const Ownership& owners, int encoding, QHash<QString, TableState*>& byName)
{
    TableState* goods = byName.value(Goods.toLower());
    bool goodsPutBack = !goods || (goods->held && *goods->held <= goods->kept);
    for (;;) {
        std::vector<Unreferred> found = unreferred(handle);
        if (found.empty())
            return;
        std::vector<Unreferred> naming;
        if (!goodsPutBack) {
            const auto namesGoods
                = [](const Unreferred& row) { return row.referred.compare(Goods, Qt::CaseInsensitive) == 0; };
            std::copy_if(found.begin(), found.end(), std::back_inserter(naming), namesGoods);
            found.erase(std::remove_if(found.begin(), found.end(), namesGoods), found.end());
        }
        if (!found.empty()) {
            leaveOut(handle, found, byName);
            continue;
        }
        goods->putBack = putBackGoods(handle, owners, encoding, *goods, naming);
        goodsPutBack = true;
    }
}

} // namespace

DbError wrongFile(const QString& findings)
{
    return DbError(
        QStringLiteral("数据库文件有错误：\n%1\n\n请用“数据恢复”从备份中恢复数据。").arg(findings), SQLITE_CORRUPT);
}

DbError unreadableMaster()
{
    return wrongFile(QStringLiteral("数据库的表目录已损坏，读不出表和索引的定义，数据库没有改动。"));
}

void create(sqlite3* handle, const SchemaEntry& entry)
{
    const int rc = sqlite3_exec(handle, entry.sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_ERROR)
        throw unreadableMaster();
    if (rc != SQLITE_OK)
        db::failOn(handle, rc);
}

WorkTransaction::WorkTransaction(sqlite3* handle)
    : m_handle(handle)
{
    db::execOn(handle, QStringLiteral("BEGIN"));
}

WorkTransaction::~WorkTransaction()
{
    if (m_open)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WorkTransaction::commit()
{
    db::execOn(m_handle, QStringLiteral("COMMIT"));
    m_open = false;
}

void registerRepairFunctions(sqlite3* handle)
{
    constexpr int Flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const int rc : {
             sqlite3_create_function_v2(
                 handle, "vrmx_rowsum", -1, Flags, nullptr, nullptr, rowSumStep, rowSumFinal, nullptr),
             sqlite3_create_function_v2(
                 handle, "vrmx_keyhash", -1, Flags, nullptr, keyHashOf, nullptr, nullptr, nullptr),
             sqlite3_create_function_v2(handle, "vrmx_badtext", -1, Flags, nullptr, badText, nullptr, nullptr, nullptr),
         })
        if (rc != SQLITE_OK)
            db::failOn(handle, rc);
}

bool anyBadText(sqlite3* handle)
{
    registerRepairFunctions(handle);
    const QStringList tables = db::textsOn(handle,
        QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (const QString& table : tables) {
        const QStringList columns
            = db::textsOn(handle, QStringLiteral("SELECT name FROM pragma_table_info(?)"), table);
        if (columns.isEmpty())
            continue;
        QStringList quoted;
        for (const QString& column : columns)
            quoted << db::ident(column);
        if (!db::textsOn(handle,
                QStringLiteral("SELECT 1 FROM main.%1 WHERE vrmx_badtext(%2) LIMIT 1")
                    .arg(db::ident(table), quoted.join(QStringLiteral(", "))))
                 .isEmpty())
            return true;
    }
    return false;
}

MasterTable schemaByEngine(sqlite3* handle)
{
    Statement s(
        handle, QStringLiteral("SELECT type, name, tbl_name, sql, rootpage FROM damaged.sqlite_master ORDER BY rowid"));
    MasterTable out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.entries << SchemaEntry { s.text(0), s.text(1), s.text(2), s.text(3), quint32(sqlite3_column_int64(*s, 4)) };
    if (rc != SQLITE_DONE)
        s.fail(rc);
    return out;
}

MasterTable schemaByPages(const FilePages& pages)
{
    const TableWalk walk = pages.walkTable(1, masterShape());
    const FilePages::MasterPages& own = pages.masterPages();
    // The cells of its own leaves, those its tree reaches in its order and
    // those it no longer reaches after them; a cell read twice (a leaf
    // written over by a copy of another) counts once.
    const std::set<quint32> ofMaster(own.pages.begin(), own.pages.end());
    std::vector<TableCell> cells;
    for (const TableCell& cell : walk.cells)
        if (ofMaster.contains(cell.page))
            cells.push_back(cell);
    for (quint32 leaf : own.unreached) {
        const std::vector<TableCell> found = pages.leafCells(leaf, masterShape());
        cells.insert(cells.end(), found.begin(), found.end());
    }
    std::set<qint64> seen;
    MasterTable out;
    for (const TableCell& cell : cells) {
        const std::optional<FilePages::Row> row = pages.row(cell);
        if (!row || row->anyLost || !pages.isDefinition(*row) || !seen.insert(cell.rowid).second)
            continue;
        const auto text = [&](int c) { return textOf(row->values.at(c), pages.encoding()); };
        const qint64 root = row->values.at(3).integer;
        if (root < 0 || root > std::numeric_limits<quint32>::max())
            continue;
        out.entries << SchemaEntry { text(0), text(1), text(2), text(4), quint32(root) };
    }
    // Its tree read whole, reaching nothing else and all of its leaves:
    // how many cells did not read is known.
    const bool complete = walk.complete && !own.foreign && own.unreached.empty();
    out.whole = complete && walk.held == qint64(out.entries.size());
    out.unread = complete ? std::optional<qint64>(walk.held - qint64(out.entries.size())) : std::nullopt;
    out.strayed = own.foreign || !own.unreached.empty();
    return out;
}

QList<RepairOutcome::Loss> rebuildTables(sqlite3* out, sqlite3* damaged, FilePages& pages,
    const QList<SchemaEntry>& entries, const std::function<void()>& tableDone)
{
    std::vector<TableState> states;
    for (qsizetype e = 0; e < entries.size(); ++e)
        if (isDataTable(entries.at(e))) {
            states.push_back(TableState { .info = infoOf(out, entries.at(e)) });
            states.back().info.tree = int(e);
        }
    QHash<QString, TableState*> byName;
    for (TableState& state : states)
        byName.insert(state.info.name.toLower(), &state);

    // Each page given to one tree; the indexes that may judge each table's
    // rows: of its columns alone and of every row. The rebuilt file has none
    // made by a statement yet: they are made for a moment to be described.
    QHash<QString, QList<Index>> described;
    {
        WorkTransaction forAMoment(out);
        for (const SchemaEntry& entry : entries)
            if (entry.type == QLatin1String("index") && !entry.sql.isEmpty())
                sqlite3_exec(out, entry.sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        for (const TableState& state : states)
            described.insert(state.info.name.toLower(), indexesOf(out, state.info.name));
    }
    std::vector<Ownership::Table> tables;
    for (TableState& state : states) {
        Ownership::Table table { state.info.tree, state.info.shape, {},
            !schema::workTableNames().contains(state.info.name, Qt::CaseInsensitive) };
        for (const Index& index : described.value(state.info.name.toLower())) {
            if (!index.plain)
                continue;
            const auto entry = std::find_if(entries.begin(), entries.end(), [&](const SchemaEntry& e) {
                return isIndexOf(e, state.info.name) && e.name.compare(index.name, Qt::CaseInsensitive) == 0;
            });
            if (entry == entries.end())
                continue;
            QList<int> positions = index.positions;
            QStringList columns;
            for (int& p : positions) {
                if (p == state.info.shape.rowidAlias)
                    p = -1;
                columns << (p < 0 ? QStringLiteral("rowid") : db::ident(state.info.columns.at(p)));
            }
            table.indexes.append({ int(entry - entries.begin()), positions });
            state.info.judgedPositions << positions;
            state.info.judgedKeys << QStringLiteral("vrmx_keyhash(%1)").arg(columns.join(QStringLiteral(", ")));
        }
        tables.push_back(std::move(table));
    }
    Ownership owners(pages, entries, std::move(tables));

    // The engine's copy where the table's tree is its own and reads whole.
    std::vector<TableState*> toRead;
    for (TableState& state : states) {
        std::optional<Copied> copied;
        if (damaged && state.info.root != 0 && !owners.conflicted(state.info.tree))
            copied = copyByEngine(damaged, out, state.info, entries);
        if (copied) {
            state.byEngine = true;
            state.kept = copied->rows;
            state.read = copied->rows;
            state.judged = copied->disagreed;
            state.damaged = copied->damaged;
            tableDone();
        } else {
            toRead.push_back(&state);
        }
    }

    // The leaves no tree reaches, each to one table that lacks rows: one
    // read by its pages, or one whose indexes name rows its tree lacks.
    {
        std::vector<int> wanting;
        for (const TableState* state : toRead)
            wanting.push_back(state->info.tree);
        for (const TableState& state : states)
            if (state.byEngine && state.judged
                && !owners.judge(state.info.tree, rowKeysOf(out, state.info)).staleEntries().empty())
                wanting.push_back(state.info.tree);
        owners.placeLeaves(wanting);
    }
    for (TableState& state : states)
        if (state.byEngine && !owners.found(state.info.tree).empty()) {
            const std::vector<TableCell>& found = owners.found(state.info.tree);
            std::vector<Placed> rows;
            for (const TableCell& cell : found)
                rows.push_back({ cell, cell.rowid });
            const Kept kept = insertRows(out, pages, state.info, rows, entries, true);
            state.kept += kept.rows;
            state.read += qint64(found.size());
            state.damaged.insert(kept.damaged);
            state.emptied.insert(kept.emptied);
            state.refused.insert(state.refused.end(), kept.refused.begin(), kept.refused.end());
            state.judged = true;
        }

    // The others by their pages; a table the engine copied whole that does
    // not pass the rebuilt file's check goes the same way.
    for (int round = 0; round < 2; ++round) {
        for (TableState* state : toRead) {
            const int tree = state->info.tree;
            // A table whose root no cell names (its walk one gap) has its
            // rows found in the pages; but the program fills TEMP copies of
            // its work tables alone, and the file's own hold no rows.
            const bool workTable
                = state->info.root == 0 && schema::workTableNames().contains(state->info.name, Qt::CaseInsensitive);
            std::vector<TableCell> cells;
            if (!workTable && !state->info.withoutRowid) {
                cells = owners.walk(tree).cells;
                const std::vector<TableCell>& found = owners.found(tree);
                cells.insert(cells.end(), found.begin(), found.end());
            }
            const std::vector<Placed> placed = placeRows(
                pages, cells, [&]() -> const Witness& { return owners.witness(tree); },
                [&](const FilePages::Row& row) { return owners.keysOf(tree, row); });
            const Kept kept = insertRows(out, pages, state->info, placed, entries, false);
            state->kept = kept.rows;
            state->read = qint64(cells.size());
            state->renumbered = kept.renumbered;
            state->emptied = kept.emptied;
            state->damaged = kept.damaged;
            state->refused = kept.refused;
            state->judged = !workTable;
            tableDone();
        }
        if (db::textsOn(out, QStringLiteral("PRAGMA main.quick_check")) == QStringList { QStringLiteral("ok") })
            break;
        toRead.clear();
        for (TableState& state : states)
            if (state.byEngine && !checkOf(out, state.info.name).isEmpty()) {
                emptyTable(out, state.info, entries);
                state.byEngine = false;
                toRead.push_back(&state);
            }
        if (toRead.empty() || round == 1) {
            const QStringList wrong = db::textsOn(out, QStringLiteral("PRAGMA main.quick_check"));
            throw wrongFile(
                QStringLiteral("读出的记录没有通过核对，数据库没有改动：\n重建的数据库文件没有通过完整性检查（%1项）")
                    .arg(wrong.size()));
        }
    }

    // What each table's pages held, by its indexes judged on the rows it
    // holds now: a row whose rowid was damaged into one no row holds gets
    // its own back; an index that reads and mostly agrees counts the rows
    // lost in the tree's gaps, and the rows it disagrees with are named;
    // else its tree's leaves count them where it reads whole, or the rows
    // read where no page was lost beyond telling; else nothing tells.
    for (TableState& state : states) {
        const int tree = state.info.tree;
        if (!state.judged) {
            state.held = state.read;
            continue;
        }
        static const TableWalk none;
        const TableWalk& walk = state.byEngine ? none : owners.walk(tree);
        // The rows refused are lost, and counted so: not the index's word.
        QList<TableWalk::Gap> gaps = walk.gaps;
        for (qint64 rowid : state.refused)
            gaps << TableWalk::Gap { rowid - 1, rowid };
        // An engine's copy judged for the leaves no tree reaches stands
        // where none were added since.
        const Witness& witness = state.byEngine && owners.found(tree).empty()
            ? owners.witness(tree)
            : owners.judge(tree, rowKeysOf(out, state.info), gaps);
        state.renumbered.insert(moveBack(out, state.info, witness.moves()));
        if (std::optional<std::vector<qint64>> lost = witness.lostInGaps()) {
            // The rows kept, and those an index names in the gaps or that
            // the table refused.
            lost->insert(lost->end(), state.refused.begin(), state.refused.end());
            std::sort(lost->begin(), lost->end());
            state.held = state.kept + qint64(std::unique(lost->begin(), lost->end()) - lost->begin());
        } else if (state.byEngine)
            state.held = state.read;
        else if (walk.complete)
            state.held = walk.held + qint64(owners.found(tree).size());
        else if (!walk.foreign && !owners.anyLost())
            state.held = state.read;
        // The rows the index and the tree disagree on, and those of a leaf
        // that stands outside its parent's bounds: either side may be stale.
        std::vector<qint64> staleRows = witness.staleRows();
        staleRows.insert(staleRows.end(), walk.misplacedRows.begin(), walk.misplacedRows.end());
        if (!staleRows.empty()) {
            const QString name = state.info.nameColumn >= 0 ? db::ident(state.info.columns.at(state.info.nameColumn))
                                                            : QStringLiteral("NULL");
            Statement read(
                out, QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid = ?").arg(name, db::ident(state.info.name)));
            for (qint64 rowid : staleRows) {
                // Named once: a row renumbered or damaged is named so.
                if (state.renumbered.contains(rowid) || state.damaged.contains(rowid))
                    continue;
                sqlite3_reset(*read);
                sqlite3_bind_int64(*read, 1, rowid);
                if (read.step() == SQLITE_ROW)
                    state.stale.insert(rowid,
                        sqlite3_column_type(*read, 0) == SQLITE_TEXT ? QStringLiteral("“%1”").arg(read.text(0))
                                                                     : QStringLiteral("第%1行").arg(rowid));
            }
        }
        // An entry under a rowid the table holds is that row's, named above.
        for (qint64 rowid : witness.staleEntries())
            if (!state.stale.contains(rowid) && !state.renumbered.contains(rowid) && !state.damaged.contains(rowid))
                state.stale.insert(rowid, QStringLiteral("第%1行").arg(rowid));
    }

    settleReferences(out, owners, pages.encoding(), byName);

    // What each table lost, told in its order.
    QList<RepairOutcome::Loss> losses;
    using Kind = RepairOutcome::Loss::Kind;
    const auto lostRows = [](const TableState& s) { return !s.held || *s.held > s.kept; };
    for (const TableState& state : states) {
        const QString& table = state.info.name;
        qint64 referencesLost = 0;
        QList<RepairOutcome::Loss> referred;
        for (auto it = state.leftOut.cbegin(); it != state.leftOut.cend(); ++it) {
            // A row whose referenced row was lost, or whose own reference
            // was damaged (the table referred to lost nothing).
            const TableState* other = byName.value(it.key().toLower());
            if (other && other != &state && lostRows(*other)) {
                referred << RepairOutcome::Loss {
                    .table = table, .rows = *it, .kind = Kind::LostReference, .referred = other->info.name
                };
                referencesLost += *it;
            }
        }
        if (!state.held)
            losses << RepairOutcome::Loss { .table = table, .rows = -1 };
        else if (*state.held - state.kept - referencesLost > 0)
            losses << RepairOutcome::Loss { .table = table, .rows = *state.held - state.kept - referencesLost };
        losses << referred;
        if (!state.putBack.isEmpty()) {
            QStringList keys = state.putBack;
            keys.sort();
            losses << RepairOutcome::Loss { .table = table, .rows = keys.size(), .kind = Kind::PutBack, .keys = keys };
        }
        const auto named = [&](const QMap<qint64, QString>& rows, Kind kind, const QStringList& columns = {}) {
            if (!rows.isEmpty())
                losses << RepairOutcome::Loss {
                    .table = table, .rows = qint64(rows.size()), .kind = kind, .columns = columns, .keys = rows.values()
                };
        };
        named(state.renumbered, Kind::Renumbered);
        for (auto it = state.emptied.cbegin(); it != state.emptied.cend(); ++it)
            named(*it, Kind::Emptied, it.key());
        named(state.damaged, Kind::Damaged);
        named(state.stale, Kind::Stale);
    }
    return losses;
}

} // namespace vrmx::maint
