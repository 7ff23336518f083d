// The oracle's judgement: the repair run on a damaged copy, what it made of
// it held against the pristine file, row by row and table by table.
#include "support/RepairOracle.h"

#include "core/Database.h"
#include "core/Session.h"
#include "maint/Repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cstring>

namespace vrmx::test::oracle {

namespace {

using Loss = maint::RepairOutcome::Loss;
using Kind = Loss::Kind;

const QString Goods = QStringLiteral("货品资料");
const QString Lines = QStringLiteral("库存业务货品明细");
const QString ProductRows = QStringLiteral("组装货品明细");
const QString StockRows = QStringLiteral("分仓期初");

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Page 1 read as a database header: the magic text, a page size the format
// allows, the versions, the reserved bytes (at least 480 usable), the
// payload fractions and the schema format. A file that fails here is the
// one a repair may refuse.
bool isDatabaseHeader(const QByteArray& bytes)
{
    if (bytes.size() < 100 || !bytes.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    const int stated = quint8(bytes[16]) << 8 | quint8(bytes[17]);
    const int pageSize = stated == 1 ? 65536 : stated;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || bytes.size() < pageSize)
        return false;
    const auto version = [&](int at) { return quint8(bytes[at]) == 1 || quint8(bytes[at]) == 2; };
    return version(18) && version(19) && pageSize - quint8(bytes[20]) >= 480 && quint8(bytes[21]) == 64
        && quint8(bytes[22]) == 32 && quint8(bytes[23]) == 32 && format::be32(bytes, 44) <= 4;
}

// A loss's key: `第<rowid>行`, or a key text with or without its quotes.
struct Key {
    std::optional<qint64> rowid;
    QString text;
};
Key keyOf(const QString& named)
{
    static const QRegularExpression rowid(QStringLiteral("^第(-?\\d+)行$"));
    const auto m = rowid.match(named);
    if (m.hasMatch())
        return { m.captured(1).toLongLong(), {} };
    QString text = named;
    if (text.startsWith(u'“') && text.endsWith(u'”'))
        text = text.mid(1, text.size() - 2);
    return { std::nullopt, text };
}

// An object a Remade or DefinitionLost loss names: its name, without the
// word of its kind and the quotes the message shows (表“用户”).
QString objectNamed(const QString& key)
{
    static const QRegularExpression quoted(QStringLiteral("^[^“”]*“(.*)”$"));
    const auto m = quoted.match(key);
    return m.hasMatch() ? m.captured(1) : key;
}

QSet<QString> objectsNamed(const QStringList& keys)
{
    QSet<QString> out;
    for (const QString& key : keys)
        out.insert(objectNamed(key));
    return out;
}

// What the outcome tells of one table.
struct Told {
    qint64 lost = 0; // rows of its Unreadable and LostReference losses
    bool some = false; // one of them -1
    bool lostReference = false;
    bool renumbered = false;
    qint64 renumberedRows = 0; // -1: not told how many
    QList<Key> named; // Damaged, Emptied, Stale
    QList<Key> putBack;
    bool definitionLost = false; // its definition named lost, or definitions unnamed
};

Told toldOf(const maint::RepairOutcome& outcome, const QString& table)
{
    Told t;
    for (const Loss& loss : outcome.losses) {
        // A loss naming no object tells that definitions the program does
        // not know may be lost: a table gone with them is told so.
        if (loss.kind == Kind::DefinitionLost && (loss.keys.isEmpty() || objectsNamed(loss.keys).contains(table)))
            t.definitionLost = true;
        if (loss.table != table)
            continue;
        switch (loss.kind) {
        case Kind::Unreadable:
        case Kind::LostReference:
            t.lostReference = t.lostReference || loss.kind == Kind::LostReference;
            if (loss.rows < 0)
                t.some = true;
            else
                t.lost += loss.rows;
            break;
        case Kind::Renumbered:
            t.renumbered = true;
            t.renumberedRows = loss.rows < 0 || t.renumberedRows < 0 ? -1 : t.renumberedRows + loss.rows;
            break;
        case Kind::Damaged:
        case Kind::Emptied:
        case Kind::Stale:
            for (const QString& key : loss.keys)
                t.named << keyOf(key);
            break;
        case Kind::PutBack:
            for (const QString& key : loss.keys)
                t.putBack << keyOf(key);
            break;
        default:
            break;
        }
    }
    return t;
}

// Whether `key` names the row `row` under `rowid` of a table of `shape`.
bool names(const Key& key, const TableShape& shape, qint64 rowid, const Row& row)
{
    if (key.rowid)
        return *key.rowid == rowid;
    for (int column : shape.keyColumns)
        if (column >= 0 && column < row.size() && row.at(column).keyText() == key.text)
            return true;
    return false;
}

// A record decoded from the file held to a table's columns: a whole number
// in a REAL column is a REAL, an INTEGER PRIMARY KEY is the rowid.
std::optional<Row> asRowOf(const TableShape& shape, const QList<format::Field>& fields, qint64 rowid)
{
    if (fields.size() != shape.columns.size())
        return std::nullopt;
    Row row;
    for (int i = 0; i < fields.size(); ++i) {
        Value v = fields.at(i).value;
        if (i == shape.rowidAlias && v.type == SQLITE_NULL) {
            v.type = SQLITE_INTEGER;
            v.integer = rowid;
        } else if (shape.realAffinity.at(i) && v.type == SQLITE_INTEGER) {
            v.type = SQLITE_FLOAT;
            v.real = double(v.integer);
        }
        row << v;
    }
    return row;
}

// The pristine pages the damage changed or cut away.
QSet<qint64> changedPages(const Fixture& f, const QByteArray& damaged)
{
    QSet<qint64> out;
    const int size = f.pageSize();
    for (qint64 p = 1; p <= f.map.pageCount; ++p) {
        const qint64 at = (p - 1) * size;
        if (damaged.size() < at + size || std::memcmp(damaged.constData() + at, f.pristine.constData() + at, size) != 0)
            out.insert(p);
    }
    return out;
}

// The pristine rows whose records stand whole in a table leaf of the
// damaged file, by table: what the fixture found on each page where the
// page and its rows' overflow pages are unchanged, else the page read anew.
QHash<QString, QSet<qint64>> wholeRows(const Fixture& f, const QByteArray& damaged, const QSet<qint64>& changed)
{
    QHash<QString, QSet<qint64>> out;
    const qint64 pages = std::min<qint64>(damaged.size() / f.pageSize(), f.map.pageCount);
    for (qint64 page = 1; page <= pages; ++page) {
        const QList<StandingRow>& before = f.standing.at(page - 1);
        const bool asBefore
            = !changed.contains(page) && std::none_of(before.begin(), before.end(), [&](const StandingRow& r) {
                  return std::any_of(r.chain.begin(), r.chain.end(), [&](qint64 p) { return changed.contains(p); });
              });
        for (const StandingRow& r : asBefore ? before : rowsStandingOn(f, damaged, page))
            out[r.table].insert(r.rowid);
    }
    return out;
}

bool isValidUtf8(const Row& row)
{
    return std::all_of(row.begin(), row.end(),
        [](const Value& v) { return v.type != SQLITE_TEXT || QString::fromUtf8(v.bytes).toUtf8() == v.bytes; });
}

// Whether page `page` of the damaged file is zeroed whole, or holds the
// bytes of another of its pages.
bool isZeroedOrCopy(const QByteArray& damaged, int size, qint64 page)
{
    const char* bytes = damaged.constData() + (page - 1) * size;
    if (std::all_of(bytes, bytes + size, [](char b) { return b == 0; }))
        return true;
    const qint64 pages = damaged.size() / size;
    for (qint64 p = 1; p <= pages; ++p)
        if (p != page && std::memcmp(damaged.constData() + (p - 1) * size, bytes, size) == 0)
            return true;
    return false;
}

// (a): the values each row's cell holds in the damaged file where nothing
// in the file shows them damaged: the cell on a leaf of its own table's
// tree, its record over the overflow pages its pristine cell had, the last
// naming none, none of them but the last zeroed or a copy of another page of the file. Only the
// leaves the damage changed (or whose rows' overflow pages it changed) can
// hold other values than pristine had; only they are read.
QHash<QString, QHash<qint64, Row>> heldInPlace(const Fixture& f, const QByteArray& damaged, const QSet<qint64>& changed)
{
    QHash<QString, QHash<qint64, Row>> out;
    const int size = f.pageSize();
    const qint64 pages = std::min<qint64>(damaged.size() / size, f.map.pageCount);
    for (qint64 page = 1; page <= pages; ++page) {
        const PageRole& role = f.map.role(page);
        if (role.kind != PageKind::TableLeaf)
            continue;
        QHash<qint64, QList<qint64>> chains;
        bool touched = changed.contains(page);
        for (const StandingRow& r : f.standing.at(page - 1)) {
            chains.insert(r.rowid, r.chain);
            touched
                = touched || std::any_of(r.chain.begin(), r.chain.end(), [&](qint64 p) { return changed.contains(p); });
        }
        const auto b = touched ? format::btreePage(damaged, page, size) : std::nullopt;
        if (!b || b->flag != format::TableLeaf)
            continue;
        for (int c = 0; c < b->cells; ++c) {
            const auto cell = format::cellOf(damaged, *b, c, size - quint8(f.pristine[20]));
            if (!cell)
                continue;
            const format::Payload payload = format::payloadOf(damaged, *cell, size);
            // A chain's last page zeroed or written over by another last
            // page leaves a sound chain: values may end in zeros, and two
            // values may share their last bytes.
            const bool ownChain = payload.whole && payload.chain == chains.value(cell->rowid)
                && (payload.chain.isEmpty() || format::be32(damaged, (payload.chain.last() - 1) * size) == 0)
                && std::none_of(payload.chain.begin(), payload.chain.end(), [&](qint64 p) {
                       return p != payload.chain.last() && changed.contains(p) && isZeroedOrCopy(damaged, size, p);
                   });
            const auto fields = ownChain ? format::decodeRecord(payload.bytes) : std::nullopt;
            const auto row = fields ? asRowOf(f.shapeOf(role.table), *fields, cell->rowid) : std::nullopt;
            if (row)
                out[role.table].insert(cell->rowid, *row);
        }
    }
    return out;
}

// Whether a row's reference finds no row in the repaired file.
bool referenceLost(FileReader& repaired, const TableShape& shape, const Row& row)
{
    for (const TableShape::Reference& r : shape.references) {
        QStringList conditions;
        QList<Value> values;
        for (int i = 0; i < r.from.size(); ++i) {
            const Value v = row.value(int(shape.columns.indexOf(r.from.at(i))));
            if (v.type == SQLITE_NULL)
                break;
            conditions << QStringLiteral("\"%1\" = ?").arg(r.to.at(i));
            values << v;
        }
        if (values.size() != r.from.size())
            continue;
        const auto found = repaired.select(QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2 LIMIT 1")
                                               .arg(r.parent, conditions.join(QStringLiteral(" AND "))),
            values);
        if (!found || found->isEmpty())
            return true;
    }
    return false;
}

struct CaseFacts {
    const Fixture& fixture;
    const maint::RepairOutcome& outcome;
    FileReader& repaired;
    QHash<QString, QSet<qint64>> whole;
    QHash<QString, QHash<qint64, Row>> heldInPlace;
    QSet<qint64> changed;
    QStringList repairedTables;
    QHash<QString, QSet<qint64>> keptExactly; // rows back under their rowid with their values
    QHash<QString, QMap<qint64, Row>> repairedRows;
};

void add(TableVerdict& v, const QString& fault, qint64 rowid, const QString& detail = QString())
{
    v.findings << Finding { fault, rowid, detail };
}

// (c): "some" (-1) told where the table's own pages were damaged, or the
// master table's (its root may be lost with them), and no index of it
// stands unchanged to tell how many.
bool countUnknowable(const CaseFacts& c, const QString& table)
{
    const PageMap& map = c.fixture.map;
    const auto touched = [&](const std::function<bool(const PageRole&)>& which) {
        return std::any_of(c.changed.begin(), c.changed.end(), [&](qint64 p) { return which(map.role(p)); });
    };
    if (!touched([&](const PageRole& r) { return r.table == table || r.tree == QLatin1String("sqlite_schema"); }))
        return false;
    // A table made anew by the program's definition has lost its root and
    // its indexes' with its master cells: none of them can tell.
    for (const Loss& loss : c.outcome.losses)
        if (loss.kind == Loss::Kind::Remade && objectsNamed(loss.keys).contains(table))
            return true;
    const QStringList& indexes = c.fixture.shapeOf(table).indexes;
    return std::all_of(indexes.begin(), indexes.end(),
        [&](const QString& index) { return touched([&](const PageRole& r) { return r.tree == index; }); });
}

// (b): whether a row of `table` that stands whole may be lost as no repair
// can tell whose it is: the damage took an inner page of the table's tree
// (its rows' leaves reached by no tree now) and a page of another table's
// that has room for the row's values (a record of fewer columns reads as a
// row of a wider table, its last columns empty), and the table was told to
// have lost some. The leaf then fits both trees by its shape and by every
// bound left.
bool ownerUndecidable(const CaseFacts& c, const QString& table, const Row& row)
{
    const PageMap& map = c.fixture.map;
    const auto lost = [&](const QString& t, bool inner) {
        return std::any_of(c.changed.begin(), c.changed.end(), [&](qint64 p) {
            const PageRole& r = map.role(p);
            return r.table == t && r.tree == t
                && (r.kind == PageKind::TableInterior || (!inner && r.kind == PageKind::TableLeaf));
        });
    };
    if (!lost(table, true))
        return false;
    const qsizetype values = withoutTrailingNulls(row).size();
    return std::any_of(c.fixture.tables.begin(), c.fixture.tables.end(), [&](const QString& other) {
        return other != table && c.fixture.shapeOf(other).columns.size() >= values && lost(other, false);
    });
}

// (a): a row kept under its rowid with the values its own cell in the
// damaged file holds, where nothing in the file shows them damaged (see
// heldInPlace()), its texts valid UTF-8 and no unchanged index of its table
// holding other values for it: a change no repair can see.
bool unseenChange(const CaseFacts& c, const QString& table, qint64 rowid, const Row& row)
{
    const auto rows = c.heldInPlace.constFind(table);
    if (rows == c.heldInPlace.cend())
        return false;
    const auto held = rows->constFind(rowid);
    if (held == rows->cend() || !(*held == row) || !isValidUtf8(row))
        return false;
    const TableShape& shape = c.fixture.shapeOf(table);
    const Row& pristine = c.fixture.rowsOf(table).value(rowid);
    for (int i = 0; i < shape.indexes.size(); ++i) {
        const QString& index = shape.indexes.at(i);
        const bool unchanged = std::none_of(
            c.changed.begin(), c.changed.end(), [&](qint64 p) { return c.fixture.map.role(p).tree == index; });
        const QList<int>& columns = shape.indexColumns.at(i);
        if (unchanged
            && std::any_of(columns.begin(), columns.end(), [&](int k) { return !(row.value(k) == pristine.value(k)); }))
            return false;
    }
    return true;
}

TableVerdict judgeTable(CaseFacts& c, const QString& table)
{
    const Fixture& f = c.fixture;
    const TableShape& shape = f.shapeOf(table);
    const QMap<qint64, Row>& pristine = f.rowsOf(table);
    const QMap<qint64, Row>& repaired = c.repairedRows[table];
    const Told told = toldOf(c.outcome, table);
    TableVerdict v;
    v.table = table;
    v.pristineRows = pristine.size();
    v.told = told.lost;
    v.toldSome = told.some;

    // The pristine rows by their values, made where a row needs it.
    QHash<QByteArray, qint64> byValues;
    const auto pristineWith = [&](const QByteArray& id) {
        if (byValues.isEmpty())
            for (auto it = pristine.cbegin(); it != pristine.cend(); ++it)
                byValues.insert(identity(*it), it.key());
        return byValues.constFind(id);
    };
    QSet<qint64> accounted;
    QSet<qint64>& exact = c.keptExactly[table];
    for (auto it = repaired.cbegin(); it != repaired.cend(); ++it) {
        const auto p = pristine.constFind(it.key());
        if (p != pristine.cend() && *p == *it) {
            exact.insert(it.key());
            accounted.insert(it.key());
        }
    }
    // The pristine row a named row stands for: its rowid's, else its key's.
    const auto standsFor = [&](qint64 rowid, const Row& row) -> std::optional<qint64> {
        if (pristine.contains(rowid) && !accounted.contains(rowid))
            return rowid;
        for (auto it = pristine.cbegin(); it != pristine.cend(); ++it)
            if (!accounted.contains(it.key()))
                for (int column : shape.keyColumns)
                    if (column < row.size() && row.at(column).type != SQLITE_NULL
                        && it->value(column) == row.at(column))
                        return it.key();
        return std::nullopt;
    };
    qint64 moved = 0;
    for (auto it = repaired.cbegin(); it != repaired.cend(); ++it) {
        if (exact.contains(it.key()))
            continue;
        const QByteArray id = identity(*it);
        const auto same = pristineWith(id);
        const bool movable = same != byValues.cend() && !accounted.contains(*same);
        if (told.renumbered && movable) {
            accounted.insert(*same);
            ++moved;
            continue;
        }
        const auto isNamed = [&](const QList<Key>& keys) {
            return std::any_of(keys.begin(), keys.end(), [&](const Key& k) { return names(k, shape, it.key(), *it); });
        };
        if (isNamed(told.named)) {
            if (const auto p = standsFor(it.key(), *it))
                accounted.insert(*p);
            continue;
        }
        if (isNamed(told.putBack)) {
            if (const auto p = standsFor(it.key(), *it)) {
                accounted.insert(*p);
                continue;
            }
            ++v.invented;
            add(v, QStringLiteral("PUT BACK A ROW PRISTINE LACKED"), it.key(), show(*it));
            continue;
        }
        if (!movable && pristine.contains(it.key()) && !accounted.contains(it.key())
            && unseenChange(c, table, it.key(), *it)) {
            accounted.insert(it.key());
            ++v.unseen;
            continue;
        }
        ++v.invented;
        const QString from = f.tableOfValues.value(identity(withoutTrailingNulls(*it)));
        if (!from.isEmpty() && from != table)
            add(v, QStringLiteral("WRONG TABLE"), it.key(), QStringLiteral("a row of %1: %2").arg(from, show(*it)));
        else if (movable)
            add(v, QStringLiteral("MOVED UNTOLD"), it.key(), QStringLiteral("pristine rowid %1").arg(*same));
        else if (pristine.contains(it.key()))
            add(v, QStringLiteral("UNTOLD CHANGE"), it.key(),
                QStringLiteral("%1 was %2").arg(show(*it), show(pristine.value(it.key()))));
        else
            add(v, QStringLiteral("INVENTED"), it.key(), show(*it));
    }
    if (moved > 0 && told.renumberedRows >= 0 && told.renumberedRows != moved) {
        v.miscounted += std::abs(told.renumberedRows - moved);
        add(v, QStringLiteral("MISCOUNTED RENUMBERED"), 0,
            QStringLiteral("%1 told renumbered, %2 moved").arg(told.renumberedRows).arg(moved));
    }

    // (b): the rows lost though they stand whole in the damaged file.
    const bool tableGone = !c.repairedTables.contains(table);
    const QSet<qint64> whole = c.whole.value(table);
    for (auto it = pristine.cbegin(); it != pristine.cend(); ++it) {
        if (accounted.contains(it.key()))
            continue;
        ++v.lost;
        if (!whole.contains(it.key()))
            continue;
        const bool leftOutForItsReference = told.lostReference && referenceLost(c.repaired, shape, *it);
        if (leftOutForItsReference || (tableGone && told.definitionLost) || (told.some && ownerUndecidable(c, table, *it)))
            continue;
        ++v.lostWhole;
        add(v, QStringLiteral("LOST WHOLE"), it.key(), show(*it));
    }
    v.kept = v.pristineRows - v.lost;

    // (c): the count told.
    if (tableGone && told.definitionLost)
        return v;
    if (told.some) {
        if (v.lost == 0 && !countUnknowable(c, table)) {
            v.miscounted += 1;
            add(v, QStringLiteral("MISCOUNTED"), 0, QStringLiteral("some rows told lost; none were, and a page tells"));
        } else if (told.lost > v.lost) {
            v.miscounted += told.lost - v.lost;
            add(v, QStringLiteral("MISCOUNTED"), 0,
                QStringLiteral("some and %1 rows told lost, %2 lost").arg(told.lost).arg(v.lost));
        }
    } else if (told.lost == 0 && v.lost > 0) {
        v.untold = v.lost;
        add(v, QStringLiteral("UNTOLD"), 0, QStringLiteral("%1 rows lost, none told").arg(v.lost));
    } else if (told.lost != v.lost) {
        v.miscounted += std::abs(told.lost - v.lost);
        add(v, QStringLiteral("MISCOUNTED"), 0,
            QStringLiteral("%1 rows told lost, %2 lost").arg(told.lost).arg(v.lost));
    }
    return v;
}

// (d): every definition as pristine had it, or told remade or lost.
QList<Finding> judgeDefinitions(const Fixture& f, FileReader& repaired, const maint::RepairOutcome& outcome)
{
    QSet<QString> remade;
    QSet<QString> lost;
    bool someLost = false;
    for (const Loss& loss : outcome.losses) {
        if (loss.kind == Kind::Remade)
            remade.unite(objectsNamed(loss.keys));
        if (loss.kind == Kind::DefinitionLost) {
            const QSet<QString> named = objectsNamed(loss.keys);
            lost.unite(named);
            // A name no object had is a damaged name: some definition lost.
            someLost = someLost || loss.keys.isEmpty()
                || std::any_of(named.begin(), named.end(), [&](const QString& name) {
                       return std::none_of(f.definitions.begin(), f.definitions.end(),
                           [&](const Definition& d) { return d.name == name; });
                   });
        }
    }
    QHash<QString, Definition> now;
    for (const Definition& d : repaired.definitions())
        now.insert(d.type + u'|' + d.name, d);
    QList<Finding> faults;
    for (const Definition& d : f.definitions) {
        const QString id = d.type + u'|' + d.name;
        const auto found = now.constFind(id);
        if (found != now.cend() && *found == d) {
            now.remove(id);
            continue;
        }
        const bool missing = found == now.cend();
        now.remove(id);
        if (remade.contains(d.name) || lost.contains(d.name) || remade.contains(d.table) || (missing && someLost))
            continue;
        faults << (missing ? Finding { QStringLiteral("DEFINITION LOST UNTOLD"), 0, d.type + u' ' + d.name }
                           : Finding { QStringLiteral("DEFINITION CHANGED UNTOLD"), 0,
                               QStringLiteral("%1 %2: %3").arg(d.type, d.name, found->sql.show()) });
    }
    for (const Definition& d : std::as_const(now))
        faults << Finding { QStringLiteral("DEFINITION INVENTED"), 0, d.type + u' ' + d.name };
    return faults;
}

// (d): a goods record put back whose lines, product rows and stock rows all
// came back has the stock figures pristine had.
QList<Finding> judgeStock(const CaseFacts& c)
{
    const Fixture& f = c.fixture;
    QList<Finding> faults;
    const TableShape& goods = f.shapeOf(Goods);
    const int codeColumn = int(goods.columns.indexOf(QStringLiteral("货品编码")));
    const int totalColumn = int(goods.columns.indexOf(QStringLiteral("总库存量")));
    const int costColumn = int(goods.columns.indexOf(QStringLiteral("库存均价")));
    for (const Key& key : toldOf(c.outcome, Goods).putBack) {
        if (key.rowid)
            continue;
        const auto codeOf = [&](const Row& row, int column) { return row.value(column).keyText(); };
        const auto pristineGoods = std::find_if(f.rowsOf(Goods).cbegin(), f.rowsOf(Goods).cend(),
            [&](const Row& row) { return codeOf(row, codeColumn) == key.text; });
        if (pristineGoods == f.rowsOf(Goods).cend())
            continue;
        bool allBack = true;
        for (const QString& table : { Lines, ProductRows, StockRows }) {
            const int column = int(f.shapeOf(table).columns.indexOf(QStringLiteral("货品编码")));
            const QMap<qint64, Row>& rows = f.rowsOf(table);
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                if (codeOf(*it, column) == key.text && !c.keptExactly.value(table).contains(it.key()))
                    allBack = false;
        }
        if (!allBack)
            continue;
        const QMap<qint64, Row>& repairedGoods = c.repairedRows.value(Goods);
        const auto back = std::find_if(repairedGoods.cbegin(), repairedGoods.cend(),
            [&](const Row& row) { return codeOf(row, codeColumn) == key.text; });
        if (back == repairedGoods.cend())
            continue;
        for (int column : { totalColumn, costColumn })
            if (!(back->value(column) == pristineGoods->value(column)))
                faults << Finding { QStringLiteral("STOCK"), 0,
                    QStringLiteral("goods %1 put back with %2 %3, pristine %4")
                        .arg(key.text, goods.columns.at(column), back->value(column).show(),
                            pristineGoods->value(column).show()) };
    }
    return faults;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

QList<StandingRow> rowsStandingOn(const Fixture& f, const QByteArray& bytes, qint64 page)
{
    const PageKind kind = f.map.role(page).kind;
    if (kind == PageKind::FreeTrunk || kind == PageKind::FreeLeaf)
        return {};
    const int size = f.pageSize();
    const auto b = format::btreePage(bytes, page, size);
    if (!b || b->flag != format::TableLeaf)
        return {};
    QList<StandingRow> out;
    for (int c = 0; c < b->cells; ++c) {
        const auto cell = format::cellOf(bytes, *b, c, size - quint8(f.pristine[20]));
        if (!cell)
            continue;
        const format::Payload payload = format::payloadOf(bytes, *cell, size);
        const auto fields = payload.whole ? format::decodeRecord(payload.bytes) : std::nullopt;
        if (!fields)
            continue;
        for (const QString& table : f.tables) {
            const QMap<qint64, Row>& rows = f.rowsOf(table);
            const auto pristine = rows.constFind(cell->rowid);
            if (pristine == rows.cend() || pristine->size() != fields->size())
                continue;
            const auto row = asRowOf(f.shapeOf(table), *fields, cell->rowid);
            if (row && *row == *pristine)
                out << StandingRow { table, cell->rowid, payload.chain };
        }
    }
    return out;
}

QString TableVerdict::report() const
{
    QStringList lines;
    lines << QStringLiteral("%1: kept %2 of %3, lost %4 (whole %5), invented %6, untold %7, miscounted %8; told %9%10")
                 .arg(table)
                 .arg(unseen > 0 ? QStringLiteral("%1 (%2 changed unseen)").arg(kept).arg(unseen)
                                 : QString::number(kept))
                 .arg(pristineRows)
                 .arg(lost)
                 .arg(lostWhole)
                 .arg(invented)
                 .arg(untold)
                 .arg(miscounted)
                 .arg(told)
                 .arg(toldSome ? QStringLiteral(" and some") : QString());
    QMap<QString, QList<const Finding*>> byFault;
    for (const Finding& finding : findings)
        byFault[finding.fault] << &finding;
    for (auto it = byFault.cbegin(); it != byFault.cend(); ++it) {
        QStringList rowids;
        for (const Finding* finding : it.value().mid(0, 12))
            if (finding->rowid != 0)
                rowids << QString::number(finding->rowid);
        QString line = QStringLiteral("  %1 ×%2").arg(it.key()).arg(it.value().size());
        if (!rowids.isEmpty())
            line += QStringLiteral(": rowids ") + rowids.join(QStringLiteral(", "))
                + (it.value().size() > 12 ? QStringLiteral(", …") : QString());
        if (!it.value().first()->detail.isEmpty())
            line += QStringLiteral(" — ") + it.value().first()->detail;
        lines << line;
    }
    return lines.join(u'\n');
}

bool Verdict::failed() const
{
    return !faults.isEmpty()
        || std::any_of(tables.begin(), tables.end(), [](const TableVerdict& t) { return t.failed(); });
}

QStringList Verdict::faultClasses() const
{
    QStringList out;
    for (const Finding& fault : faults)
        out << fault.fault;
    for (const TableVerdict& t : tables)
        for (const Finding& finding : t.findings)
            out << finding.fault;
    out.removeDuplicates();
    out.sort();
    return out;
}

QString Verdict::report() const
{
    QStringList lines;
    lines << (refused ? QStringLiteral("refused: ") + refusal : QStringLiteral("message: ") + message);
    for (const Finding& fault : faults)
        lines << fault.fault + (fault.detail.isEmpty() ? QString() : QStringLiteral(": ") + fault.detail);
    for (const TableVerdict& t : tables)
        if (t.failed())
            lines << t.report();
    return lines.join(u'\n');
}

Verdict judge(const Fixture& f, const QByteArray& damaged, const QString& folder)
{
    Verdict v;
    const QString path = folder + QStringLiteral("/仓库管理.mdb");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(damaged) != damaged.size()) {
            v.faults << Finding { QStringLiteral("NOT RUN"), 0, QStringLiteral("cannot write the damaged copy") };
            return v;
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Session::app().DBpath = path;
    std::optional<maint::RepairOutcome> outcome;
    try {
        outcome = maint::repair();
    } catch (const DbError& e) {
        v.refused = true;
        v.refusal = e.message();
    } catch (const std::exception& e) {
        v.faults << Finding { QStringLiteral("THREW"), 0, QString::fromLocal8Bit(e.what()) };
        return v;
    }
    if (Database::instance().isOpen()) {
        v.faults << Finding { QStringLiteral("CONNECTION LEFT OPEN"), 0, {} };
        Database::instance().close();
    }
    if (v.refused) {
        // A file that keeps no pristine row whole has nothing a repair could
        // keep: refused as one that lost its master table.
        const qint64 pages = damaged.size() / f.pageSize();
        bool anyStanding = false;
        for (qint64 page = 2; page <= pages && !anyStanding; ++page)
            anyStanding = !rowsStandingOn(f, damaged, page).isEmpty();
        if (isDatabaseHeader(damaged) && anyStanding)
            v.faults << Finding { QStringLiteral("REFUSED"), 0, QStringLiteral("though page 1 is a database header") };
        if (contentOf(path) != damaged)
            v.faults << Finding { QStringLiteral("REFUSED"), 0, QStringLiteral("and the file changed") };
        if (filesIn(folder) != QStringList { QFileInfo(path).fileName() })
            v.faults << Finding { QStringLiteral("REFUSED"), 0,
                QStringLiteral("and files left: %1").arg(filesIn(folder).join(QStringLiteral(", "))) };
        return v;
    }
    v.message = outcome->message();

    // The damaged copy: kept byte for byte and named whenever the file was rebuilt.
    if (outcome->damagedCopy.isEmpty()) {
        if (contentOf(path) != damaged)
            v.faults << Finding { QStringLiteral("DAMAGED COPY"), 0,
                QStringLiteral("the file was rebuilt and no damaged copy named") };
    } else {
        if (contentOf(outcome->damagedCopy) != damaged)
            v.faults << Finding { QStringLiteral("DAMAGED COPY"), 0,
                outcome->damagedCopy + QStringLiteral(" is not the damaged file") };
        if (!v.message.contains(outcome->damagedCopy))
            v.faults << Finding { QStringLiteral("DAMAGED COPY"), 0,
                QStringLiteral("the message does not name ") + outcome->damagedCopy };
    }

    FileReader repaired(path);
    if (!repaired.isOpen()) {
        v.faults << Finding { QStringLiteral("UNREADABLE"), 0,
            QStringLiteral("the repaired file cannot be opened: ") + repaired.error() };
        return v;
    }
    const QStringList integrity = repaired.texts(QStringLiteral("PRAGMA integrity_check"));
    if (integrity != QStringList { QStringLiteral("ok") })
        v.faults << Finding { QStringLiteral("INTEGRITY"), 0, integrity.mid(0, 3).join(QStringLiteral("; ")) };
    const QStringList references = repaired.texts(QStringLiteral("PRAGMA foreign_key_check"));
    if (!references.isEmpty())
        v.faults << Finding { QStringLiteral("FOREIGN KEYS"), 0,
            QStringLiteral("%1 rows, in %2").arg(references.size()).arg(references.first()) };
    v.faults << judgeDefinitions(f, repaired, *outcome);

    const QSet<qint64> changed = changedPages(f, damaged);
    CaseFacts c { f, *outcome, repaired, wholeRows(f, damaged, changed), heldInPlace(f, damaged, changed), changed,
        repaired.tables(), {}, {} };
    for (const QString& table : f.tables) {
        if (!c.repairedTables.contains(table))
            continue;
        const auto rows = repaired.rows(table);
        if (!rows)
            v.faults << Finding { QStringLiteral("UNREADABLE"), 0,
                QStringLiteral("%1 in the repaired file: %2").arg(table, repaired.error()) };
        c.repairedRows.insert(table, rows.value_or(QMap<qint64, Row>()));
    }
    for (const QString& table : f.tables)
        v.tables << judgeTable(c, table);
    v.faults << judgeStock(c);
    return v;
}

Tally tally(const Fixture& f, const QString& path)
{
    Tally t;
    FileReader file(path);
    const QStringList tables = file.tables();
    for (const QString& table : f.tables) {
        const QMap<qint64, Row>& pristine = f.rowsOf(table);
        const QMap<qint64, Row> found
            = tables.contains(table) ? file.rows(table).value_or(QMap<qint64, Row>()) : QMap<qint64, Row>();
        for (auto it = pristine.cbegin(); it != pristine.cend(); ++it) {
            const auto there = found.constFind(it.key());
            if (there != found.cend() && *there == *it)
                ++t.kept;
            else
                ++t.lost;
        }
    }
    return t;
}

} // namespace vrmx::test::oracle
