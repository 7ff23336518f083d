/*
 * Holds a fixed table of fifteen document windows, one per business kind, and answers questions
 * about each window from that table. makeForms looks each kind up by its type name and fills the
 * rows; forms() builds the table once and keeps it for the program's life, so the references
 * formOf and documentForms hand out stay valid. The DocumentForm methods derive the tab order,
 * header colour and partner wording from the row's fields and its kind. membersOf is separate: a
 * mutable map keyed by the kind's address.
 */
#include "documents/DocumentForms.h"

#include <QHash>

#include <array>
#include <stdexcept>

namespace vrmx::documents {

namespace {

using G = GoodsSource;
constexpr MsgIcon Info = MsgIcon::Information;
constexpr MsgIcon Plain = MsgIcon::None;

// unknownPartnerQuestion appends one of these after "没有找到" and the name; the leading comma joins
// them into one sentence.
constexpr const char16_t* kSupplierQuestion = u",是否加入供货单位类别资料中？";
constexpr const char16_t* kCustomerQuestion = u",是否加入收货单位类别资料中？";
constexpr const char16_t* kOtherQuestion = u",是否加入其它单位类别资料中？";
constexpr const char16_t* kDepartmentQuestion = u",是否加入部门资料中？";

// The two department windows whose header the designer left in an order of its own.
constexpr const char* kReturnTabOrder[] = {
    "CMD取消", "CMD保存", "Command3", "Command4", "Cmb部门", "Txt备注", "TXT开单人", "Txt仓库", "Command1",
    "DT日期",  "CMD前单", "CMD后单",  "CMD新增",  "CMD修改", "CMD打印", "Command2",  "MSF",     "Txt原始单号",
    nullptr};
// Each list ends in nullptr, which headerTabOrder stops at. A form whose tabOrder is nullptr gets
// the order built in headerTabOrder instead.
constexpr const char* kProductTabOrder[] = {
    "Txt仓库", "Cmb部门", "Txt备注", "MSF",     "DT日期",  "TXT开单人", "Command1", "CMD前单", "CMD后单", "CMD新增",
    "CMD修改", "CMD打印", "Command2", "CMD保存", "CMD取消", "Command4",  "Command3", "Txt原始单号", nullptr};
// The assembly and disassembly windows, with their product boxes.
constexpr const char* kAssemblyTabOrder[] = {
    "DT日期",   "Txt仓库",  "txt数量",  "Txt备注", "MSF",      "CMD前单", "CMD后单",     "CMD打印",
    "CMD新增",  "CMD修改",  "Command1", "TXT开单人", "Command4", "Command3", "CMD保存",     "CMD取消",
    "Txt货品编码", "txt品名规格", "Command2", "Command5", "Txt原始单号", nullptr};
// The names are kept as UTF-8 bytes and converted with QString::fromUtf8, so this source must stay
// UTF-8 encoded for them to match the widgets.
constexpr const char* kDisassemblyTabOrder[] = {
    "CMD取消", "CMD保存", "Command3", "Command4", "Command2", "txt品名规格", "txt数量", "Txt货品编码",
    "Txt备注", "TXT开单人", "Txt仓库", "Command1", "DT日期",   "CMD修改",    "CMD新增", "CMD打印",
    "CMD后单", "CMD前单",  "MSF",      "Command5", "Txt原始单号", nullptr};

// A type name no kind has is a programming error, so it throws rather than store a null kind that
// hasPartnerBox and the other methods would dereference.
const BusinessKind& kind(const char16_t* type)
{
    const BusinessKind* k = kinds::byType(QString::fromUtf16(type));
    if (!k)
        throw std::logic_error("unknown business kind in the document forms");
    return *k;
}

// Runs inside forms()'s static initialisation. If kind() throws, the exception reaches the first
// caller, and by the language's rules the next call to forms() tries the initialisation again.
std::array<DocumentForm, 15> makeForms()
{
    // kind, warehouse label, partner label, new partner's
    // category and question, goods, price editable (negative quantities are
    // the kind's), quantity heading, exit button, icon of an edit failure,
    // number order, tab order,
    // the printout's title and partner, warehouse, product and quantity captions.
    return {{
        {&kind(u"采购收货"), u"进货仓：", u"供应商：", u"供应商", kSupplierQuestion, G::AllGoods,
         true, nullptr, "cmd退出", Info, true, nullptr,
         {u"采购收货单", u"供货单位：", nullptr, nullptr, nullptr}},
        {&kind(u"采购退货"), u"退货仓：", u"供应商：", u"供应商", kSupplierQuestion,
         G::WarehouseGoods, true, nullptr, "cmd退出", Plain, false, nullptr,
         {u"采购退货单", u"供货单位：", nullptr, nullptr, nullptr}},
        {&kind(u"销售出货"), u"出货仓：", u"客户：", u"客户", kCustomerQuestion, G::WarehouseGoods,
         true, nullptr, "Command5", Info, false, nullptr,
         {u"销售提货单", nullptr, nullptr, nullptr, nullptr}},
        {&kind(u"销售退货"), u"退入仓：", u"客户：", u"客户", kCustomerQuestion, G::AllGoods, true,
         nullptr, "Command5", Plain, false, nullptr,
         {u"销售退货单", nullptr, nullptr, nullptr, nullptr}},
        {&kind(u"库存盘点"), u"盘点仓：", nullptr, nullptr, nullptr, G::AllGoods, false, u"盈亏数量",
         "Command2", Info, false, nullptr,
         {u"盘点单", u"", nullptr, nullptr, nullptr}},
        {&kind(u"借货入库"), u"借入仓：", u"对方单位：", u"其它", kOtherQuestion, G::AllGoods, false,
         nullptr, "Command5", Info, false, nullptr,
         {u"借入单", u"借入单位：", nullptr, nullptr, nullptr}},
        {&kind(u"借入还出"), u"还出仓：", u"对方单位：", u"其它", kOtherQuestion, G::WarehouseGoods,
         false, nullptr, "Command5", Info, false, nullptr,
         {u"借入还出单", u"还出单位：", nullptr, nullptr, nullptr}},
        {&kind(u"借货出库"), u"借出仓：", u"对方单位：", u"其它", kOtherQuestion, G::WarehouseGoods,
         false, nullptr, "Command5", Info, false, nullptr,
         {u"借出单", u"借出单位：", nullptr, nullptr, nullptr}},
        {&kind(u"借出还入"), u"还入仓：", u"对方单位：", u"其它", kOtherQuestion, G::AllGoods, false,
         nullptr, "Command5", Info, false, nullptr,
         {u"借出还入单", u"还入单位：", nullptr, nullptr, nullptr}},
        {&kind(u"仓库调拨"), u"调出仓：", u"调入仓：", nullptr, nullptr, G::WarehouseGoods, false,
         nullptr, "Command5", Plain, false, nullptr,
         {u"调拨单", u"调入仓：", u"调出仓：", nullptr, nullptr}},
        {&kind(u"货品组装"), u"组装仓：", nullptr, nullptr, nullptr, G::WarehouseGoods, false, nullptr,
         "Command5", Info, false, kAssemblyTabOrder,
         {u"组装单", nullptr, nullptr, u"组装货品", u"组装数量"}},
        {&kind(u"货品拆卸"), u"拆卸仓：", nullptr, nullptr, nullptr, G::AllGoods, false, nullptr,
         "Command5", Info, false, kDisassemblyTabOrder,
         {u"拆卸单", nullptr, nullptr, u"拆卸货品", u"拆卸数量"}},
        {&kind(u"领用出库"), u"领料仓：", u"领用部门：", nullptr, kDepartmentQuestion, G::WarehouseGoods,
         false, nullptr, "Command2", Info, false, nullptr,
         {u"领用出库单", u"领用部门：", nullptr, nullptr, nullptr}},
        {&kind(u"领用退回"), u"退入仓：", u"领用部门：", nullptr, kDepartmentQuestion, G::AllGoods, false,
         nullptr, "Command2", Info, false, kReturnTabOrder,
         {u"领用退回单", u"领用部门：", nullptr, nullptr, nullptr}},
        {&kind(u"产品入库"), u"进货仓：", u"生产部门：", nullptr, kDepartmentQuestion, G::AllGoods, true,
         nullptr, "Command2", Info, false, kProductTabOrder,
         {u"产品入库单", u"生产部门：", nullptr, nullptr, nullptr}},
    }};
}

const std::array<DocumentForm, 15>& forms()
{
    // A function-local static, so the language makes its construction happen once, even with
    // concurrent first calls.
    static const std::array<DocumentForm, 15> table = makeForms();
    return table;
}

} // namespace

bool DocumentForm::hasPartnerBox() const
{
    // Departments and destination warehouses have boxes of their own, so only these three
    // counterparties count. Any other value falls to false.
    switch (kind->counterparty) {
    case Counterparty::Supplier:
    case Counterparty::Customer:
    case Counterparty::OtherParty:
        return true;
    default:
        return false;
    }
}

bool DocumentForm::hasDepartment() const
{
    return kind->counterparty == Counterparty::Department;
}

bool DocumentForm::hasDestination() const
{
    return kind->counterparty == Counterparty::DestinationWarehouse;
}

QString DocumentForm::quantityHeading() const
{
    // Only the stocktaking row sets a heading (盈亏数量); every other form returns an empty string.
    return quantityHeadingText ? QString::fromUtf16(quantityHeadingText) : QString();
}

QStringList DocumentForm::headerTabOrder() const
{
    QStringList order;
    // A form's own list is taken as it stands, up to its nullptr end. Four forms have one: 领用退回,
    // 产品入库, 货品组装 and 货品拆卸.
    if (tabOrder) {
        for (const char* const* n = tabOrder; *n; ++n)
            order << QString::fromUtf8(*n);
        return order;
    }
    // Otherwise the order is built: DT日期, Txt仓库, the kind's partner control when it names one, the
    // memo, the grid and the issuer box, then Command1.
    order << QStringLiteral("DT日期") << QStringLiteral("Txt仓库");
    if (!kind->partnerControl().isEmpty())
        order << kind->partnerControl();
    order << QStringLiteral("Txt备注") << QStringLiteral("MSF") << QStringLiteral("TXT开单人")
          << QStringLiteral("Command1");
    // Command2 is added only for forms with a partner box or a destination warehouse, so
    // department forms go straight from Command1 to the navigation buttons.
    if (hasPartnerBox() || hasDestination())
        order << QStringLiteral("Command2");
    order << QStringLiteral("CMD前单") << QStringLiteral("CMD后单") << QStringLiteral("CMD新增")
          << QStringLiteral("CMD修改") << QStringLiteral("CMD打印") << exitButtonName() << QStringLiteral("CMD保存")
          << QStringLiteral("CMD取消") << QStringLiteral("Command4") << QStringLiteral("Command3")
          << QStringLiteral("Txt原始单号");
    return order;
}

Rgb DocumentForm::headerColour() const
{
    // Goods-in gives {255, 192, 192} and goods-out {255, 192, 255}. Special breaks out to the
    // default {255, 224, 192}, which also catches any value outside the enum.
    switch (kind->group) {
    case KindGroup::GoodsIn:
        return {255, 192, 192};
    case KindGroup::GoodsOut:
        return {255, 192, 255};
    case KindGroup::Special:
        break;
    }
    return {255, 224, 192};
}

QString DocumentForm::unknownPartnerQuestion(const QString& name) const
{
    // A form with no question (stocktaking, transfer, assembly, disassembly) still yields "没有找到"
    // and the name, with nothing after it.
    return QStringLiteral("没有找到") + name + QString::fromUtf16(newPartnerQuestion ? newPartnerQuestion : u"");
}

std::span<const DocumentForm> documentForms()
{
    return forms();
}

const DocumentForm& formOf(const BusinessKind& kind)
{
    // Matches by address, so the argument must be the object kinds::byType returns, not a copy. A
    // kind with no row throws std::logic_error.
    for (const DocumentForm& f : forms())
        if (f.kind == &kind)
            return f;
    throw std::logic_error("business kind without a document form");
}

FormMembers& membersOf(const BusinessKind& kind)
{
    // Keyed by the kind's address. Any kind, including one without a document form, gets a
    // default-constructed entry the first time it is asked for, and the entry is kept afterwards.
    static QHash<const BusinessKind*, FormMembers> members;
    return members[&kind];
}

} // namespace vrmx::documents
