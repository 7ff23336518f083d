/*
 * Describes the four simple lookup lists in one fixed table, and reads and writes one list's table
 * through SimpleListStore. Table and column names come from the kind and are quoted with
 * db::ident; keys and texts are always bound as values. save() rejects empty and over-long texts
 * before anything is written, then write() inserts or updates in one transaction. A duplicate-key
 * DbError from the database becomes the kind's refusal. The warehouse kind adds rules: a warehouse
 * in use cannot be renamed or deleted, a rename carries the new name into 分仓期初, 用户仓库 and 货品资料, and
 * every save calls engine::Add分仓期初 for the key.
 */
#include "masterdata/SimpleLists.h"

#include "core/Database.h"
#include "core/engine/StockEngine.h"

#include <array>

namespace vrmx::masterdata {

namespace {

// The order of entries is the order simpleListKinds() returns. Only the first entry has the
// warehouse rules and an extra column, and only the last has a dialog border.
const std::array<SimpleListKind, 4> kKinds{{
    {u"frm仓库资料", u"仓库资料", u"仓库资料", u"仓库名称", u"仓库位置", u"要关闭仓库资料吗？", u"退出询问？",
     MsgIcon::Exclamation, u"不能修改", true, false, QSize(5235, 3315), QRect(0, -15, 1995, 3210),
     u"   仓库名称", 1900, QRect(2055, 0, 3135, 1410), QRect(885, 420, 2025, 300), QPoint(90, 495),
     QPoint(2070, 1710)},
    {u"frm货品类别", u"货品类别", u"货品类别", u"类别名称", nullptr, u"要关闭货品类别窗口吗？", u"退出询问?\u3000",
     MsgIcon::Information, nullptr, false, false, QSize(5235, 3255), QRect(0, 0, 1980, 3180), u"   类别名称",
     1850, QRect(2055, 0, 3135, 900), QRect(885, 360, 2025, 300), QPoint(90, 405), QPoint(2070, 1710)},
    {u"frm计量单位", u"计量单位", u"计量单位", u"计量单位", nullptr, u"要关闭计量单位窗口吗？", u"退出询问?\u3000",
     MsgIcon::Information, nullptr, false, false, QSize(5040, 3195), QRect(0, 0, 1695, 3180), u"  计量单位",
     1600, QRect(1860, 0, 3135, 900), QRect(885, 360, 2025, 300), QPoint(90, 405), QPoint(1875, 1710)},
    {u"frm部门资料", u"部门资料", u"部门资料", u"部门名称", nullptr, u"要关闭部门资料窗口吗？", u"退出询问?\u3000",
     MsgIcon::Information, nullptr, false, true, QSize(6240, 3300), QRect(0, 0, 2880, 3180),
     u"         部门名称", 2500, QRect(3000, 0, 3135, 900), QRect(855, 360, 2160, 300), QPoint(90, 405),
     QPoint(3015, 1710)},
}};

void refuseWarehouse(const QString& text, const QString& title)
{
    throw RefusalError(Refusal{text, title, MsgIcon::Exclamation, QString()});
}

[[noreturn]] void refuseSave(const QString& text)
{
    throw RefusalError(Refusal{text, QStringLiteral("消息"), MsgIcon::Exclamation, QString()});
}

} // namespace

std::span<const SimpleListKind> simpleListKinds()
{
    return kKinds;
}

// Linear search with an exact, case-sensitive comparison of the form name; an unknown name gives
// nullptr.
const SimpleListKind* simpleListKind(const QString& form)
{
    for (const SimpleListKind& k : kKinds)
        if (k.formName() == form)
            return &k;
    return nullptr;
}

bool warehouseInUse(const QString& name)
{
    // ?1 appears twice, so the one bound name matches both the warehouse column and a transfer's
    // destination. In the second query, stock rows whose opening and current stock are both 0 or
    // Null do not count as in use.
    return db::exists(QStringLiteral("SELECT 1 FROM 库存业务 WHERE 仓库名称 = ?1 "
                                     "OR (业务类型 = '仓库调拨' AND 对方单位 = ?1)"),
                      {name})
        || db::exists(QStringLiteral("SELECT 1 FROM 分仓期初 WHERE 仓库名称 = ? "
                                     "AND (coalesce(期初库存, 0) <> 0 OR coalesce(当前库存量, 0) <> 0)"),
                      {name});
}

QStringList SimpleListStore::keys() const
{
    // Rows come back in rowid order, which is the order the table stores them.
    return db::texts(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(db::ident(m_kind.key()), db::ident(m_kind.tableName())));
}

std::optional<SimpleRecord> SimpleListStore::find(const QString& key) const
{
    // A kind without an extra column selects NULL in its place, so the query always has two
    // columns and q.text(1) exists.
    const QString extra = m_kind.hasExtra() ? db::ident(m_kind.extra()) : QStringLiteral("NULL");
    Query q(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ? ORDER BY rowid LIMIT 1")
                .arg(db::ident(m_kind.key()), extra, db::ident(m_kind.tableName())),
            {key});
    if (!q.next())
        return std::nullopt;
    return SimpleRecord{q.text(0), q.text(1)};
}

void SimpleListStore::save(const std::optional<QString>& originalKey, const SimpleRecord& record)
{
    // All checks run before write(), so a refused save touches nothing.
    if (record.key.isEmpty())
        refuseSave(m_kind.emptyKeyText());
    if (const auto tooLong = constraints::tooLong(m_kind.tableName(), m_kind.key(), record.key))
        refuseSave(*tooLong);
    if (m_kind.hasExtra())
        if (const auto tooLong = constraints::tooLong(m_kind.tableName(), m_kind.extra(), record.extra))
            refuseSave(*tooLong);
    // Duplicates are found by the database on the write, not by an earlier lookup. Any other
    // DbError is rethrown unchanged.
    try {
        write(originalKey, record);
    } catch (const DbError& e) {
        // The key compares without regard to letter case: "wh" repeats "WH".
        if (e.isDuplicate())
            refuseSave(m_kind.duplicateText());
        throw;
    }
}

void SimpleListStore::write(const std::optional<QString>& originalKey, const SimpleRecord& record)
{
    const QString table = db::ident(m_kind.tableName());
    const QString key = db::ident(m_kind.key());
    Transaction t;
    if (!originalKey) {
        if (m_kind.hasExtra())
            db::exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, key, db::ident(m_kind.extra())),
                     {record.key, db::orNull(record.extra)});
        else
            db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, key), {record.key});
    } else {
        // The comparison is exact, so changing only the letter case counts as a rename: "wh" to
        // "WH" sets renamed.
        const bool renamed = *originalKey != record.key;
        // The in-use check runs before the update, so a refused rename changes no row.
        if (m_kind.warehouse && renamed && warehouseInUse(*originalKey))
            refuseWarehouse(QStringLiteral("该仓库已有业务记录或库存，不能修改！"), QStringLiteral("消息"));
        const int changed =
            m_kind.hasExtra()
                ? db::exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ?").arg(table, key, db::ident(m_kind.extra())),
                           {record.key, db::orNull(record.extra), *originalKey})
                : db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, key), {record.key, *originalKey});
        // Zero changed rows means the original key is gone, for example deleted elsewhere after it
        // was loaded. This is reported as a DbError, not a refusal.
        if (changed == 0)
            throw DbError(QStringLiteral("记录“%1”已不存在").arg(*originalKey));
        if (m_kind.warehouse && renamed) {
            // Unused, so every stock row of it is a zero row: they follow the name.
            db::exec(QStringLiteral("UPDATE 分仓期初 SET 仓库名称 = ? WHERE 仓库名称 = ?"), {record.key, *originalKey});
            db::exec(QStringLiteral("UPDATE 用户仓库 SET 仓库名 = ? WHERE 仓库名 = ?"), {record.key, *originalKey});
            db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = ? WHERE 默认仓库 = ?"), {record.key, *originalKey});
        }
    }
    // This runs for new and changed warehouses alike, always with the key as saved.
    if (m_kind.warehouse)
        engine::Add分仓期初(record.key);
    t.commit();
}

void SimpleListStore::remove(const QString& key)
{
    Transaction t;
    // The dependent 分仓期初 and 用户仓库 rows are deleted before the warehouse row, in the same
    // transaction. The in-use check means any 分仓期初 rows left have zero stock.
    if (m_kind.warehouse) {
        if (warehouseInUse(key))
            refuseWarehouse(QStringLiteral("该仓库已有业务记录或库存，不能删除！"), QStringLiteral("删除不成功"));
        db::exec(QStringLiteral("DELETE FROM 分仓期初 WHERE 仓库名称 = ?"), {key});
        db::exec(QStringLiteral("DELETE FROM 用户仓库 WHERE 仓库名 = ?"), {key});
    }
    // For the other kinds nothing checks usage. A key that does not exist deletes nothing and
    // raises no error.
    db::exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(db::ident(m_kind.tableName()), db::ident(m_kind.key())),
             {key});
    t.commit();
}

} // namespace vrmx::masterdata
