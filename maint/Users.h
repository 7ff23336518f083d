#pragma once

// The users other than the administrator, their 32 rights and their
// warehouses, as the users window edits them.

#include "core/Rights.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vrmx::maint::users {

// A user's rights by position in kRights.
using Rights = std::array<bool, kRights.size()>;

struct User {
    qint64 id = 0; // rowid of 用户; 0 for a user not stored yet
    QString name;
    Rights rights {};
};

// The names of every user but 管理员, in the table's order.
QStringList names();
// The stored user of that name (exact, as the key column compares).
std::optional<User> find(const QString& name);
// The user stored under `id`, read afresh; none when it is gone.
std::optional<User> reread(qint64 id);

// A new user: the table's default rights, then 货品类别, 计量单位, 来往单位资料
// and 仓库资料 granted.
User fresh();

// The warehouses of 仓库资料, in the table's order.
QStringList warehouses();
// The warehouses 用户仓库 holds for `name`.
QStringList warehousesOf(const QString& name);

struct Change {
    User user; // id 0 adds the user
    QStringList warehouses; // those ticked, in the list's order
    QString password; // stored hashed; an empty text keeps the stored one
};

// Stores the user row and replaces its warehouse rows (those of the name it
// had before a rename too) in one transaction. A name another user has —
// 管理员 included — raises a RefusalError "用户不能重复！"; any other failure
// a DbError. Nothing is stored then.
void save(const Change& change);

// Deletes the user and its warehouse rows in one transaction; 管理员 never.
void remove(const QString& name);

} // namespace vrmx::maint::users
