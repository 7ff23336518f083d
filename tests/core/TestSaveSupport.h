/*
 * Test fixtures for the stock engine and the save service. They build save requests and document
 * lines the way a window would hand them over, and seed goods, warehouses and stock rows through
 * TestDb or direct SQL. They read stock back from the tables and recompute a goods code's figures
 * from the stored views through Reference. All helpers run through db:: on the currently open
 * TestDb connection, so a TestDb must exist first. Stock rows must exist, for example via goodsIn,
 * before opening changes them.
 */
#pragma once

// Fixtures shared by the tests of the stock engine and the save service.

#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/engine/SaveService.h"
#include "core/engine/StockEngine.h"
#include "support/TestDb.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace vrmx::test {

inline const QDate Day(2024, 3, 7);

// A line as a window hands it over: code, price, quantity, amount (price ×
// quantity unless given); the name is the code's fixture name.
inline engine::DocLine line(const QString& code, double price, double quantity)
{
    // Amount is always price × quantity, so line("A", 2.5, 4) carries amount 10. The name always
    // matches what goodsIn stores for the same code.
    return {code, QStringLiteral("品名") + code, price, quantity, price * quantity};
}

inline engine::SaveRequest request(const QString& type, const QString& warehouse, const QString& partner,
                                   std::vector<engine::DocLine> lines, const QDate& date = Day)
{
    engine::SaveRequest r;
    // kinds::byType resolves the business type text to its kind, which the save service uses to
    // decide direction and numbering.
    r.kind = kinds::byType(type);
    r.date = date;
    r.warehouse = warehouse;
    r.partner = partner;
    r.issuer = QStringLiteral("管理员");
    r.lines = std::move(lines);
    return r;
}

inline engine::SaveRequest productRequest(const QString& type, const QString& warehouse, const QString& product,
                                          double quantity, std::vector<engine::DocLine> lines)
{
    // The partner is left empty and the request defaults to Day; the product fields describe the
    // assembled or disassembled item.
    engine::SaveRequest r = request(type, warehouse, QString(), std::move(lines));
    r.productCode = product;
    r.productName = QStringLiteral("品名") + product;
    r.productQuantity = quantity;
    return r;
}

// A header as a save writes it, with the kind's direction.
inline void storedHeader(const QString& number, const QString& type, const QString& warehouse,
                         const QString& partner = QString())
{
    // An empty partner is stored as NULL rather than an empty string. The direction column takes
    // the kind's own text, so views filtering on direction see this header as a save would write
    // it.
    db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 业务类型, 出入库类型) VALUES (?, ?, ?, ?, ?, ?)"),
             {number, Day, warehouse, partner.isEmpty() ? SqlValue() : SqlValue(partner), type,
              kinds::byType(type)->directionText()});
}

// Goods with names "品名" + code and a zero stock row in every warehouse given.
inline void goodsIn(TestDb& t, const QStringList& codes, const QStringList& warehouses)
{
    // Warehouses are created before any stock row refers to them.
    for (const QString& w : warehouses)
        t.warehouse(w);
    for (const QString& c : codes) {
        t.goods(c, QStringLiteral("品名") + c);
        for (const QString& w : warehouses)
            t.stock(w, c, 0, 0, 0);
    }
}

// Sets a pair's opening stock and cost (and its current stock to match).
inline void opening(const QString& warehouse, const QString& code, double quantity, double cost)
{
    // UPDATE only touches existing rows, so for a pair without a stock row (no goodsIn) this
    // silently changes nothing.
    db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存 = ?, 期初库存均价 = ?, 当前库存量 = ? "
                            "WHERE 仓库名称 = ? AND 货品编码 = ?"),
             {quantity, cost, quantity, warehouse, code});
    // The goods total is the sum of opening stock over all of the code's warehouses. ?1 is reused
    // for both code positions, while the bare ? binds the cost. The average is simply set to this
    // cost, not averaged across warehouses.
    db::exec(QStringLiteral("UPDATE 货品资料 SET 总库存量 = (SELECT sum(期初库存) FROM 分仓期初 WHERE 货品编码 = ?1), "
                            "库存均价 = ? WHERE 货品编码 = ?1"),
             {code, cost});
}

inline double stockOf(const QString& warehouse, const QString& code)
{
    return db::scalar(QStringLiteral("SELECT 当前库存量 FROM 分仓期初 WHERE 仓库名称 = ? AND 货品编码 = ?"),
                      {warehouse, code})
        .toDouble();
}

inline double totalOf(const QString& code)
{
    return db::scalar(QStringLiteral("SELECT 总库存量 FROM 货品资料 WHERE 货品编码 = ?"), {code}).toDouble();
}

inline double averageOf(const QString& code)
{
    return db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = ?"), {code}).toDouble();
}

inline bool near(double a, double b)
{
    // Relative tolerance with a floor of 1: for b = 1000 the allowed gap is 1e-6, while for b =
    // 0.5 it stays at the absolute 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// The figures of one goods code as the stored queries define them, read
// through the views one sum at a time: the reference the engine must match.
struct Reference {
    // Opening plus every inflow minus every outflow, summed across warehouses.
    double total = 0;
    std::optional<double> average;  // nullopt when the total is zero
    double stockIn(const QString& warehouse) const;
    // Set by reference() and used by stockIn to filter the per-warehouse views.
    QString code;
};

inline double sumOf(const QString& sql, std::initializer_list<SqlValue> params)
{
    return db::scalar(sql, params).toDouble();
}

inline Reference reference(const QString& code)
{
    Reference r;
    r.code = code;
    Money value;
    double q = 0;
    // A code without an opening row contributes nothing here rather than failing.
    Query o(QStringLiteral("SELECT 期初总库存, 期初总金额 FROM 期初合计查询 WHERE 货品编码 = ?"), {code});
    if (o.next()) {
        q += o.real(0);
        value += o.money(1);
    }
    // Inflows are ordinary in-lines and assembly inflows; both views expose the same column pair.
    const char* in[] = {"SELECT 入库总数量, 入库总金额 FROM 入库合计查询 WHERE 货品编码 = ?",
                        "SELECT 入库总数量, 入库总金额 FROM 组装合计查询 WHERE 货品编码 = ?"};
    // Outflows mirror the inflows: ordinary out-lines and disassembly outflows.
    const char* out[] = {"SELECT 出库总数量, 出库总金额 FROM 出库合计查询 WHERE 货品编码 = ?",
                         "SELECT 出库总数量, 出库总金额 FROM 拆卸合计查询 WHERE 货品编码 = ?"};
    for (const char* sql : in)
        for (Query s(QString::fromUtf8(sql), {code}); s.next();) {
            q += s.real(0);
            value += s.money(1);
        }
    for (const char* sql : out)
        for (Query s(QString::fromUtf8(sql), {code}); s.next();) {
            q -= s.real(0);
            value -= s.money(1);
        }
    r.total = q;
    // A total within 1e-9 of zero leaves average as nullopt instead of dividing. For example,
    // opening 10 worth 50 plus an inflow of 5 worth 30 gives total 15 and average 80 / 15 ≈ 5.333.
    if (std::fabs(q) > 1e-9)
        r.average = value.toDouble() / q;
    return r;
}

inline double Reference::stockIn(const QString& warehouse) const
{
    const QVariant opening = db::scalar(
        QStringLiteral("SELECT 期初库存 FROM 分仓期初查询 WHERE 仓库名称 = ? AND 货品编码 = ?"), {warehouse, code});
    double s = opening.toDouble();
    s += sumOf(QStringLiteral("SELECT sum(数量) FROM 库存业务货品明细查询 WHERE 货品编码 = ? AND 仓库名称 = ? "
                              "AND 出入库类型 = '入库'"),
               {code, warehouse});
    s += sumOf(QStringLiteral("SELECT sum(数量) FROM 组装货品明细查询 WHERE 货品编码 = ? AND 仓库名称 = ? "
                              "AND 出入库类型 = '入库'"),
               {code, warehouse});
    // A transfer counts as an inflow to the warehouse named in the partner column. Its outflow
    // from the source warehouse is picked up by the 出库 sum below through the header's direction.
    s += sumOf(QStringLiteral("SELECT sum(数量) FROM 库存业务货品明细查询 WHERE 货品编码 = ? AND 对方单位 = ? "
                              "AND 业务类型 = '仓库调拨'"),
               {code, warehouse});
    s -= sumOf(QStringLiteral("SELECT sum(数量) FROM 库存业务货品明细查询 WHERE 货品编码 = ? AND 仓库名称 = ? "
                              "AND 出入库类型 = '出库'"),
               {code, warehouse});
    s -= sumOf(QStringLiteral("SELECT sum(数量) FROM 组装货品明细查询 WHERE 货品编码 = ? AND 仓库名称 = ? "
                              "AND 出入库类型 = '出库'"),
               {code, warehouse});
    return s;
}

// Everything the database holds, as text, to compare before and after.
inline QString dump()
{
    QString out;
    for (const QString& table : schema::tableNames()) {
        // Rows are ordered by rowid so two dumps of unchanged tables compare equal. Only
        // schema::tableNames() is covered, not views or work tables.
        Query q(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::ident(table)));
        out += table + QLatin1Char('\n');
        while (q.next()) {
            // Each value is followed by '|', so an empty value and a missing column differ in
            // position.
            for (int c = 0; c < q.columnCount(); ++c)
                out += q.value(c).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace vrmx::test
