#pragma once

#include <QStringList>

namespace vrmx::startup {

// The first steps of the main program: the database file (see databasePath)
// opened as the program's connection — never created —, the company name read
// into GSname and the report data sources pointed at the same file. A missing
// or unreadable file or a database without 公司资料 raises a DbError with the
// engine's description.
void openDatabase(const QStringList& arguments);

} // namespace vrmx::startup
