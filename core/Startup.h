#pragma once

// The main program's database opened at start, or refused with why (the
// windows' side of the start is core/ui/Startup.h).

#include <QStringList>

namespace vrmx::startup {

// The first steps of the main program: the database file (see databasePath)
// opened as the program's connection — never created —, the company name read
// into GSname and the report data sources pointed at the same file. A missing
// or unreadable file, a file without any table of this system (empty, or
// another program's: "…不是本系统的数据库文件。") or a database without 公司资料
// raises a DbError with its description. A database of the older release
// (without a table or column that the data upgrade adds) raises the first it
// lacks, in Chinese alone ("数据库文件中缺少表“用户仓库”。"), and, on a line
// of its own, that the maintenance tool's 数据升级 must run first.
void openDatabase(const QStringList& arguments);

} // namespace vrmx::startup
