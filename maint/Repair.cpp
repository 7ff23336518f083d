#include "maint/Repair.h"

#include "core/Database.h"
#include "core/DescriptorDatabase.h"
#include "core/FileErrors.h"
#include "core/WholeFile.h"
#include "maint/Connection.h"
#include "maint/DatabaseFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx::maint {

namespace {

std::function<void(RepairStep)>& repairHook()
{
    static std::function<void(RepairStep)> hook;
    return hook;
}

void reached(RepairStep step)
{
    if (repairHook())
        repairHook()(step);
}

const QString Title = QStringLiteral("修复");

// What the tool says of a file it does not rebuild, or cannot: as the file
// check has always said it, with the advice to restore the backup.
DbError wrongFile(const QString& findings)
{
    return DbError(
        QStringLiteral("数据库文件有错误：\n%1\n\n请用“数据恢复”从备份中恢复数据。").arg(findings), SQLITE_CORRUPT);
}

DbError unreadableMaster()
{
    return wrongFile(QStringLiteral("数据库的表目录已损坏，读不出表和索引的定义，数据库没有改动。"));
}

// The engine met a damaged page.
bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// A page that cannot be read: damaged, or a read the disk refused.
bool isUnreadable(int code)
{
    return isDamage(code) || (code & 0xff) == SQLITE_IOERR;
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

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

// What the checks find wrong with the rebuilt file, in Chinese: the
// integrity check's findings are the engine's English, told by their number.
// The check leaves out what it would find by looking each row up in each
// index (quick_check): every index of the rebuilt file was made from its
// table here, or matched against it by the sums of its entries (copyTable).
QStringList findingsOf(sqlite3* handle)
{
    QStringList out;
    const QStringList integrity = db::textsOn(handle, QStringLiteral("PRAGMA quick_check"));
    if (integrity != QStringList { QStringLiteral("ok") })
        out << QStringLiteral("重建的数据库文件没有通过完整性检查（%1项）").arg(integrity.size());
    out << foreignKeyFindings(handle);
    return out;
}

QString lossLines(const QList<RepairOutcome::Loss>& losses)
{
    QStringList lines;
    for (const RepairOutcome::Loss& loss : losses)
        lines << (loss.rows < 0 ? QStringLiteral("表“%1”有部分记录无法读出").arg(loss.table)
                                : QStringLiteral("表“%1”有%2条记录无法读出").arg(loss.table).arg(loss.rows));
    return lines.join(u'\n');
}

// Keys in the order of unsigned numbers, so that distances between any two
// of them are counted without overflow.
quint64 ordered(qint64 key)
{
    return quint64(key) ^ (quint64(1) << 63);
}

qint64 keyOf(quint64 ordered)
{
    return qint64(ordered ^ (quint64(1) << 63));
}

// The first rowid past `failed`, where a seek into the table failed, from
// which a seek works again: probed at distances 1, 2, 4, … and then narrowed
// by halves, some hundred seeks at most. None when no seek up to the largest
// rowid works.
std::optional<qint64> firstSeekable(qint64 failed, const std::function<bool(qint64)>& seeks)
{
    const quint64 start = ordered(failed);
    const quint64 room = ordered(std::numeric_limits<qint64>::max()) - start;
    if (room == 0)
        return std::nullopt;
    quint64 lo = start;
    quint64 hi = start;
    for (quint64 distance = 1;; distance = distance > room / 2 ? room : distance * 2) {
        hi = start + distance;
        if (seeks(keyOf(hi)))
            break;
        if (distance == room)
            return std::nullopt;
        lo = hi;
    }
    while (hi - lo > 1) {
        const quint64 mid = lo + (hi - lo) / 2;
        (seeks(keyOf(mid)) ? hi : lo) = mid;
    }
    return keyOf(hi);
}

// A table's rows as the rebuild met them.
struct TableRows {
    qint64 read = 0; // rows read from the damaged file
    qint64 kept = 0; // of those, rows the rebuilt table took
    bool unreadable = false; // a page of the table could not be read
};

// Binds column `c` of the row `from` stands on to parameter c + 1 of `to`,
// its text or bytes without a copy: `to` runs before `from` steps on.
void bindColumn(sqlite3_stmt* to, sqlite3_stmt* from, int c)
{
    switch (sqlite3_column_type(from, c)) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(to, c + 1, sqlite3_column_int64(from, c));
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(to, c + 1, sqlite3_column_double(from, c));
        break;
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(from, c);
        sqlite3_bind_text(to, c + 1, reinterpret_cast<const char*>(text), sqlite3_column_bytes(from, c), SQLITE_STATIC);
        break;
    }
    case SQLITE_BLOB:
        sqlite3_bind_blob(to, c + 1, sqlite3_column_blob(from, c), sqlite3_column_bytes(from, c), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(to, c + 1);
    }
}

// Copies the rows of `table` that can be read from `from` into the same table
// of `to`, by the table itself, in rowid order: never through an index, which
// may be the damaged part. Where a page cannot be read, the reading goes on
// at the first rowid past the last one read whose seek works, so a damaged
// page costs its own rows alone. A row the rebuilt table refuses (a broken
// value against its constraints) is left out.
// The damaged file is read through a connection of its own: a page the
// engine cannot read ends the transaction of the connection that read it.
TableRows copyRows(sqlite3* from, sqlite3* to, const QString& table)
{
    QStringList columns { QStringLiteral("rowid") };
    for (const QString& column :
        db::textsOn(to, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), table))
        columns << db::ident(column);
    const QString list = columns.join(QStringLiteral(", "));
    Statement read(from,
        QStringLiteral("SELECT %1 FROM main.%2 NOT INDEXED WHERE rowid >= ? ORDER BY rowid")
            .arg(list, db::ident(table)));
    QStringList values;
    values.fill(QStringLiteral("?"), columns.size());
    Statement write(
        to, QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)").arg(db::ident(table), list, values.join(u',')));

    const auto seek = [&](qint64 rowid) {
        sqlite3_reset(*read);
        sqlite3_bind_int64(*read, 1, rowid);
        return read.step();
    };
    const auto seeks = [&](qint64 rowid) {
        const int rc = seek(rowid);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE && !isUnreadable(rc))
            read.fail(rc);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    TableRows rows;
    qint64 next = std::numeric_limits<qint64>::min();
    for (;;) {
        std::optional<qint64> last;
        int rc = seek(next);
        for (; rc == SQLITE_ROW; rc = read.step()) {
            last = sqlite3_column_int64(*read, 0);
            ++rows.read;
            for (int c = 0; c < columns.size(); ++c)
                bindColumn(*write, *read, c);
            const int written = write.step();
            sqlite3_reset(*write);
            if (written == SQLITE_DONE)
                ++rows.kept;
            else if ((written & 0xff) != SQLITE_CONSTRAINT)
                write.fail(written);
        }
        if (rc == SQLITE_DONE)
            return rows;
        if (!isUnreadable(rc))
            read.fail(rc);
        rows.unreadable = true;
        if (last == std::numeric_limits<qint64>::max())
            return rows;
        const std::optional<qint64> resume = firstSeekable(last ? *last + 1 : next, seeks);
        if (!resume)
            return rows;
        next = *resume;
    }
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// How many rows the b-tree from page `root` holds by what its pages in the
// raw file say: the cell counts of its leaves (and, for a table without
// rowid, of its inner pages too). None where a page on the way is not one of
// a b-tree, or leads where no page is.
std::optional<qint64> rowsByPages(int fd, quint32 root, int pageSize)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || pageSize <= 0)
        return std::nullopt;
    const qint64 pages = st.st_size / pageSize;
    QByteArray page(pageSize, Qt::Uninitialized);
    QSet<quint32> seen;
    std::vector<quint32> toRead { root };
    qint64 rows = 0;
    while (!toRead.empty()) {
        const quint32 number = toRead.back();
        toRead.pop_back();
        if (number == 0 || number > pages || seen.contains(number))
            return std::nullopt;
        seen.insert(number);
        if (::pread(fd, page.data(), size_t(pageSize), off_t(number - 1) * pageSize) != pageSize)
            return std::nullopt;
        const int head = number == 1 ? 100 : 0;
        const quint8 kind = quint8(page.at(head));
        const quint32 cells = bigEndian(page, head + 3, 2);
        constexpr quint8 TableLeaf = 13, IndexLeaf = 10, TableInner = 5, IndexInner = 2;
        if (kind == TableLeaf || kind == IndexLeaf || kind == IndexInner)
            rows += cells;
        if (kind == TableLeaf || kind == IndexLeaf)
            continue;
        if (kind != TableInner && kind != IndexInner)
            return std::nullopt;
        const qsizetype pointers = head + 12;
        if (pointers + 2 * qsizetype(cells) > pageSize)
            return std::nullopt;
        for (quint32 c = 0; c < cells; ++c) {
            const quint32 cell = bigEndian(page, pointers + 2 * c, 2);
            if (cell + 4 > quint32(pageSize))
                return std::nullopt;
            toRead.push_back(bigEndian(page, cell, 4));
        }
        toRead.push_back(bigEndian(page, head + 8, 4));
    }
    return rows;
}

// How many rows of a table the rebuild lost: those read and refused, and
// where a page could not be read, those its pages say were there beyond the
// rows kept; none where the pages cannot tell.
std::optional<qint64> lost(const TableRows& rows, std::optional<qint64> byPages)
{
    if (!rows.unreadable)
        return rows.read - rows.kept;
    if (!byPages || *byPages < rows.read)
        return std::nullopt;
    return *byPages - rows.kept;
}

struct SchemaEntry {
    QString type;
    QString name;
    QString table; // of an index or trigger; a table's own name
    QString sql;
    quint32 rootPage = 0;
};

QList<SchemaEntry> schemaOf(sqlite3* handle)
{
    Statement s(
        handle, QStringLiteral("SELECT type, name, tbl_name, sql, rootpage FROM damaged.sqlite_master ORDER BY rowid"));
    QList<SchemaEntry> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        const auto text = [&](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*s, column)));
        };
        out << SchemaEntry { text(0), text(1), text(2), text(3), quint32(sqlite3_column_int64(*s, 4)) };
    }
    if (rc != SQLITE_DONE)
        s.fail(rc);
    return out;
}

// The engine's own tables (sqlite_…) come with the objects that need them.
bool isDataTable(const SchemaEntry& entry)
{
    return entry.type == QLatin1String("table")
        && !entry.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// An object of the damaged schema made in the rebuilt file; a text the
// engine cannot take is a damaged master table.
void create(sqlite3* handle, const SchemaEntry& entry)
{
    const int rc = sqlite3_exec(handle, entry.sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_ERROR)
        throw unreadableMaster();
    if (rc != SQLITE_OK)
        db::failOn(handle, rc);
}

// An index named in the master table, made with its table's rows.
bool isIndexOf(const SchemaEntry& entry, const QString& table)
{
    return entry.type == QLatin1String("index") && !entry.sql.isEmpty()
        && entry.table.compare(table, Qt::CaseInsensitive) == 0;
}

// A value's part of a row's hash: its kind and its bytes, a number by its
// value (an integral REAL, which a record may hold as an integer, hashes as
// that integer).
quint64 valueHash(sqlite3_value* value)
{
    const auto mix = [](quint64 h, const void* bytes, size_t size) {
        // FNV-1a, 64 bits.
        for (size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<const unsigned char*>(bytes)[i]) * 0x100000001b3ULL;
        return h;
    };
    quint64 h = 0xcbf29ce484222325ULL;
    const int type = sqlite3_value_type(value);
    switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(value);
        const qint64 integer = sqlite3_value_int64(value);
        const unsigned char tag = 'n';
        h = mix(h, &tag, 1);
        if (type == SQLITE_INTEGER || double(qint64(real)) == real) {
            const qint64 whole = type == SQLITE_INTEGER ? integer : qint64(real);
            return mix(h, &whole, sizeof whole);
        }
        return mix(h, &real, sizeof real);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const unsigned char tag = type == SQLITE_TEXT ? 't' : 'b';
        h = mix(h, &tag, 1);
        const void* bytes
            = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        return mix(h, bytes, size_t(sqlite3_value_bytes(value)));
    }
    default:
        return mix(h, "0", 1);
    }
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

// An index of a table as the engine describes it: its key columns, each
// with its collation, and whether two rows may share a key.
struct Index {
    QString name;
    QStringList columns;
    QStringList collations;
    bool unique = false;
    bool plain = true; // of columns alone and of every row: matched by sums
};

QList<Index> indexesOf(sqlite3* handle, const QString& table)
{
    QList<Index> indexes;
    {
        Statement list(handle, QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?, 'main')"));
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(*list, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        int rc;
        while ((rc = list.step()) == SQLITE_ROW)
            indexes.append({ QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*list, 0))), {}, {},
                sqlite3_column_int(*list, 1) != 0, sqlite3_column_int(*list, 2) == 0 });
        if (rc != SQLITE_DONE)
            list.fail(rc);
    }
    for (Index& index : indexes) {
        Statement columns(handle,
            QStringLiteral("SELECT cid, name, coll FROM pragma_index_xinfo(?, 'main') WHERE key ORDER BY seqno"));
        const QByteArray name = index.name.toUtf8();
        sqlite3_bind_text(*columns, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        int rc;
        while ((rc = columns.step()) == SQLITE_ROW) {
            if (sqlite3_column_int(*columns, 0) < 0)
                index.plain = false;
            const auto text = [&](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*columns, column)));
            };
            index.columns << db::ident(text(1));
            index.collations << db::ident(text(2));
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

void registerRowSum(sqlite3* handle)
{
    const int rc = sqlite3_create_function_v2(handle, "vrmx_rowsum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        nullptr, rowSumStep, rowSumFinal, nullptr);
    if (rc != SQLITE_OK)
        db::failOn(handle, rc);
}

// Copies table `table` of the damaged file (read through `damaged`) into the
// rebuilt one (`handle`, which has it attached as "damaged") with its
// indexes, as a compaction copies them: the engine's own copy of the table
// and of each index in key order, no index sorted anew. An index is copied
// so only where every page of it can be read and its entries are its
// table's rows as copied, no other, and no key twice in a unique one (the
// sums of their hashes, vrmx_rowsum()); any other is made anew from the
// rows. Where the table's own copy fails (a page that cannot be read, a row
// its constraints refuse) or a table's key (an index the table makes itself)
// does not match, nothing of it stays: its rows are read one by one
// (copyRows), past the pages that cannot be read, and its indexes made anew.
//
// The engine's copy runs as a transaction of its own: the engine takes back
// a failed one whole, where a failed copy inside a longer transaction would
// leave part of it behind (the engine keeps no journal of it).
TableRows copyTable(sqlite3* damaged, sqlite3* handle, const QString& table, const QList<SchemaEntry>& entries)
{
    const auto eachIndex = [&](const std::function<bool(const SchemaEntry&)>& which,
                               const std::function<void(const SchemaEntry&)>& run) {
        db::execOn(handle, QStringLiteral("BEGIN"));
        for (const SchemaEntry& entry : entries)
            if (isIndexOf(entry, table) && which(entry))
                run(entry);
        db::execOn(handle, QStringLiteral("COMMIT"));
    };
    const auto all = [](const SchemaEntry&) { return true; };
    const auto make = [&](const SchemaEntry& entry) { create(handle, entry); };
    const auto drop = [&](const SchemaEntry& entry) {
        db::execOn(handle, QStringLiteral("DROP INDEX main.%1").arg(db::ident(entry.name)));
    };

    // The indexes of the damaged file whose pages all read, by their sums.
    QHash<QString, qint64> readable;
    for (const Index& index : indexesOf(damaged, table))
        if (index.plain)
            if (const std::optional<qint64> sum = sumByIndex(damaged, table, index))
                readable.insert(index.name.toLower(), *sum);
    const auto copied = [&](const SchemaEntry& entry) { return readable.contains(entry.name.toLower()); };
    eachIndex(copied, make);
    try {
        db::execOn(handle, QStringLiteral("INSERT INTO main.%1 SELECT * FROM damaged.%1").arg(db::ident(table)));
        const qint64 rows = sqlite3_changes64(handle);
        // Each index against the rows copied: one made anew where it does
        // not hold them; the table's own keys are the table's, or no copy.
        const QList<Index> indexes = indexesOf(handle, table);
        QStringList sums;
        for (const Index& index : indexes)
            sums << rowSum(index);
        // One row of sums, read by the table alone (no index to match: none).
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
        bool whole = true;
        for (qsizetype i = 0; i < indexes.size() && whole; ++i) {
            const Index& index = indexes.at(i);
            const qint64 sum = byTable.at(i);
            const bool own = !std::any_of(entries.cbegin(), entries.cend(), [&](const SchemaEntry& e) {
                return isIndexOf(e, table) && e.name.compare(index.name, Qt::CaseInsensitive) == 0;
            });
            const bool matches = index.plain
                && (own ? sumByIndex(handle, table, index) == sum : readable.value(index.name.toLower()) == sum)
                && (!index.unique || keysUnique(handle, table, index));
            if (matches)
                continue;
            if (own)
                whole = false;
            else
                remade << index.name.toLower();
        }
        if (whole) {
            const auto again = [&](const SchemaEntry& entry) { return remade.contains(entry.name.toLower()); };
            eachIndex(again, drop);
            eachIndex([&](const SchemaEntry& entry) { return !copied(entry) || again(entry); }, make);
            return TableRows { rows, rows, false };
        }
        db::execOn(handle, QStringLiteral("DELETE FROM main.%1").arg(db::ident(table)));
    } catch (const DbError& e) {
        if (!isUnreadable(e.code()) && (e.code() & 0xff) != SQLITE_CONSTRAINT)
            throw;
    }
    eachIndex(copied, drop);
    db::execOn(handle, QStringLiteral("BEGIN"));
    const TableRows rows = copyRows(damaged, handle, table);
    db::execOn(handle, QStringLiteral("COMMIT"));
    eachIndex(all, make);
    return rows;
}

// The copy of the rebuilt file into the program's database: the engine's
// online backup into its "main", begun at once. Its first step, which copies
// nothing, takes the database's exclusive lock and holds it until the copy
// has ended or been given up, so no other program commits (or reads) in
// between. The copy itself is one write transaction under the database's
// journal: all of it or, should the program be killed, nothing.
class Replacement {
public:
    explicit Replacement(sqlite3* source)
    {
        sqlite3* live = Database::instance().handle();
        m_backup = sqlite3_backup_init(live, "main", source, "main");
        if (!m_backup)
            db::failOn(live, sqlite3_errcode(live));
        const int rc = sqlite3_backup_step(m_backup, 0);
        if (rc != SQLITE_OK) {
            end();
            db::failOn(nullptr, rc);
        }
    }
    ~Replacement() { end(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void copy()
    {
        // A part at a time, which changes nothing of the one transaction.
        constexpr int Pages = 256;
        int rc;
        while ((rc = sqlite3_backup_step(m_backup, Pages)) == SQLITE_OK)
            reached(RepairStep::Copying);
        const int finished = end();
        if (rc != SQLITE_DONE)
            db::failOn(nullptr, rc);
        if (finished != SQLITE_OK)
            db::failOn(nullptr, finished);
    }

private:
    int end()
    {
        if (!m_backup)
            return SQLITE_OK;
        const int rc = sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        // The connection tells its busy hook that a wait for the lock is over
        // after a statement of its own alone, which the backup's steps are not.
        try {
            Database::instance().execScript(QString());
        } catch (const DbError&) {
        }
        return rc;
    }

    sqlite3_backup* m_backup = nullptr;
};

// A name beside the database for its damaged file, that no file has yet.
QString damagedName(const QString& database)
{
    const QString base = database + QStringLiteral(".损坏-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    struct stat st { };
    for (int n = 2; ::lstat(QFile::encodeName(name).constData(), &st) == 0; ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

// Copies the whole of file `from` into the empty file `to`: by the system,
// where it copies files itself, else through a buffer. False with errno set
// when a read or a write fails, `step` telling which.
bool copyWhole(int from, int to, FileStep& step)
{
    off_t at = 0;
    for (;;) {
        off_t in = at;
        off_t out = at;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(1) << 30, 0);
        if (n > 0) {
            at += n;
            continue;
        }
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            step = FileStep::Write;
            return false;
        }
        break;
    }
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::pread(from, piece.data(), size_t(piece.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            step = FileStep::Read;
            return false;
        }
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::pwrite(to, piece.constData() + done, size_t(got - done), at + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                step = FileStep::Write;
                return false;
            }
            done += n;
        }
        at += got;
    }
}

// Keeps the damaged file's bytes, read from `fd`, beside the database,
// written whole: there whole or not at all. Only its owner may read it, as the
// database, for the password hashes.
QString keepDamaged(const QString& database, int fd)
{
    const QString name = damagedName(database);
    WholeFile copy(name,
        { .failure = QStringLiteral("数据库没有修复：不能保存损坏的数据库文件“%1”：%2"),
            .title = Title,
            .ownerOnly = true });
    FileStep step = FileStep::Write;
    if (!copyWhole(fd, copy.fd(), step))
        copy.refuseError(errno, step);
    copy.commit();
    return QDir::toNativeSeparators(name);
}

RepairOutcome rebuild()
{
    const QString path = Database::instance().path();
    const int pageSize = int(db::scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    const int autoVacuum = int(db::scalar(QStringLiteral("PRAGMA auto_vacuum")).toLongLong());
    RepairOutcome outcome;
    try {
        // An unnamed work file beside the database, where the file system
        // makes one (WholeFile, never committed): a killed repair leaves none.
        WholeFile work(
            path, { .failure = QStringLiteral("数据库没有修复：不能在“%1”旁写入工作文件：%2"), .title = Title });
        // Another descriptor of the database: it stays open until the copy
        // has ended, as closing any descriptor of the file would drop the
        // locks the program's connection holds on it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw DbError(QStringLiteral("数据库没有修复：不能读取“%1”：%2")
                              .arg(QDir::toNativeSeparators(path), fileErrorText(errno, FileStep::Read)));
        const auto closed = qScopeGuard([fd] { ::close(fd); });

        // The work file's connection is the copy's source too: its own
        // writes are what the copy reads, where another connection's would
        // not be seen (descriptor connections keep their pages). It reads the
        // damaged file too, attached, so that the engine copies from one
        // into the other itself.
        DescriptorDatabase rebuilt(work.fd());
        sqlite3* out = rebuilt.handle();
        try {
            // The file's first page, made before the copy begins: a copy from
            // an empty file would empty the database. Damaged cells are told
            // as such rather than read as rows. A table whose copy fails is
            // taken back (a savepoint), which needs a journal: in memory, the
            // file being the work file's.
            db::execOn(out,
                QStringLiteral("PRAGMA page_size = %1; PRAGMA auto_vacuum = %2; PRAGMA cache_size = -65536; "
                               "PRAGMA user_version = 0; PRAGMA cell_size_check = ON; PRAGMA journal_mode = MEMORY;")
                    .arg(pageSize)
                    .arg(autoVacuum));
            if (db::textsOn(out, QStringLiteral("PRAGMA page_count")).value(0).toLongLong() < 1)
                throw DbError(QStringLiteral("数据库没有修复：工作文件没有写成。"));
            registerRowSum(out);
        } catch (const DbError& e) {
            if (rebuilt.fileError() != 0)
                work.refuseError(rebuilt.fileError(), FileStep::Write);
            throw;
        }
        Replacement replacement(out);
        reached(RepairStep::Locked);

        // Read alone, without locks, so the program's lock does not stop it.
        std::optional<DescriptorDatabase> damaged;
        QList<SchemaEntry> entries;
        qint64 version = 0;
        try {
            damaged.emplace(fd, DescriptorDatabase::Access::ReadOnly);
            db::execOn(damaged->handle(), QStringLiteral("PRAGMA cell_size_check = ON"));
            registerRowSum(damaged->handle());
            Statement attach(out, QStringLiteral("ATTACH ? AS damaged"));
            sqlite3_bind_text(*attach, 1, damaged->name().constData(), int(damaged->name().size()), SQLITE_STATIC);
            if (const int rc = attach.step(); rc != SQLITE_DONE)
                attach.fail(rc);
            entries = schemaOf(out);
            version = db::textsOn(out, QStringLiteral("PRAGMA damaged.user_version")).value(0).toLongLong();
        } catch (const DbError& e) {
            if (isUnreadable(e.code()))
                throw unreadableMaster();
            throw;
        }

        try {
            db::execOn(out, QStringLiteral("BEGIN"));
            for (const SchemaEntry& entry : std::as_const(entries))
                if (isDataTable(entry))
                    create(out, entry);
            db::execOn(out, QStringLiteral("COMMIT"));
            for (const SchemaEntry& entry : std::as_const(entries)) {
                if (!isDataTable(entry))
                    continue;
                const TableRows rows = copyTable(damaged->handle(), out, entry.name, entries);
                reached(RepairStep::TableRebuilt);
                const std::optional<qint64> count
                    = lost(rows, rows.unreadable ? rowsByPages(fd, entry.rootPage, pageSize) : std::nullopt);
                if (count.value_or(-1) != 0)
                    outcome.losses << RepairOutcome::Loss { entry.name, count.value_or(-1) };
            }
            // Views and triggers; the indexes came with their tables.
            db::execOn(out, QStringLiteral("BEGIN"));
            for (const SchemaEntry& entry : std::as_const(entries))
                if (entry.type != QLatin1String("table") && entry.type != QLatin1String("index")
                    && !entry.sql.isEmpty())
                    create(out, entry);
            db::execOn(out, QStringLiteral("PRAGMA user_version = %1").arg(version));
            db::execOn(out, QStringLiteral("COMMIT"));
            db::execOn(out, QStringLiteral("DETACH damaged"));

            // Checked through the copy's source itself: what it finds sound is
            // what the copy reads.
            const QStringList wrong = findingsOf(out);
            if (!wrong.isEmpty()) {
                const QString lines = lossLines(outcome.losses);
                throw wrongFile((lines.isEmpty() ? QString() : lines + u'\n')
                    + QStringLiteral("读出的记录没有通过核对，数据库没有改动：\n") + firstOf(wrong));
            }
        } catch (const DbError& e) {
            if (rebuilt.fileError() != 0)
                work.refuseError(rebuilt.fileError(), FileStep::Write);
            throw;
        }
        reached(RepairStep::Checked);

        outcome.damagedCopy = keepDamaged(path, fd);
        reached(RepairStep::DamagedKept);
        replacement.copy();
    } catch (const RefusalError& e) {
        throw DbError(e.refusal().text);
    }
    return outcome;
}

} // namespace

QString RepairOutcome::message() const
{
    const QString done = QStringLiteral("修复完成！");
    if (losses.isEmpty())
        return done;
    return done + u'\n' + lossLines(losses)
        + QStringLiteral("\n损坏的数据库文件已保存为“%1”。\n请核对库存数量：业务单据可能与库存数量不再相符。")
              .arg(damagedCopy);
}

RepairOutcome repair()
{
    std::optional<Connection> connection;
    try {
        connection.emplace();
    } catch (const DbError& e) {
        // The master table is read as the file opens.
        if (isDamage(e.code()))
            throw unreadableMaster();
        throw;
    }
    // The check of a sound file is all a repair of it costs.
    bool damaged = false;
    try {
        damaged = db::texts(QStringLiteral("PRAGMA integrity_check(1)")) != QStringList { QStringLiteral("ok") };
    } catch (const DbError& e) {
        if (!isDamage(e.code()))
            throw;
        damaged = true;
    }
    if (damaged)
        return rebuild();
    if (const QStringList related = foreignKeyFindings(); !related.isEmpty())
        throw wrongFile(firstOf(related));
    return {};
}

void setRepairHook(std::function<void(RepairStep)> hook)
{
    repairHook() = std::move(hook);
}

} // namespace vrmx::maint
