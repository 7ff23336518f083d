#pragma once

// The fifteen business kinds as one table (kinds::all()): per kind its type
// text, number prefix, direction, window, caption, right, stock check and the
// save's messages. Every other table keyed by kind starts from a row here.

#include <QString>
#include <span>

namespace vrmx {

enum class Direction { In, Out };

// What the header's 对方单位 holds for a kind.
enum class Counterparty { None, Supplier, Customer, OtherParty, Department, DestinationWarehouse };

// The groups the document windows sort the kinds into.
enum class KindGroup { GoodsIn, GoodsOut, Special };

// The goods column whose value a picked goods line takes as its default price.
enum class DefaultPrice { PurchasePrice, SellingPrice, AverageCost };

// What a save compares with the stock of the document's warehouse: nothing,
// each coded line's quantity, each line's negated difference (a stock count),
// or the product's quantity (a disassembly).
enum class StockCheck { None, Lines, NegatedLines, Product };

// One of the fifteen business kinds. This table is the one source of what a
// kind is: the header text, number prefix, direction, window and right.
struct BusinessKind {
    const char16_t* typeText;        // 业务类型, also the right's column name
    const char16_t* prefixText;      // two capital letters, without the "-"
    Direction direction;             // 出入库类型 of the header
    KindGroup group;
    Counterparty counterparty;
    const char16_t* formText;        // the window's name, e.g. "frm采购收货"
    const char16_t* captionText;     // the window's caption, e.g. "采购收货单"
    bool recomputesAverage;          // purchase receipt and return, production receipt
    DefaultPrice defaultPrice;       // price a picked goods line starts with
    // What the save says when a header field is missing or a line incomplete.
    const char16_t* warehouseMissingText;  // Txt仓库 empty
    const char16_t* partnerMissingText;    // partner, department, destination or product empty; nullptr: none
    const char16_t* incompleteLinesText;   // a coded line lacks price, quantity or amount
    StockCheck stockCheck;
    // After 品名规格 & "在" & warehouse; for the stock count the whole message.
    const char16_t* shortageText;

    QString type() const { return QString::fromUtf16(typeText); }
    QString prefix() const { return QString::fromUtf16(prefixText); }
    QString form() const { return QString::fromUtf16(formText); }
    QString caption() const { return QString::fromUtf16(captionText); }
    QString right() const { return type(); }
    QString directionText() const { return directionName(direction); }

    // Assembly and disassembly keep their product in a row of its own, whose
    // direction is the opposite of the header's.
    bool hasProductRow() const;
    Direction productDirection() const;
    // Its lines' quantities may be below 0: a stock count's lines are signed
    // differences. Every other kind refuses a negative quantity (the cell
    // editor, the save).
    bool takesNegativeQuantities() const { return stockCheck == StockCheck::NegatedLines; }
    // Stock leaves the document's warehouse through its lines.
    bool takesStockOut() const { return group == KindGroup::GoodsOut; }
    bool isSales() const;     // "XS", "XT": lines carry cost beside selling price

    // The control that holds the partner, department or destination
    // ("Txt对方单位", "Cmb部门", "Txt仓库2"); empty for kinds without one.
    QString partnerControl() const;
    // "-" or "+": the sign that takes a stored document's lines back out of
    // its warehouse (the reverse of the header's direction), and its product
    // row (the reverse of the product's direction).
    QString takeBackSign() const;
    QString productTakeBackSign() const;
    // The text of the "库存不足" refusal for goods `name` in `warehouse`.
    QString shortageMessage(const QString& name, const QString& warehouse) const;

    static QString directionName(Direction d);
};

namespace kinds {

// The fifteen kinds, in the order in which document numbers test them.
std::span<const BusinessKind> all();

// Lookups; nullptr when nothing matches (exact texts, no trimming).
const BusinessKind* byType(const QString& type);
const BusinessKind* byPrefix(const QString& prefix);      // "CG" or "CG-"
const BusinessKind* byNumber(const QString& number);      // by its first two letters
const BusinessKind* byForm(const QString& form);
const BusinessKind* byCaption(const QString& caption);

// Named kinds the engine and windows refer to.
const BusinessKind& purchaseReceipt();   // 采购收货
const BusinessKind& stockCount();        // 库存盘点
const BusinessKind& transfer();          // 仓库调拨
const BusinessKind& assembly();          // 货品组装
const BusinessKind& disassembly();       // 货品拆卸

} // namespace kinds

} // namespace vrmx
