#pragma once

// The data-path setting the tool's 网络设置 window (frm网络设置) writes.

#include <QString>

namespace vrmx::maint::datapath {

// Whether a client's choice names the server's database: its name ends in
// exactly "仓库管理.mdb", letter case counting (an empty choice does not).
bool isServerDatabase(const QString& chosen);

// The value for this computer as the server: the database file the tool
// works on.
QString serverValue();

// Writes the data-path setting: application "didov", section "boot", key
// "net", through QSettings into the user's settings file of Qt, not through
// the writer of whole files (core/WholeFile.h). Nothing in the system reads
// it; both programs keep using their own database file.
void write(const QString& value);

} // namespace vrmx::maint::datapath
