#pragma once

// The pages of a database file read as the engine's file format lays them
// out, without the engine: what the repair reads where the engine cannot.
//
// A file is a run of pages of one size; the first holds the file's header
// (100 bytes) before its own content. A table is a b-tree of pages: inner
// pages hold child page numbers with the largest rowid under each, leaves
// hold the rows as cells (the record's size, the rowid, the record, and
// where a record does not fit, the first page of a chain of overflow pages
// that holds the rest). An index is a b-tree of the same kind whose cells
// hold records of key values and rowid. Unused pages are listed by the
// freelist, a chain of trunk pages that name free leaf pages.
//
// Everything here reads damaged bytes: every number read is checked before
// it is used (a page number within the file, a cell within its page, a
// record's sizes against its header), every walk keeps the pages it has
// seen and never reads one twice, so no damage makes a walk loop or read
// outside the file. A cell that does not read costs that cell alone; a page
// that does not read costs its own cells, and the walk says it met one.
//
// The reader trusts no single field where the pages tell better: the page
// size is the one under which the master table's pages read (the header's
// first, then every size the format allows), the page count is the file's
// whole pages, whatever the header says.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vrmx::maint {

// One value of a record, as the file holds it.
struct RecordValue {
    enum class Type : quint8 { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // a text (in the file's encoding) or a blob
    // Its bytes lay on an overflow page that could not be read: its type is
    // known, its content is not.
    bool lost = false;
};

// What a record of a table must look like to be one of its rows.
struct TableShape {
    // What a column takes, as a strict table declares it.
    enum class Kind : quint8 { Any, Integer, Real, Text, Blob };
    int columns = 0;
    // Per column, where the table is strict; empty: a value of any type
    // fits any column, as the column's affinity converts it.
    QList<Kind> kinds;
    // The column that is the rowid itself (INTEGER PRIMARY KEY), which a
    // record holds as Null; -1 when none is.
    int rowidAlias = -1;

    // Whether `values` can be a row of the table: at least one value and no
    // more than its columns (a record written before columns were added
    // holds fewer), each of a type its column takes.
    bool fits(const QList<RecordValue>& values) const;
};

// The shape of the master table's rows: type, name, table, root page, text.
TableShape masterShape();

// A cell of a table leaf: where it stands and the row it holds.
struct TableCell {
    qint64 rowid = 0;
    quint32 page = 0;
    quint16 index = 0; // its place in the page's cell pointer array
    int values = 0; // how many values its record holds
};

// What a walk of a table's b-tree from its root found.
struct TableWalk {
    // Every cell whose record reads and fits the table, in the tree's order.
    std::vector<TableCell> cells;
    // Rows the table's leaves hold by their own headers, also those whose
    // cells could not be read.
    qint64 held = 0;
    // Every page of the tree could be read: `held` is the table's whole.
    bool complete = true;
    // A gap stands where a page of another tree, a free page or a leaf of
    // rows outside its bounds was reached: what the slot held is not known.
    bool foreign = false;
    // The rowid ranges (above `after`, up to `upTo`) of the parts of the
    // tree that could not be read, and of leaves some of whose cells could
    // not: where a leaf found elsewhere may belong, and where an index's
    // entries tell what was lost.
    struct Gap {
        qint64 after = 0;
        qint64 upTo = 0;
        bool contains(qint64 rowid) const { return rowid > after && rowid <= upTo; }
    };
    QList<Gap> gaps;
    // Leaves of this tree alone whose rows stand outside their parent's
    // bounds (a slot of them is a gap too): the parent or the leaf may be
    // the stale side of a lost write. Ownership keeps their rows where no
    // other table's index names them, each named in `misplacedRows`.
    std::vector<quint32> misplaced;
    std::vector<qint64> misplacedRows;
};

// One value's part of a row's hash: its kind and bytes, a number by its
// value, so an integral real (which a record may hold as an integer) hashes
// as that integer. Sums of such hashes tell two sets of rows apart.
quint64 hashOf(const RecordValue& value);
// A key's hash with one more value's (hashOf()) taken in: a key of values
// v1…vn hashes as combineKey(…combineKey(0, hashOf(v1))…, hashOf(vn)).
quint64 combineKey(quint64 hash, quint64 value);

class FilePages {
public:
    // Reads the file through `fd` (the caller's, open for reading while
    // this lives): its size and header, and the page size under which the
    // master table reads. pageSize() is 0 when none does.
    explicit FilePages(int fd);

    int pageSize() const { return m_pageSize; }
    // The page size less the bytes each page keeps for extensions.
    int usableSize() const { return m_usable; }
    // The file's whole pages: a part of a page cut off at the end is none.
    quint32 pageCount() const { return m_pages; }
    // The text encoding: 1 UTF-8, 2 UTF-16le, 3 UTF-16be.
    int encoding() const { return m_encoding; }
    // The auto-vacuum mode as the header gives it: 0 none, 1 full, 2 incremental.
    int autoVacuum() const;
    // The schema version the program keeps in the header (its user version).
    qint32 userVersion() const;

    // The first 100 bytes as the file has them, and as they would be with
    // every field the engine must read to open the file made right from
    // the pages (the magic text, page size, versions, payload fractions, a
    // page count other than the file's whole pages, a schema format or text
    // encoding the file's master table does not have); equal when nothing
    // needs mending or the page size could not be found.
    const QByteArray& header() const { return m_header; }
    QByteArray mendedHeader() const;

    // Page `number`'s bytes; empty past the file's whole pages, or where
    // it cannot be read.
    QByteArray page(quint32 number) const;

    // The b-tree pages reached from `root`, and whether every one could be
    // read. Leaves are not read where their parent tells them to be leaves.
    // Of a table's tree, each page with the rowids its parent's cells bound
    // it to (the root: any); where the parent's keys stand out of order,
    // the parent's own bounds.
    struct Tree {
        std::vector<quint32> pages;
        std::vector<TableWalk::Gap> bounds; // beside `pages`
        bool complete = true;
    };
    Tree treePages(quint32 root) const;

    // The freelist's trunk and leaf pages; none when the list does not read
    // whole (a page number outside the file, a page twice, a count that
    // differs from the header's), as then it cannot tell free pages from used.
    std::optional<std::vector<quint32>> freePages() const;

    // Pages that hold something the tree walks do not reach, and so never
    // are a lost leaf: the first page, the free ones, the pointer-map pages.
    // Tests and the repair mark the pages every tree reaches too.
    void markOwned(quint32 page);
    bool owned(quint32 page) const;
    // Free pages (freePages()): a walk that reaches one was led there by a
    // damaged pointer.
    void markFree(const std::vector<quint32>& pages);

    // The tree each page belongs to, as the caller decided it: an id of
    // its own (0 and up), or NoTree for a page that two trees reach and
    // neither proves its own. A walk of one tree takes no page owned by
    // another or by none; setOwner() marks the page owned(), but for
    // NoTree: its rows are sought as a leaf no tree reaches.
    static constexpr int NoTree = -2;
    void setOwner(quint32 page, int tree);
    // -1 where none was decided.
    int ownerOf(quint32 page) const;

    // Walks the table whose root is `root` and whose rows look like `shape`;
    // with `tree`, the pages owned by another tree or by none are gaps. A
    // leaf most of whose rows stand outside its parent's bounds, or whose
    // records mostly do not fit, is a gap too.
    TableWalk walkTable(quint32 root, const TableShape& shape, int tree = -1) const;

    // The first leaf under page `page` (itself where it is one), by the
    // first child of each inner page; none where one does not read.
    std::optional<quint32> firstLeaf(quint32 page) const;

    // The cells of the table leaf `page` whose records read and fit
    // `shape`, in the page's order; none when the page is no table leaf.
    // `parsed` receives how many cells read as records at all.
    std::vector<TableCell> leafCells(quint32 page, const TableShape& shape, int* parsed = nullptr) const;
    // The same on page `number`'s bytes the caller has read already.
    std::vector<TableCell> leafCells(
        const QByteArray& bytes, quint32 number, const TableShape& shape, int* parsed = nullptr) const;

    // Every table leaf of the file that no tree reaches and that is not
    // free (owned() false), by one pass over the file's pages.
    const std::vector<quint32>& unownedLeaves() const;

    // What one pass over every page tells, made where first asked and
    // anew after markFree(): each page's kind, the table leaves that hold
    // the same bytes as another, the rowids of each table leaf, and the
    // overflow chains the cells begin.
    enum class Kind : quint8 { Other, TableLeaf, TableInner, IndexLeaf, IndexInner };
    Kind kindOf(quint32 page) const;
    // The other table leaves whose bytes equal those of `page` (which holds
    // rows), for the caller to tell which is the copy; none where none does.
    std::vector<quint32> copiesOf(quint32 page) const;
    // The first and last rowid of the cells of table leaf `page` that read;
    // none where none does.
    std::optional<std::pair<qint64, qint64>> rowidRange(quint32 page) const;
    // Whether the overflow chain from `first` holds the rest of a payload
    // of `payload` bytes of which `local` stand in the cell: every page of
    // it is an overflow page within the file (none of a b-tree, free, or of
    // the pointer map), as many as the payload needs, the last one naming
    // none after it, and none reached by another such chain (where two
    // chains cross and one of them is broken, the other keeps the pages).
    // A chain that is not so is taken whole by no value: its pages may hold
    // another value's bytes or another page's.
    bool chainSound(quint32 first, qint64 payload, int local) const;
    // The table leaves some of whose cells lead to an overflow chain that
    // is not sound.
    const std::vector<quint32>& leavesWithBrokenChains() const;
    // The table leaves whose cells' rowids do not rise from one to the
    // next: one of them was damaged.
    const std::vector<quint32>& leavesOutOfOrder() const;
    // Pages past the first that hold nothing a reader can place: not a
    // b-tree page that reads, no free page, no page of a sound overflow
    // chain or of the pointer map. A page lost this way may have held any
    // table's rows. Pages the header counted past the file's end (a cut
    // file) are lost so too.
    bool anyUnplaced() const;
    // The file's pages as `header` counted them, where it counts them (its
    // change counter and the count's agree): the header as it stood before
    // a repair mended it.
    void countPagesBy(const QByteArray& header);

    // Each entry of the index whose root is `root`: its rowid and the hash
    // of its key values (combineKey() over hashOf()), sorted by rowid; none
    // where a page of it cannot be read or its entries stand out of the
    // index's order (a page written where another stood).
    struct IndexKey {
        qint64 rowid = 0;
        quint64 hash = 0;
        bool operator<(const IndexKey& other) const { return rowid < other.rowid; }
    };
    std::optional<std::vector<IndexKey>> indexKeys(quint32 root) const;

    // The row in cell `cell`: its rowid and values, the values past an
    // overflow page that cannot be read marked lost; none when its record
    // does not read.
    struct Row {
        qint64 rowid = 0;
        QList<RecordValue> values; // their texts and blobs refer to `storage`
        bool anyLost = false;
        QByteArray storage;
    };
    std::optional<Row> row(const TableCell& cell) const;
    // The same on page bytes the caller has read already.
    std::optional<Row> row(const QByteArray& page, const TableCell& cell) const;

    // The master table's pages. Those its tree reaches from page 1, but a
    // leaf whose records are no definitions (another table's, reached by a
    // damaged pointer) and an inner page whose first leaf is such a one;
    // and its leaves that its tree no longer reaches (a page above them
    // lost, a pointer sent elsewhere): table leaves, not free, most of whose
    // records are definitions (isDefinition()). Made where first asked.
    struct MasterPages {
        std::vector<quint32> pages; // every one of them, unreached leaves too
        std::vector<quint32> unreached;
        bool foreign = false; // its tree reaches pages of another table
    };
    const MasterPages& masterPages() const;
    // Whether a row is a definition: five values, the first the kind of an
    // object (table, index, view, trigger).
    bool isDefinition(const Row& row) const;

    // The hash of a row's key values `columns` (positions in the row; -1
    // the rowid), as indexKeys() gives an entry's.
    static quint64 keyHash(const Row& row, const QList<int>& columns);

private:
    struct Parsed;
    std::optional<Parsed> parse(const QByteArray& bytes, quint32 number) const;
    // How many of the master table's records read under this size from
    // page 1 down; -1 where page 1 does not read as its root. With `lost`, 0
    // rather than -1 where the pages below an inner root were all lost (past
    // the file's end, zeroed).
    int masterRecords(int pageSize, int usable, bool lost);
    // A record's values, read from the cell's part at `at` in `bytes` and
    // the overflow chain from page `overflow` (none: -1): false where the
    // record does not read. With `types`, the values' kinds alone.
    struct Decoded {
        QList<RecordValue> values;
        bool anyLost = false;
        QByteArray storage; // the bytes the values refer to
    };
    bool record(const QByteArray& bytes, int at, qint64 payload, int local, quint32 overflow, Decoded& out,
        bool types = false) const;
    // Gives the entries of an index to `keys`.
    bool walkIndex(quint32 root, std::vector<IndexKey>& keys) const;
    struct Scan;
    const Scan& scan() const;
    // Whether the chain from `first` is one as the payload needs, its pages
    // overflow pages of the file, none twice; with `pages`, those pages.
    bool structural(
        const Scan& s, quint32 first, qint64 payload, int local, std::vector<quint32>* pages = nullptr) const;
    // The pages the pointer map of an auto-vacuumed file takes.
    std::vector<bool> pointerMapPages() const;
    QByteArray readAt(qint64 offset, int size) const;

    int m_fd = -1;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    quint32 m_pages = 0;
    int m_encoding = 1;
    bool m_masterUtf8 = false;
    QByteArray m_header;
    std::vector<bool> m_owned;
    std::vector<int> m_tree;
    std::vector<bool> m_free;
    quint32 m_counted = 0; // the pages the header counts, 0 where it does not
    mutable std::optional<std::vector<quint32>> m_unowned;
    mutable std::optional<MasterPages> m_master;
    mutable std::shared_ptr<const Scan> m_scan;
};

} // namespace vrmx::maint
