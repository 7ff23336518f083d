/*
 * Builds the program's SQLite schema as text and answers questions about it. Small helpers produce
 * column definitions whose CHECKs hold lengths, yes/no values and real dates. tableStatements()
 * and the raw scripts for the program's own tables, indexes, views and work tables are split into
 * statements and parsed once by objects() into cached Object records. create() runs those records
 * in order and stamps the version. definitionAt(), definitionShape(), lackedByUpgrade() and
 * readAddedByUpgrade() compare or probe an open file against what a version should hold.
 * textSize() reads column limits back out of the same CHECK text, and dbprop keeps yes/no
 * properties in 数据库属性.
 */
#include "core/Schema.h"

#include "core/Database.h"
#include "core/Rights.h"

#include <QHash>
#include <QRegularExpression>

namespace vrmx::schema {

namespace {

// A date stored as 'YYYY-MM-DD' that names a real day.
QString dateCheck(const QString& column)
{
    // GLOB fixes the shape and date(x, '+0 days') must give back the same text, so a day that does
    // not exist comes back shifted or NULL and the CHECK fails. IS is used rather than = because a
    // NULL from date() would otherwise make the CHECK pass.
    return QStringLiteral("CHECK (%1 IS NULL OR (%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' "
                          "AND date(%1, '+0 days') IS %1))")
        .arg(column);
}

QString text(const QString& column, int size, bool key = false, bool notNull = false)
{
    // The first arg() fills %1 to %3 and the second fills %4. For example, text("备注", 255) gives
    // "备注 TEXT CHECK (length(备注) <= 255)". textSize() parses this exact "length(name) <= n)" form
    // back out, so its spelling must stay as it is. length() counts characters, not bytes.
    return QStringLiteral("%1 TEXT%2%3 CHECK (length(%1) <= %4)")
        .arg(column, notNull ? QStringLiteral(" NOT NULL") : QString(),
             key ? QStringLiteral(" COLLATE NOCASE") : QString())
        .arg(size);
}

QString yesNo(const QString& column)
{
    // NOT NULL with DEFAULT 0, so a row inserted without the column reads as 0 rather than NULL.
    return QStringLiteral("%1 INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(column);
}

// Columns that databases of the older release lack. The upgrade adds them
// with these same definitions; each stands last in its table, where adding a
// column puts it.
struct LateColumn {
    QString table;
    QString column;
    // The same text is spliced into the CREATE statement and later removed from it by
    // definitionAt(), so the two must match character for character.
    QString definition;
};

const QList<LateColumn>& lateColumns()
{
    // Built once on first use. Its order is the order in which lackedByUpgrade() reports a missing
    // column and readAddedByUpgrade() probes them.
    static const QList<LateColumn> columns = {
        { QStringLiteral("库存业务"), QStringLiteral("原始单号"), text(QStringLiteral("原始单号"), 50) },
        { QStringLiteral("库存业务"), QStringLiteral("相关部门"), text(QStringLiteral("相关部门"), 250) },
        { QStringLiteral("货品资料"), QStringLiteral("图片"), QStringLiteral("图片 BLOB") },
        { QStringLiteral("货品资料"), QStringLiteral("默认仓库"), text(QStringLiteral("默认仓库"), 50, true) },
        { QStringLiteral("来往单位资料"), QStringLiteral("仓库名称"), text(QStringLiteral("仓库名称"), 50, true) },
    };
    return columns;
}

QString lateColumn(const QString& table, const QString& column)
{
    // Linear search over five entries; a pair not in the list gives an empty string.
    for (const LateColumn& c : lateColumns())
        if (c.table == table && c.column == column)
            return c.definition;
    return QString();
}

// Each late column is placed after ",\n  " and last in its table, which is exactly the text that
// definitionAt() removes. In 来往单位资料 the first arg() takes eight values for %1 to %8, and the
// second fills the remaining %9 to %12.
QStringList tableStatements()
{
    // One yesNo column per entry of kRights, joined with ",\n" to fill the %1 of 用户.
    QStringList rights;
    for (const RightInfo& r : kRights)
        rights << QStringLiteral("  ") + rightColumn(r.name());

    // Key and name columns compare without regard to letter case (COLLATE
    // NOCASE on both sides of every relation, so joins use the indexes).
    return QStringList{
        // Document header. 业务类型 and 出入库类型 are the sixth and seventh columns.
        QStringLiteral("CREATE TABLE 库存业务 (\n"
                       "  单号 TEXT NOT NULL COLLATE NOCASE PRIMARY KEY CHECK (length(单号) <= 20),\n"
                       "  日期 TEXT %1,\n"
                       "  %2,\n  %3,\n  %4,\n"
                       "  业务类型 TEXT CHECK (length(业务类型) <= 10),\n"
                       "  出入库类型 TEXT CHECK (出入库类型 IN ('入库', '出库')),\n"
                       "  %5,\n  %6,\n  %7\n) STRICT;")
            .arg(dateCheck(QStringLiteral("日期")), text(QStringLiteral("仓库名称"), 50, true),
                 text(QStringLiteral("对方单位"), 100, true), text(QStringLiteral("开单人"), 50, true),
                 text(QStringLiteral("备注"), 255), lateColumn(QStringLiteral("库存业务"), QStringLiteral("原始单号")),
                 lateColumn(QStringLiteral("库存业务"), QStringLiteral("相关部门"))),

        QStringLiteral("CREATE TABLE 货品资料 (\n"
                       "  货品编码 TEXT NOT NULL COLLATE NOCASE PRIMARY KEY CHECK (length(货品编码) <= 50),\n"
                       "  %1,\n  %2,\n  %3,\n  %4,\n"
                       "  参考进价 REAL DEFAULT 0,\n"
                       "  参考售价 REAL DEFAULT 0,\n"
                       "  库存均价 REAL DEFAULT 0,\n"
                       "  总库存量 REAL DEFAULT 0,\n"
                       "  库存上限 REAL,\n"
                       "  库存下限 REAL,\n"
                       "  %5,\n  %6,\n  %7\n) STRICT;")
            .arg(text(QStringLiteral("货品条码"), 50), text(QStringLiteral("品名规格"), 100),
                 text(QStringLiteral("货品类别"), 50, true), text(QStringLiteral("计量单位"), 50, true),
                 yesNo(QStringLiteral("组装")), lateColumn(QStringLiteral("货品资料"), QStringLiteral("图片")),
                 lateColumn(QStringLiteral("货品资料"), QStringLiteral("默认仓库"))),

        // Document lines: the seven positions are fixed (INSERT without a column list).
        QStringLiteral("CREATE TABLE 库存业务货品明细 (\n"
                       "  单号 TEXT NOT NULL COLLATE NOCASE REFERENCES 库存业务 (单号) ON UPDATE CASCADE ON DELETE CASCADE,\n"
                       "  货品编码 TEXT NOT NULL COLLATE NOCASE REFERENCES 货品资料 (货品编码),\n"
                       "  单价 REAL DEFAULT 0,\n"
                       "  数量 REAL DEFAULT 0,\n"
                       "  金额 REAL DEFAULT 0,\n"
                       "  售价 REAL DEFAULT 0,\n"
                       "  销售金额 REAL DEFAULT 0\n) STRICT;"),

        // The product row of an assembly or disassembly: one per document.
        QStringLiteral("CREATE TABLE 组装货品明细 (\n"
                       "  单号 TEXT NOT NULL COLLATE NOCASE UNIQUE REFERENCES 库存业务 (单号) ON UPDATE CASCADE ON DELETE CASCADE,\n"
                       "  货品编码 TEXT NOT NULL COLLATE NOCASE REFERENCES 货品资料 (货品编码),\n"
                       "  单价 REAL DEFAULT 0,\n"
                       "  数量 REAL DEFAULT 0,\n"
                       "  金额 REAL DEFAULT 0,\n"
                       "  出入库类型 TEXT CHECK (出入库类型 IN ('入库', '出库'))\n) STRICT;"),

        // Stock per goods item and warehouse; positions fixed.
        QStringLiteral("CREATE TABLE 分仓期初 (\n"
                       "  仓库名称 TEXT NOT NULL COLLATE NOCASE CHECK (length(仓库名称) <= 50),\n"
                       "  货品编码 TEXT NOT NULL COLLATE NOCASE REFERENCES 货品资料 (货品编码) ON DELETE CASCADE,\n"
                       "  期初库存 REAL DEFAULT 0,\n"
                       "  期初库存均价 REAL DEFAULT 0,\n"
                       "  当前库存量 REAL DEFAULT 0,\n"
                       "  UNIQUE (仓库名称, 货品编码)\n) STRICT;"),

        QStringLiteral("CREATE TABLE 仓库资料 (\n"
                       "  仓库名称 TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (length(仓库名称) <= 50),\n"
                       "  %1\n) STRICT;")
            .arg(text(QStringLiteral("仓库位置"), 100)),

        QStringLiteral("CREATE TABLE 来往单位资料 (\n"
                       "  单位名称 TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (length(单位名称) <= 100),\n"
                       "  单位类别 TEXT CHECK (length(单位类别) <= 10),\n"
                       "  %1,\n  %2,\n  %3,\n"
                       "  \"手机号码 \" TEXT CHECK (length(\"手机号码 \") <= 50),\n"
                       "  %4,\n  %5,\n  %6,\n  %7,\n  %8,\n  %9,\n  %10,\n  %11,\n  %12\n) STRICT;")
            .arg(text(QStringLiteral("联系人"), 50), text(QStringLiteral("传呼机"), 50),
                 text(QStringLiteral("电话"), 50), text(QStringLiteral("传真"), 50),
                 text(QStringLiteral("地址"), 200), text(QStringLiteral("邮编"), 20),
                 text(QStringLiteral("开户银行"), 100), text(QStringLiteral("银行帐号"), 50))
            .arg(text(QStringLiteral("纳税号"), 50), text(QStringLiteral("Email"), 100),
                 text(QStringLiteral("网址"), 100), lateColumn(QStringLiteral("来往单位资料"), QStringLiteral("仓库名称"))),

        QStringLiteral("CREATE TABLE 计量单位 (\n"
                       "  计量单位 TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (length(计量单位) <= 50)\n) STRICT;"),
        QStringLiteral("CREATE TABLE 货品类别 (\n"
                       "  类别名称 TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (length(类别名称) <= 50)\n) STRICT;"),
        QStringLiteral("CREATE TABLE 部门资料 (\n"
                       "  部门名称 TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (length(部门名称) <= 50)\n) STRICT;"),

        // Bills of materials; positions fixed.
        QStringLiteral("CREATE TABLE 货品组成 (\n"
                       "  组装货品 TEXT NOT NULL COLLATE NOCASE REFERENCES 货品资料 (货品编码) ON DELETE CASCADE,\n"
                       "  组成货品 TEXT NOT NULL COLLATE NOCASE REFERENCES 货品资料 (货品编码),\n"
                       "  组成数量 REAL DEFAULT 0\n) STRICT;"),

        QStringLiteral("CREATE TABLE 用户 (\n"
                       "  用户名 TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (length(用户名) <= 50),\n"
                       "  密码 TEXT DEFAULT NULL CHECK (length(密码) <= 255),\n%1\n) STRICT;")
            .arg(rights.join(QStringLiteral(",\n"))),

        QStringLiteral("CREATE TABLE 用户仓库 (\n"
                       "  用户名 TEXT NOT NULL COLLATE NOCASE CHECK (length(用户名) <= 50),\n"
                       "  仓库名 TEXT NOT NULL COLLATE NOCASE CHECK (length(仓库名) <= 50)\n) STRICT;"),

        QStringLiteral("CREATE TABLE 公司资料 (\n  %1\n) STRICT;").arg(text(QStringLiteral("公司名称"), 255)),
    };
}

// Tables of this program's own beside the fourteen of the data model.
const char16_t* const kOwnTables = uR"(
CREATE TABLE 数据库属性 (
  属性名 TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  属性值 ANY
) STRICT;
CREATE TABLE 记录锁 (
  表名 TEXT NOT NULL COLLATE NOCASE,
  键值 TEXT NOT NULL COLLATE NOCASE,
  用户名 TEXT,
  主机 TEXT,
  进程 INTEGER,
  时间 TEXT,
  PRIMARY KEY (表名, 键值)
) STRICT;
)";

// objects() takes each index's table from its "ON name" clause, so every statement must keep that
// form.
const char16_t* const kIndexes = uR"(
CREATE INDEX 库存业务_类型日期 ON 库存业务 (业务类型, 日期, 单号);
CREATE INDEX 库存业务_日期 ON 库存业务 (日期);
CREATE INDEX 库存业务货品明细_单号 ON 库存业务货品明细 (单号);
CREATE INDEX 库存业务_单号覆盖 ON 库存业务 (单号, 仓库名称, 出入库类型, 业务类型, 对方单位);
CREATE INDEX 库存业务货品明细_货品编码 ON 库存业务货品明细 (货品编码, 单号, 数量, 金额);
CREATE INDEX 组装货品明细_货品编码 ON 组装货品明细 (货品编码, 单号, 出入库类型, 数量, 金额);
CREATE INDEX 分仓期初_货品编码 ON 分仓期初 (货品编码);
CREATE INDEX 货品资料_类别编码 ON 货品资料 (货品类别, 货品编码);
CREATE INDEX 货品组成_组装货品 ON 货品组成 (组装货品);
CREATE INDEX 货品组成_组成货品 ON 货品组成 (组成货品);
CREATE INDEX 用户仓库_用户名 ON 用户仓库 (用户名);
)";

// The stored queries. Every reader joins lines to their header and goods item,
// so a line without either is never shown and never counted.
const char16_t* const kViews = uR"(
CREATE VIEW 库存业务货品明细查询 AS
SELECT 库存业务货品明细.货品编码 AS 货品编码, 货品资料.品名规格 AS 品名规格, 货品资料.计量单位 AS 计量单位,
       库存业务货品明细.单价 AS 单价, 库存业务货品明细.数量 AS 数量, 库存业务货品明细.金额 AS 金额,
       库存业务货品明细.单号 AS 单号, 库存业务.仓库名称 AS 仓库名称, 库存业务.业务类型 AS 业务类型,
       库存业务.出入库类型 AS 出入库类型, 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期,
       库存业务.备注 AS 备注, 库存业务.开单人 AS 开单人, 库存业务货品明细.售价 AS 售价,
       库存业务货品明细.销售金额 AS 销售金额, 库存业务.原始单号 AS 原始单号, 货品资料.货品类别 AS 货品类别,
       库存业务.相关部门 AS 相关部门
FROM 货品资料, 库存业务货品明细, 库存业务
WHERE 货品资料.货品编码 = 库存业务货品明细.货品编码 AND 库存业务货品明细.单号 = 库存业务.单号;

CREATE VIEW 领料金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.金额 AS 金额
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '领用出库';

CREATE VIEW 退料金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.金额 AS 金额
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '领用退回';

CREATE VIEW 销售出货金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.销售金额 AS 销售金额,
       库存业务货品明细.金额 AS 金额, 库存业务.相关部门 AS 相关部门
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '销售出货';

CREATE VIEW 销售退货金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.销售金额 AS 销售金额,
       库存业务货品明细.金额 AS 金额, 库存业务.相关部门 AS 相关部门
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '销售退货';

CREATE VIEW 采购进货金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.金额 AS 金额
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '采购收货';

CREATE VIEW 采购退货金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.金额 AS 金额
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '采购退货';

CREATE VIEW 生产金额查询 AS
SELECT 库存业务.对方单位 AS 对方单位, 库存业务.日期 AS 日期, 库存业务货品明细.金额 AS 金额
FROM 库存业务, 库存业务货品明细
WHERE 库存业务.单号 = 库存业务货品明细.单号 AND 业务类型 = '产品入库';

CREATE VIEW 组装货品明细查询 AS
SELECT p.货品编码 AS 货品编码, g.品名规格 AS 品名规格, g.计量单位 AS 计量单位,
       p.单价 AS 单价, p.数量 AS 数量, p.金额 AS 金额, p.单号 AS 单号,
       h.仓库名称 AS 仓库名称, h.业务类型 AS 业务类型, p.出入库类型 AS 出入库类型,
       h.对方单位 AS 对方单位, h.日期 AS 日期, g.货品类别 AS 货品类别,
       h.备注 AS 备注, h.开单人 AS 开单人
FROM 组装货品明细 AS p
JOIN 库存业务 AS h ON h.单号 = p.单号
JOIN 货品资料 AS g ON g.货品编码 = p.货品编码;

CREATE VIEW 分仓期初查询 AS
SELECT s.仓库名称 AS 仓库名称, s.货品编码 AS 货品编码, g.货品条码 AS 货品条码, g.品名规格 AS 品名规格,
       g.计量单位 AS 计量单位, s.期初库存 AS 期初库存, s.期初库存均价 AS 期初库存均价,
       s.当前库存量 AS 当前库存量, g.货品类别 AS 货品类别, g.库存均价 AS 库存均价
FROM 分仓期初 AS s
JOIN 货品资料 AS g ON g.货品编码 = s.货品编码;

CREATE VIEW 期初合计查询 AS
SELECT g.货品编码 AS 货品编码,
       coalesce(sum(s.期初库存), 0) AS 期初总库存,
       coalesce(sum(s.期初库存 * s.期初库存均价), 0) AS 期初总金额
FROM 货品资料 AS g
LEFT JOIN 分仓期初 AS s ON s.货品编码 = g.货品编码
GROUP BY g.货品编码;

CREATE VIEW 入库合计查询 AS
SELECT l.货品编码 AS 货品编码, sum(l.数量) AS 入库总数量, sum(l.金额) AS 入库总金额
FROM 库存业务货品明细 AS l
JOIN 库存业务 AS h ON h.单号 = l.单号
JOIN 货品资料 AS g ON g.货品编码 = l.货品编码
WHERE h.出入库类型 = '入库'
GROUP BY l.货品编码;

CREATE VIEW 出库合计查询 AS
SELECT l.货品编码 AS 货品编码, sum(l.数量) AS 出库总数量, sum(l.金额) AS 出库总金额
FROM 库存业务货品明细 AS l
JOIN 库存业务 AS h ON h.单号 = l.单号
JOIN 货品资料 AS g ON g.货品编码 = l.货品编码
WHERE h.出入库类型 = '出库' AND h.业务类型 IS NOT '仓库调拨'
GROUP BY l.货品编码;

CREATE VIEW 组装合计查询 AS
SELECT p.货品编码 AS 货品编码, sum(p.数量) AS 入库总数量, sum(p.金额) AS 入库总金额
FROM 组装货品明细 AS p
JOIN 库存业务 AS h ON h.单号 = p.单号
JOIN 货品资料 AS g ON g.货品编码 = p.货品编码
WHERE p.出入库类型 = '入库'
GROUP BY p.货品编码;

CREATE VIEW 拆卸合计查询 AS
SELECT p.货品编码 AS 货品编码, sum(p.数量) AS 出库总数量, sum(p.金额) AS 出库总金额
FROM 组装货品明细 AS p
JOIN 库存业务 AS h ON h.单号 = p.单号
JOIN 货品资料 AS g ON g.货品编码 = p.货品编码
WHERE p.出入库类型 = '出库'
GROUP BY p.货品编码;

CREATE VIEW 组成货品查询 AS
SELECT b.组装货品 AS 组装货品, b.组成货品 AS 组成货品, g.品名规格 AS 品名规格,
       g.计量单位 AS 计量单位, b.组成数量 AS 组成数量, g.库存均价 AS 库存均价
FROM 货品组成 AS b
JOIN 货品资料 AS g ON g.货品编码 = b.组成货品;
)";

// The work tables that reports fill and print. Not STRICT: the ledgers write
// some numbers as quoted text, which the column affinity turns into numbers;
// the unit prices of the ledgers stay the two-decimal texts the grid shows.
const char16_t* const kWorkTables = uR"(
CREATE %1 TABLE IF NOT EXISTS temp单位汇总表 (单位名称 TEXT, 金额 REAL);
CREATE %1 TABLE IF NOT EXISTS temp货品汇总表 (货品编码 TEXT, 品名规格 TEXT, 计量单位 TEXT, 数量 REAL, 金额 REAL);
CREATE %1 TABLE IF NOT EXISTS temp库存汇总表 (货品编码 TEXT, 品名规格 TEXT, 计量单位 TEXT,
  期初数量 REAL, 期初金额 REAL, 收入数量 REAL, 收入金额 REAL, 发出数量 REAL, 发出金额 REAL,
  期未数量 REAL, 期未金额 REAL);
CREATE %1 TABLE IF NOT EXISTS temp库存明细表 (货品编码 TEXT, 品名规格 TEXT, 单位 TEXT, 业务类型 TEXT,
  开单日期 TEXT, 单号 TEXT, 对方单位 TEXT, 单价 TEXT, 数量 REAL, 金额 REAL);
CREATE %1 TABLE IF NOT EXISTS Temp三栏明细表 (货品编码 TEXT, 品名规格 TEXT, 单位 TEXT, 开单日期 TEXT,
  单号 TEXT, 摘要 TEXT, 收入单价 TEXT, 收入数量 REAL, 收入金额 REAL, 发出单价 TEXT, 发出数量 REAL,
  发出金额 REAL, 结存单价 TEXT, 结存数量 REAL, 结存金额 REAL);
CREATE %1 TABLE IF NOT EXISTS temp客户毛利汇总表 (单位名称 TEXT, 销售金额 REAL, 销售成本 REAL, 销售毛利 REAL);
CREATE %1 TABLE IF NOT EXISTS temp商品毛利汇总表 (货品编码 TEXT, 品名规格 TEXT, 单位 TEXT,
  销售金额 REAL, 销售成本 REAL, 销售毛利 REAL);
CREATE %1 TABLE IF NOT EXISTS temp销售年报表 (月份 TEXT, 销售金额 REAL, 销售成本 REAL, 销售毛利 REAL);
)";

// The statements of a script, each without its closing semicolon.
QStringList statementsOf(const QString& script)
{
    QStringList out;
    // A semicolon counts as a break only when whitespace up to a line end or the end of the text
    // follows it. Parts are trimmed and blank ones are dropped. For example, "\nA;\nB;\n" splits
    // into "\nA", "B" and "", which leaves "A" and "B".
    for (const QString& part : script.split(QRegularExpression(QStringLiteral(";\\s*(\\n|$)"))))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QStringList namesIn(const char16_t* script, const QString& keyword)
{
    QStringList names;
    const QString s = QString::fromUtf16(script);
    // The keyword is used as a regex pattern, so it must hold no special characters; the "%1" of
    // the work-table script matches literally. The name runs up to the next whitespace, so "CREATE
    // VIEW 领料金额查询 AS" yields 领料金额查询.
    const QRegularExpression re(keyword + QStringLiteral(R"(\s+(?:IF NOT EXISTS\s+)?(\S+)\s)"));
    auto it = re.globalMatch(s);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

const QList<Object>& objects()
{
    static const QList<Object> all = [] {
        QList<Object> out;
        // The work tables are added with %1 replaced by nothing, which gives "CREATE  TABLE IF NOT
        // EXISTS"; \s+ and the optional IF NOT EXISTS group let the name still be captured.
        const QRegularExpression head(
            QStringLiteral(R"(^CREATE\s+(TABLE|INDEX|VIEW)\s+(?:IF NOT EXISTS\s+)?(\S+)(?:\s+ON\s+(\S+))?)"));
        const auto add = [&](const QStringList& statements) {
            for (QString sql : statements) {
                // As the file keeps it: without the closing semicolon.
                if (sql.endsWith(u';'))
                    sql.chop(1);
                const auto m = head.match(sql);
                Q_ASSERT(m.hasMatch());
                const QString type = m.captured(1).toLower();
                const QString name = m.captured(2);
                // An index belongs to the table named after ON; a table or view belongs to itself.
                // The type is lowercased to "table", "index" or "view".
                out << Object{type, name, type == QLatin1String("index") ? m.captured(3) : name, sql};
            }
        };
        add(tableStatements());
        add(statementsOf(QString::fromUtf16(kOwnTables)));
        add(statementsOf(QString::fromUtf16(kIndexes)));
        add(statementsOf(QString::fromUtf16(kViews)));
        // The work tables are kept in the main schema too, so the file describes
        // everything the program reads; each connection works on TEMP copies.
        add(statementsOf(QString::fromUtf16(kWorkTables).arg(QString())));
        return out;
    }();
    return all;
}

const Object* object(const QString& name)
{
    // Exact, case-sensitive match on the first object found. The pointer refers into the static
    // list and stays valid for the rest of the run.
    for (const Object& o : objects())
        if (o.name == name)
            return &o;
    return nullptr;
}

QString addedColumn(const QString& table, const QString& column)
{
    return lateColumn(table, column);
}

// The same yesNo text that 用户 uses, so a right column added later by ALTER TABLE has the same
// definition as one in a new file.
QString rightColumn(const QString& right)
{
    return yesNo(right);
}

QStringList tablesAddedByUpgrade()
{
    // lackedByUpgrade() reports the first missing table in this order.
    return { QStringLiteral("用户仓库"), QStringLiteral("公司资料") };
}

QString definitionAt(const Object& object, int version)
{
    // Version and later versions have the current text unchanged.
    if (version >= Version)
        return object.sql;
    // Computed once. Besides the two tables the upgrade adds, it holds 数据库属性 and 记录锁, read from
    // kOwnTables. It is matched against object.table, so an index on one of these tables, such as
    // 用户仓库_用户名, also gives empty text.
    static const QStringList later = tablesAddedByUpgrade() + namesIn(kOwnTables, QStringLiteral("CREATE TABLE"));
    if (later.contains(object.table, Qt::CaseInsensitive))
        return QString();
    QString sql = object.sql;
    // Only tables lose text. For example, 货品资料 at version 0 drops ",\n  图片 BLOB" and the 默认仓库
    // definition with its separator. Indexes and views keep their text.
    if (object.type == QLatin1String("table"))
        for (const LateColumn& c : lateColumns())
            if (c.table == object.name)
                sql.remove(QStringLiteral(",\n  ") + c.definition);
    return sql;
}

QString definitionShape(QString sql)
{
    // The engine keeps the text from the object's name on, after a head of
    // its own: "CREATE TABLE ", without TEMP or IF NOT EXISTS.
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*CREATE\s+(?:TEMP(?:ORARY)?\s+)?(UNIQUE\s+)?(\w+)\s+(?:IF\s+NOT\s+EXISTS\s+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    // \1 is "UNIQUE " or empty and \2 is the object word. "CREATE  TABLE IF NOT EXISTS t (a TEXT,
    // b REAL)" becomes "CREATE TABLE t (a TEXT, b REAL)", and the next steps turn it into "CREATE
    // TABLE t(a TEXT,b REAL)".
    sql.replace(head, QStringLiteral("CREATE \\1\\2 "));
    sql.remove(u'"');
    sql = sql.simplified();
    static const QRegularExpression aroundMarks(QStringLiteral(R"(\s*([(),])\s*)"));
    // After simplified() leaves single blanks, the blanks on either side of parentheses and commas
    // are also removed, so line breaks and indentation never matter.
    sql.replace(aroundMarks, QStringLiteral("\\1"));
    return sql;
}

QString lackedByUpgrade()
{
    // Tables come first, in tablesAddedByUpgrade() order. COLLATE NOCASE matches because SQLite
    // table names ignore letter case.
    for (const QString& table : tablesAddedByUpgrade())
        if (!db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                { table }))
            return QStringLiteral("数据库文件中缺少表“%1”").arg(table);
    for (const LateColumn& c : lateColumns())
        if (!db::exists(QStringLiteral("SELECT 1 FROM pragma_table_info(?, 'main') WHERE name = ? COLLATE NOCASE"),
                { c.table, c.column }))
            return QStringLiteral("数据库文件中缺少字段“%1”").arg(c.column);
    return QString();
}

QString upgradeFirstText()
{
    return QStringLiteral("这是旧版本的数据库，请先用维护工具的“数据升级”升级数据库。");
}

void readAddedByUpgrade()
{
    // Preparing a statement looks its names up; no row needs reading.
    for (const QString& table : tablesAddedByUpgrade())
        Query(QStringLiteral("SELECT * FROM %1").arg(db::ident(table)));
    // Each Query is a temporary that is prepared and then dropped. The first name that fails to
    // prepare raises its error, so later ones are not probed.
    for (const LateColumn& c : lateColumns())
        Query(QStringLiteral("SELECT %1 FROM %2").arg(db::ident(c.column), db::ident(c.table)));
}

void create()
{
    Database& d = Database::instance();
    Transaction t;
    // Objects run in objects() order, so tables exist before the indexes and views that name them.
    // The semicolon that was stripped when the list was built is put back here.
    for (const Object& o : objects())
        d.execScript(o.sql + u';');
    // The version is set inside the same transaction, so it is committed only together with the
    // schema.
    d.execScript(QStringLiteral("PRAGMA user_version = %1;").arg(Version));
    t.commit();
}

void createWorkTables()
{
    // TEMP tables exist per connection. IF NOT EXISTS makes a repeated call on the same connection
    // do nothing.
    Database::instance().execScript(QString::fromUtf16(kWorkTables).arg(QStringLiteral("TEMP")));
}

QStringList tableNames()
{
    // Kept by hand in the order of tableStatements(); holdsDataModel() probes these names.
    return {QStringLiteral("库存业务"), QStringLiteral("货品资料"), QStringLiteral("库存业务货品明细"),
            QStringLiteral("组装货品明细"), QStringLiteral("分仓期初"), QStringLiteral("仓库资料"),
            QStringLiteral("来往单位资料"), QStringLiteral("计量单位"), QStringLiteral("货品类别"),
            QStringLiteral("部门资料"), QStringLiteral("货品组成"), QStringLiteral("用户"),
            QStringLiteral("用户仓库"), QStringLiteral("公司资料")};
}

QStringList viewNames()
{
    return namesIn(kViews, QStringLiteral("CREATE VIEW"));
}

QStringList workTableNames()
{
    // The script is passed unsubstituted, so the keyword contains the literal "%1".
    return namesIn(kWorkTables, QStringLiteral("CREATE %1 TABLE"));
}

int textSize(const QString& table, const QString& column)
{
    static const QHash<QString, int> sizes = [] {
        QHash<QString, int> h;
        // Matches both quoted and bare names, for example length("手机号码 ") with its trailing space
        // and length(单号). Only tables are scanned, and tables without length CHECKs add nothing.
        static const QRegularExpression lengthCheck(QString::fromUtf16(uR"re(length\((?:"([^"]+)"|([^)\s]+))\) <= (\d+)\))re"));
        for (const Object& o : objects()) {
            if (o.type != QLatin1String("table"))
                continue;
            for (auto c = lengthCheck.globalMatch(o.sql); c.hasNext();) {
                const auto check = c.next();
                const QString name = check.captured(1).isEmpty() ? check.captured(2) : check.captured(1);
                h.insert((o.name + QLatin1Char('.') + name).toCaseFolded(), check.captured(3).toInt());
            }
        }
        return h;
    }();
    // The key is "table.column" case-folded, so textSize("库存业务", "单号") gives 20 whatever the
    // letter case; unknown keys give 0.
    return sizes.value((table + QLatin1Char('.') + column).toCaseFolded(), 0);
}

bool holdsDataModel()
{
    for (const QString& table : tableNames())
        if (db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                       {table}))
            return true;
    return false;
}

int userVersion()
{
    // A file that has never been stamped reads 0.
    return int(db::scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

} // namespace vrmx::schema

namespace vrmx::dbprop {

bool get(const QString& name)
{
    const QVariant v = db::scalar(QStringLiteral("SELECT 属性值 FROM 数据库属性 WHERE 属性名 = ?"), {name});
    if (!v.isValid())
        return false;
    // 属性值 is declared ANY, so a value may come back as text or as a number. Trimmed text counts as
    // true only for "1" or "true" in any letter case; any other text, such as "yes", reads as
    // false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return v.toLongLong() != 0;
}

void set(const QString& name, bool value)
{
    // An upsert on the primary key, so repeated sets leave one row. 属性名 is COLLATE NOCASE, so
    // names that differ only in letter case share a row.
    db::exec(QStringLiteral("INSERT INTO 数据库属性 (属性名, 属性值) VALUES (?, ?) "
                            "ON CONFLICT (属性名) DO UPDATE SET 属性值 = excluded.属性值"),
             {name, value});
}

} // namespace vrmx::dbprop
