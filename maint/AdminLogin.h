#pragma once

// The administrator's password at the maintenance tool's login: checked,
// rehashed from an older file's plain text, changed.

#include <QString>

namespace vrmx::maint {

// The administrator's password as the tool's login checks it: the row of 用户
// named "管理员". A hashed value is verified; a plain-text value of an older
// database matches exactly (letter case counting) and is stored hashed in its
// place when the file is free — while another program holds it the login
// admits without waiting and a later login stores it; an empty stored text
// matches only an empty entry and a Null one never. A file that cannot be opened, a database without 用户 or without
// the administrator's row raise a DbError with its description.
bool checkAdminPassword(const QString& typed);

// Stores the administrator's new password hashed (the empty text included).
// A DbError when there is no administrator's row to store it in.
void setAdminPassword(const QString& plain);

} // namespace vrmx::maint
