/*
 * Fills a TestDb with stock history for report tests, either a small fixed set or a larger
 * pseudo-random one. Both build warehouses, goods, opening stock and documents through TestDb's
 * helpers. The seeded version runs inside one Transaction committed at the end. It returns the
 * warehouse names and goods codes it made so tests can refer to them. The same seed and counts
 * give the same history.
 */
#include "support/StockHistory.h"

#include "core/Database.h"

#include <QRandomGenerator>

namespace vrmx::test {

void smallStockHistory(TestDb& t)
{
    const QString W = QStringLiteral("主仓库");
    const QString V = QStringLiteral("分仓库");
    const QString Cat = QStringLiteral("五金");
    t.warehouse(W);
    t.warehouse(V);
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金'), ('电器')"));
    t.goods(QStringLiteral("A01"), QStringLiteral("螺丝 M4"), QStringLiteral("个"), 0, 0, Cat);
    t.goods(QStringLiteral("A02"), QStringLiteral("螺母 M4"), QStringLiteral("个"), 0, 0, Cat);
    t.goods(QStringLiteral("A03"), QStringLiteral("垫圈"), QStringLiteral("盒"), 0, 0, Cat);
    t.goods(QStringLiteral("E01"), QStringLiteral("插座"), QStringLiteral("个"), 0, 0, QStringLiteral("电器"));
    t.stock(W, QStringLiteral("A01"), 100, 0.5, 0);
    t.stock(W, QStringLiteral("A02"), 10, 1.25, 0);
    // A03 gets a stock row even with zero quantity and cost.
    t.stock(W, QStringLiteral("A03"), 0, 0, 0);
    t.stock(W, QStringLiteral("E01"), 5, 20, 0);
    t.stock(V, QStringLiteral("A01"), 7, 0.5, 0);
    // In each line the fourth value is the second times the third, e.g. 50 × 0.5 = 25, and for A02
    // below 2.5 × 1.25 = 3.125.
    t.document(QStringLiteral("CG-0"), QDate(2024, 2, 20), W, QStringLiteral("采购收货"), QStringLiteral("入库"),
               QStringLiteral("供应商甲"), {{QStringLiteral("A01"), 0.5, 50, 25}});
    t.document(QStringLiteral("CG-1"), QDate(2024, 3, 4), W, QStringLiteral("采购收货"), QStringLiteral("入库"),
               QStringLiteral("供应商甲"), {{QStringLiteral("A01"), 0.5, 200, 100}});
    t.document(QStringLiteral("XS-1"), QDate(2024, 3, 10), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
               QStringLiteral("客户乙"),
               {{QStringLiteral("A01"), 0.5, 30, 15}, {QStringLiteral("A02"), 1.25, 2.5, 3.125}});
    // A transfer out of W whose counterparty is the other warehouse V.
    t.document(QStringLiteral("DB-1"), QDate(2024, 3, 12), W, QStringLiteral("仓库调拨"), QStringLiteral("出库"), V,
               {{QStringLiteral("A01"), 0.5, 20, 10}});
}

SeededHistory seededStockHistory(TestDb& t, quint32 seed, int goods, int documents)
{
    QRandomGenerator rng(seed);
    SeededHistory h;
    h.warehouses = {QStringLiteral("主仓库"), QStringLiteral("分仓库"), QStringLiteral("三号仓")};
    // Picks one element at random; the list must not be empty.
    const auto any = [&rng](const QStringList& list) { return list.at(int(rng.bounded(qsizetype(list.size())))); };
    Transaction tx;
    for (const QString& w : h.warehouses)
        t.warehouse(w);
    for (int i = 0; i < goods; ++i) {
        // Codes run G000, G001, and so on, padded to three digits.
        const QString code = QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
        h.codes << code;
        // i % 3 is zero for G000, G003 and so on, which go to 电器; the rest go to 五金.
        t.goods(code, code, QStringLiteral("个"), 0, 0, i % 3 ? QStringLiteral("五金") : QStringLiteral("电器"));
        for (const QString& w : h.warehouses)
            if (rng.bounded(4) != 0)
                t.stock(w, code, int(rng.bounded(50)) * 0.5, int(rng.bounded(1000)) / 100.0, 0);
    }
    const QStringList types {QStringLiteral("采购收货"), QStringLiteral("采购退货"), QStringLiteral("销售出货"),
                             QStringLiteral("销售退货"), QStringLiteral("库存盘点"), QStringLiteral("仓库调拨"),
                             QStringLiteral("货品组装"), QStringLiteral("货品拆卸"), QStringLiteral("领用出库")};
    for (int n = 0; n < documents; ++n) {
        const QString type = any(types);
        const QString w = any(h.warehouses);
        const bool in = type == QStringLiteral("采购收货") || type == QStringLiteral("销售退货")
            || type == QStringLiteral("库存盘点") || type == QStringLiteral("货品拆卸");
        // For a transfer the counterparty is a warehouse, possibly w itself. Other types use a
        // warehouse one time in five, otherwise 某单位.
        const QString other = type == QStringLiteral("仓库调拨")
            ? any(h.warehouses)
            : (rng.bounded(5) == 0 ? any(h.warehouses) : QStringLiteral("某单位"));
        std::vector<TestDb::Line> lines;
        for (int l = 0, k = 1 + int(rng.bounded(4)); l < k; ++l) {
            // Quantities run 0 to 19.5 in halves; stocktaking shifts them by −20 before halving,
            // giving −10 to 9.5, so a count can lower stock.
            const double q = (int(rng.bounded(40)) - (type == QStringLiteral("库存盘点") ? 20 : 0)) * 0.5;
            lines.push_back({any(h.codes), 1, q, int(rng.bounded(100000)) / 10000.0});
        }
        // One document in ten repeats its first line, so the same goods appears twice.
        if (rng.bounded(10) == 0)
            lines.push_back(lines.front());
        const QString number = QStringLiteral("R%1").arg(n, 4, 10, QLatin1Char('0'));
        // Dates fall within 120 days from 2024-01-01.
        t.document(number, QDate(2024, 1, 1).addDays(int(rng.bounded(120))), w, type,
                   in ? QStringLiteral("入库") : QStringLiteral("出库"), other, lines);
        // Assembly and disassembly get a product row in the opposite direction to their document:
        // assembly 出库 with product 入库, disassembly the reverse.
        if (type == QStringLiteral("货品组装") || type == QStringLiteral("货品拆卸"))
            t.productRow(number, any(h.codes), 1, 1 + int(rng.bounded(5)), int(rng.bounded(100000)) / 10000.0,
                         type == QStringLiteral("货品组装") ? QStringLiteral("入库") : QStringLiteral("出库"));
    }
    tx.commit();
    return h;
}

} // namespace vrmx::test
