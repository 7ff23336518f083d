#pragma once

// The period stock computation: per goods item its opening balance at the
// start of the first day, what it received and issued from the first to the
// last day (both included) and its closing balance, each as quantity and
// amount, from the documents' lines and the product rows of assembly and
// disassembly.
//
// Movements of a warehouse W come in five kinds, summed apart, so that a
// transfer within one warehouse counts both in and out:
//   1 in   lines of documents of W whose direction is 入库 (counts included)
//   2 in   the product of an assembly in W
//   3 in   lines of transfers whose destination is W
//   4 out  lines of documents of W whose direction is 出库 (transfers out included)
//   5 out  the product of a disassembly in W
// Over all warehouses kind 3 falls away and kind 4 leaves transfers out, so
// a transfer changes no total.
//
// One statement per run reads the goods list and the sums of all its goods:
// never a query per goods item. Quantities are doubles, summed and netted as
// the exact decimals they stand for (vrmx_dsum, Decimal), so that a balance
// shows 0.36 and not 0.359999999999999; amounts are carried as exact
// four-decimal money (the amount columns hold currency values).
// Null figures count as 0.

#include "core/Money.h"

#include <QDate>
#include <QString>

#include <vector>

namespace vrmx {
class Query;
}

namespace vrmx::stock {

// How the product rows of assembly and disassembly are told apart: by the
// document's business type (货品组装 / 货品拆卸), or by the product row's own
// direction (入库 / 出库), as the ledgers select them in places.
enum class ProductsBy { BusinessType, Direction };

// What one run covers.
struct PeriodScope {
    QDate from; // first day
    QDate to; // last day
    // One warehouse: the goods of `category` that have a stock row for this
    // warehouse (its opening stock the row's). Null: every goods item over all
    // warehouses (the opening totals of 期初合计查询).
    QString warehouse;
    QString category; // null: every category
    // Only this goods item when not null (the ledger of one item).
    QString goods;
    ProductsBy productsBefore = ProductsBy::BusinessType;
    ProductsBy productsWithin = ProductsBy::BusinessType;

    bool allWarehouses() const { return warehouse.isNull(); }
};

// A kind of movement of a scope: where its rows come from (the document lines
// or the product rows of assembly and disassembly), whether it comes in, and
// its condition over the header `h` and the line or product row `x`, with the
// warehouse as parameter ?3. The ledgers list a period's movements kind by
// kind, so that their lines add up to the figures.
struct MovementKind {
    bool products = false;
    bool in = false;
    QString condition;
};

// The kinds of a scope in their order (over all warehouses kind 3 is absent).
std::vector<MovementKind> movementKinds(const PeriodScope& scope, ProductsBy products);

// Statements over a scope number their parameters ?1 first day, ?2 last day,
// ?3 warehouse, ?4 category, ?5 goods code (Null where the scope has none):
// binds them.
void bindScope(Query& q, const PeriodScope& scope);

// The unrounded figures of one goods item.
struct GoodsPeriod {
    QString code;
    QString name;
    QString unit;
    double openingQuantity = 0;
    Money openingAmount;
    // The opening amount (a unit cost times a quantity) can hold more than
    // four decimals: what it has beyond openingAmount, whose sign decides a
    // cent tie of the opening and closing amounts.
    double openingAmountBeyond = 0;
    double receivedQuantity = 0;
    Money receivedAmount;
    double issuedQuantity = 0;
    Money issuedAmount;

    // Opening + received − issued, as the decimals they stand for (no binary residue).
    double closingQuantity() const;
    Money closingAmount() const { return openingAmount + receivedAmount - issuedAmount; }
    // The skip rule: opening, received, issued and closing quantity all 0.
    bool allQuantitiesZero() const;
};

// The goods list of a scope in goods-code order, from `offset` rows on, each
// with its figures. The list of one warehouse holds the goods of the category
// with a stock row there; over all warehouses every goods item.
std::vector<GoodsPeriod> periodFigures(const PeriodScope& scope, qint64 offset = 0);

// The statement periodFigures runs for a scope (for query plans).
QString periodStatement(const PeriodScope& scope);

// A row of the stock summary, as written into temp库存汇总表: amounts rounded
// to cents, half to even.
struct SummaryRow {
    QString 货品编码;
    QString 品名规格;
    QString 计量单位;
    double 期初数量 = 0;
    Money 期初金额;
    double 收入数量 = 0;
    Money 收入金额;
    double 发出数量 = 0;
    Money 发出金额;
    double 期未数量 = 0;
    Money 期未金额;
};

// Cents, half to even (0.125 → 0.12, 0.375 → 0.38). `beyond` is what the
// amount has past its four decimals: at a tie its sign decides.
Money centsHalfEven(Money amount, double beyond = 0);

// What `value` has beyond its four-decimal Money (0 when it has no more).
double beyondFourDecimals(double value);

// One warehouse: the closing amount from the unrounded figures, then each
// amount rounded.
SummaryRow summaryOneWarehouse(const GoodsPeriod& g);
// All warehouses: opening, received and issued amounts rounded first, the
// closing amount from the rounded ones.
SummaryRow summaryAllWarehouses(const GoodsPeriod& g);

// FillData: the stock summary of one warehouse and category into
// temp库存汇总表. Empties the work table and writes one row per goods item
// from `JLpos` rows on, leaving out those whose four quantities are all 0;
// `JLpos` then counts every row read, written or skipped. All in one
// transaction: a failure throws and leaves the work table and `JLpos` as they
// were. Returns the number of rows written.
qint64 FillData(const QDate& D1, const QDate& D2, const QString& CK, const QString& category, qint64& JLpos);

// FillDataAll: the same over all warehouses and every goods item, none left out.
qint64 FillDataAll(const QDate& D1, const QDate& D2, qint64& JLpos);

} // namespace vrmx::stock
