#include "maint/Upgrade.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "maint/Connection.h"
#include "maint/DatabaseFile.h"

#include <sqlite3.h>

namespace vrmx::maint {

namespace {

const QString Lines = QStringLiteral("库存业务货品明细");

bool hasObject(const QString& type, const QString& name)
{
    return db::exists(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE"), { type, name });
}

bool hasColumn(const QString& table, const QString& column)
{
    return db::exists(
        QStringLiteral("SELECT 1 FROM pragma_table_info(?, 'main') WHERE name = ? COLLATE NOCASE"), { table, column });
}

// The objects of the schema of one type that the database lacks.
QList<schema::Object> missing(const QString& type)
{
    QList<schema::Object> out;
    for (const schema::Object& o : schema::objects())
        if (o.type == type && !hasObject(type, o.name))
            out << o;
    return out;
}

// The views whose stored text differs from this release's (or that are missing).
QList<schema::Object> outdatedViews()
{
    QList<schema::Object> out;
    for (const schema::Object& o : schema::objects()) {
        if (o.type != QLatin1String("view"))
            continue;
        const QVariant stored
            = db::scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), { o.name });
        if (stored.toString() != o.sql)
            out << o;
    }
    return out;
}

// A table of this release with the indexes the schema gives it.
void createTable(const QString& name)
{
    for (const schema::Object& o : schema::objects())
        if (o.table == name && !hasObject(o.type, o.name))
            db::exec(o.sql);
}

// A column the older release lacked, as its table defines it (the late
// columns of core/Schema.cpp, unless `definition` gives it), then filled.
UpgradeStep addColumn(
    const QString& table, const QString& column, std::function<void()> thenFill = {}, QString definition = {})
{
    if (definition.isEmpty())
        definition = schema::addedColumn(table, column);
    return { table + u'.' + column, [=] { return !hasColumn(table, column); },
        [=] {
            db::exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(db::ident(table), definition));
            if (thenFill)
                thenFill();
        } };
}

UpgradeStep addTable(const QString& table)
{
    return { table, [=] { return !hasObject(QStringLiteral("table"), table); }, [=] { createTable(table); } };
}

// The default warehouse of a goods item that has stock: the warehouse of its
// last 分仓期初 row with stock other than zero. Only when the column is new,
// so warehouses set by hand afterwards stay.
void fillDefaultWarehouses()
{
    db::exec(QStringLiteral(
        "UPDATE 货品资料 SET 默认仓库 = (SELECT s.仓库名称 FROM 分仓期初 AS s WHERE s.货品编码 = 货品资料.货品编码 "
        "AND s.当前库存量 <> 0 ORDER BY s.rowid DESC LIMIT 1) "
        "WHERE EXISTS (SELECT 1 FROM 分仓期初 AS s WHERE s.货品编码 = 货品资料.货品编码 AND s.当前库存量 <> 0)"));
}

// Row count and the sum of every number column of the document lines, to
// compare a copy with what it was made from.
QString lineFigures(const QString& table)
{
    Query q(QStringLiteral("SELECT count(*), total(单价), total(数量), total(金额), total(售价), total(销售金额) FROM ")
        + table);
    q.next();
    QStringList figures;
    for (int i = 0; i < q.columnCount(); ++i)
        figures << QString::number(q.real(i), 'g', 17);
    return figures.join(u' ');
}

void checkFigures(const QString& expected, const QString& table)
{
    const QString found = lineFigures(table);
    if (found != expected)
        throw DbError(
            QStringLiteral("单据明细复制前后不符（行数与合计：%1 / %2），数据没有改动。").arg(expected, found));
}

// 数量 of the document lines becomes a REAL column in its fourth place: the
// lines are copied into a TEMP table with their rowids (which keep the order
// of a document's lines), the table is created again as this release defines
// it and the lines are copied back by column name, with the table's other
// indexes and triggers. Counts and sums are compared at each copy.
void rebuildLines()
{
    const QString copy = QStringLiteral("temp.Temp库存业务明细");
    const QString before = lineFigures(Lines);
    db::exec(QStringLiteral("DROP TABLE IF EXISTS ") + copy);
    db::exec(QStringLiteral("CREATE TABLE %1 AS SELECT rowid AS 行号, * FROM main.%2 ORDER BY rowid").arg(copy, Lines));
    checkFigures(before, copy);

    const QStringList keep
        = db::texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') "
                                   "AND sql IS NOT NULL ORDER BY rowid"),
            { Lines });
    db::exec(QStringLiteral("DROP TABLE main.") + Lines);
    db::exec(schema::object(Lines)->sql);
    QStringList columns;
    Query q(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main') "
                           "WHERE name IN (SELECT name FROM pragma_table_info(?, 'temp'))"),
        { Lines, QStringLiteral("Temp库存业务明细") });
    while (q.next())
        columns << db::ident(q.text(0));
    db::exec(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT 行号, %2 FROM %3 ORDER BY 行号")
                 .arg(Lines, columns.join(QStringLiteral(", ")), copy));
    for (const QString& sql : keep)
        db::exec(sql);
    checkFigures(before, Lines);
    db::exec(QStringLiteral("DROP TABLE ") + copy);
}

} // namespace

UpgradeStep addRight(const QString& right, const QString& splitFrom)
{
    // Column names reach the SQL from the fixed list alone.
    if (!isRightColumn(right) || (!splitFrom.isEmpty() && !isRightColumn(splitFrom)))
        qFatal("addRight: a right outside kRights");
    return addColumn(
        QStringLiteral("用户"), right,
        [=] {
            const QString holders
                = splitFrom.isEmpty() ? QString() : QStringLiteral(" OR %1 = 1").arg(db::ident(splitFrom));
            db::exec(QStringLiteral("UPDATE 用户 SET %1 = 1 WHERE 用户名 = ?%2").arg(db::ident(right), holders),
                { Session::adminName() });
        },
        schema::rightColumn(right));
}

namespace {

std::vector<UpgradeStep> makeSteps()
{
    const QString goods = QStringLiteral("货品资料");
    const QString headers = QStringLiteral("库存业务");
    std::vector<UpgradeStep> steps {
        addColumn(goods, QStringLiteral("图片")),
        addColumn(goods, QStringLiteral("默认仓库"), fillDefaultWarehouses),
        addTable(QStringLiteral("用户仓库")),
        addColumn(headers, QStringLiteral("原始单号")),
        addTable(QStringLiteral("公司资料")),
        { Lines + QStringLiteral(".数量 REAL"),
            [] {
                return db::scalar(
                           QStringLiteral("SELECT upper(type) FROM pragma_table_info(?, 'main') WHERE name = '数量'"),
                           { Lines })
                           .toString()
                    != QLatin1String("REAL");
            },
            rebuildLines },
        { QStringLiteral("领用出库、领用退回"),
            [] { return db::exists(QStringLiteral("SELECT 1 FROM 库存业务 WHERE 业务类型 IN ('领料', '退料')")); },
            [] {
                db::exec(QStringLiteral("UPDATE 库存业务 SET 业务类型 = '领用出库' WHERE 业务类型 = '领料'"));
                db::exec(QStringLiteral("UPDATE 库存业务 SET 业务类型 = '领用退回' WHERE 业务类型 = '退料'"));
            } },
        { dbprop::AllowNegativeStock,
            [] {
                return !hasObject(QStringLiteral("table"), QStringLiteral("数据库属性"))
                    || !db::exists(
                        QStringLiteral("SELECT 1 FROM 数据库属性 WHERE 属性名 = ?"), { dbprop::AllowNegativeStock });
            },
            [] {
                createTable(QStringLiteral("数据库属性"));
                db::exec(QStringLiteral("INSERT OR IGNORE INTO 数据库属性 (属性名, 属性值) VALUES (?, 0)"),
                    { dbprop::AllowNegativeStock });
            } },
        addColumn(headers, QStringLiteral("相关部门")),
        addColumn(QStringLiteral("来往单位资料"), QStringLiteral("仓库名称")),
        { QStringLiteral("其它表"), [] { return !missing(QStringLiteral("table")).isEmpty(); },
            [] {
                for (const schema::Object& o : missing(QStringLiteral("table")))
                    createTable(o.name);
            } },
        { QStringLiteral("索引"), [] { return !missing(QStringLiteral("index")).isEmpty(); },
            [] {
                for (const schema::Object& o : missing(QStringLiteral("index")))
                    db::exec(o.sql);
            } },
        { QStringLiteral("查询"), [] { return !outdatedViews().isEmpty(); },
            [] {
                for (const schema::Object& o : outdatedViews()) {
                    db::exec(QStringLiteral("DROP VIEW IF EXISTS ") + db::ident(o.name));
                    db::exec(o.sql);
                }
            } },
        { QStringLiteral("版本"), [] { return schema::userVersion() < schema::Version; },
            [] { db::exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::Version)); } },
    };
    return steps;
}

} // namespace

const std::vector<UpgradeStep>& upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = makeSteps();
    return steps;
}

namespace {

QStringList runSteps()
{
    Transaction t(Transaction::Begin::Exclusive);
    if (schema::userVersion() > schema::Version)
        throw DbError(QStringLiteral("这个数据库属于更新的版本（%1），本程序不能升级它。").arg(schema::userVersion()));
    QStringList done;
    for (const UpgradeStep& step : upgradeSteps()) {
        if (step.needed()) {
            step.run();
            done << step.what;
        }
    }
    t.commit();
    return done;
}

} // namespace

QStringList upgrade()
{
    Connection connection;
    try {
        return runSteps();
    } catch (const DbError& e) {
        // A row whose related row is gone (a file written without foreign
        // keys) stops the copy of its table: the refusal names such rows, as
        // the file check does, once the transaction is rolled back.
        if (e.code() != SQLITE_CONSTRAINT_FOREIGNKEY)
            throw;
        const QStringList rows = foreignKeyFindings();
        if (rows.isEmpty())
            throw;
        throw DbError(e.message() + u'\n' + firstOf(rows), e.code());
    }
}

} // namespace vrmx::maint
