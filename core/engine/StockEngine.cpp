/*
 * Writes document lines and product rows and recomputes stock figures from the stored documents
 * rather than adjusting them. A Recomputation first gathers the goods codes, warehouses and
 * figures a save touches. Its run() then reads goodsFigures once per code and writes total stock,
 * average cost and per-warehouse stock. The Save and Update routines each build a small
 * Recomputation and run it. The take-back routines are the only code here that moves 当前库存量 by a
 * difference. No routine opens a transaction, so the caller orders take-back, writing and
 * recomputation.
 */
#include "core/engine/StockEngine.h"

#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/Refusal.h"
#include "core/Schema.h"
#include "core/engine/StockFigures.h"

#include <cmath>

namespace vrmx::engine {

namespace {

// Adds the pair's zero row when it has none; true when it was added.
bool createStockRow(const QString& code, const QString& warehouse)
{
    // A pair that already has its row hits the conflict clause and is left untouched, so only a
    // freshly inserted row makes the result positive.
    return db::exec(QStringLiteral("INSERT INTO 分仓期初 (仓库名称, 货品编码, 期初库存, 期初库存均价, 当前库存量) "
                                   "VALUES (?, ?, 0, 0, 0) ON CONFLICT (仓库名称, 货品编码) DO NOTHING"),
                    {warehouse, code})
           > 0;
}

// The rows a take-back applies, in the order they were stored.
void takeBack(const QString& sql, const QString& number, const QString& sign)
{
    // Only the exact text "-" subtracts; "+", an empty string or any other text adds.
    const bool subtract = sign == QLatin1String("-");
    struct Row {
        QString code;
        double quantity;
        QString warehouse;
    };
    // All rows are read before the first update, so no UPDATE runs while the query over the same
    // tables is still being stepped.
    std::vector<Row> rows;
    for (Query q(sql, {number}); q.next();)
        rows.push_back({q.text(0), q.real(1), q.text(2)});
    // A code whose 分仓期初 row is missing in that warehouse matches no row, and its update changes
    // nothing.
    for (const Row& r : rows)
        db::exec(QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = 当前库存量 + ? WHERE 货品编码 = ? AND 仓库名称 = ?"),
                 {subtract ? -r.quantity : r.quantity, r.code, r.warehouse});
}

} // namespace

QString lineBeyondMaxText(int row, const QString& column)
{
    // For row 3 and column "金额", the label handed to Money::beyondMaxText is "第3行的金额".
    return Money::beyondMaxText(QStringLiteral("第%1行的%2").arg(row).arg(column));
}

// ---------------------------------------------------------------- Recomputation

Recomputation::Goods& Recomputation::goods(const QString& code)
{
    // Codes that differ only in letter case share one entry, and the spelling seen first is the
    // one used in every query.
    const QString key = sameKey(code);
    auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return m_goods[*it];
    // The index stored before push_back is the new element's position. The returned reference
    // holds only until the next insertion into m_goods.
    m_index.insert(key, int(m_goods.size()));
    m_goods.push_back({code, false, false, {}});
    return m_goods.back();
}

void Recomputation::total(const QString& code)
{
    goods(code).total = true;
}

void Recomputation::average(const QString& code)
{
    goods(code).average = true;
}

void Recomputation::warehouse(const QString& code, const QString& warehouse, bool createRow)
{
    Goods& g = goods(code);
    for (Place& p : g.places) {
        // Warehouses also compare by sameKey. A repeated pair keeps a single Place and creates a
        // row if any of its requests asked for one.
        if (sameKey(p.name) == sameKey(warehouse)) {
            p.createRow |= createRow;
            return;
        }
    }
    g.places.push_back({warehouse, createRow, {}});
}

void Recomputation::run()
{
    for (Goods& g : m_goods) {
        QStringList names;
        std::vector<bool> created;
        for (const Place& p : g.places) {
            // created runs parallel to places by index. The short-circuit means no insert is tried
            // for a pair that asked for none.
            created.push_back(p.createRow && createStockRow(g.code, p.name));
            names << p.name;
        }
        // The names go in the order of places, and f.places[k] is read as the figures of
        // g.places[k].
        const GoodsFigures f = goodsFigures(g.code, names);

        if (g.total || g.average) {
            // Null keeps the stored figure: no recomputation asked, or no stock to average over.
            const std::optional<double> average = g.average ? f.averageCost() : std::nullopt;
            db::exec(QStringLiteral("UPDATE 货品资料 SET 总库存量 = coalesce(?, 总库存量), "
                                    "库存均价 = coalesce(?, 库存均价) WHERE 货品编码 = ?"),
                { g.total ? SqlValue(f.quantity) : SqlValue(), average ? SqlValue(*average) : SqlValue(), g.code });
        }
        for (int k = 0; k < int(g.places.size()); ++k) {
            Place& p = g.places[k];
            // A row inserted by this run counts as not existing before, even though the pair now
            // has one.
            p.result.existedBefore = f.places[k].hasRow && !created[k];
            // A pair still without a row keeps stock as nullopt and gets no update.
            if (!f.places[k].hasRow)
                continue;
            p.result.stock = f.places[k].stock;
            db::exec(QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = ? WHERE 货品编码 = ? AND 仓库名称 = ?"),
                     {f.places[k].stock, g.code, p.name});
        }
    }
}

Recomputation::Pair Recomputation::pair(const QString& code, const QString& warehouse) const
{
    // An unregistered code or warehouse, or a call before run(), yields the default: not existing
    // before, no stock.
    auto it = m_index.constFind(sameKey(code));
    if (it == m_index.constEnd())
        return {};
    for (const Place& p : m_goods[*it].places)
        if (sameKey(p.name) == sameKey(warehouse))
            return p.result;
    return {};
}

// ---------------------------------------------------------------- writing

void writeLines(const QString& number, bool sales, const std::vector<DocLine>& lines)
{
    // Deleting first makes the write a replacement. The insert is prepared once and reset after
    // each row.
    db::exec(QStringLiteral("DELETE FROM 库存业务货品明细 WHERE 单号 = ?"), {number});
    Query insert(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < int(lines.size()); ++i) {
        const DocLine& l = lines[i];
        if (l.code.isEmpty())
            continue;
        // Empty cells are stored as 0.
        const double quantity = l.quantity.value_or(0);
        if (sales) {
            // The cost at the moment of saving, beside the selling price.
            const double cost =
                db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = ?"), {l.code}).toDouble();
            // For example, an average cost of 12.5 times a quantity of 4 stores a cost amount of
            // 50. The row named in the refusal is i + 1, and uncoded rows count toward it.
            const std::optional<Money> costAmount = Money::amount(cost * quantity);
            if (!costAmount)
                throw RefusalError({lineBeyondMaxText(i + 1, QStringLiteral("成本金额")), QStringLiteral("输入错误"),
                                    MsgIcon::Exclamation, QString()});
            // Sales rows store cost, quantity, cost amount, selling price and selling amount;
            // other kinds store price, quantity and amount followed by two zeros.
            insert.bindAll({number, l.code, cost, quantity, *costAmount, l.price.value_or(0),
                            money2(l.amount.value_or(0))});
        } else {
            insert.bindAll({number, l.code, l.price.value_or(0), quantity, money2(l.amount.value_or(0)), 0, 0});
        }
        insert.exec();
        insert.reset();
    }
}

void writeProductRow(const QString& number, const ProductRow& product, const QString& direction)
{
    db::exec(QStringLiteral("DELETE FROM 组装货品明细 WHERE 单号 = ?"), {number});
    // The amount is money2 of cost × quantity; for example, a cost of 1.2345 times 3 gives 3.7035
    // before money2.
    db::exec(QStringLiteral("INSERT INTO 组装货品明细 VALUES (?, ?, ?, ?, ?, ?)"),
             {number, product.code, product.cost, product.quantity,
              money2(product.cost.toDouble() * product.quantity), direction});
}

// ---------------------------------------------------------------- the routines

void Save业务明细(const QString& warehouse, const QString& direction, const QString& number, bool recomputeAverage,
                const std::vector<DocLine>& lines)
{
    Q_UNUSED(direction);
    // Whether the lines store a cost comes from the kind found by the number; when no kind is
    // found, they are written as a non-sales document.
    const BusinessKind* kind = kinds::byNumber(number);
    writeLines(number, kind && kind->isSales(), lines);
    Recomputation r;
    for (const DocLine& l : lines) {
        if (l.code.isEmpty())
            continue;
        if (recomputeAverage)
            r.average(l.code);
        r.total(l.code);
        r.warehouse(l.code, warehouse, true);
    }
    r.run();
}

void Save组装货品(const QString& direction, const QString& number, const QString& warehouse,
                const ProductRow& product)
{
    writeProductRow(number, product, direction);
    Recomputation r;
    r.average(product.code);
    r.total(product.code);
    r.warehouse(product.code, warehouse, true);
    r.run();
}

void Update库存均价(const QString& code)
{
    Recomputation r;
    r.average(code);
    r.run();
}

void Update总库存量(const QString& code)
{
    Recomputation r;
    r.total(code);
    r.run();
}

void Update分仓库存(const QString& code, const QString& warehouse)
{
    Recomputation r;
    r.warehouse(code, warehouse, true);
    r.run();
}

double availableStock(const QString& code, const QString& warehouse, const QString& excludedNumber)
{
    const GoodsFigures f = goodsFigures(code, {warehouse}, excludedNumber);
    // With no row for the pair, the stock is 0.
    return f.places.front().hasRow ? f.places.front().stock : 0.0;
}

bool Check库存(const QString& code, const QString& warehouse, double quantity, const QString& excludedNumber)
{
    if (dbprop::get(dbprop::AllowNegativeStock))
        return true;
    // A shortfall no larger than QuantityTolerance still passes, so rounding noise does not refuse
    // an exact withdrawal.
    return availableStock(code, warehouse, excludedNumber) - quantity >= -QuantityTolerance;
}

void Post分仓库存(const QString& number, const QString& sign)
{
    // The join with 货品资料 leaves out lines whose goods code is no longer in 货品资料, so their
    // quantities are not taken back.
    takeBack(QStringLiteral("SELECT l.货品编码, l.数量, h.仓库名称 FROM 库存业务货品明细 AS l "
                            "JOIN 库存业务 AS h ON h.单号 = l.单号 JOIN 货品资料 AS g ON g.货品编码 = l.货品编码 "
                            "WHERE l.单号 = ? ORDER BY l.rowid"),
             number, sign);
}

void Post调入库存(const QString& number, const QString& sign)
{
    // The same lines are read, but posted to the transfer's destination in 对方单位.
    takeBack(QStringLiteral("SELECT l.货品编码, l.数量, h.对方单位 FROM 库存业务货品明细 AS l "
                            "JOIN 库存业务 AS h ON h.单号 = l.单号 JOIN 货品资料 AS g ON g.货品编码 = l.货品编码 "
                            "WHERE l.单号 = ? ORDER BY l.rowid"),
             number, sign);
}

void Post组装库存(const QString& number, const QString& sign)
{
    takeBack(QStringLiteral("SELECT p.货品编码, p.数量, h.仓库名称 FROM 组装货品明细 AS p "
                            "JOIN 库存业务 AS h ON h.单号 = p.单号 JOIN 货品资料 AS g ON g.货品编码 = p.货品编码 "
                            "WHERE p.单号 = ? ORDER BY p.rowid"),
             number, sign);
}

void Add分仓期初(const QString& warehouse)
{
    // Existing pairs are skipped by NOT IN, so repeated calls add nothing new.
    db::exec(QStringLiteral("INSERT INTO 分仓期初 (仓库名称, 货品编码, 期初库存, 期初库存均价, 当前库存量) "
                            "SELECT ?, 货品编码, 0, 0, 0 FROM 货品资料 WHERE 货品编码 NOT IN "
                            "(SELECT 货品编码 FROM 分仓期初 WHERE 仓库名称 = ?) ORDER BY 货品编码"),
             {warehouse, warehouse});
}

} // namespace vrmx::engine
