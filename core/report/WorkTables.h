#pragma once

// Whether a TEMP work table still holds a window's rows: stamps of the
// connection's writes, so a print writes the rows again only when needed.

#include "core/Database.h"

namespace vrmx::report {

// Whether a work table still holds the rows a window wrote there. The work
// tables are TEMP tables of the program's one connection, so nothing but this
// program writes them; a window stamps its rows when it has written them, and
// as long as the connection has written nothing since, the table holds them:
// a print or an export then need not write them again. Any write at all in
// between (another window's run, a save) counts, so the answer errs only
// towards writing again.
using WorkTableStamp = Database::ChangeStamp;

inline WorkTableStamp stampWorkTable()
{
    return Database::instance().changeStamp();
}

inline bool holdsWorkTable(const WorkTableStamp& stamp)
{
    return stamp.changes >= 0 && stamp == Database::instance().changeStamp();
}

} // namespace vrmx::report
