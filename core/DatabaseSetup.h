#pragma once

#include <QString>

namespace vrmx {

// Creates a delivered database at `path` (which must not exist yet): every
// table, index and view, the property "允许负库存" = false and the user "管理员"
// with all rights and the given password, stored hashed. The file gets mode
// 0600. Leaves the new database open as the program's connection.
void createDeliveredDatabase(const QString& path, const QString& adminPassword);

} // namespace vrmx
