#include "core/BusinessKind.h"

#include <array>

namespace vrmx {

namespace {

using D = Direction;
using G = KindGroup;
using C = Counterparty;
using P = DefaultPrice;

constexpr std::array<BusinessKind, 15> kKinds{{
    {u"采购收货", u"CG", D::In, G::GoodsIn, C::Supplier, u"frm采购收货", u"采购收货单", true, P::PurchasePrice},
    {u"采购退货", u"CT", D::Out, G::GoodsOut, C::Supplier, u"frm采购退货", u"采购退货单", true, P::PurchasePrice},
    {u"销售出货", u"XS", D::Out, G::GoodsOut, C::Customer, u"frm销售出货", u"销售提货单", false, P::SellingPrice},
    {u"销售退货", u"XT", D::In, G::GoodsIn, C::Customer, u"frm销售退货", u"销售退货单", false, P::SellingPrice},
    {u"库存盘点", u"PD", D::In, G::Special, C::None, u"frm盘点", u"库存货品盘点单", false, P::AverageCost},
    {u"借货入库", u"JY", D::In, G::GoodsIn, C::OtherParty, u"frm借入单", u"借货入库单", false, P::AverageCost},
    {u"借入还出", u"HC", D::Out, G::GoodsOut, C::OtherParty, u"frm借入还出单", u"借入还出单", false, P::AverageCost},
    {u"借货出库", u"JC", D::Out, G::GoodsOut, C::OtherParty, u"frm借出单", u"借货出库单", false, P::AverageCost},
    {u"借出还入", u"HY", D::In, G::GoodsIn, C::OtherParty, u"frm借出还入单", u"借出还入单", false, P::AverageCost},
    {u"仓库调拨", u"JB", D::Out, G::Special, C::DestinationWarehouse, u"frm调拨单", u"仓库调拨单", false, P::AverageCost},
    {u"货品组装", u"ZZ", D::Out, G::Special, C::None, u"frm组装单", u"货品组装", false, P::AverageCost},
    {u"货品拆卸", u"CX", D::In, G::Special, C::None, u"frm拆卸单", u"货品拆卸", false, P::AverageCost},
    {u"领用出库", u"LL", D::Out, G::GoodsOut, C::Department, u"frm领料单", u"领用出库单", false, P::AverageCost},
    {u"领用退回", u"TL", D::In, G::GoodsIn, C::Department, u"frm退料单", u"领用退回单", false, P::AverageCost},
    {u"产品入库", u"DY", D::In, G::GoodsIn, C::Department, u"frm产品入库单", u"产品入库单", true, P::PurchasePrice},
}};

template <typename F>
const BusinessKind* find(F&& match)
{
    for (const BusinessKind& k : kKinds)
        if (match(k))
            return &k;
    return nullptr;
}

} // namespace

bool BusinessKind::hasProductRow() const
{
    return this == &kinds::assembly() || this == &kinds::disassembly();
}

Direction BusinessKind::productDirection() const
{
    return direction == Direction::In ? Direction::Out : Direction::In;
}

bool BusinessKind::isSales() const
{
    const QString p = prefix();
    return p == QLatin1String("XS") || p == QLatin1String("XT");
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
    const QString p = prefix.endsWith(QLatin1Char('-')) ? prefix.chopped(1) : prefix;
    return find([&](const BusinessKind& k) { return k.prefix() == p; });
}

const BusinessKind* byNumber(const QString& number)
{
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
