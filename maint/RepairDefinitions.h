#pragma once

// The definitions a repair rebuilds the file by: the file's own where its
// master table reads them and the engine takes them, the program's
// (core/Schema.h) where it does not.
//
// A definition that cannot be read or parsed (a stored query, an index, a
// trigger, a table) is made anew from the program's of that name, a table
// keeping the root its cell names. Where the master table lost cells, each
// of the program's objects that the cells read lack is made anew too; a
// table of them has no root, and its rows are found in the pages as those
// of a table whose tree was lost (maint/RebuildTables.h). A definition the
// program does not know (the user's own) is kept where it reads, and told
// where it does not. A definition from the program fits the file's version
// (schema::definitionAt): a file of the older release keeps its shape, and
// the upgrade still finds its whole work to do. What was made anew and what
// could not be is told, a line each.

#include "maint/RebuildTables.h"
#include "maint/Repair.h"

#include <QList>

struct sqlite3;

namespace vrmx::maint {

struct Definitions {
    // In the master table's order, those made for lost cells last; a
    // definition that could not be made stays with Source::None.
    QList<SchemaEntry> entries;
    QList<RepairOutcome::Loss> told;
};

// The definitions of `master` (read from a file of schema version
// `version`), each tried in the rebuilt file `handle` and taken back.
Definitions definitions(sqlite3* handle, const MasterTable& master, int version);

// Whether the master table of the program's connection holds a definition
// the engine takes that is still damaged: a text with what the program never
// writes (a NUL, bytes that are no UTF-8), or, in a file of this release,
// one of the program's objects defined otherwise than the program does.
bool definitionsDamaged();

} // namespace vrmx::maint
