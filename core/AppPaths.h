#pragma once

// Where a program finds its database file and its own folder: the file
// named on the command line, else in VRMX_DATABASE, else beside the programs.

#include <QString>
#include <QStringList>

namespace vrmx {

// The database file a program works on: the value of "--database FILE" on the
// command line, else the environment variable VRMX_DATABASE (which a started
// main program inherits), else "仓库管理.mdb" in the program folder.
QString databasePath(const QStringList& arguments);

// The program folder: where both executables, the database and the help file live.
QString programFolder();

// The database file's name in the program folder.
const QString& databaseFileName();  // "仓库管理.mdb"

} // namespace vrmx
