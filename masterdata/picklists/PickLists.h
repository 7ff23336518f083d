#pragma once

// The pick lists' queries and writes without windows: every pick computes
// all it writes first, so a failure leaves the document as it was.

#include "core/BusinessKind.h"
#include "core/Refusal.h"
#include "core/engine/DocumentWindow.h"
#include "masterdata/ComponentTarget.h"
#include "masterdata/KeyedListModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the pick lists read and what a pick writes, without windows. The
// windows (masterdata/ui/picklists) run these queries and call these writers;
// every pick first computes all it writes, so a failure leaves the document
// as it was.
namespace vrmx::masterdata::picklists {

// The title of the pick lists' own message boxes.
const QString& title(); // "Velmora库管"

// The filter of a list: the text typed into one of its three boxes (0 for
// Text1, 1 for Text2, 2 for Text3), found anywhere in that box's column,
// every character taken literally. Only the box changed last filters.
struct Filter {
    int box = -1; // -1: the base query alone
    QString text;
};

// frm来往单位列表: 单位名称, 地址, 联系人 of the partners a document may name:
// suppliers (every category but "客户"), customers (every category but
// "供应商") or, for any other counterparty, all partners; boxes filter the
// three columns in that order. A box filters even when empty (a partner
// whose column is Null then drops out).
ListQuery partnerQuery(Counterparty partners, const Filter& filter = {});

// frm所有货品: 货品编码, 货品条码, 品名规格, 计量单位, 总库存量 of every goods
// item. The goods lists' boxes filter 货品编码, 货品条码 and 品名规格.
ListQuery allGoodsQuery(const Filter& filter = {});
// frm分仓货品: the goods held in `warehouse` with their 当前库存量 there;
// unless "允许负库存" is set, only those with stock above zero.
ListQuery warehouseGoodsQuery(const QString& warehouse, const Filter& filter = {});
// frm组成部件列表: every goods item but `ownCode` (the item being edited),
// without stock.
ListQuery componentQuery(const QString& ownCode, const Filter& filter = {});
// frm选择组装拆卸货品: the goods marked 组装, with their total stock.
ListQuery productQuery(const Filter& filter = {});

// A warehouse chosen in frm仓库列表 goes into Txt仓库, or, when `TC` (the
// transfer's destination), into Txt仓库2.
void writeWarehouse(engine::DocumentWindow& window, const QString& warehouse, bool TC);
// A partner chosen in frm来往单位列表 goes into Txt对方单位.
void writePartner(engine::DocumentWindow& window, const QString& partner);

// How the goods lists write the default price: frm所有货品 "0.00",
// frm分仓货品 the stored number as it is. Null gives an empty cell.
enum class PriceText { TwoDecimals, AsStored };

// The goods column a document's default price comes from, by the document
// window's caption (the business kinds' table; an unknown caption takes
// 库存均价).
QString priceColumn(const QString& caption);

// How many lines of the document grid already hold `code` (column 0); the
// goods lists ask once for each.
int linesHolding(const engine::LineGrid& grid, const QString& code);

// One document line as a goods pick writes it.
struct GoodsLine {
    QString code;
    QString name;
    QString unit;
    QString price;
};
// Reads the default price of goods `code` for a document captioned
// `caption` (throws DbError).
GoodsLine goodsLine(
    const QString& caption, const QString& code, const QString& name, const QString& unit, PriceText form);
// Writes the line into the grid's current row (a new last row when no line
// row is current), columns 4 and 5 emptied, then appends an empty row and
// makes the row below the written one current. Touches no database.
void writeGoodsLine(engine::DocumentWindow& window, const GoodsLine& line);

// frm选择组装拆卸货品: sets the product (code, name, unit, its 库存均价 as
// stored, "0" when it has none, quantity "1") and replaces the lines by its
// components for one product. Everything is read before anything is
// written, so a failure (a DbError) leaves the window as it was.
void pickProduct(engine::DocumentWindow& window, const QString& code, const QString& name, const QString& unit);

// frm组成部件列表: why goods `code` (named `name`) cannot become a component
// of the item the editor holds, or nothing when it can.
std::optional<Refusal> componentRefusal(const ComponentTarget& target, const QString& code, const QString& name);

} // namespace vrmx::masterdata::picklists
