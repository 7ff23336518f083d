#pragma once

// The tables of a damaged database copied into a rebuilt one (the repair's
// work file), every row the damaged file still holds, each under its own
// rowid, and what could not be kept told per table (RepairOutcome::Loss).
// Which rows are a table's, and what its indexes may say of them, is one
// rule (maint/Ownership.h); this file carries the rows over.
//
// A table whose tree is its own and reads whole goes over as a compaction
// copies it: the engine's own copy of the table and of each index whose
// pages read and whose entries are the table's rows (their sums,
// vrmx_rowsum()), in key order, no index sorted anew. An index whose
// entries disagree with the rows is judged against them (a row whose rowid
// was damaged gets its own back) and made anew from the rows. Where the
// engine's copy fails (a page it cannot read, a record its constraints
// refuse) or is not asked (the tree reaches a page not its own, a leaf of
// rows outside its bounds, a broken overflow chain), the table's pages are
// read without the engine (FilePages): from its root down, each cell's
// record on its own, a page not its own taken as a gap; then the rows of
// the leaves no tree reaches that Ownership gives it. Each row is inserted
// on its own, its rowid kept, and checked as the table declares it (types,
// NOT NULL, CHECK, unique keys): one that fails is left out. Two records
// claiming one rowid: the one the table's witness names under it keeps it,
// else the one that stands in rowid order among its neighbours; the other
// is kept under a new one, named. A value whose overflow chain is not sound
// is left empty (the row kept, named), unless it is a key, which costs the
// row; a text that is not UTF-8, as the program never writes one, is kept
// and its row named as damaged, on either path. A table whose root no cell
// names (its definition made anew from the program's,
// maint/RepairDefinitions.h) is read as one whose every page was lost: its
// rows are those of the leaves no tree reaches that fit it. After every
// table, a row whose referenced row is not there is left out (the engine's
// foreign-key check), against its own table; but a goods record that rows
// name is put back by its code where there is evidence it existed (an
// index of the code holds it, a stock row or a component names it, or rows
// of two documents do), under the rowid that index gives it, "（资料已丢失）"
// its name, its total stock and average cost recomputed from the documents
// as the posting engine does. The rebuilt file then passes the engine's
// check (quick_check): a table the engine copied that does not is read
// again by its pages.
//
// What a table lost is what its pages held less the rows the rebuilt table
// holds: counted by a witness of it (its indexes judged again on the rows
// it ends with), else by its tree's leaves where the tree reads whole, else
// by the rows read where no page was lost beyond telling; else some rows
// ("部分记录"). Rows an index that mostly agrees disagrees with are named as
// possibly not the latest. Goods records put back are told by their codes.

#include "core/Database.h"
#include "maint/FilePages.h"
#include "maint/Repair.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace vrmx::maint {

// An object of the damaged file's master table.
struct SchemaEntry {
    QString type;
    QString name;
    QString table; // of an index or trigger; a table's own name
    QString sql;
    quint32 rootPage = 0; // 0 where no cell names it
    // Where its definition comes from: the file's master table; the
    // program's schema, the file's being unreadable or lost
    // (maint/RepairDefinitions.h); none, a definition of the user's own
    // that cannot be read, kept for the pages its tree holds alone.
    enum class Source { File, Program, None };
    Source source = Source::File;
};

// The engine met a damaged page, or a read the disk refused.
bool isUnreadable(int code);
// A table of the schema's own, not one of the engine's ("sqlite_…"), and
// one the rebuild makes.
bool isDataTable(const SchemaEntry& entry);

// The master table of the damaged file as it reads: the cells that read,
// whether they are all it holds, and how many did not read where its pages
// tell (none where a page of it cannot be read).
struct MasterTable {
    QList<SchemaEntry> entries;
    bool whole = true;
    std::optional<qint64> unread = 0;
    // Its tree reaches another table's pages or no longer reaches leaves of
    // its own (FilePages::masterPages()): the engine, which reads it by its
    // tree, reads records that are no definitions, or not all of them.
    bool strayed = false;
};

// The master table of the file attached as "damaged" to `handle`, by the
// engine: whole, or a DbError.
MasterTable schemaByEngine(sqlite3* handle);
// The same read by its pages: the definitions its own leaves hold, those
// its tree no longer reaches too (FilePages::masterPages()).
MasterTable schemaByPages(const FilePages& pages);

// The refusal of a file whose master table cannot be read: what the tool
// says, with the advice to restore the backup.
DbError unreadableMaster();
DbError wrongFile(const QString& findings);

// Makes an object of the damaged schema in the rebuilt file (`handle`); a
// text the engine cannot take is a damaged master table.
void create(sqlite3* handle, const SchemaEntry& entry);

// A transaction on a connection of the repair's own, taken back when it
// ends before commit(): every way out of one ends it.
class WorkTransaction {
public:
    explicit WorkTransaction(sqlite3* handle);
    ~WorkTransaction();
    WorkTransaction(const WorkTransaction&) = delete;
    WorkTransaction& operator=(const WorkTransaction&) = delete;
    void commit();

private:
    sqlite3* m_handle;
    bool m_open = true;
};

// Registers the repair's SQL functions on a connection: vrmx_rowsum(),
// vrmx_keyhash(), vrmx_badtext().
void registerRepairFunctions(sqlite3* handle);

// Whether a table of the connection's main file holds a text that is not
// UTF-8: a file the engine finds sound is still repaired, so that the
// rows are named. Registers the repair's functions on the connection.
bool anyBadText(sqlite3* handle);

// Copies the data tables of `entries` (created in `out` already) from the
// damaged file into `out`: through `damaged` (the engine's connection on
// it, attached to `out` as "damaged"), nullptr where the engine cannot read
// it, and through `pages`. Calls `tableDone` after each table. Returns what
// each table lost, in the order of `entries`. The rebuilt tables pass the
// engine's quick_check and foreign-key check.
QList<RepairOutcome::Loss> rebuildTables(sqlite3* out, sqlite3* damaged, FilePages& pages,
    const QList<SchemaEntry>& entries, const std::function<void()>& tableDone);

} // namespace vrmx::maint
