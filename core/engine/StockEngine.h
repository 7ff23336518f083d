#pragma once

// The stock posting engine: lines and product rows written, stock and
// average cost recomputed from the stored documents (`Recomputation`), the
// take-back of an edited document and the stock check.

#include "core/Money.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace vrmx::engine {

// One row of a document's line grid as the save takes it.
struct DocLine {
    QString code;  // column 0, 货品编码; a row without a code is no line and is skipped everywhere
    QString name;  // column 1, 品名规格 as shown (the stock message names it)
    // Columns 3, 4 and 5: price, quantity (a stock count's signed difference)
    // and amount — on a sales document the selling price and selling amount.
    // nullopt is an empty cell; NaN a text that is no number.
    std::optional<double> price, quantity, amount;
};

// "第3行的金额超出允许的范围（最大为9999999999999.99）！": a price or amount of
// the grid's row `row` (lines count from 1) beyond Money::max().
QString lineBeyondMaxText(int row, const QString& column);

// The product row of an assembly or disassembly.
struct ProductRow {
    QString code;       // Txt货品编码
    Money cost;         // txt成本价, a four-decimal currency value
    double quantity = 0;  // txt数量
};

// The stock posting engine. Every figure is recomputed from the opening stock
// and the stored documents, never adjusted by a difference (except by the
// take-back operations below). None of these routines opens a transaction:
// the save service (SaveService.h) runs them inside its own, and the goods
// editor calls the recomputations with or without one. Errors of the
// database reach the caller as DbError.

// Rewrites the lines of document `number` and recomputes, once per goods
// code on them, its total stock, its stock in `warehouse` and, when asked,
// its moving average cost. A sales document ("XS", "XT") stores the goods'
// current average cost as 单价 and cost × quantity as 金额 beside the selling
// price and amount. `direction` is accepted and not used.
void Save业务明细(const QString& warehouse, const QString& direction, const QString& number, bool recomputeAverage,
                const std::vector<DocLine>& lines);

// Replaces the product row of an assembly ("入库") or disassembly ("出库") and
// recomputes the product's average cost, total stock and stock in `warehouse`.
void Save组装货品(const QString& direction, const QString& number, const QString& warehouse,
                const ProductRow& product);

// Moving average cost: the stock value over the total stock; left as it is
// when the total stock is zero.
void Update库存均价(const QString& code);
// Total stock over all warehouses.
void Update总库存量(const QString& code);
// Stock of one warehouse; a missing 分仓期初 row is created with zero
// opening stock first.
void Update分仓库存(const QString& code, const QString& warehouse);

// The stock of `code` in `warehouse` computed from the opening stock and the
// stored documents, leaving out whatever is stored under `excludedNumber` (an
// edited document's own stored version; empty for a new document, which has
// nothing to give back). A pair without its 分仓期初 row has stock 0.
double availableStock(const QString& code, const QString& warehouse, const QString& excludedNumber);

// True when `quantity` may leave `warehouse`: negative stock is allowed, or
// availableStock minus the quantity is not below zero.
bool Check库存(const QString& code, const QString& warehouse, double quantity, const QString& excludedNumber);

// Take-back: adds ("+", or any text but "-") or subtracts ("-") the stored
// quantities of a document to or from 当前库存量 of the warehouses they were
// booked in: its lines in the header's warehouse, a transfer's lines in its
// destination (对方单位), the product row in the header's warehouse.
void Post分仓库存(const QString& number, const QString& sign);
void Post调入库存(const QString& number, const QString& sign);
void Post组装库存(const QString& number, const QString& sign);

// Gives `warehouse` a zero 分仓期初 row for every goods code that has none there.
void Add分仓期初(const QString& warehouse);

// The recomputations of one save, gathered first and run once per goods code
// with one query each, whatever the number of lines that name the code.
class Recomputation {
public:
    void total(const QString& code);
    void average(const QString& code);
    // The stock of the pair; `createRow` gives a pair without its 分仓期初
    // row a zero row first, otherwise such a pair is left alone.
    void warehouse(const QString& code, const QString& warehouse, bool createRow);
    void run();

    // After run(): whether the pair had its row before, and its stock now.
    struct Pair {
        bool existedBefore = false;
        std::optional<double> stock;  // nullopt when the pair has no row
    };
    Pair pair(const QString& code, const QString& warehouse) const;

private:
    struct Place {
        QString name;
        bool createRow = false;
        Pair result;
    };
    struct Goods {
        QString code;
        bool total = false;
        bool average = false;
        std::vector<Place> places;
    };
    Goods& goods(const QString& code);

    std::vector<Goods> m_goods;
    QHash<QString, int> m_index;
};

// The steps of a save that the save service composes with its own.
// Deletes the lines stored under `number` and inserts the coded ones in order.
// A sales line whose cost amount (average cost × quantity) is beyond
// Money::max() raises a RefusalError naming its row.
void writeLines(const QString& number, bool sales, const std::vector<DocLine>& lines);
// Replaces the product row stored under `number`.
void writeProductRow(const QString& number, const ProductRow& product, const QString& direction);

} // namespace vrmx::engine
