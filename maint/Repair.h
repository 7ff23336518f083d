#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace vrmx::maint {

// What a repair of the database file did.
struct RepairOutcome {
    // A table that lost rows in the rebuild: how many could not be read, or
    // -1 where the damaged file's pages do not tell how many there were.
    struct Loss {
        QString table;
        qint64 rows = -1;
        bool operator==(const Loss&) const = default;
    };
    QList<Loss> losses;
    // The damaged file, kept beside the database; empty when the file was
    // sound and nothing was rebuilt.
    QString damagedCopy;

    bool rowsLost() const { return !losses.isEmpty(); }

    // "修复完成！"; where rows were lost, followed by a line per table that
    // lost some, the damaged file's name and the advice to check the stock.
    QString message() const;
};

// Repairs the database file in place, through the program's connection
// (maint/Connection.h).
//
// A file that passes the integrity and foreign-key checks stays untouched.
// Foreign-key findings alone are refused with today's words, as a rebuild
// would not mend them. Otherwise the content is rebuilt in an unnamed work
// file beside the database: the schema from the damaged file's master table,
// every row of every table that can still be read by the table itself, in
// rowid order (past a page that cannot be read, the rows beyond it are sought
// again), then the indexes, views and triggers. The rebuilt file must pass
// both checks; the damaged file is kept beside the database under a name of
// its own (".损坏-YYYYMMDD-HHMMSS"), and the rebuilt content is copied into the
// database in one write transaction under its journal. From before the
// damaged file is read until the copy ends, the database is locked
// exclusively: no other program commits in between, and one that has the
// file open reads the repaired content at its next statement.
//
// Every refusal is a DbError whose description the window shows, in Chinese,
// and leaves the database file as it was: another program holding the file
// past the busy wait, a master table that cannot be read, a rebuild that
// fails its checks, a work file or damaged copy that cannot be written.
RepairOutcome repair();

// The points of a rebuild, as tests see them.
enum class RepairStep {
    Locked, // the database locked, nothing read of it yet
    TableRebuilt, // a table's rows copied into the work file
    Checked, // the work file passed its checks
    DamagedKept, // the damaged file kept beside the database
    Copying, // a part of the rebuilt content copied into the database
};

// Test seam: called at each point of a rebuild; an empty function removes it.
void setRepairHook(std::function<void(RepairStep)> hook);

} // namespace vrmx::maint
