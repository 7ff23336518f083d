/*
 * Checks a chosen user's typed password against the stored hash and counts wrong answers in the
 * Gate, which reports TooManyWrong once three are counted. A match against an old-style hash is
 * rehashed only if the database is free at that moment.
 */
#include "core/Login.h"

#include "core/Database.h"
#include "core/Password.h"

namespace vrmx::login {

Outcome Gate::wrong()
{
    ++m_wrong;
    return m_wrong >= 3 ? Outcome::TooManyWrong : Outcome::Wrong;
}

Outcome Gate::attempt(const QString& user, const QString& typed)
{
    if (user.isEmpty())
        return Outcome::NoUserChosen;
    Query q(QStringLiteral("SELECT 密码 FROM 用户 WHERE 用户名 = ?"), {user});
    // A user deleted by the maintenance tool while the list was open is unknown.
    if (!q.next())
        return wrong();
    const QVariant stored = q.value(0);
    if (!password::isSet(stored))
        return typed.isEmpty() ? Outcome::MustSetPassword : wrong();
    switch (password::verify(typed, stored.toString())) {
    case password::Result::Mismatch:
        return wrong();
    case password::Result::MatchLegacy:
        rehashIfFree(user, typed);
        return Outcome::Admitted;
    case password::Result::Match:
        break;
    }
    return Outcome::Admitted;
}

QStringList userNames()
{
    return db::texts(QStringLiteral("SELECT 用户名 FROM 用户 ORDER BY rowid"));
}

void setPassword(const QString& user, const QString& plain)
{
    db::exec(QStringLiteral("UPDATE 用户 SET 密码 = ? WHERE 用户名 = ?"), {password::hash(plain), user});
}

void rehashIfFree(const QString& user, const QString& plain)
{
    Database& db = Database::instance();
    const int wait = db.busyWait();
    // A zero wait makes a locked database fail at once instead of delaying login. The DbError is
    // dropped because the user is already admitted, and the old wait is restored after.
    db.setBusyWait(0);
    try {
        setPassword(user, plain);
    } catch (const DbError&) {
    }
    db.setBusyWait(wait);
}

} // namespace vrmx::login
