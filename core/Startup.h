#pragma once

#include <QStringList>

namespace vrmx::startup {

// The first steps of the main program: the database file (see databasePath),
// opened as the program's connection — never created —, and the company name
// read into GSname. A missing or unreadable file or a database without
// 公司资料 raises a DbError with the engine's description.
void openDatabase(const QStringList& arguments);

} // namespace vrmx::startup
