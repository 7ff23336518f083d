/*
 * Reads and writes the rows of the 用户 table, and each user's 用户仓库 rows, for every user except the
 * one Session::adminName() names. Each right is its own boolean column, taken in kRights order.
 * readOne selects them in that order and maps column i + 2 to rights[i], and save binds them in
 * the same order. fresh() takes a new user's rights from the table's column defaults. save() and
 * remove() run all their statements inside one Transaction and commit only after the last one has
 * run.
 */
#include "maint/Users.h"

#include "core/Database.h"
#include "core/Password.h"
#include "core/Refusal.h"
#include "core/Session.h"

namespace vrmx::maint::users {

namespace {

// The rights a new user starts with beside the table's defaults.
const QStringList kGrantedToNewUsers { QStringLiteral("货品类别"), QStringLiteral("计量单位"),
    QStringLiteral("来往单位资料"), QStringLiteral("仓库资料") };

// Builds the quoted right column names joined by ", " in kRights order, which is the order readOne
// reads them back by position.
QString rightsColumns()
{
    QStringList columns;
    for (const RightInfo& r : kRights)
        columns << db::ident(r.name());
    return columns.join(QStringLiteral(", "));
}

std::optional<User> readOne(const QString& condition, const SqlValue& value)
{
    // The condition is pasted in as SQL text while its value is bound at 1; the administrator is
    // bound at 2 and never matches. When several rows match, ORDER BY rowid LIMIT 1 returns the
    // earliest.
    Query q(QStringLiteral("SELECT rowid, 用户名, %1 FROM 用户 WHERE %2 AND 用户名 <> ? ORDER BY rowid LIMIT 1")
                .arg(rightsColumns(), condition));
    q.bind(1, value).bind(2, Session::adminName());
    if (!q.next())
        return std::nullopt;
    User u;
    u.id = q.integer(0);
    u.name = q.text(1);
    // Column 0 is rowid and column 1 the name, so right i is read from column i + 2; right 0, for
    // example, comes from column 2.
    for (size_t i = 0; i < kRights.size(); ++i)
        u.rights[i] = q.boolean(int(i) + 2);
    return u;
}

// Searches linearly; a column that is not a right gives -1.
qsizetype rightIndex(const QString& column)
{
    for (size_t i = 0; i < kRights.size(); ++i)
        if (kRights[i].name() == column)
            return qsizetype(i);
    return -1;
}

} // namespace

QStringList names()
{
    return db::texts(
        QStringLiteral("SELECT 用户名 FROM 用户 WHERE 用户名 <> ? ORDER BY rowid"), { Session::adminName() });
}

std::optional<User> find(const QString& name)
{
    return readOne(QStringLiteral("用户名 = ?"), name);
}

std::optional<User> reread(qint64 id)
{
    return readOne(QStringLiteral("rowid = ?"), id);
}

// id stays 0, so passing this user to save() inserts it.
User fresh()
{
    User u;
    Query q(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('用户')"));
    while (q.next()) {
        const qsizetype i = rightIndex(q.text(0));
        // dflt_value comes back as text: " 1" trims and converts to 1, so the right is granted,
        // while NULL or non-numeric text gives 0 and the right is not.
        if (i >= 0)
            u.rights[size_t(i)] = q.text(1).trimmed().toInt() != 0;
    }
    // Applied after the defaults, so these rights are granted whatever the column defaults say.
    for (const QString& column : kGrantedToNewUsers)
        u.rights[size_t(rightIndex(column))] = true;
    return u;
}

QStringList warehouses()
{
    return db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料 ORDER BY rowid"));
}

QStringList warehousesOf(const QString& name)
{
    return db::texts(QStringLiteral("SELECT 仓库名 FROM 用户仓库 WHERE 用户名 = ? ORDER BY rowid"), { name });
}

void save(const Change& change)
{
    const User& u = change.user;
    Transaction t;
    // Excluding the user's own rowid lets an unchanged name be saved again; the administrator is
    // not excluded here, so its name is refused too.
    if (db::exists(QStringLiteral("SELECT 1 FROM 用户 WHERE 用户名 = ? AND rowid <> ?"), { u.name, u.id }))
        throw RefusalError(Refusal {
            QStringLiteral("用户不能重复！"), QStringLiteral("消息"), MsgIcon::Exclamation, QStringLiteral("Text1") });

    // The column order here (name, rights, then password if given) must match the bind order
    // below.
    QStringList columns { QStringLiteral("用户名") };
    for (const RightInfo& r : kRights)
        columns << db::ident(r.name());
    if (!change.password.isEmpty())
        columns << QStringLiteral("密码");
    QString formerName;
    QString sql;
    if (u.id == 0) {
        QStringList marks;
        // One placeholder per column: kRights.size() + 1, plus one more when a password is given.
        marks.fill(QStringLiteral("?"), columns.size());
        sql = QStringLiteral("INSERT INTO 用户 (%1) VALUES (%2)")
                  .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        // The stored name is read before the update so that warehouse rows kept under the old name
        // can be deleted after a rename; an administrator rowid reads as deleted.
        const QVariant stored = db::scalar(
            QStringLiteral("SELECT 用户名 FROM 用户 WHERE rowid = ? AND 用户名 <> ?"), { u.id, Session::adminName() });
        if (!stored.isValid())
            throw DbError(QStringLiteral("用户“%1”已被删除。").arg(u.name));
        formerName = stored.toString();
        // Joining with " = ?, " and adding the template's trailing " = ?" turns columns a, b into
        // "a = ?, b = ? WHERE rowid = ?".
        sql = QStringLiteral("UPDATE 用户 SET %1 = ? WHERE rowid = ?").arg(columns.join(QStringLiteral(" = ?, ")));
    }
    Query q(sql);
    int p = 1;
    q.bind(p++, u.name);
    for (bool granted : u.rights)
        q.bind(p++, granted);
    if (!change.password.isEmpty())
        q.bind(p++, password::hash(change.password));
    // For an update, the rowid is the last parameter, after all the columns.
    if (u.id != 0)
        q.bind(p++, u.id);
    q.exec();

    // formerName is empty for an insert, so only an update clears the old name's rows.
    if (!formerName.isEmpty())
        db::exec(QStringLiteral("DELETE FROM 用户仓库 WHERE 用户名 = ?"), { formerName });
    // Deleting under the new name as well, then inserting only the ticked warehouses, replaces the
    // user's whole set.
    db::exec(QStringLiteral("DELETE FROM 用户仓库 WHERE 用户名 = ?"), { u.name });
    for (const QString& warehouse : change.warehouses)
        db::exec(QStringLiteral("INSERT INTO 用户仓库 (用户名, 仓库名) VALUES (?, ?)"), { u.name, warehouse });
    t.commit();
}

void remove(const QString& name)
{
    // The administrator is ignored silently, with no error raised.
    if (name == Session::adminName())
        return;
    Transaction t;
    db::exec(QStringLiteral("DELETE FROM 用户 WHERE 用户名 = ?"), { name });
    db::exec(QStringLiteral("DELETE FROM 用户仓库 WHERE 用户名 = ?"), { name });
    t.commit();
}

} // namespace vrmx::maint::users
