/*
 * Helps the upgrade and maintenance tests. It builds a database in an older release's shape from
 * this release's schema and fills it with older data, and it dumps schema and rows for comparison.
 * It turns database errors into values, and it reads and damages the file's bytes by page, b-tree
 * leaf and cell. OtherConnection opens a second raw SQLite handle on the same file, so that a test
 * can hold a read or write lock against the program's own connection.
 */
#include "support/MaintSupport.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Schema.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <iostream>

namespace vrmx::test {

namespace {

// The older texts of the views the upgrade rewrites.
QHash<QString, QString> olderViewTexts()
{
    // These are keyed by view name: olderSql takes the text listed here for such a view and the
    // current text for any other.
    return {
        { QStringLiteral("库存业务货品明细查询"),
            QStringLiteral(
                "CREATE VIEW 库存业务货品明细查询 AS SELECT 库存业务货品明细.货品编码, 货品资料.品名规格, "
                "货品资料.计量单位, 库存业务货品明细.单价, 库存业务货品明细.数量, 库存业务货品明细.金额, "
                "库存业务货品明细.单号, 库存业务.仓库名称, 库存业务.业务类型, 库存业务.出入库类型, "
                "库存业务.对方单位, 库存业务.日期, 库存业务.备注, 库存业务.开单人, 库存业务货品明细.售价, "
                "库存业务货品明细.销售金额, 货品资料.货品类别 FROM 货品资料, 库存业务货品明细, 库存业务 "
                "WHERE 货品资料.货品编码 = 库存业务货品明细.货品编码 AND 库存业务货品明细.单号 = 库存业务.单号") },
        { QStringLiteral("领料金额查询"),
            QStringLiteral(
                "CREATE VIEW 领料金额查询 AS SELECT 库存业务.对方单位, 库存业务.日期, 库存业务货品明细.金额 "
                "FROM 库存业务, 库存业务货品明细 WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '领料'") },
        { QStringLiteral("退料金额查询"),
            QStringLiteral(
                "CREATE VIEW 退料金额查询 AS SELECT 库存业务.对方单位, 库存业务.日期, 库存业务货品明细.金额 "
                "FROM 库存业务, 库存业务货品明细 WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '退料'") },
        { QStringLiteral("销售出货金额查询"),
            QStringLiteral(
                "CREATE VIEW 销售出货金额查询 AS SELECT 库存业务.对方单位, 库存业务.日期, 库存业务货品明细.金额 "
                "FROM 库存业务, 库存业务货品明细 WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = "
                "'销售出货'") },
        { QStringLiteral("销售退货金额查询"),
            QStringLiteral(
                "CREATE VIEW 销售退货金额查询 AS SELECT 库存业务.对方单位, 库存业务.日期, 库存业务货品明细.金额 "
                "FROM 库存业务, 库存业务货品明细 WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = "
                "'销售退货'") },
    };
}

bool hasColumn(const QString& table, const QString& column)
{
    // The schema argument 'main' keeps a same-named table of an attached database from being seen.
    return db::exists(QStringLiteral("SELECT 1 FROM pragma_table_info(?, 'main') WHERE name = ?"), { table, column });
}

QString olderSql(const schema::Object& o, const OlderRelease& release)
{
    if (o.type == QLatin1String("view"))
        return release.viewTexts.value(o.name, o.sql);
    // This starts from schema::definitionAt for 0 and only checks and edits that text.
    QString sql = schema::definitionAt(o, 0);
    // The check is that, when a column's addition clause is still in the text, the older table
    // would keep a column it must not have, so the run stops.
    for (const QString& late : release.columns) {
        const QString added = schema::addedColumn(o.name, late.section(u'.', 1));
        if (late.section(u'.', 0, 0) == o.name && !added.isEmpty() && sql.contains(added))
            qFatal("the older schema cannot leave out a column");
    }
    // The one type change of the older shape is that 数量 becomes INTEGER. The run stops if the text
    // to swap is gone, so a schema edit cannot skip it silently.
    if (o.name == QStringLiteral("库存业务货品明细")) {
        if (!sql.contains(QStringLiteral("数量 REAL DEFAULT 0")))
            qFatal("the older schema cannot find 数量");
        sql.replace(QStringLiteral("数量 REAL DEFAULT 0"), QStringLiteral("数量 INTEGER DEFAULT 0"));
    }
    return sql;
}

// Inserts users, warehouses, master data, opening stocks and five documents into whatever shape
// the open database has.
void olderData()
{
    const auto exec
        = [](const char* sql, std::initializer_list<SqlValue> values) { db::exec(QString::fromUtf8(sql), values); };
    QStringList rights;
    // Rights are set only for the columns 用户 has. The UPDATE runs before 张三 exists, so only 管理员
    // gets every right, and 张三 gets 采购收货 alone.
    for (const RightInfo& r : kRights)
        if (hasColumn(QStringLiteral("用户"), r.name()))
            rights << db::ident(r.name()) + QStringLiteral(" = 1");
    exec("INSERT INTO 用户 (用户名, 密码) VALUES (?, ?)", { QStringLiteral("管理员"), QStringLiteral("admin") });
    db::exec(QStringLiteral("UPDATE 用户 SET %1").arg(rights.join(QStringLiteral(", "))));
    exec("INSERT INTO 用户 (用户名, 密码, 采购收货) VALUES (?, ?, 1)", { QStringLiteral("张三"), QStringLiteral("z") });
    for (const char* w : { "东仓", "西仓" })
        exec("INSERT INTO 仓库资料 (仓库名称, 仓库位置) VALUES (?, '一楼')", { w });
    exec("INSERT INTO 计量单位 VALUES (?)", { QStringLiteral("个") });
    exec("INSERT INTO 货品类别 VALUES (?)", { QStringLiteral("原料") });
    exec("INSERT INTO 部门资料 VALUES (?)", { QStringLiteral("车间") });
    exec("INSERT INTO 来往单位资料 (单位名称, 单位类别, 电话) VALUES (?, '供应商', '0571-1')",
        { QStringLiteral("甲公司") });
    exec("INSERT INTO 来往单位资料 (单位名称, 单位类别) VALUES (?, '客户')", { QStringLiteral("乙公司") });
    // Goods: A in both warehouses (the later row has stock), B in the east
    // only, C without stock anywhere, P assembled from A and B.
    for (const char* g : { "A", "B", "C", "P" })
        exec("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位, 货品类别, 库存均价, 总库存量) VALUES (?, ?, '个', "
             "'原料', 2.5, 0)",
            { g, QStringLiteral("品名") + QString::fromUtf8(g) });
    exec("INSERT INTO 分仓期初 VALUES ('东仓', 'A', 10, 2.5, 4)", {});
    exec("INSERT INTO 分仓期初 VALUES ('西仓', 'A', 0, 0, 3)", {});
    exec("INSERT INTO 分仓期初 VALUES ('东仓', 'B', 5, 2.5, 7)", {});
    exec("INSERT INTO 分仓期初 VALUES ('西仓', 'C', 0, 0, 0)", {});
    exec("INSERT INTO 货品组成 VALUES ('P', 'A', 2)", {});
    exec("INSERT INTO 货品组成 VALUES ('P', 'B', 1)", {});
    struct Doc {
        const char* number;
        const char* type;
        const char* direction;
        const char* partner;
    };
    const Doc docs[] = {
        { "CG-2023-05-02-0001", "采购收货", "入库", "甲公司" },
        { "LL-2023-05-03-0001", "领料", "出库", "车间" },
        { "TL-2023-05-04-0001", "退料", "入库", "车间" },
        { "XS-2023-05-05-0001", "销售出货", "出库", "乙公司" },
        { "ZZ-2023-05-06-0001", "货品组装", "出库", "" },
    };
    // The day starts at 2 and rises per document, so the dates run 2023-05-02 to 05-06 in step
    // with the numbers.
    int day = 2;
    for (const Doc& d : docs) {
        exec("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 备注, 业务类型, 出入库类型) "
             "VALUES (?, ?, '东仓', ?, '管理员', '旧单据', ?, ?)",
            { d.number, QStringLiteral("2023-05-%1").arg(day++, 2, 10, QLatin1Char('0')),
                *d.partner ? SqlValue(d.partner) : SqlValue(), d.type, d.direction });
        // The A line is 3 × 2.5 = 7.5. Only a 销售出货 gets the last two values 4 and 12 (3 × 4);
        // every other document gets 0 there.
        exec("INSERT INTO 库存业务货品明细 VALUES (?, 'A', 2.5, 3, 7.5, ?, ?)",
            { d.number, d.type == QStringLiteral("销售出货") ? 4.0 : 0.0,
                d.type == QStringLiteral("销售出货") ? 12.0 : 0.0 });
        exec("INSERT INTO 库存业务货品明细 VALUES (?, 'B', 2.5, 2, 5, 0, 0)", { d.number });
    }
    exec("INSERT INTO 组装货品明细 VALUES ('ZZ-2023-05-06-0001', 'P', 8.75, 1, 8.75, '入库')", {});
}

QStringList tablesOfMain()
{
    // ESCAPE makes "_" literal, so only names starting with "sqlite_" are left out. Without it,
    // "_" would match any character.
    return db::texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                    "'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
}

} // namespace

const OlderRelease& olderRelease()
{
    // Built once on first call: four tables that the older release lacks, five columns added
    // later, no missing views, and the older view texts.
    static const OlderRelease release {
        .tables = { QStringLiteral("用户仓库"), QStringLiteral("公司资料"), QStringLiteral("数据库属性"),
            QStringLiteral("记录锁") },
        .columns
        = { QStringLiteral("货品资料.图片"), QStringLiteral("货品资料.默认仓库"), QStringLiteral("库存业务.原始单号"),
            QStringLiteral("库存业务.相关部门"), QStringLiteral("来往单位资料.仓库名称") },
        .views = {},
        .viewTexts = olderViewTexts(),
    };
    return release;
}

void createOlderDatabase(const QString& path, const OlderRelease& release)
{
    // Every name the older release leaves out must exist in this schema; otherwise the list would
    // describe nothing real and the run stops.
    for (const QString& name : release.tables + release.views)
        if (!schema::object(name))
            qFatal("the older release cannot lack what this one has not");
    Database& d = Database::instance();
    d.create(path);
    // Everything goes into one transaction committed at the end; a qFatal ends the process before
    // any commit.
    Transaction t;
    // An object is skipped when its table is one the older release lacks (its indexes and triggers
    // go with it), and likewise when it is a listed view.
    for (const schema::Object& o : schema::objects())
        if (!release.tables.contains(o.table) && !release.views.contains(o.name))
            d.execScript(olderSql(o, release) + u';');
    // A column this release's schema does not know as added later (a test's
    // own) is taken out of the table made with it.
    for (const QString& late : release.columns) {
        const QString table = late.section(u'.', 0, 0);
        const QString column = late.section(u'.', 1);
        // A column that the older definition already leaves out is skipped. Only a column still
        // present is dropped, and the drop is checked afterwards.
        if (!hasColumn(table, column))
            continue;
        db::exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db::ident(table), db::ident(column)));
        if (hasColumn(table, column))
            qFatal("the older schema cannot leave out a column");
    }
    // user_version 0 is the version the older database carries.
    d.execScript(QStringLiteral("PRAGMA user_version = 0;"));
    olderData();
    t.commit();
}

// For each table the older release has, this gives "table|col, col" from the open database. Later
// columns are removed, and the names are quoted with db::ident.
QStringList olderTableColumns()
{
    QStringList out;
    for (const QString& table : schema::tableNames()) {
        if (olderRelease().tables.contains(table))
            continue;
        QStringList columns = db::texts(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), { table });
        for (const QString& late : olderRelease().columns)
            if (late.section(u'.', 0, 0) == table)
                columns.removeAll(late.section(u'.', 1));
        QStringList quoted;
        for (const QString& c : columns)
            quoted << db::ident(c);
        out << table + u'|' + quoted.join(QStringLiteral(", "));
    }
    return out;
}

QString snapshot()
{
    // The dump is the user version, every sqlite_master row, then every table's rows in rowid
    // order, so two dumps of equal data compare equal.
    QString out = QStringLiteral("version %1\n").arg(schema::userVersion());
    for (const QString& row : db::texts(QStringLiteral("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || "
                                                       "ifnull(sql, '') FROM sqlite_master ORDER BY name")))
        out += row + u'\n';
    for (const QString& table : tablesOfMain()) {
        Query q(QStringLiteral("SELECT rowid, * FROM main.%1 ORDER BY rowid").arg(db::ident(table)));
        out += table + u'\n';
        while (q.next()) {
            for (int c = 0; c < q.columnCount(); ++c)
                out += (q.isNull(c) ? QStringLiteral("∅") : q.text(c)) + u'|';
            out += u'\n';
        }
    }
    return out;
}

QStringList schemaShape()
{
    QStringList out { QStringLiteral("version %1").arg(schema::userVersion()) };
    Query q(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type, name"));
    while (q.next())
        out << QStringList { q.text(0), q.text(1), q.text(2), schema::definitionShape(q.text(3)) }.join(u'|');
    for (const QString& table : tablesOfMain()) {
        Query c(
            QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?, 'main')"),
            { table });
        while (c.next())
            out << table + QStringLiteral(" column ")
                    + QStringList { c.text(0), c.text(1), c.text(2), c.text(3), c.text(4), c.text(5) }.join(u'|');
    }
    return out;
}

Failure failureOf(const std::function<void()>& operation)
{
    // Only DbError is caught; any other exception leaves this function.
    try {
        operation();
    } catch (const DbError& e) {
        // A null message becomes an empty but non-null string.
        return { e.message().isNull() ? QStringLiteral("") : e.message(), e.isBusy() };
    }
    return {};
}

QString latinWordsIn(const QString& message)
{
    QString outside = message;
    // Words inside “…” are removed first. Latin words that are column names of any table are then
    // dropped, and the rest are joined. For example, "cannot open “abc” file" yields "cannot open
    // file".
    outside.remove(QRegularExpression(QStringLiteral("“[^”]*”")));
    const QStringList columns = Database::instance().isOpen()
        ? db::texts(QStringLiteral(
            "SELECT c.name FROM sqlite_master AS t, pragma_table_info(t.name) AS c WHERE t.type = 'table'"))
        : QStringList();
    QStringList words;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("[A-Za-z]+")).globalMatch(outside))
        if (!columns.contains(m.captured()))
            words << m.captured();
    return words.join(u' ');
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool sound()
{
    try {
        // Both checks must pass: integrity_check must return exactly the single row "ok" and
        // foreign_key_check no rows. A DbError counts as not sound.
        return db::texts(QStringLiteral("PRAGMA integrity_check")) == QStringList { QStringLiteral("ok") }
        && db::texts(QStringLiteral("PRAGMA foreign_key_check")).isEmpty();
    } catch (const DbError&) {
        return false;
    }
}

void shortBusyWait(int ms)
{
    Database::instance().setBusyWait(ms);
}

void manyDocuments(int count)
{
    // Everything goes into one transaction, so a large count is written in a single commit.
    Transaction t;
    db::exec(QStringLiteral("INSERT OR IGNORE INTO 仓库资料 (仓库名称) VALUES ('总仓')"));
    // This makes fifty goods, M000 to M049. Document d gets five lines, l = 0 to 4: good (d + l) %
    // 50, quantity l + 1 and amount 1.5 × (l + 1). Document 48, for example, uses M048, M049,
    // M000, M001 and M002.
    for (int g = 0; g < 50; ++g)
        db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位) VALUES (?, ?, '个')"),
            { QStringLiteral("M%1").arg(g, 3, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(g) });
    for (int d = 0; d < count; ++d) {
        const QString number = QStringLiteral("CG-2024-%1").arg(d, 6, 10, QLatin1Char('0'));
        db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 开单人, 业务类型, 出入库类型) "
                                "VALUES (?, '2024-03-07', '总仓', '管理员', '采购收货', '入库')"),
            { number });
        for (int l = 0; l < 5; ++l)
            db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, 1.5, ?, ?, 0, 0)"),
                { number, QStringLiteral("M%1").arg((d + l) % 50, 3, 10, QLatin1Char('0')), l + 1, 1.5 * (l + 1) });
    }
    t.commit();
}

QList<Leaf> leavesOf(const QString& name)
{
    // A page's path in the b-tree, "/000/01a/", orders the pages as their keys.
    Query q(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"),
        { name });
    QList<Leaf> out;
    while (q.next())
        out << Leaf { q.integer(0), int(q.integer(1)) };
    return out;
}

int pageSizeOf(const QString& path)
{
    const QByteArray header = bytesAt(path, 16, 2);
    // The page size is two big-endian bytes at offset 16 of the header, so 0x10 0x00 gives 4096. A
    // file shorter than that gives 0.
    const int stated = header.size() == 2 ? quint8(header[0]) << 8 | quint8(header[1]) : 0;
    // The stored value 1 stands for 65536, which does not fit in two bytes.
    return stated == 1 ? 65536 : stated;
}

QByteArray bytesAt(const QString& path, qint64 offset, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        qFatal("cannot read the file");
    return f.read(size);
}

void writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        qFatal("cannot write the file");
}

void damagePage(const QString& path, qint64 page, char fill)
{
    const qint64 size = pageSizeOf(path);
    if (size == 0)
        qFatal("cannot damage the file");
    // Page n starts at (n − 1) × size; with 4096, page 3 starts at 8192. This overwrites 393 bytes
    // from the page's ninth byte onward and keeps its first 8 bytes.
    writeAt(path, (page - 1) * size + 8, QByteArray(400 - 8 + 1, fill));
}

std::pair<quint64, int> varintAt(const QByteArray& bytes, qsizetype at)
{
    quint64 value = 0;
    // A SQLite varint: up to eight bytes give 7 bits each while the high bit is set, and a ninth
    // byte gives all 8 bits. For example, 0x81 0x00 gives 128 with length 2.
    for (int i = 0; i < 9; ++i) {
        const quint8 b = quint8(bytes.at(at + i));
        if (i == 8)
            return { value << 8 | b, 9 };
        value = value << 7 | (b & 0x7f);
        if (!(b & 0x80))
            return { value, i + 1 };
    }
    return { value, 9 };
}

CellBytes cellIn(const QByteArray& page, int cell)
{
    // The cell pointers follow the 8-byte leaf header, two big-endian bytes per cell, each giving
    // the cell's offset in the page.
    const int at = quint8(page.at(8 + 2 * cell)) << 8 | quint8(page.at(9 + 2 * cell));
    // Only the payload-length varint's size is used, to step past it to the rowid.
    const int payloadLength = varintAt(page, at).second;
    const auto [rowid, rowidLength] = varintAt(page, at + payloadLength);
    const qint64 record = at + payloadLength + rowidLength;
    const auto [header, headerLength] = varintAt(page, record);
    // The record header's varint is the header's full size, itself included. So record +
    // headerLength is where the column types begin and record + header is where the values begin.
    return { at + payloadLength, rowidLength, qint64(rowid), record + headerLength, record + qint64(header) };
}

qint64 rootPageOf(const QString& name)
{
    return db::scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), { name }).toLongLong();
}

// This lets a child process report its result as one line, "done" or "failed: message", with exit
// code 0 or 1. nextLineOf reads that line.
int tellOutcome(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const DbError& e) {
        std::cout << "failed: " << e.message().toStdString() << std::endl;
        return 1;
    }
    std::cout << "done" << std::endl;
    return 0;
}

QString nextLineOf(QProcess& program)
{
    // Each wait allows up to 60 seconds without output. Nothing gives a null string.
    while (!program.canReadLine())
        if (!program.waitForReadyRead(60000))
            return {};
    return QString::fromUtf8(program.readLine().trimmed());
}

OtherConnection::OtherConnection(const QString& path, bool create)
{
    // A URI is used so that the mode can be stated: rwc creates the file and rw requires it.
    // SQLITE_OPEN_URI makes SQLite read the name as a URI.
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
        + (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(uri.toUtf8().constData(), &m_handle, flags, nullptr) != SQLITE_OK)
        qFatal("cannot open the other connection");
    // SQLite enforces foreign keys per connection and only once asked.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

OtherConnection::~OtherConnection()
{
    sqlite3_close_v2(m_handle);
}

bool OtherConnection::exec(const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // m_error holds the message of the last call and is cleared by a call that succeeds.
    m_error = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

QStringList OtherConnection::texts(const QString& sql)
{
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // The step loop ends either at DONE or at an error; only an error sets m_error.
    m_error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_handle));
    sqlite3_finalize(stmt);
    return out;
}

void OtherConnection::holdWriteLock()
{
    // BEGIN IMMEDIATE takes the write lock at once. The uncommitted insert keeps the transaction
    // open until release() rolls it back, so nothing is ever committed.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO 计量单位 VALUES ('未提交');")))
        qFatal("the other connection cannot take its write lock");
}

void OtherConnection::holdReadLock()
{
    // A plain BEGIN takes no lock until the SELECT reads, which starts the read that the
    // transaction keeps until release().
    if (!exec(QStringLiteral("BEGIN; SELECT count(*) FROM 用户;")))
        qFatal("the other connection cannot take its read lock");
}

void OtherConnection::release()
{
    // ROLLBACK ends either held transaction, and its result is ignored.
    exec(QStringLiteral("ROLLBACK"));
}

} // namespace vrmx::test
