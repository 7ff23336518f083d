/*
 * Builds the printout of one stock document. The kind selects one of three designed layouts, and
 * documentLayout writes its captions: company name, title, partner and warehouse, or for assembly
 * and disassembly the product header. openDocument opens DE1's grouped command on the document's
 * lines and must be kept alive. documentData then reads that recordset's command and, when it
 * yields no groups, adds one built from the stored header.
 */
#include "documents/report/DocumentPrint.h"

#include "core/Database.h"
#include "core/Format.h"
#include "documents/DocumentForms.h"
#include "documents/report/DocumentLayouts.h"

namespace vrmx::documents {

namespace {

using L = PrintLayout;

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
    // The product row is tested before sales, so a kind with both prints on the assembly layout.
    return kind.hasProductRow() ? L::Assembly : kind.isSales() ? L::Sales : L::InOut;
}

report::Layout designed(PrintLayout layout)
{
    switch (layout) {
    case L::Sales: return RP销售单();
    case L::Assembly: return RP组装拆卸();
    case L::InOut: break;
    }
    // InOut leaves the switch and reaches this return, so every enumerator yields a layout.
    return RP出入库单();
}

// A number as the window's boxes show a stored value: its plain text.
QString plainOf(const Query& q, int column)
{
    // A null column gives empty text rather than a zero.
    return q.isNull(column) ? QString() : fmt::plain(q.real(column));
}

} // namespace

QString printCommand(PrintLayout layout)
{
    return layout == L::Sales ? QStringLiteral("销售单_分组") : QStringLiteral("入库单_分组");
}

ProductBoxes storedProductBoxes(const QString& number)
{
    Query q = db::query(QStringLiteral("SELECT 品名规格, 数量, 计量单位, 单价 FROM 组装货品明细查询 WHERE 单号 = ?"),
                        {number});
    // Only the first matching row is read; no row gives all four texts empty.
    if (!q.next())
        return {};
    return ProductBoxes{q.text(0), plainOf(q, 1), q.text(2), plainOf(q, 3)};
}

QString productAmount(const QString& cost, const QString& quantity)
{
    double c = 0;
    double n = 0;
    // Either text failing to parse gives empty text, e.g. "abc" and "3" give "".
    if (!fmt::parseNumber(cost, &c) || !fmt::parseNumber(quantity, &n))
        return QString();
    return fmt::plain(c * n);
}

report::Layout documentLayout(const BusinessKind& kind, const QString& companyName, const ProductBoxes& product)
{
    const PrintTexts& f = formOf(kind).print;
    const PrintLayout layout = printLayoutOf(kind);
    report::Layout rp = designed(layout);
    rp.setJobName(text(f.title));
    if (layout == L::Assembly) {
        // This layout has a single control for both, so the name and title are joined.
        rp.section(1).control(1).setCaption(companyName + text(f.title));
        report::Section& head = rp.section(3);
        head.control(1).setCaption(product.name);
        head.control(2).setCaption(product.quantity);
        head.control(3).setCaption(product.unit);
        head.control(4).setCaption(product.cost);
        head.control(5).setCaption(productAmount(product.cost, product.quantity));
        // A null caption leaves the designed caption in place.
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
    // Groups present means the document has lines, and the data is returned as it is.
    if (!data->groups.empty())
        return data;
    QStringList columns;
    // The header columns are the command's grouping keys in order, so value i becomes key part i
    // of the group.
    for (const QString& key : data->by)
        columns << db::ident(key);
    Query q = db::query(QStringLiteral("SELECT %1 FROM 库存业务 WHERE 单号 = ?").arg(columns.join(u", ")), {number});
    if (!q.next())
        return data;
    // The copy leaves DE1's own data untouched.
    auto withHeader = std::make_shared<report::ReportData>(*data);
    report::Group header;
    for (int i = 0; i < int(columns.size()); ++i)
        header.key << q.value(i);
    withHeader->groups.push_back(std::move(header));
    return withHeader;
}

} // namespace vrmx::documents
