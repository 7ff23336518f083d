/*
 * Checks and stores the administrator's password in the 用户 table, each call holding its own
 * Connection for its length.
 */
#include "maint/AdminLogin.h"

#include "core/Database.h"
#include "core/Login.h"
#include "core/Password.h"
#include "core/Session.h"
#include "maint/Connection.h"

namespace vrmx::maint {

namespace {

DbError noAdministrator()
{
    return DbError(QStringLiteral("用户表中没有“%1”。").arg(Session::adminName()));
}

} // namespace

bool checkAdminPassword(const QString& typed)
{
    Connection connection;
    QVariant value;
    {
        // The query lives only in this block, so it is finished before any rehash below runs.
        Query q(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = ?"), { Session::adminName() });
        if (!q.next())
            throw noAdministrator();
        value = q.value(0);
    }
    // A Null password matches no entry, the empty one included.
    if (value.isNull() || !value.isValid())
        return false;
    const QString stored = value.toString();
    if (stored.isEmpty())
        return typed.isEmpty();
    switch (password::verify(typed, stored)) {
    case password::Result::Mismatch:
        return false;
    // A legacy plain-text match is rehashed when the file is free, and the login succeeds either
    // way.
    case password::Result::MatchLegacy:
        login::rehashIfFree(Session::adminName(), typed);
        return true;
    case password::Result::Match:
        break;
    }
    return true;
}

void setAdminPassword(const QString& plain)
{
    Connection connection;
    // If no row is updated, there is no administrator row.
    if (db::exec(QStringLiteral("UPDATE 用户 SET 密码 = ? WHERE 用户名 = ?"),
            { password::hash(plain), Session::adminName() })
        == 0)
        throw noAdministrator();
}

} // namespace vrmx::maint
