#include "documents/report/DocumentPrint.h"

#include "core/Database.h"
#include "core/Format.h"
#include "documents/report/DocumentLayouts.h"

#include <array>
#include <stdexcept>

namespace vrmx::documents {

namespace {

using L = PrintLayout;

// Titles are the printouts' own texts, not the business types: "借货入库"
// prints "借入单", "库存盘点" "盘点单".
constexpr std::array<PrintForm, 15> kForms{{
    {u"采购收货", u"采购收货单", u"供货单位：", nullptr, nullptr, nullptr},
    {u"采购退货", u"采购退货单", u"供货单位：", nullptr, nullptr, nullptr},
    {u"销售出货", u"销售提货单", nullptr, nullptr, nullptr, nullptr},
    {u"销售退货", u"销售退货单", nullptr, nullptr, nullptr, nullptr},
    {u"库存盘点", u"盘点单", u"", nullptr, nullptr, nullptr},
    {u"借货入库", u"借入单", u"借入单位：", nullptr, nullptr, nullptr},
    {u"借入还出", u"借入还出单", u"还出单位：", nullptr, nullptr, nullptr},
    {u"借货出库", u"借出单", u"借出单位：", nullptr, nullptr, nullptr},
    {u"借出还入", u"借出还入单", u"还入单位：", nullptr, nullptr, nullptr},
    {u"仓库调拨", u"调拨单", u"调入仓：", u"调出仓：", nullptr, nullptr},
    {u"货品组装", u"组装单", nullptr, nullptr, u"组装货品", u"组装数量"},
    {u"货品拆卸", u"拆卸单", nullptr, nullptr, u"拆卸货品", u"拆卸数量"},
    {u"领用出库", u"领用出库单", u"领用部门：", nullptr, nullptr, nullptr},
    {u"领用退回", u"领用退回单", u"领用部门：", nullptr, nullptr, nullptr},
    {u"产品入库", u"产品入库单", u"生产部门：", nullptr, nullptr, nullptr},
}};

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

void setIf(report::Layout& rp, int section, int control, const char16_t* caption)
{
    if (caption)
        rp.section(section).control(control).setCaption(text(caption));
}

// The sales kinds print on RP销售单, assembly and disassembly on RP组装拆卸,
// every other kind on RP出入库单.
PrintLayout printLayoutOf(const BusinessKind& kind)
{
    return kind.hasProductRow() ? L::Assembly : kind.isSales() ? L::Sales : L::InOut;
}

report::Layout designed(PrintLayout layout)
{
    switch (layout) {
    case L::Sales: return RP销售单();
    case L::Assembly: return RP组装拆卸();
    case L::InOut: break;
    }
    return RP出入库单();
}

// A number as the window's boxes show a stored value: its plain text.
QString plainOf(const Query& q, int column)
{
    return q.isNull(column) ? QString() : fmt::plain(q.real(column));
}

} // namespace

const PrintForm& printFormOf(const BusinessKind& kind)
{
    const QString type = kind.type();
    for (const PrintForm& f : kForms)
        if (type == text(f.typeText))
            return f;
    throw std::invalid_argument(QStringLiteral("业务类型“%1”没有打印格式").arg(type).toStdString());
}

QString printCommand(PrintLayout layout)
{
    return layout == L::Sales ? QStringLiteral("销售单_分组") : QStringLiteral("入库单_分组");
}

ProductBoxes storedProductBoxes(const QString& number)
{
    Query q = db::query(QStringLiteral("SELECT 品名规格, 数量, 计量单位, 单价 FROM 组装货品明细查询 WHERE 单号 = ?"),
                        {number});
    if (!q.next())
        return {};
    return ProductBoxes{q.text(0), plainOf(q, 1), q.text(2), plainOf(q, 3)};
}

QString productAmount(const QString& cost, const QString& quantity)
{
    double c = 0;
    double n = 0;
    if (!fmt::parseNumber(cost, &c) || !fmt::parseNumber(quantity, &n))
        return QString();
    return fmt::plain(c * n);
}

report::Layout documentLayout(const BusinessKind& kind, const QString& companyName, const ProductBoxes& product)
{
    const PrintForm& f = printFormOf(kind);
    const PrintLayout layout = printLayoutOf(kind);
    report::Layout rp = designed(layout);
    if (layout == L::Assembly) {
        rp.section(1).control(1).setCaption(companyName + text(f.title));
        report::Section& head = rp.section(3);
        head.control(1).setCaption(product.name);
        head.control(2).setCaption(product.quantity);
        head.control(3).setCaption(product.unit);
        head.control(4).setCaption(product.cost);
        head.control(5).setCaption(productAmount(product.cost, product.quantity));
        setIf(rp, 3, 6, f.productCaption);
        setIf(rp, 3, 7, f.quantityCaption);
        return rp;
    }
    rp.section(1).control(1).setCaption(companyName);
    rp.section(1).control(2).setCaption(text(f.title));
    setIf(rp, 3, 21, f.partnerCaption);
    setIf(rp, 5, 14, f.warehouseCaption);
    return rp;
}

report::Recordset openDocument(const BusinessKind& kind, const QString& number)
{
    return report::DE1().open(printCommand(printLayoutOf(kind)),
                              QStringLiteral("SELECT * FROM 库存业务货品明细查询 WHERE 单号 = ?"), {number});
}

std::shared_ptr<const report::ReportData> documentData(const report::Recordset& lines, const QString& number)
{
    auto data = report::DE1().dataFor(lines.data().command);
    if (!data->groups.empty())
        return data;
    QStringList columns;
    for (const QString& key : data->by)
        columns << db::ident(key);
    Query q = db::query(QStringLiteral("SELECT %1 FROM 库存业务 WHERE 单号 = ?").arg(columns.join(u", ")), {number});
    if (!q.next())
        return data;
    auto withHeader = std::make_shared<report::ReportData>(*data);
    report::Group header;
    for (int i = 0; i < int(columns.size()); ++i)
        header.key << q.value(i);
    withHeader->groups.push_back(std::move(header));
    return withHeader;
}

} // namespace vrmx::documents
