// The oracle's pristine database: the program's schema, every table filled
// by plain inserts, its stock figures computed by the program's engine, a
// last round of changes after a copy of its earlier state.
#include "support/RepairOracle.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/engine/StockEngine.h"
#include "support/TestDb.h"

#include <QDate>
#include <QFile>

#include <sqlite3.h>

namespace vrmx::test::oracle {

namespace {

// Documents and default warehouses take Warehouses[d % 2] or [g % 2], so only the first two ever
// hold document stock; the third gets opening rows for every third goods item, and the fourth
// appears only in 仓库资料 and users' warehouse lists.
const QStringList Warehouses { QStringLiteral("总仓"), QStringLiteral("东区仓"), QStringLiteral("西区仓"),
    QStringLiteral("门市部") };
// Documents use only items 1 to 140, and assemblies use 123 to 134, so the items firstDeletes
// removes (above G0145) are named by no document, composition or assembly.
constexpr int GoodsCount = 150;
constexpr int DocumentCount = 200;
// At a 512-byte page size, 2600 short rows per table need interior pages below the root, which
// promisesKept checks for both tables.
constexpr int UnitCount = 2600; // and as many categories: two tables of one shape, many leaves each

// The code is padded to four digits, so text order matches number order (7 gives "G0007"); the
// range comparisons on 货品编码 in the later rounds rely on that.
QString goodsCode(int g)
{
    return QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
}

// The price cycles every 37 items, between 10 and 19; for example, g = 40 gives 40 % 37 = 3, so
// 10.75.
double purchasePrice(int g)
{
    return 10 + (g % 37) * 0.25;
}

// A picture of `size` bytes, different for every goods item.
QByteArray picture(int g, int size)
{
    // Leaving the array uninitialized is harmless because the loop writes every byte.
    QByteArray out(size, Qt::Uninitialized);
    // Each byte depends on both g and its position, so two pictures of the same size still differ;
    // every value stays below 251.
    for (int i = 0; i < size; ++i)
        out[i] = char((g * 31 + i * 7) % 251);
    return out;
}

// prefix starts the document number; type and direction fill 业务类型 and 出入库类型.
struct DocumentKind {
    const char* prefix;
    QString type;
    QString direction;
};

// The kind repeats every four documents; for example, d = 5 takes case 1.
DocumentKind kindOf(int d)
{
    switch (d % 4) {
    case 0:
        return { "CG", QStringLiteral("采购收货"), QStringLiteral("入库") };
    case 1:
        return { "XS", QStringLiteral("销售出货"), QStringLiteral("出库") };
    case 2:
        return { "LL", QStringLiteral("领用出库"), QStringLiteral("出库") };
    default:
        return { "DY", QStringLiteral("产品入库"), QStringLiteral("入库") };
    }
}

// For example, d = 8 is case 0 and gives "CG-2024-000008", which is the document the second
// record-lock row names.
QString documentNumber(int d)
{
    return QStringLiteral("%1-2024-%2").arg(QString::fromLatin1(kindOf(d).prefix)).arg(d, 6, 10, QLatin1Char('0'));
}

// Document `d` and its lines: two to six goods items of the first 140, in
// 总仓 or 东区仓 (where every goods item has its stock row).
void document(int d)
{
    const DocumentKind kind = kindOf(d);
    const QString number = documentNumber(d);
    const bool sales = kind.type == QStringLiteral("销售出货");
    QString counterparty;
    // The counterparty indexes stay within the 30 suppliers, the 30 customers and the 40
    // departments that fill inserts.
    if (d % 4 == 0)
        counterparty = QStringLiteral("供应商%1").arg(d % 30 + 1, 2, 10, QLatin1Char('0'));
    else if (sales)
        counterparty = QStringLiteral("客户%1").arg(d % 30 + 1, 2, 10, QLatin1Char('0'));
    else
        counterparty = QStringLiteral("部门%1").arg(d % 40 + 1, 2, 10, QLatin1Char('0'));
    // The date moves d % 300 days from the first day, and the warehouse alternates by parity. The
    // remark is set every ninth document and the original number every fifth, and only sales get a
    // department, so these optional columns mix NULL and text.
    db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型, 备注, "
                            "原始单号, 相关部门) VALUES (?, ?, ?, ?, '管理员', ?, ?, ?, ?, ?)"),
        { number, QDate(2024, 1, 1).addDays(d % 300), Warehouses[d % 2], counterparty, kind.type, kind.direction,
            d % 9 == 0 ? SqlValue(QStringLiteral("加急：第%1批货物，请于当日入账并通知仓库管理员核对数量").arg(d))
                       : SqlValue(),
            d % 5 == 0 ? SqlValue(QStringLiteral("YS%1").arg(d * 17)) : SqlValue(),
            sales ? SqlValue(QStringLiteral("部门%1").arg(d % 40 + 1, 2, 10, QLatin1Char('0'))) : SqlValue() });
    // Each document has 2 to 6 lines; for example, d = 7 gives 4.
    for (int l = 0; l < 2 + d % 5; ++l) {
        // Across l = 0 to 5, the offsets l * 13 are distinct below 140, so no goods item repeats
        // within one document.
        const int g = (d * 7 + l * 13) % 140 + 1;
        // For example, d = 7 and l = 2 give 9 % 4 = 1, so 2; since 9 % 3 == 0 the quantity becomes
        // 2.5.
        const double quantity = 1 + (d + l) % 4 + ((d + l) % 3 == 0 ? 0.5 : 0);
        const double price = purchasePrice(g);
        // Only sales carry a sale price, 1.5 times the purchase price; all other kinds store 0.
        const double salePrice = sales ? price * 1.5 : 0;
        db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { number, goodsCode(g), price, quantity, price * quantity, salePrice, salePrice * quantity });
    }
}

// Stock, value and average cost of every goods item and warehouse, as the
// program's engine computes them from the opening stock and the documents.
void recomputeStock()
{
    // The warehouses come from 分仓期初, so a goods item with no opening row there receives only the
    // total and average-cost updates.
    for (const QString& code : db::texts(QStringLiteral("SELECT 货品编码 FROM 货品资料"))) {
        for (const QString& warehouse :
            db::texts(QStringLiteral("SELECT 仓库名称 FROM 分仓期初 WHERE 货品编码 = ?"), { code }))
            engine::Update分仓库存(code, warehouse);
        engine::Update总库存量(code);
        engine::Update库存均价(code);
    }
}

void fill()
{
    // Every write in fill commits together at the end.
    Transaction t;
    // The delivered administrator's password is salted at random: a fixed
    // text keeps the file the same from run to run.
    db::exec(QStringLiteral("UPDATE 用户 SET 密码 = 'fixed' WHERE 用户名 = '管理员'"));
    for (int w = 0; w < Warehouses.size(); ++w)
        db::exec(QStringLiteral("INSERT INTO 仓库资料 VALUES (?, ?)"),
            { Warehouses[w], QStringLiteral("%1号楼").arg(w + 1) });
    // Departments 部门01 to 部门40 are the ones that document counterparties and sales departments
    // refer to.
    for (int d = 1; d <= 40; ++d)
        db::exec(QStringLiteral("INSERT INTO 部门资料 VALUES (?)"),
            { QStringLiteral("部门%1").arg(d, 2, 10, QLatin1Char('0')) });
    // This loop makes 30 suppliers and 30 customers, named 供应商01 and 客户01 onward, matching the
    // document counterparties.
    for (int p = 1; p <= 30; ++p)
        for (const QString& kind : { QStringLiteral("供应商"), QStringLiteral("客户") })
            db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, 单位类别, 联系人, 电话, 地址, 邮编, Email) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                { QStringLiteral("%1%2").arg(kind).arg(p, 2, 10, QLatin1Char('0')), kind,
                    QStringLiteral("联系人%1").arg(p), QStringLiteral("0571-8800%1").arg(p, 4, 10, QLatin1Char('0')),
                    QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(p * 3),
                    QStringLiteral("3100%1").arg(p, 2, 10, QLatin1Char('0')),
                    QStringLiteral("p%1@example.com").arg(p) });
    // These four units and three categories are the ones the goods rows use; the generated rows
    // below only add leaves.
    db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('个'), ('箱'), ('台'), ('件')"));
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金'), ('电器'), ('文具')"));
    // This produces U00001 to U02600. The %05d padding keeps text order equal to number order,
    // which the BETWEEN deletes and updates later rely on.
    db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO 计量单位 SELECT printf('U%05d', i) FROM n")
                 .arg(UnitCount));
    // Categories get the same count and form as units, so both tables have one shape; build
    // records them as twins.
    db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO 货品类别 SELECT printf('C%05d', i) FROM n")
                 .arg(UnitCount));
    const QStringList units { QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("台"), QStringLiteral("件") };
    const QStringList categories { QStringLiteral("五金"), QStringLiteral("电器"), QStringLiteral("文具") };
    for (int g = 1; g <= GoodsCount; ++g) {
        // Only items 1 to 4 are assembled; their components are inserted below.
        const bool assembled = g <= 4;
        // The stock limits are set only on every fifth item. A picture is stored when g % 10 == 3,
        // at 1100 + 250 * (g / 10) bytes: g = 3 gives 1100, and g = 143 gives 4600, which spans
        // many 512-byte overflow pages for the five-page chain check.
        db::exec(QStringLiteral(
                     "INSERT INTO 货品资料 (货品编码, 货品条码, 品名规格, 货品类别, 计量单位, 参考进价, "
                     "参考售价, 库存上限, 库存下限, 组装, 图片, 默认仓库) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { goodsCode(g), QStringLiteral("6901234%1").arg(g, 6, 10, QLatin1Char('0')),
                QStringLiteral("货品%1 规格%2型").arg(g).arg(g % 12 + 1), categories[g % 3], units[g % 4],
                purchasePrice(g), purchasePrice(g) * 1.5, g % 5 == 0 ? SqlValue(500.0) : SqlValue(),
                g % 5 == 0 ? SqlValue(5.0) : SqlValue(), assembled ? 1 : 0,
                g % 10 == 3 ? SqlValue(picture(g, 1100 + 250 * (g / 10))) : SqlValue(), Warehouses[g % 2] });
        // Every item has opening rows in 总仓 and 东区仓, which is why a document may put any item in
        // either.
        db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES ('总仓', ?, ?, ?, 0)"),
            { goodsCode(g), 100 + g % 7, purchasePrice(g) });
        db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES ('东区仓', ?, ?, ?, 0)"),
            { goodsCode(g), 50 + g % 5, purchasePrice(g) });
        // Every third item also gets a 西区仓 row.
        if (g % 3 == 0)
            db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES ('西区仓', ?, 10, ?, 10)"),
                { goodsCode(g), purchasePrice(g) });
    }
    // For example, a = 1 is made of G0123, G0124 and G0125, in quantities 1, 1.5 and 2.
    for (int a = 1; a <= 4; ++a)
        for (int c = 0; c < 3; ++c)
            db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES (?, ?, ?)"),
                { goodsCode(a), goodsCode(120 + a * 3 + c), 1 + c * 0.5 });
    for (int d = 1; d <= DocumentCount; ++d)
        document(d);
    // Each assembly document takes 2 of each of three components out of 总仓 and puts in 2 assembled
    // items. For a = 1 the prices are 13, 13.25 and 13.5, so cost = 79.5 and the unit cost is
    // 39.75.
    for (int a = 1; a <= 2; ++a) {
        const QString number = QStringLiteral("ZZ-2024-%1").arg(a, 6, 10, QLatin1Char('0'));
        db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 开单人, 业务类型, 出入库类型) "
                                "VALUES (?, '2024-06-01', '总仓', '管理员', '货品组装', '出库')"),
            { number });
        double cost = 0;
        for (int c = 0; c < 3; ++c) {
            const int g = 120 + a * 3 + c;
            db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, 0, 0)"),
                { number, goodsCode(g), purchasePrice(g), 2.0, purchasePrice(g) * 2 });
            cost += purchasePrice(g) * 2;
        }
        db::exec(QStringLiteral("INSERT INTO 组装货品明细 VALUES (?, ?, ?, 2, ?, '入库')"),
            { number, goodsCode(a), cost / 2, cost });
    }
    // Users with some of the rights each, and the warehouses they see.
    for (int u = 1; u <= 12; ++u) {
        // The users are 用户01 to 用户12, and each stored password text differs per user.
        const QString name = QStringLiteral("用户%1").arg(u, 2, 10, QLatin1Char('0'));
        db::exec(QStringLiteral("INSERT INTO 用户 (用户名, 密码) VALUES (?, ?)"),
            { name, QStringLiteral("hash%1").arg(u * 7919) });
        // Right r goes to user u when r % (u + 1) == 0, so right 0 goes to every user, user 1 gets
        // the even rights, and user 12 gets every thirteenth right. db::ident wraps the column
        // name because it is spliced into the SQL text.
        for (int r = 0; r < int(kRights.size()); ++r)
            if (r % (u + 1) == 0)
                db::exec(QStringLiteral("UPDATE 用户 SET %1 = 1 WHERE 用户名 = ?").arg(db::ident(kRights[r].name())),
                    { name });
        // User u sees warehouse w unless (u + w) % 3 == 0; for example, user 1 sees every
        // warehouse except 西区仓.
        for (int w = 0; w < Warehouses.size(); ++w)
            if ((u + w) % 3 != 0)
                db::exec(QStringLiteral("INSERT INTO 用户仓库 VALUES (?, ?)"), { name, Warehouses[w] });
    }
    // The only company row, which lastRound renames.
    db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('杭州某某商贸有限公司')"));
    db::exec(QStringLiteral(
        "INSERT INTO 记录锁 VALUES ('货品资料', 'G0003', '用户01', 'pc-01', 4242, '2024-05-01 10:00:00'), "
        "('库存业务', 'CG-2024-000008', '用户02', 'pc-02', 4343, '2024-05-01 10:05:00')"));

    // The user's own table, index, view and trigger; the trigger counts
    // each row once, as it is inserted.
    Database::instance().execScript(QStringLiteral(
        "CREATE TABLE 客户备忘 (编号 INTEGER PRIMARY KEY, 单位名称 TEXT, 内容 TEXT, 金额 REAL, 附件 BLOB, "
        "登记次数 INTEGER NOT NULL DEFAULT 0);\n"
        "CREATE INDEX 客户备忘_单位 ON 客户备忘 (单位名称, 金额);\n"
        "CREATE VIEW 备忘合计 AS SELECT 单位名称, count(*) AS 条数, sum(金额) AS 金额 FROM 客户备忘 GROUP BY "
        "单位名称;\n"
        "CREATE TRIGGER 备忘登记 AFTER INSERT ON 客户备忘 BEGIN\n"
        "  UPDATE 客户备忘 SET 登记次数 = 登记次数 + 1 WHERE 编号 = new.编号;\n"
        "END;"));
    // The user's stored queries, one per customer: the master table grows
    // three levels deep.
    for (int q = 1; q <= 60; ++q)
        Database::instance().execScript(
            QStringLiteral("CREATE VIEW 客户%1回访 AS SELECT 编号, 内容, 金额, 登记次数 FROM 客户备忘 "
                           "WHERE 单位名称 = '客户%1' ORDER BY 金额 DESC, 编号;")
                .arg(q, 2, 10, QLatin1Char('0')));
    // Memo rowids run 1003 to 1900 in steps of 3, leaving gaps between them. An attachment is
    // stored when i % 30 == 7: i = 7 gives 942 bytes and i = 277 gives 2562. The trigger raises
    // 登记次数 to 1 on each insert.
    for (int i = 1; i <= 300; ++i)
        db::exec(QStringLiteral("INSERT INTO 客户备忘 (编号, 单位名称, 内容, 金额, 附件) VALUES (?, ?, ?, ?, ?)"),
            { 1000 + 3 * i, QStringLiteral("客户%1").arg(i % 30 + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("第%1次回访：客户对交货期满意").arg(i), i * 1.25,
                i % 30 == 7 ? SqlValue(picture(1000 + i, 900 + 6 * i)) : SqlValue() });
    // Stock is recomputed only once the opening stock and every document are in, and within the
    // same transaction.
    recomputeStock();
    t.commit();
}

// Rows deleted before the earlier state is kept: pages made free.
void firstDeletes()
{
    Transaction t;
    // This deletes documents 5, 17, 29 and onward, 17 in all.
    for (int d = 5; d <= DocumentCount; d += 12)
        db::exec(QStringLiteral("DELETE FROM 库存业务 WHERE 单号 = ?"), { documentNumber(d) });
    // This removes 300 units, leaving free pages in the units tree.
    db::exec(QStringLiteral("DELETE FROM 计量单位 WHERE 计量单位 BETWEEN 'U01001' AND 'U01300'"));
    // This deletes G0146 to G0150.
    db::exec(QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 > 'G0145'"));
    db::exec(QStringLiteral("DELETE FROM 客户备忘 WHERE 编号 BETWEEN 1300 AND 1390"));
    // The figures are recomputed after the deleted documents are gone.
    recomputeStock();
    t.commit();
}

// The last round of changes: inserts, updates of texts and numbers,
// deletes, in several tables; pages written since the earlier state.
void lastRound()
{
    Transaction t;
    // U09001 to U09040 sort after every existing unit, so they are appended at the tree's right
    // edge.
    db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                            "INSERT INTO 计量单位 SELECT printf('U%05d', 9000 + i) FROM n"));
    db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                            "INSERT INTO 货品类别 SELECT printf('C%05d', 9000 + i) FROM n"));
    // Thirty units, U00100 to U00129, get a longer text.
    db::exec(
        QStringLiteral("UPDATE 计量单位 SET 计量单位 = 计量单位 || '甲' WHERE 计量单位 BETWEEN 'U00100' AND 'U00129'"));
    db::exec(
        QStringLiteral("UPDATE 部门资料 SET 部门名称 = 部门名称 || '（新）' WHERE 部门名称 IN ('部门05', '部门06')"));
    // The LIKE pattern matches 供应商10 to 供应商19; the phone number keeps its last four digits.
    db::exec(QStringLiteral("UPDATE 来往单位资料 SET 电话 = '0571-66' || substr(电话, -4), 地址 = 地址 || '二楼' "
                            "WHERE 单位名称 LIKE '供应商1%'"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 参考进价 = 参考进价 + 0.5, 品名规格 = 品名规格 || '（新款）' "
                            "WHERE 货品编码 BETWEEN 'G0010' AND 'G0029'"));
    // In each UPDATE, SET expressions read the row's old values, so 金额 is computed from the new
    // quantity (old 数量 + 1).
    for (int d = 30; d < 40; ++d)
        db::exec(QStringLiteral("UPDATE 库存业务货品明细 SET 数量 = 数量 + 1, 金额 = 单价 * (数量 + 1) "
                                "WHERE rowid = (SELECT min(rowid) FROM 库存业务货品明细 WHERE 单号 = ?)"),
            { documentNumber(d) });
    // This deletes documents 3, 20, 37 and onward, 12 in all. Document 173 was already deleted in
    // firstDeletes, so that delete matches nothing.
    for (int d = 3; d <= DocumentCount; d += 17)
        db::exec(QStringLiteral("DELETE FROM 库存业务 WHERE 单号 = ?"), { documentNumber(d) });
    // Ten new documents, 201 to 210, follow the same rules as the first 200.
    for (int d = DocumentCount + 1; d <= DocumentCount + 10; ++d)
        document(d);
    // This removes 200 categories, C02001 to C02200.
    db::exec(QStringLiteral("DELETE FROM 货品类别 WHERE 类别名称 BETWEEN 'C02001' AND 'C02200'"));
    db::exec(QStringLiteral("UPDATE 客户备忘 SET 内容 = 内容 || '，已续约' WHERE 编号 % 13 = 0"));
    db::exec(QStringLiteral("UPDATE 客户备忘 SET 金额 = 金额 * 2 WHERE 编号 % 19 = 0"));
    // Twenty new memos take rowids 1903 to 1960, with no attachment.
    for (int i = 301; i <= 320; ++i)
        db::exec(QStringLiteral("INSERT INTO 客户备忘 (编号, 单位名称, 内容, 金额) VALUES (?, ?, ?, ?)"),
            { 1000 + 3 * i, QStringLiteral("客户%1").arg(i % 30 + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("第%1次回访：新客户").arg(i), i * 0.75 });
    // This deletes the ten memos with rowids 1102 to 1129.
    db::exec(QStringLiteral("DELETE FROM 客户备忘 WHERE 编号 BETWEEN 1100 AND 1130"));
    db::exec(QStringLiteral("UPDATE 用户 SET 密码 = 'changed' WHERE 用户名 = '用户03'"));
    db::exec(QStringLiteral("INSERT INTO 用户 (用户名, 密码) VALUES ('用户13', 'hash13')"));
    db::exec(QStringLiteral("UPDATE 公司资料 SET 公司名称 = '杭州某某商贸股份有限公司'"));
    // The figures are recomputed after this round's document changes.
    recomputeStock();
    t.commit();
}

// The target is removed first because QFile::copy does not overwrite an existing file.
bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Returns an empty array when the file cannot be opened.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the fixture promises and the file must hold: every kind of page,
// trees three levels deep, chains of several pages, rows each table holds
// once and no two tables hold under one rowid.
QString promisesKept(const Fixture& f)
{
    // The page size is 512 because build sets it before the VACUUM.
    if (f.map.pageSize != 512)
        return QStringLiteral("the page size is %1").arg(f.map.pageSize);
    for (PageKind kind : pageKinds())
        if (f.map.pagesOf(kind).isEmpty())
            return QStringLiteral("no %1 page").arg(nameOf(kind));
    // A non-root interior page means root, interior and leaf levels exist.
    for (const QString& tree :
        { QStringLiteral("库存业务货品明细"), QStringLiteral("计量单位"), QStringLiteral("货品类别") }) {
        const QList<qint64> inner = f.map.pages(
            [&](qint64, const PageRole& r) { return r.tree == tree && r.kind == PageKind::TableInterior && !r.root; });
        if (inner.isEmpty())
            return QStringLiteral("%1 is not three levels deep").arg(tree);
    }
    if (std::none_of(f.map.chains.begin(), f.map.chains.end(),
            [](const OverflowChain& c) { return c.tree == QStringLiteral("货品资料") && c.pages.size() >= 5; }))
        return QStringLiteral("no picture over five overflow pages");
    // The key joins rowid and values, so the same values under the same rowid in two tables fail
    // the check.
    QHash<QByteArray, QString> byRowid;
    for (const QString& table : f.tables) {
        const QMap<qint64, Row>& rows = f.rowsOf(table);
        // Only tables whose names begin with "temp" may be empty.
        if (rows.isEmpty() && !table.startsWith(QLatin1String("temp"), Qt::CaseInsensitive))
            return QStringLiteral("%1 holds no row").arg(table);
        QSet<QByteArray> values;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const QByteArray id = identity(*it);
            if (values.contains(id))
                return QStringLiteral("%1 holds one row twice").arg(table);
            values.insert(id);
            const QByteArray key = QByteArray::number(it.key()) + '|' + id;
            if (byRowid.contains(key))
                return QStringLiteral("%1 and %2 hold one row under one rowid").arg(byRowid.value(key), table);
            byRowid.insert(key, table);
        }
    }
    // The oracle's own reading of the cells finds every row of the file,
    // each once: the decoding (b) rests on is the file's.
    QHash<QString, qint64> standing;
    // Rows are counted per table from the cells that rowsStandingOn matched on each page, and must
    // equal the table's row count.
    for (const QList<StandingRow>& page : f.standing)
        for (const StandingRow& row : page)
            ++standing[row.table];
    for (const QString& table : f.tables)
        if (standing.value(table) != f.rowsOf(table).size())
            return QStringLiteral("%1 rows of %2 found standing in its leaves, %3 in the table")
                .arg(standing.value(table))
                .arg(table)
                .arg(f.rowsOf(table).size());
    // This counts the pages whose bytes differ between the earlier copy and the pristine file; at
    // least 20 must differ.
    int stale = 0;
    for (qint64 p = 1; p <= f.map.pageCount; ++p)
        if (f.earlier.mid((p - 1) * f.pageSize(), f.pageSize()) != f.pristine.mid((p - 1) * f.pageSize(), f.pageSize()))
            ++stale;
    if (stale < 20)
        return QStringLiteral("only %1 pages changed in the last round").arg(stale);
    return {};
}

} // namespace

// An unknown table gets a static empty shape, so the returned reference is always valid and
// callers need no lookup check.
const TableShape& Fixture::shapeOf(const QString& table) const
{
    static const TableShape none;
    const auto it = shapes.constFind(table);
    return it == shapes.cend() ? none : *it;
}

// As in shapeOf, an unknown table yields a static empty map.
const QMap<qint64, Row>& Fixture::rowsOf(const QString& table) const
{
    static const QMap<qint64, Row> none;
    const auto it = rows.constFind(table);
    return it == rows.cend() ? none : *it;
}

Fixture Fixture::build(const QString& folder, QString& error)
{
    Fixture f;
    // Both copies are written into the given folder.
    f.pristinePath = folder + QStringLiteral("/pristine.mdb");
    f.earlierPath = folder + QStringLiteral("/earlier.mdb");
    {
        // The working database exists only inside this block; the two copies outlive it.
        TestDb t;
        Database& database = Database::instance();
        fill();
        database.execScript(QStringLiteral("PRAGMA page_size = 512; VACUUM;"));
        firstDeletes();
        // The database is closed before each copy, so every write is in the file that gets copied.
        database.close();
        // On failure the fixture is returned only partly built, with error set.
        if (!copyFile(t.path(), f.earlierPath)) {
            error = QStringLiteral("cannot copy the earlier state");
            return f;
        }
        database.open(t.path());
        lastRound();
        database.close();
        if (!copyFile(t.path(), f.pristinePath)) {
            error = QStringLiteral("cannot copy the pristine file");
            return f;
        }
        database.open(t.path());
    }
    // The file bytes are read after the block, from the copies.
    f.pristine = contentOf(f.pristinePath);
    f.earlier = contentOf(f.earlierPath);
    // PageMap::of reports its failure through error, which is checked just below.
    f.map = PageMap::of(f.pristinePath, error);
    if (!error.isEmpty())
        return f;

    FileReader reader(f.pristinePath);
    // The file must pass SQLite's own integrity and foreign-key checks before it can serve as the
    // standard for judging repairs.
    if (reader.texts(QStringLiteral("PRAGMA integrity_check")) != QStringList { QStringLiteral("ok") }
        || !reader.texts(QStringLiteral("PRAGMA foreign_key_check")).isEmpty()) {
        error = QStringLiteral("the pristine file is not sound");
        return f;
    }
    f.definitions = reader.definitions();
    f.tables = reader.tables();
    for (const QString& table : std::as_const(f.tables)) {
        f.shapes.insert(table, reader.shape(table));
        const auto rows = reader.rows(table);
        if (!rows) {
            error = QStringLiteral("cannot read %1: %2").arg(table, reader.error());
            return f;
        }
        f.rows.insert(table, *rows);
        // tableOfValues maps a row's identity to its table, or to an empty text once two different
        // tables hold those same values.
        for (const Row& row : *rows) {
            const QByteArray id = identity(row);
            const auto known = f.tableOfValues.constFind(id);
            f.tableOfValues.insert(id, known == f.tableOfValues.cend() || *known == table ? table : QString());
        }
    }
    // f.standing holds one entry per page, at index page - 1, which the judge reads back the same
    // way.
    for (qint64 page = 1; page <= f.map.pageCount; ++page)
        f.standing << rowsStandingOn(f, f.pristine, page);
    const QString units = QStringLiteral("计量单位");
    const QString categories = QStringLiteral("货品类别");
    // The twins pair units and categories in both directions, and likewise their first indexes.
    f.twins = { { units, categories }, { categories, units },
        { f.shapes[units].indexes.value(0), f.shapes[categories].indexes.value(0) },
        { f.shapes[categories].indexes.value(0), f.shapes[units].indexes.value(0) } };
    // error stays empty only when every promise holds.
    error = promisesKept(f);
    return f;
}

} // namespace vrmx::test::oracle
