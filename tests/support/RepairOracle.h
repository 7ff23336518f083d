#pragma once

// The oracle that holds the maintenance tool's repair to the truth. It knows
// nothing of how the repair works: it damages a file it knows to the byte,
// lets the repair mend it, and holds the result against what the file held.
//
// - Fixture: a pristine database of the program's schema, every table filled
//   by plain inserts that agree with each other (stock figures as the
//   program's engine computes them from the documents), the tables that have
//   only their key index among them, two tables of one shape with thousands
//   of rows, pictures over chains of overflow pages, deleted rows (free
//   pages), a user's own table, index, view and trigger; pages of 512 bytes,
//   so trees stand three levels deep in a small file. Beside it the same
//   file as it stood before a last round of changes (`earlier`), whose
//   pages a lost write puts back.
// - PageMap: each page of the pristine file, its kind and the tree it
//   belongs to, read from the file format itself (the engine's page
//   statistics name the trees; the overflow chains and the freelist are
//   followed here, and the two are checked against each other).
// - catalogue(): the damages, each a function of the fixture and a seed:
//   every kind of page zeroed, garbled, cut, written over by another page of
//   the file or by its own earlier state; pointers redirected to a page of a
//   chosen kind; rowids, serial types and payload sizes changed; two to five
//   of them at once.
// - judge(): the repair run on the damaged copy and its file held against the
//   pristine one, table by table and row by row (values compared exactly,
//   type and value):
//   (a) no row pristine lacked: a repaired row is kept (same rowid, equal
//       values), moved (equal values under another rowid, counted by a
//       Renumbered loss whose count equals the rows moved), or named by its
//       key or rowid in a Damaged, Emptied, Stale or PutBack loss (a row put
//       back must be one pristine had); anything else is invented: WRONG
//       TABLE (another table's row), UNTOLD CHANGE (the rowid's row with other
//       values), MOVED UNTOLD, INVENTED. One change no repair can see is
//       counted apart and no fault: a row kept with the values its own cell
//       holds in the damaged file, where nothing in the file shows them
//       damaged (the cell on a leaf of its own table's tree, over the
//       overflow pages its pristine cell had, the last naming none, none of
//       them but the last zeroed or a copy of another page; its texts valid UTF-8; no unchanged
//       index of the table holding other values for it);
//   (b) every pristine row whose record stands whole in a table leaf of the
//       damaged file (its cell decoded here, overflow chain included; pages
//       free in the pristine file left out, as their cells are deleted rows
//       or earlier copies) comes back under its rowid; where not, LOST WHOLE,
//       unless it was left out as the row it refers to is not in the
//       repaired file (LostReference told), its table's definition was told
//       lost, or its leaf fits another table as well by shape and by every
//       bound the damage left (inner pages of both trees lost; "some" told);
//   (c) the rows told lost of each table (its Unreadable and LostReference
//       losses) equal the pristine rows not accounted for by (a): UNTOLD
//       where none were told, MISCOUNTED where another number was; "some"
//       (-1) only where rows were lost, or where the damage touched the
//       table's pages and left none of its indexes unchanged;
//   (d) the integrity and foreign-key checks clean; every definition as
//       pristine had it, or named in a Remade or DefinitionLost loss; a goods
//       record put back whose documents, product rows and stock rows all came
//       back has the stock figures pristine had; a refusal only where page 1
//       is no database header or no pristine row stands whole in the file,
//       the file then untouched; the damaged copy
//       kept byte for byte and named in the message whenever the file was rebuilt.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;

namespace vrmx::test::oracle {

// ---------------------------------------------------------------- values

// A value as the engine gives it. Equal only when of one type and, for a
// REAL, of the same bits.
struct Value {
    int type = 5; // the engine's SQLITE_INTEGER (1), SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL (5)
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // TEXT (UTF-8) or BLOB
    bool operator==(const Value& other) const;
    // As SQL would quote it, a long value cut short.
    QString show() const;
    // The text a key names the row by: the text itself, the number.
    QString keyText() const;
};
using Row = QList<Value>;
// The bytes that identify a row's values, for hashing.
QByteArray identity(const Row& row);
// The row without the NULLs that end it.
Row withoutTrailingNulls(Row row);
QString show(const Row& row);

// ---------------------------------------------------------------- the file format

namespace format {

quint32 be32(const QByteArray& bytes, qint64 at);
void putBe32(QByteArray& bytes, qint64 at, quint32 value);
// A variable-length integer at `at`, read no further than `end`: its value
// and length; length 0 where it runs past `end`.
std::pair<quint64, int> varint(const QByteArray& bytes, qint64 at, qint64 end);
// `value` as a variable-length integer of exactly `length` bytes, as the
// engine writes it; empty where its own length differs.
QByteArray varintOfLength(quint64 value, int length);

enum Flag : quint8 { IndexInterior = 0x02, TableInterior = 0x05, IndexLeaf = 0x0a, TableLeaf = 0x0d };

// A b-tree page's header and cell pointers, as the bytes at its place in a
// file stand (page 1's header after the file header).
struct BtreePage {
    qint64 number = 0;
    qint64 base = 0; // the file offset of the page
    int headerAt = 0; // 100 on page 1
    quint8 flag = 0;
    int cells = 0;
    quint32 rightMost = 0; // interior pages
    QList<int> cellOffsets; // from the page's start, each within the page
    bool isLeaf() const { return flag == TableLeaf || flag == IndexLeaf; }
    bool isTable() const { return flag == TableLeaf || flag == TableInterior; }
    qint64 rightMostAt() const { return base + headerAt + 8; }
};
// The page as a b-tree page; none where its flag is no b-tree page's, the
// page lies past the file's end or a cell pointer points out of the page.
std::optional<BtreePage> btreePage(const QByteArray& file, qint64 page, int pageSize);

// A cell of a b-tree page; every `…At` is a file offset.
struct Cell {
    qint64 at = 0;
    quint32 leftChild = 0; // interior pages
    qint64 sizeAt = -1; // the payload size's varint
    int sizeLength = 0;
    quint64 payloadSize = 0;
    qint64 rowidAt = -1; // table pages
    int rowidLength = 0;
    qint64 rowid = 0;
    qint64 payloadAt = -1;
    qint64 local = 0; // payload bytes on the page
    qint64 overflowLinkAt = -1; // the first overflow page's number, where the payload overflows
    quint32 firstOverflow = 0;
};
// Cell `index` of the page; none where it does not fit in its page.
std::optional<Cell> cellOf(const QByteArray& file, const BtreePage& page, int index, int usable);
// How many bytes of a payload of `size` stand on a page with flag `flag`.
qint64 localPayload(quint8 flag, quint64 size, int usable);

// A cell's payload read through its overflow chain: the chain's pages and,
// where every page of it lies in the file once (not page 1), the bytes.
struct Payload {
    QByteArray bytes;
    QList<qint64> chain;
    bool whole = false;
};
Payload payloadOf(const QByteArray& file, const Cell& cell, int pageSize);
// The file offset of byte `index` of a cell's payload, following its chain; -1 past the file.
qint64 payloadByteAt(const QByteArray& file, const Cell& cell, int pageSize, qint64 index);

// A record's values, each integer as stored (a REAL column's whole number
// is stored as an integer); none where its header or sizes do not add up.
struct Field {
    quint64 serialType = 0;
    qint64 headerAt = 0; // within the payload
    int headerLength = 0;
    qint64 valueAt = 0; // within the payload
    Value value;
};
std::optional<QList<Field>> decodeRecord(const QByteArray& payload);

} // namespace format

// ---------------------------------------------------------------- a database file read by a connection of the oracle's
// own

struct Definition {
    QString type, name, table;
    Value sql;
    bool operator==(const Definition&) const = default;
};

struct TableShape {
    QString name;
    QStringList columns;
    QList<bool> realAffinity;
    int rowidAlias = -1; // an INTEGER PRIMARY KEY column
    // The columns a loss's key may name a row by: its single-column unique
    // key, and its first column.
    QList<int> keyColumns;
    QStringList indexes; // every index of it, the key's own among them
    QList<QList<int>> indexColumns; // the columns each of them holds
    struct Reference {
        QString parent;
        QStringList from, to;
    };
    QList<Reference> references;
};

class FileReader {
public:
    explicit FileReader(const QString& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    // The rows of a statement, each value as the engine gives it; none and
    // `error` set where it fails.
    std::optional<QList<Row>> select(const QString& sql, const QList<Value>& parameters = {});
    QString error() const { return m_error; }
    // The first column of each row, as text.
    QStringList texts(const QString& sql, const QList<Value>& parameters = {});

    QList<Definition> definitions();
    QStringList tables(); // the tables holding rows: all but the engine's own
    TableShape shape(const QString& table);
    // The rows of a table by rowid; none where it cannot be read whole.
    std::optional<QMap<qint64, Row>> rows(const QString& table);

private:
    sqlite3* m_handle = nullptr;
    QString m_error;
};

// ---------------------------------------------------------------- the page map

enum class PageKind {
    Header, // page 1: the file header and the master table's root
    MasterInterior,
    MasterLeaf,
    TableInterior,
    TableLeaf,
    IndexInterior,
    IndexLeaf,
    OverflowFirst,
    OverflowMiddle,
    OverflowLast, // a chain's last page (a chain of one page too)
    FreeTrunk,
    FreeLeaf,
};
const QList<PageKind>& pageKinds();
QString nameOf(PageKind kind);

struct PageRole {
    PageKind kind = PageKind::FreeLeaf;
    QString tree; // the table or index (its overflow pages too); "sqlite_schema"; empty for a free page
    QString table; // the table the tree belongs to
    bool root = false;
};

struct OverflowChain {
    QString tree;
    qint64 cellPage = 0;
    qint64 linkAt = 0; // the file offset of the cell's pointer to the first page
    QList<qint64> pages;
};

struct PageMap {
    int pageSize = 0;
    qint64 pageCount = 0;
    QList<PageRole> roles; // page n at n - 1
    QList<OverflowChain> chains;

    const PageRole& role(qint64 page) const { return roles.at(page - 1); }
    QList<qint64> pages(const std::function<bool(qint64, const PageRole&)>& which) const;
    QList<qint64> pagesOf(PageKind kind) const;
    // "page 812 (table leaf of 货品资料)".
    QString describe(qint64 page) const;

    // Reads the map of a sound file; `error` tells where the file format's
    // reading and the engine's page statistics disagree.
    static PageMap of(const QString& path, QString& error);
};

// ---------------------------------------------------------------- the fixture

// A pristine row whose record stands whole in a table leaf: its table, its
// rowid and the overflow pages its record runs over.
struct StandingRow {
    QString table;
    qint64 rowid = 0;
    QList<qint64> chain;
};

struct Fixture {
    QString pristinePath;
    QString earlierPath;
    QByteArray pristine;
    QByteArray earlier;
    PageMap map;
    QStringList tables;
    QHash<QString, TableShape> shapes;
    QHash<QString, QMap<qint64, Row>> rows;
    QList<Definition> definitions;
    // The tables of one shape, each to the other, and their key indexes.
    QHash<QString, QString> twins;
    // The table each row's values belong to, by the identity of its values
    // without trailing NULLs (a row of fewer columns read as another
    // table's); empty where two tables hold them.
    QHash<QByteArray, QString> tableOfValues;
    // The pristine rows standing whole on each page (page n at n - 1).
    QList<QList<StandingRow>> standing;

    int pageSize() const { return map.pageSize; }
    // A table of the pristine file: its shape and rows.
    const TableShape& shapeOf(const QString& table) const;
    const QMap<qint64, Row>& rowsOf(const QString& table) const;

    // Builds the fixture's files in `folder` and reads them; `error` tells a
    // fixture that does not hold what it promises.
    static Fixture build(const QString& folder, QString& error);
};

// The pristine rows standing whole on page `page` of `bytes`: the cells of
// a table leaf decoded from the bytes, their overflow chains followed, whose
// rowid and values are a pristine row's. None on a page free in the
// pristine file: its cells are deleted rows or earlier copies.
QList<StandingRow> rowsStandingOn(const Fixture& fixture, const QByteArray& bytes, qint64 page);

// ---------------------------------------------------------------- the catalogue of damages

// What a damage did, in words: each part names the pages it touched.
struct Damaged {
    QByteArray bytes;
    QString description;
};

struct DamageKind {
    QString name;
    // Damages `bytes` (the pristine file, or a file already damaged by the
    // other parts of a combination); false where the fixture holds no page
    // the damage needs. What it did goes into `what`.
    std::function<bool(const Fixture&, QByteArray& bytes, QRandomGenerator& random, QStringList& what)> apply;
};

// Every damage, the combinations last.
const QList<DamageKind>& catalogue();
const DamageKind* damageKind(const QString& name);
// The damage of `kind` with `seed`; none where it does not apply.
std::optional<Damaged> damage(const Fixture& fixture, const DamageKind& kind, quint32 seed);
// The seed of a case from a run's seed, the kind's name and the case's number.
quint32 caseSeed(quint32 runSeed, const QString& kind, int number);

// ---------------------------------------------------------------- the judgement

struct Finding {
    QString fault; // "LOST WHOLE", "INVENTED", …
    qint64 rowid = 0;
    QString detail;
};

struct TableVerdict {
    QString table;
    qint64 pristineRows = 0;
    qint64 kept = 0; // pristine rows accounted for: kept, moved and told, named, changed unseen
    qint64 unseen = 0; // of them, kept with values a damage changed where nothing in the file shows it
    qint64 lost = 0; // pristine rows not accounted for
    qint64 lostWhole = 0; // of them, whole in the damaged file and not left out for a told reason
    qint64 invented = 0; // repaired rows not accounted for
    qint64 untold = 0; // rows lost beyond the rows told
    qint64 miscounted = 0; // rows told that were not lost, or "some" without cause
    qint64 told = 0;
    bool toldSome = false;
    QList<Finding> findings;
    bool failed() const { return !findings.isEmpty(); }
    QString report() const;
};

struct Verdict {
    bool refused = false;
    QString refusal;
    QString message;
    QList<TableVerdict> tables;
    QList<Finding> faults; // of the case as a whole: the checks, the definitions, the refusal, the damaged copy
    bool failed() const;
    // The kinds of wrong verdict, each once ("LOST WHOLE", "DAMAGED COPY", …).
    QStringList faultClasses() const;
    QString report() const; // every wrong verdict
};

// Runs the repair on the damaged bytes in a file of `folder` (empty) and
// judges what it made of them.
Verdict judge(const Fixture& fixture, const QByteArray& damaged, const QString& folder);

// How many pristine rows a file holds under their rowid with their values,
// for each table: the engine's own recovery held to the same rule.
struct Tally {
    qint64 kept = 0;
    qint64 lost = 0;
};
Tally tally(const Fixture& fixture, const QString& path);

} // namespace vrmx::test::oracle
