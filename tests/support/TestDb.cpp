/*
 * Gives each test a database file of its own. A template is created once per test program in a
 * static temporary folder; each TestDb copies it into its own folder and opens the copy as the
 * Database singleton's connection, then closes that connection when destroyed. The builders insert
 * rows straight into the tables through db::exec, with none of the business rules. rowCount and
 * rows read the results back for assertions.
 */
#include "support/TestDb.h"

#include "core/DatabaseSetup.h"
#include "core/Rights.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace vrmx::test {

namespace {

// The delivered database, created once per test program.
QString templatePath()
{
    // The function-local statics keep the template folder alive until the program ends. The empty
    // path means the template is not yet made, so creation runs on the first call only.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("template.mdb"));
        createDeliveredDatabase(path, TestDb::adminPassword());
        // The singleton is closed after creation, so no connection is left on the template when a
        // TestDb opens its copy.
        Database::instance().close();
    }
    return path;
}

} // namespace

TestDb::TestDb()
{
    const QString source = templatePath();
    m_path = m_dir.filePath(QStringLiteral("仓库管理.mdb"));
    // A failed copy stops the test program at once, because no test could run without its file.
    if (!QFile::copy(source, m_path))
        qFatal("cannot copy the template database");
    // Sets the copy to owner read and write, so the open connection can write to it.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    Database::instance().open(m_path);
}

TestDb::~TestDb()
{
    Database::instance().close();
}

void TestDb::reopen()
{
    // Reopening closes the singleton before opening the same file again, so the old connection is
    // gone first.
    Database::instance().close();
    Database::instance().open(m_path);
}

void TestDb::warehouse(const QString& name, const QString& place)
{
    db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称, 仓库位置) VALUES (?, ?)"), {name, place});
}

void TestDb::goods(const QString& code, const QString& name, const QString& unit, double purchasePrice,
                   double sellingPrice, const QString& category)
{
    db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位, 参考进价, 参考售价, 货品类别, "
                            "库存均价, 总库存量) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
             {code, name, unit, purchasePrice, sellingPrice, category.isEmpty() ? SqlValue() : SqlValue(category)});
}

void TestDb::stock(const QString& warehouse, const QString& code, double opening, double openingCost,
                   double current)
{
    // The insert names no columns, so the values must follow the table's column order: warehouse,
    // code, opening stock, opening cost, current stock.
    db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES (?, ?, ?, ?, ?)"),
             {warehouse, code, opening, openingCost, current});
}

void TestDb::partner(const QString& name, const QString& category)
{
    db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, 单位类别) VALUES (?, ?)"), {name, category});
}

void TestDb::user(const QString& name, const QStringList& rights, const QStringList& warehouses)
{
    db::exec(QStringLiteral("INSERT INTO 用户 (用户名) VALUES (?)"), {name});
    for (const QString& r : rights) {
        // A right's name is spliced into the UPDATE, so any name that is not a known right column
        // stops the program before it reaches SQL.
        if (!isRightColumn(r))
            qFatal("unknown right");
        db::exec(QStringLiteral("UPDATE 用户 SET %1 = 1 WHERE 用户名 = ?").arg(db::ident(r)), {name});
    }
    for (const QString& w : warehouses)
        db::exec(QStringLiteral("INSERT INTO 用户仓库 VALUES (?, ?)"), {name, w});
}

void TestDb::document(const QString& number, const QDate& date, const QString& warehouse,
                      const QString& businessType, const QString& direction, const QString& counterparty,
                      const std::vector<Line>& lines, const QString& issuer)
{
    // The header is written first, then each line under the same number. There is no transaction,
    // so a failing line leaves the header and the earlier lines stored.
    db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {number, date, warehouse, counterparty.isEmpty() ? SqlValue() : SqlValue(counterparty), issuer,
              businessType, direction});
    for (const Line& l : lines)
        db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {number, l.code, l.price, l.quantity, l.amount, l.salePrice, l.saleAmount});
}

void TestDb::productRow(const QString& number, const QString& code, double price, double quantity,
                        double amount, const QString& direction)
{
    db::exec(QStringLiteral("INSERT INTO 组装货品明细 VALUES (?, ?, ?, ?, ?, ?)"),
             {number, code, price, quantity, amount, direction});
}

qint64 rowCount(const QString& table)
{
    // The table name is quoted through db::ident because it is spliced into the SQL text.
    return db::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::ident(table))).toLongLong();
}

QStringList rows(const QString& sql)
{
    QStringList out;
    Query q(sql);
    while (q.next()) {
        QStringList cells;
        // Each cell's text is joined with '|'. For example, the cells A1 and 甲库 give "A1|甲库", and
        // an empty cell shows as two bars side by side.
        for (int c = 0; c < q.columnCount(); ++c)
            cells << q.text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace vrmx::test
