#pragma once

// Which table a page or a row of a damaged file belongs to: the one rule
// the repair holds every table to, in its choice of the engine's copy of a
// table, its walk of a table's pages and its pass over the leaves that no
// tree reaches (maint/RebuildTables.h, maint/FilePages.h).
//
// A page belongs to one tree at most. Where two trees reach one page (a
// child pointer or a root number damaged into another tree's page), the
// page goes to the tree whose place it agrees with: a table's page to a
// table, an index's to an index; among tables, to the one whose shape the
// records of its first leaf fit, and where several do, to the one whose
// intact indexes name those rows. Where that leaves none or more than one,
// the page is no tree's. A tree that reaches a page not given to it is
// conflicted: such a table is not copied by the engine, and its walk takes
// the page's slot as a gap, so that its own page, still in the file, is
// found by the pass over the leaves that no tree reaches; such an index
// judges no row.
//
// A row read by a table's pages is the table's unless every intact index
// of it (its pages read whole and its entries in its order, none of them
// another tree's or free, of columns alone and of every row) contradicts it: none holds its key, under
// its rowid or another. A leaf whose rows are mostly so holds another
// table's rows (a write that landed on the wrong page): its slot is a gap.
// Where two rows claim one rowid, the one an intact index names under it
// is the one that holds it.

#include "maint/FilePages.h"
#include "maint/RebuildTables.h"

#include <QList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vrmx::maint {

// What a table's intact indexes say of its rows.
class RowJudge {
public:
    // An index that judges: its root and the positions of its key columns
    // in the table's rows (-1 the rowid).
    struct Index {
        quint32 root = 0;
        QList<int> positions;
    };
    // `indexes` in the order they are asked, the one of most columns first;
    // each is read where it is first needed.
    RowJudge(const FilePages& pages, std::vector<Index> indexes);

    enum class Verdict {
        Named, // an index holds its key under its rowid
        Moved, // an index holds its key, under another rowid only
        Foreign, // every intact index contradicts it
        Unknown, // no index of it reads whole
    };
    // Rows asked in rowid order cost a step each.
    Verdict verdict(const FilePages::Row& row) const;
    // Whether the first intact index that holds the row's key columns
    // holds it under its rowid: the row as the table holds it today.
    bool holds(const FilePages::Row& row) const;

    // What most of the rows of a leaf's cells are: the table's (Named or
    // Moved), another's (Foreign), or Unknown; from `sample` of them spread
    // over the leaf, all where 0.
    Verdict leaf(const QByteArray& bytes, const std::vector<TableCell>& cells, int sample = 3) const;

    // The rows the table holds by its first intact index; none where none
    // reads whole.
    std::optional<qint64> rows() const;

private:
    struct Keys {
        std::vector<FilePages::IndexKey> byRowid;
        std::vector<quint64> hashes; // sorted, made where first asked
        size_t hint = 0; // where the next rowid is likely to stand
    };
    Keys* keys(size_t index) const;
    // The verdict of the indexes from the first up to `last`.
    Verdict verdict(const FilePages::Row& row, size_t last) const;

    const FilePages& m_pages;
    std::vector<Index> m_indexes;
    // Per index: not read yet, or read (none where it does not read whole).
    mutable std::vector<std::optional<std::optional<Keys>>> m_keys;
};

// The trees of the master table's entries, each page given to one.
class Ownership {
public:
    // A data table of the entries: its shape, and the indexes that may
    // judge its rows (their entries' places, the key columns' positions).
    struct Table {
        int entry = 0;
        TableShape shape;
        QList<std::pair<int, QList<int>>> indexes;
    };

    // Walks every tree of `entries` (a tree's id is its entry's place) and
    // the freelist, gives each page to one tree, and marks them owned.
    Ownership(FilePages& pages, const QList<SchemaEntry>& entries, std::vector<Table> tables);

    // Whether the tree of entry `entry` does not read whole, reaches a free
    // page, or reaches a page given to another tree or to none.
    bool conflicted(int entry) const { return m_conflicted.at(size_t(entry)); }

    // The judge of the rows of the table of entry `entry`.
    const RowJudge& judge(int entry) const;

    // The walk's check of a leaf of that table: not where its rows are mostly another's.
    FilePages::LeafCheck leafCheck(int entry) const;

private:
    const Table* tableOf(int entry) const;
    int ownerAmong(quint32 page, const std::vector<int>& claimants);

    FilePages& m_pages;
    const QList<SchemaEntry>& m_entries;
    std::vector<Table> m_tables;
    std::vector<bool> m_conflicted;
    mutable std::vector<std::unique_ptr<RowJudge>> m_judges; // per table, made where first asked
};

} // namespace vrmx::maint
