/*
 * Holds the fifteen business kinds in one constexpr table and answers lookups on it. Lookups by
 * type, prefix, document number, form and caption scan the table in order and return the first
 * match, or null when nothing matches. The named accessors return fixed entries by index, so
 * reordering the table changes what they return and, through assembly and disassembly, what
 * hasProductRow answers.
 */
#include "core/BusinessKind.h"

#include <array>

namespace vrmx {

namespace {

using D = Direction;
using G = KindGroup;
using C = Counterparty;
using P = DefaultPrice;
using S = StockCheck;

constexpr const char16_t* kNoWarehouse = u"请输入仓库";
constexpr const char16_t* kIncomplete = u"货品数据未输入完整！";
constexpr const char16_t* kShortOut = u"中的库存量不足，不能进行出库操作！";

// The order matters: purchaseReceipt, stockCount, transfer, assembly and disassembly read indices
// 0, 4, 9, 10 and 11.
constexpr std::array<BusinessKind, 15> kKinds{{
    {u"采购收货", u"CG", D::In, G::GoodsIn, C::Supplier, u"frm采购收货", u"采购收货单", true, P::PurchasePrice,
     kNoWarehouse, u"请输入供货单位", u"入库货品数据未输入完整！", S::None, nullptr},
    {u"采购退货", u"CT", D::Out, G::GoodsOut, C::Supplier, u"frm采购退货", u"采购退货单", true, P::PurchasePrice,
     kNoWarehouse, u"请输入供货单位", u"退货货品数据未输入完整！", S::Lines, kShortOut},
    {u"销售出货", u"XS", D::Out, G::GoodsOut, C::Customer, u"frm销售出货", u"销售提货单", false, P::SellingPrice,
     kNoWarehouse, u"请输入收货单位", kIncomplete, S::Lines, kShortOut},
    {u"销售退货", u"XT", D::In, G::GoodsIn, C::Customer, u"frm销售退货", u"销售退货单", false, P::SellingPrice,
     kNoWarehouse, u"请输收货单位", u"退货货品数据未输入完整！", S::None, nullptr},
    {u"库存盘点", u"PD", D::In, G::Special, C::None, u"frm盘点", u"库存货品盘点单", false, P::AverageCost,
     kNoWarehouse, nullptr, kIncomplete, S::NegatedLines, u"此次盘点操作导致库存为负，盘点操作未能完成！"},
    {u"借货入库", u"JY", D::In, G::GoodsIn, C::OtherParty, u"frm借入单", u"借货入库单", false, P::AverageCost,
     kNoWarehouse, u"请输收货单位", kIncomplete, S::None, nullptr},
    {u"借入还出", u"HC", D::Out, G::GoodsOut, C::OtherParty, u"frm借入还出单", u"借入还出单", false, P::AverageCost,
     kNoWarehouse, u"请输入对方单位", kIncomplete, S::Lines, kShortOut},
    {u"借货出库", u"JC", D::Out, G::GoodsOut, C::OtherParty, u"frm借出单", u"借货出库单", false, P::AverageCost,
     kNoWarehouse, u"请输入对方单位", kIncomplete, S::Lines, kShortOut},
    {u"借出还入", u"HY", D::In, G::GoodsIn, C::OtherParty, u"frm借出还入单", u"借出还入单", false, P::AverageCost,
     kNoWarehouse, u"请输收货单位", kIncomplete, S::None, nullptr},
    {u"仓库调拨", u"JB", D::Out, G::Special, C::DestinationWarehouse, u"frm调拨单", u"仓库调拨单", false, P::AverageCost,
     u"请输入调出仓库", u"请输入调入仓库", kIncomplete, S::Lines, u"中的库存量不足，导致库存为负，调拨操作未能完成！"},
    {u"货品组装", u"ZZ", D::Out, G::Special, C::None, u"frm组装单", u"货品组装", false, P::AverageCost,
     kNoWarehouse, u"请输入组装货品", kIncomplete, S::Lines, u"中的库存量不足，不能进行组装操作！"},
    {u"货品拆卸", u"CX", D::In, G::Special, C::None, u"frm拆卸单", u"货品拆卸", false, P::AverageCost,
     kNoWarehouse, u"请输入拆卸货品", kIncomplete, S::Product, u"中的库存量不足，不能进行拆卸操作！"},
    {u"领用出库", u"LL", D::Out, G::GoodsOut, C::Department, u"frm领料单", u"领用出库单", false, P::AverageCost,
     kNoWarehouse, u"请输入领用部门", kIncomplete, S::Lines, u"中的库存量不足，不能进行领料操作！"},
    {u"领用退回", u"TL", D::In, G::GoodsIn, C::Department, u"frm退料单", u"领用退回单", false, P::AverageCost,
     kNoWarehouse, u"请输入领用部门", kIncomplete, S::None, nullptr},
    {u"产品入库", u"DY", D::In, G::GoodsIn, C::Department, u"frm产品入库单", u"产品入库单", true, P::PurchasePrice,
     kNoWarehouse, u"请输入生产部门名称！", u"入库产品数据未输入完整！", S::None, nullptr},
}};

// Returns a pointer into the static table, which stays valid for the whole run.
template <typename F>
const BusinessKind* find(F&& match)
{
    for (const BusinessKind& k : kKinds)
        if (match(k))
            return &k;
    return nullptr;
}

} // namespace

// Compares addresses, so only the two table entries themselves count. A copy of either entry
// returns false.
bool BusinessKind::hasProductRow() const
{
    return this == &kinds::assembly() || this == &kinds::disassembly();
}

Direction BusinessKind::productDirection() const
{
    // The product row moves opposite to the lines. An outward assembly takes its components out
    // and puts the product in.
    return direction == Direction::In ? Direction::Out : Direction::In;
}

bool BusinessKind::isSales() const
{
    const QString p = prefix();
    return p == QLatin1String("XS") || p == QLatin1String("XT");
}

QString BusinessKind::partnerControl() const
{
    switch (counterparty) {
    case Counterparty::Supplier:
    case Counterparty::Customer:
    case Counterparty::OtherParty:
        return QStringLiteral("Txt对方单位");
    case Counterparty::Department:
        return QStringLiteral("Cmb部门");
    case Counterparty::DestinationWarehouse:
        return QStringLiteral("Txt仓库2");
    case Counterparty::None:
        break;
    }
    return QString();
}

// The sign that undoes the document's stock effect: "-" for an inward kind and "+" for an outward
// one.
QString BusinessKind::takeBackSign() const
{
    return direction == Direction::In ? QStringLiteral("-") : QStringLiteral("+");
}

QString BusinessKind::productTakeBackSign() const
{
    return productDirection() == Direction::In ? QStringLiteral("-") : QStringLiteral("+");
}

QString BusinessKind::shortageMessage(const QString& name, const QString& warehouse) const
{
    // A kind with no shortage text gives an empty text.
    const QString text = QString::fromUtf16(shortageText ? shortageText : u"");
    // A count's message stands alone. Every other kind puts the goods name, 在 and the warehouse
    // before the text, as in name + 在 + 一号仓 + 中的库存量不足….
    if (stockCheck == StockCheck::NegatedLines)
        return text;
    return name + QStringLiteral("在") + warehouse + text;
}

QString BusinessKind::directionName(Direction d)
{
    return d == Direction::In ? QStringLiteral("入库") : QStringLiteral("出库");
}

namespace kinds {

std::span<const BusinessKind> all()
{
    return kKinds;
}

const BusinessKind* byType(const QString& type)
{
    return find([&](const BusinessKind& k) { return k.type() == type; });
}

const BusinessKind* byPrefix(const QString& prefix)
{
    // Accepts the prefix with or without its trailing '-'.
    const QString p = prefix.endsWith(QLatin1Char('-')) ? prefix.chopped(1) : prefix;
    return find([&](const BusinessKind& k) { return k.prefix() == p; });
}

const BusinessKind* byNumber(const QString& number)
{
    // The kind comes from the first two characters of the number; a number with fewer than two
    // characters has no kind.
    if (number.size() < 2)
        return nullptr;
    return byPrefix(number.left(2));
}

const BusinessKind* byForm(const QString& form)
{
    return find([&](const BusinessKind& k) { return k.form() == form; });
}

const BusinessKind* byCaption(const QString& caption)
{
    return find([&](const BusinessKind& k) { return k.caption() == caption; });
}

const BusinessKind& purchaseReceipt() { return kKinds[0]; }
const BusinessKind& stockCount() { return kKinds[4]; }
const BusinessKind& transfer() { return kKinds[9]; }
const BusinessKind& assembly() { return kKinds[10]; }
const BusinessKind& disassembly() { return kKinds[11]; }

} // namespace kinds

} // namespace vrmx
