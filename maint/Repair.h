#pragma once

// The repair of a damaged database file: every row it still holds rebuilt,
// the damaged file kept beside it, and what was lost told.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vrmx::maint {

// What a repair of the database file did.
struct RepairOutcome {
    // What a table lost in the rebuild, one line of the message each.
    struct Loss {
        enum class Kind {
            Unreadable, // rows that could not be read, or that the rebuilt table refused
            LostReference, // rows left out as the row they refer to was lost
            Renumbered, // rows kept under a new rowid, theirs being another's
            Emptied, // values that could not be read, left empty in rows kept
            Damaged, // rows kept whose values hold bytes the program does not write
            // Rows kept where the table's pages and an index of it disagree
            // and either could be the one written back from an earlier
            // state: the rows the disagreement touches (`keys`).
            Stale,
            PutBack, // rows that others name, put back by their keys alone (`keys`)
            Remade, // definitions made anew from the program's (`keys`: the objects)
            // Definitions that could not be read and the program does not
            // know: by name (`keys`), else how many (-1: some may be).
            DefinitionLost,
        };
        QString table {};
        // How many rows; -1 where the damaged file's pages do not tell how
        // many there were (Unreadable).
        qint64 rows = -1;
        Kind kind = Kind::Unreadable;
        QString referred {}; // LostReference: the table whose rows were lost
        QStringList columns {}; // Emptied: the columns left empty
        QStringList keys {}; // Emptied, Damaged, Stale, PutBack, Renumbered: the rows, by their key; Remade,
                             // DefinitionLost: the objects
        bool operator==(const Loss&) const = default;
    };
    QList<Loss> losses;
    // The damaged file, kept beside the database; empty when the file was
    // sound and nothing was rebuilt.
    QString damagedCopy;

    bool rowsLost() const { return !losses.isEmpty(); }

    // "修复完成！"; where anything was lost, followed by a line per loss, the
    // damaged file's name and, where rows were, the advice to check the stock.
    QString message() const;
};

// Repairs the database file in place, through the program's connection
// (maint/Connection.h).
//
// A file that passes the integrity and foreign-key checks stays untouched.
// Foreign-key findings alone are refused with today's words, as a rebuild
// would not mend them. Otherwise the content is rebuilt in an unnamed work
// file beside the database: the schema from the damaged file's master table
// (read by the engine past the definitions it cannot parse, or by the file's
// pages where it cannot read the table whole), a definition that cannot be
// read or parsed made anew from the program's (maint/RepairDefinitions.h),
// every row of every table the file still holds under its own rowid
// (maint/RebuildTables.h: the engine's copy where it reads a table whole, the
// table's pages read without the engine where it does not,
// maint/FilePages.h), then the indexes, views and triggers. The rebuilt file
// passes both checks; the damaged file is kept beside the database under a
// name of its own (".损坏-YYYYMMDD-HHMMSS"), the user's alone, and the
// rebuilt content is copied into the database in one write transaction
// under its journal. From before the damaged file is read until the copy
// ends, the database is locked exclusively: no other program commits in
// between, and one that has the file open reads the repaired content at its
// next statement.
//
// A header the engine cannot open the file by (its page size, page count,
// magic text, versions or payload fractions damaged) is mended from the
// pages first, the damaged file kept before it is: the engine must read the
// header to lock and write the file. Where the repair then does not go
// through, the header is written back and the kept file removed; a repair
// killed after the mend leaves the mended header and the kept file.
//
// Every refusal is a DbError whose description the window shows, in Chinese
// alone, and leaves the database file as it was: another program holding the
// file past the busy wait (told as writing, or as using it where it only
// reads), a disk without the room for the repair (three times the file: the
// damaged file kept, the work file, the journal), checked before anything is
// written, a file of which no table's rows can be found, a work file or
// damaged copy that cannot be written. A failure after the damaged file was
// kept begins "数据库没有修复：" and takes the kept file away where the
// database is as it was, or names it where it is not (a mended header that
// could not be written back).
RepairOutcome repair();

// The points of a rebuild, as tests see them.
enum class RepairStep {
    Locked, // the database locked, nothing read of it yet
    TableRebuilt, // a table's rows copied into the work file
    Checked, // the work file passed its checks
    DamagedKept, // the damaged file kept beside the database
    Copying, // a part of the rebuilt content copied into the database
    HeaderMended, // a damaged header mended, the file not yet opened again
};

// Test seam: called at each point of a rebuild; an empty function removes it.
void setRepairHook(std::function<void(RepairStep)> hook);

} // namespace vrmx::maint
