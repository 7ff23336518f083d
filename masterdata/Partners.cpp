/*
 * Reads, lists and writes partner rows keyed by unit name, taking the column list from the table's
 * own definition so that a save writes only columns that exist. save checks the name and column
 * widths, then write builds an INSERT or UPDATE over those columns and runs it in a transaction
 * after confirming the lock; a duplicate name becomes a refusal. listQuery and searchQuery give a
 * name-only ListQuery for a KeyedListModel.
 */
#include "masterdata/Partners.h"

#include "core/Constraints.h"
#include "core/Database.h"
#include "core/Refusal.h"
#include "masterdata/RecordLock.h"

namespace vrmx::masterdata::partners {

namespace {

const QString Table = QStringLiteral("来往单位资料");
const QString Name = QStringLiteral("单位名称");

// Partner refusals carry no title, only the exclamation icon.
[[noreturn]] void refuse(const QString& text)
{
    throw RefusalError(Refusal{text, QString(), MsgIcon::Exclamation, QString()});
}

void write(const std::optional<QString>& originalName, const QStringList& names, const std::vector<SqlValue>& values,
           const RecordLock* lock)
{
    Transaction t;
    if (lock)
        lock->confirm();
    // Values bind in column order; for an update the original name follows them for the WHERE
    // placeholder.
    QString sql;
    std::vector<SqlValue> bound = values;
    if (!originalName) {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO 来往单位资料 (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")),
                                                                         marks.join(QStringLiteral(", ")));
    } else {
        // Joining with " = ?, " plus the trailing " = ?" turns columns a and b into "a = ?, b =
        // ?".
        sql = QStringLiteral("UPDATE 来往单位资料 SET %1 = ? WHERE 单位名称 = ?").arg(names.join(QStringLiteral(" = ?, ")));
        bound.push_back(*originalName);
    }
    Query q(sql);
    int i = 1;
    for (const SqlValue& v : bound)
        q.bind(i++, v);
    // Nothing written means the UPDATE matched no row: the partner was deleted since it was
    // loaded, and the DbError leaves before the commit.
    if (q.exec() == 0)
        throw DbError(QStringLiteral("记录已被删除。"));
    t.commit();
}

} // namespace

QStringList columns()
{
    // cid order is the order of the table definition.
    return db::texts(QStringLiteral("SELECT name FROM pragma_table_info('来往单位资料') ORDER BY cid"));
}

ListQuery listQuery()
{
    ListQuery q;
    q.columns = Name;
    q.table = Table;
    q.key = Name;
    // By category in pinyin order; within one, as the table holds them.
    q.orderBy = db::pinyinOrder({QStringLiteral("单位类别")}) + QStringLiteral(", rowid");
    return q;
}

ListQuery searchQuery(const QString& column, const QString& value)
{
    // Only a real column of the table may be searched; db::ident then quotes it for the statement.
    if (!columns().contains(column))
        throw DbError(QStringLiteral("来往单位资料中没有字段“%1”").arg(column));
    ListQuery q = listQuery();
    q.addContains(db::ident(column), value);
    return q;
}

QStringList names(const ListQuery& query)
{
    return query.run().texts();
}

std::optional<PartnerRecord> load(const QString& name)
{
    // Every column comes back as text under its own name, so save can take the same map back.
    Query q(QStringLiteral("SELECT * FROM 来往单位资料 WHERE 单位名称 = ?"), {name});
    if (!q.next())
        return std::nullopt;
    PartnerRecord r;
    for (int c = 0; c < q.columnCount(); ++c)
        r.insert(q.columnName(c), q.text(c));
    return r;
}

void save(const std::optional<QString>& originalName, const PartnerRecord& record, const RecordLock* lock)
{
    // Only the table's own columns are written, named from its definition.
    if (record.value(Name).isEmpty())
        refuse(constraints::emptyText(Name));
    QStringList names;
    std::vector<SqlValue> values;
    for (const QString& c : columns()) {
        // Columns the record lacks are left out, so an update keeps their stored values.
        if (!record.contains(c))
            continue;
        if (const auto tooLong = constraints::tooLong(Table, c, record.value(c)))
            refuse(*tooLong);
        names << db::ident(c);
        // The name is bound as typed; every other text goes through db::orNull.
        values.push_back(c == Name ? SqlValue(record.value(c)) : db::orNull(record.value(c)));
    }
    try {
        write(originalName, names, values, lock);
    } catch (const DbError& e) {
        // The name compares without regard to letter case.
        if (e.isDuplicate())
            refuse(constraints::duplicateText(Name));
        throw;
    }
}

void remove(const QString& name)
{
    // Unlike save, this runs without a transaction or lock.
    db::exec(QStringLiteral("DELETE FROM 来往单位资料 WHERE 单位名称 = ?"), {name});
}

QString printOneSql()
{
    // The one placeholder takes the partner name.
    return QStringLiteral("SELECT * FROM 来往单位资料 WHERE 单位名称 = ?");
}

} // namespace vrmx::masterdata::partners
