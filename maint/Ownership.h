#pragma once

// Which table a page or a row of a damaged file belongs to, and which of a
// table's indexes may witness its rows: the one rule of evidence the repair
// holds every table to. The engine's copy of a table, the walk of a table's
// pages and the pass over the leaves no tree reaches all ask it
// (maint/RebuildTables.h).
//
// Pages. Every tree of the master table's entries is walked from its root,
// each page of a table's tree with the rowids its parent's cell bounds it
// to. The freelist's pages are no tree's: a tree that reaches one was led
// there by a damaged pointer. A table leaf whose bytes equal another's is
// taken as one page that two trees reach: one of the two was written where
// another page stood. A page two trees reach goes to the tree it fits
// (fitOf()): a table's page to a table, an index's to an index; among
// tables, to those whose shape its records fit and whose parent's bounds
// its rowids fit, then to the one whose witnesses name its rows. Where that
// leaves one, the page is its; where it leaves none or several, the page is
// no tree's and its rows are sought by the pass over the leaves no tree
// reaches. Two copies of one leaf that nothing tells apart stay each with
// its own tree. A tree that reaches a page not given to it, a leaf whose
// rows stand outside its parent's bounds, or a leaf with a broken overflow
// chain (FilePages::chainSound()) is conflicted: the engine does not copy
// such a table, and its walk takes such a page's slot as a gap.
//
// Indexes. An index is heard only after it is judged against the rows its
// table's own tree holds, over the rowid ranges the tree covers
// (judgeIndex()): one that reads (its pages whole, its entries in its
// order) and whose every entry matches a row and every row an entry is a
// witness. A witness names the table's rows, counts them, tells whether a
// row of a leaf no tree reaches is the table's, and gives a row whose rowid
// was damaged into one no row holds its rowid back (where every witness
// names its key under that one rowid). An index that disagrees with the
// tree is damaged: made anew from the rows, never a judge, never a count.
// Where it mostly agrees (a page of it or of the table written back from an
// earlier state), the rows the disagreement touches are named as possibly
// not the latest. A row of the table's own tree never leaves on an index's
// word.
//
// Leaves no tree reaches. Each goes to one table: the one whose witnesses
// name most of its rows; where none does, the one whose tree lost the pages
// of its rowids (a gap) and whose shape its records fit best, unless a
// witness of that table contradicts them; to none where two fit alike. A
// table the file never fills takes none: its gaps hold nothing to find.

#include "maint/FilePages.h"
#include "maint/RebuildTables.h"

#include <QList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vrmx::maint {

// A row as the indexes of its table see it: its rowid and, per index (in
// the order Ownership::Table::indexes lists them), the hash of its key
// (FilePages::keyHash()); 0 where the row holds no value of a key column.
struct RowKeys {
    qint64 rowid = 0;
    std::vector<quint64> keys;
};

// What one index's entries say of the rows of its table's tree.
struct IndexJudgement {
    enum class Verdict {
        Unread, // a page does not read, an entry stands out of order, it shares a page
        Witness, // every entry a row, every row an entry (a damaged rowid given back)
        Stale, // it disagrees, but with fewer than half of the rows
        Other, // it disagrees with most rows: another index's pages, or none
    };
    Verdict verdict = Verdict::Unread;
    qint64 entries = 0;
    std::vector<qint64> rowsUnmatched; // rows of the tree no entry names
    std::vector<qint64> entriesUnmatched; // entries in the tree's ranges no row matches
    std::vector<qint64> entriesInGaps; // entries in its gaps no row matches: rows lost there
    // A row no entry names under its rowid whose key an entry the tree has
    // no row for holds: the row's rowid, the entry's.
    std::unordered_map<qint64, qint64> moves;
    // The same of a row whose rowid another row claims too: its rowid and
    // key, and the entry's rowid it goes to when the rows are placed.
    struct Elsewhere {
        qint64 rowid = 0;
        quint64 key = 0;
        qint64 to = 0;
    };
    std::vector<Elsewhere> placedElsewhere;
};

// Judges an index's entries (by rowid, FilePages::indexKeys()) against the
// rows of its table (rowid and key hash, by rowid), leaving out the entries
// in `gaps`, the rowid ranges where the table's tree could not be read.
IndexJudgement judgeIndex(const std::vector<std::pair<qint64, quint64>>& rows,
    const std::vector<FilePages::IndexKey>& entries, const QList<TableWalk::Gap>& gaps);

// What the indexes of a table, judged, say of its rows.
class Witness {
public:
    Witness() = default;
    // An index's entries as read, by rowid; none where it does not read.
    using Entries = std::shared_ptr<const std::vector<FilePages::IndexKey>>;
    Witness(std::vector<IndexJudgement> judged, std::vector<Entries> entries);

    const std::vector<IndexJudgement>& judged() const { return m_judged; }
    const Entries& entries(size_t index) const { return m_entries.at(index); }
    bool any() const;

    enum class Says {
        Named, // every witness holds its key under its rowid
        Moved, // every witness holds its key under one other rowid
        Foreign, // a witness holds its key under no rowid, or they disagree
        Unknown, // no witness of it
    };
    // Rows asked in rowid order cost a step each.
    Says says(const RowKeys& row, qint64* to = nullptr) const;
    // The rows lost in the tree's gaps by the first index that reads and
    // mostly agrees (a witness, or one whose disagreement is named): its
    // entries there that no row matches nor moves to. None where no index
    // may tell.
    std::optional<std::vector<qint64>> lostInGaps() const;
    // Where a row whose rowid another row of the tree claims too belongs:
    // the rowid every index that reads and mostly agrees names its key
    // under, none of them naming it elsewhere.
    std::optional<qint64> elsewhere(const RowKeys& row) const;
    // Rows of the tree whose rowid every index that proposes one gives
    // back, none of them disagreeing: the row's rowid, its own.
    std::unordered_map<qint64, qint64> moves() const;
    // Of the indexes that mostly agree with the tree: the rows they
    // disagree with and the entries the tree lacks, by rowid.
    std::vector<qint64> staleRows() const;
    std::vector<qint64> staleEntries() const;

private:
    struct Keys {
        const std::vector<FilePages::IndexKey>* byRowid = nullptr;
        // Per key, its rowid where one entry holds it; made where first asked.
        mutable std::optional<std::unordered_map<quint64, qint64>> rowidOf;
        mutable size_t hint = 0;
    };
    std::vector<IndexJudgement> m_judged;
    std::vector<Entries> m_entries;
    std::vector<std::optional<Keys>> m_keys; // per witness
};

// The trees of the master table's entries, each page given to one, and the
// witnesses of each table.
class Ownership {
public:
    // A data table of the entries: its shape, and the indexes that may
    // judge its rows (their entries' places, the key columns' positions in
    // a row, -1 the rowid).
    struct Table {
        int entry = 0;
        TableShape shape;
        QList<std::pair<int, QList<int>>> indexes;
        // False for a table whose rows the file never holds (the program
        // fills TEMP copies of its work tables alone): no leaf no tree
        // reaches is its, whatever its shape.
        bool filled = true;
    };

    // Walks every tree of `entries` (a tree's id is its entry's place) and
    // the freelist, gives each page to one tree, and marks them owned.
    Ownership(FilePages& pages, const QList<SchemaEntry>& entries, std::vector<Table> tables);
    ~Ownership();

    // Whether the tree of entry `entry` does not read whole, reaches a free
    // page or a page not given to it, holds a leaf outside its parent's
    // bounds or a broken overflow chain (a table), or shares a page (an
    // index).
    bool conflicted(int entry) const { return m_conflicted.at(size_t(entry)); }

    // The walk of the table of entry `entry` over its own pages.
    const TableWalk& walk(int entry) const;
    // A row's keys as the table's indexes take them.
    RowKeys keysOf(int entry, const FilePages::Row& row) const;
    // The witness of the table's rows, judged against the rows of its walk
    // where judge() did not judge it.
    const Witness& witness(int entry) const;
    // Judges the table's indexes against `rows`, the rows its tree holds as
    // the engine read them, or as rebuilt, with `gaps` the ranges its tree
    // does not cover.
    const Witness& judge(int entry, std::vector<RowKeys> rows, const QList<TableWalk::Gap>& gaps = {});

    // Gives each leaf no tree reaches to one of the tables of `wanting`
    // (fitOf()), once; found() then gives each table's rows of them, those
    // its witness names or, where it has none, those in its gaps.
    void placeLeaves(const std::vector<int>& wanting);
    const std::vector<TableCell>& found(int entry) const;
    // Whether a page that may have held rows was lost beyond telling:
    // FilePages::anyUnplaced(), or a leaf no tree reaches that holds rows
    // no table took.
    bool anyLost() const;

    // How a table leaf fits the table of entry `entry` in the rowid ranges
    // `ranges`.
    struct Fit {
        bool shape = false; // most of its cells' records fit the table's shape
        size_t fitting = 0; // the cells whose records fit it
        size_t inSlots = 0; // of those, the rows whose rowids stand in `ranges`
        size_t named = 0; // the rows its witness names
        size_t contradicted = 0; // the rows a witness of it holds elsewhere or not at all
        size_t score = 0; // rows in `ranges`, those with every column the table has counted twice
        std::vector<TableCell> cells; // the cells that fit, in `ranges`
    };
    Fit fitOf(quint32 leaf, const QByteArray& bytes, int entry, const QList<TableWalk::Gap>& ranges) const;

private:
    struct State;
    const Table* tableOf(int entry) const;
    // Whether an intact index of a table other than `entry` names most of
    // the leaf's rows: they are that table's, whatever their shape fits.
    bool namedElsewhere(quint32 leaf, const QByteArray& bytes, int entry) const;
    int ownerAmong(quint32 page, const std::vector<std::pair<int, TableWalk::Gap>>& claims);
    std::vector<RowKeys> rowsOfWalk(int entry, const TableWalk& walk) const;
    const Witness& judged(int entry, std::vector<RowKeys> rows, const QList<TableWalk::Gap>& gaps) const;

    FilePages& m_pages;
    const QList<SchemaEntry>& m_entries;
    std::vector<Table> m_tables;
    std::vector<bool> m_conflicted;
    std::unique_ptr<State> m_state;
};

} // namespace vrmx::maint
