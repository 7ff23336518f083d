/*
 * Builds the three printed document layouts from constant tables. Each table lists one section's
 * controls row by row; fill() turns the rows into captions, data fields, sums and rules in that
 * order, and build() fills the report header, group header, detail and group footer of a new
 * Layout. The order of the rows matters, because controls are numbered by it and the print texts
 * of DocumentForms address them as (section, position). Each public function builds a fresh Layout
 * on every call.
 */
#include "documents/report/DocumentLayouts.h"

#include <span>

namespace vrmx::documents {

using report::Layout;
using report::Section;
using report::SectionKind;

namespace {

// One control of a layout's table, in its place in the section.
enum class K { Caption, Field, Sum, Rule };
// The layout font (宋体 9 pt), the same in bold, and the underlined bold titles.
enum class F { Plain, Bold, Title15, Title18 };

// One control: a caption prints its shows text, a field or sum names a column, and a rule has no
// shows; left, top, width and height place it inside its section.
struct Row {
    K kind;
    const char16_t* name;
    const char16_t* shows;  // a caption's text, a field's or a sum's column
    int left, top, width, height;
    // Rows that leave out font and format print plain and unformatted; fill() never reads either
    // of them for a rule.
    F font = F::Plain;
    const char16_t* format = nullptr;
};

// Two sections, positive then negative: 1234.5 prints as ￥1,234.50 and -12.5 as (￥12.50).
constexpr const char16_t* kYuanSigned = u"\"￥\"#,##0.00;(\"￥\"#,##0.00)";
// One section only, so a negative amount keeps its minus sign: -12.5 prints as -￥12.50.
constexpr const char16_t* kYuan = u"\"￥\"#,##0.00";
// No grouping: 1234.5 prints as 1234.50.
constexpr const char16_t* kFixed2 = u"0.00";
// Grouped: 1234.5 prints as 1,234.50; the stock detail prints 数量 with kFixed2 while its total uses
// this one.
constexpr const char16_t* kGrouped2 = u"#,##0.00";

// clang-format off
// RP出入库单
constexpr Row kStockHead[] = {
    {K::Caption, u"Label1", u"入库单", 0, 0, 10770, 350, F::Title15},
    {K::Caption, u"Label2", u"入库单", 0, 350, 10770, 350, F::Title15},
};

// Rules count in the numbering: the 21st row here, Label6 "单位：", is the (3, 21) that
// partnerCaption rewrites, so a row inserted above it moves that text onto another control. The
// column captions share their left edges with the detail fields below (品名规格 at 1701, 单价 at 6237),
// so a moved column must move in the detail and the foot too.
constexpr Row kStockGroupHead[] = {
    {K::Caption, u"Label4", u"日期：", 5670, 50, 1124, 195, F::Bold},
    {K::Field, u"Text3", u"日期", 6804, 50, 1139, 195},
    {K::Rule, u"Line9", nullptr, 0, 300, 10772, 0},
    {K::Rule, u"Line12", nullptr, 6237, 300, 0, 300},
    {K::Rule, u"Line15", nullptr, 7370, 300, 0, 300},
    {K::Rule, u"Line16", nullptr, 0, 600, 10772, 0},
    {K::Rule, u"Line46", nullptr, 0, 300, 0, 300},
    {K::Caption, u"Label7", u"品名规格", 1701, 350, 3396, 200, F::Bold},
    {K::Caption, u"Label8", u"单位", 5103, 350, 1137, 200, F::Bold},
    {K::Caption, u"Label9", u"单价", 6237, 350, 1125, 200, F::Bold},
    {K::Caption, u"Label10", u"数量", 7371, 350, 1680, 200, F::Bold},
    {K::Caption, u"Label11", u"金额", 9072, 350, 1695, 200, F::Bold},
    {K::Rule, u"Line10", nullptr, 5103, 300, 0, 300},
    {K::Rule, u"Line50", nullptr, 9071, 300, 0, 300},
    {K::Rule, u"Line3", nullptr, 10772, 300, 0, 300},
    {K::Field, u"Text5", u"对方单位", 1134, 50, 4536, 200},
    {K::Rule, u"Line11", nullptr, 1701, 300, 0, 300},
    {K::Caption, u"Label12", u"货品编码", 0, 350, 1695, 200, F::Bold},
    {K::Caption, u"Label13", u"NO:", 7938, 50, 570, 195, F::Bold},
    {K::Field, u"Text13", u"单号", 8505, 50, 2280, 195},
    {K::Caption, u"Label6", u"单位：", 0, 50, 1140, 210, F::Bold},
};

// One band per document line: the fields print the line's columns, and the rules draw its cell
// borders at the group header's column edges.
constexpr Row kStockDetail[] = {
    {K::Field, u"Text6", u"品名规格", 1701, 50, 3405, 210},
    {K::Field, u"Text7", u"计量单位", 5103, 50, 1134, 200},
    {K::Field, u"Text8", u"单价", 6237, 50, 1134, 200, F::Plain, kYuanSigned},
    {K::Field, u"Text9", u"数量", 7371, 50, 1700, 200, F::Plain, kFixed2},
    {K::Field, u"Text10", u"金额", 9072, 50, 1700, 200, F::Plain, kYuan},
    {K::Rule, u"Line1", nullptr, 10772, 0, 0, 300},
    {K::Rule, u"Line2", nullptr, 0, 0, 0, 300},
    {K::Rule, u"Line5", nullptr, 0, 0, 0, 300},
    {K::Rule, u"Line6", nullptr, 0, 0, 10772, 0},
    {K::Rule, u"Line7", nullptr, 0, 300, 10772, 0},
    {K::Rule, u"Line17", nullptr, 5103, 0, 0, 300},
    {K::Rule, u"Line18", nullptr, 6237, 0, 0, 300},
    {K::Rule, u"Line19", nullptr, 7371, 0, 0, 300},
    {K::Rule, u"Line20", nullptr, 9071, 0, 0, 300},
    {K::Rule, u"Line44", nullptr, 0, 0, 0, 300},
    {K::Rule, u"Line13", nullptr, 1701, 0, 0, 300},
    {K::Field, u"Text12", u"货品编码", 0, 50, 1704, 210},
};

// Function1 and Function2 sum the detail's 数量 and 金额 under those columns; the 14th row, Label3
// "仓库：", is the (5, 14) that warehouseCaption rewrites.
constexpr Row kStockGroupFoot[] = {
    {K::Rule, u"Line24", nullptr, 10772, 0, 0, 300},
    {K::Rule, u"Line26", nullptr, 9072, 0, 0, 300},
    {K::Caption, u"Label14", u"合计：", 0, 50, 7359, 200, F::Bold},
    {K::Sum, u"Function1", u"数量", 7370, 50, 1713, 210, F::Bold, kGrouped2},
    {K::Sum, u"Function2", u"金额", 9071, 50, 1701, 200, F::Bold, kYuan},
    {K::Rule, u"Line36", nullptr, 7371, 0, 0, 300},
    {K::Rule, u"Line42", nullptr, 0, 300, 10773, 0},
    {K::Caption, u"Label17", u"备注：", 5103, 350, 1140, 200, F::Bold},
    {K::Field, u"Text11", u"备注", 6237, 350, 4536, 200},
    {K::Caption, u"Label5", u"经办人：", 2835, 350, 1140, 195, F::Bold},
    {K::Field, u"Text4", u"开单人", 3968, 350, 1140, 195},
    {K::Rule, u"Line4", nullptr, 0, 0, 0, 300},
    {K::Field, u"Text2", u"仓库名称", 1134, 350, 1710, 195},
    {K::Caption, u"Label3", u"仓库：", 0, 350, 1140, 195, F::Bold},
};

// RP销售单
constexpr Row kSalesHead[] = {
    {K::Caption, u"Label1", u"销售出货单", 0, 0, 10200, 350, F::Title15},
    {K::Caption, u"Label13", u"销售出货单", 0, 350, 10200, 350, F::Title15},
};

// The sales layout has its own column edges (4536, 5670, 6804, 8505) and right edge 10206, and its
// detail and foot use the same ones.
constexpr Row kSalesGroupHead[] = {
    {K::Caption, u"Label2", u"NO：", 6804, 50, 561, 195, F::Bold},
    {K::Field, u"Text1", u"单号", 7371, 50, 2847, 195},
    {K::Caption, u"Label4", u"日期：", 4535, 50, 1134, 200, F::Bold},
    {K::Field, u"Text3", u"日期", 5670, 50, 1133, 200},
    {K::Rule, u"Line9", nullptr, 0, 600, 10206, 0},
    {K::Rule, u"Line14", nullptr, 4536, 300, 0, 300},
    {K::Rule, u"Line15", nullptr, 6804, 300, 0, 300},
    {K::Rule, u"Line16", nullptr, 0, 300, 10206, 0},
    {K::Rule, u"Line46", nullptr, 0, 300, 0, 300},
    {K::Caption, u"Label7", u"品名规格", 1701, 350, 2829, 200, F::Bold},
    {K::Caption, u"Label8", u"单位", 4536, 350, 1137, 200, F::Bold},
    {K::Caption, u"Label9", u"单价", 5670, 350, 1125, 200, F::Bold},
    {K::Caption, u"Label10", u"数量", 6804, 350, 1680, 200, F::Bold},
    {K::Caption, u"Label11", u"金额", 8504, 350, 1695, 195, F::Bold},
    {K::Rule, u"Line50", nullptr, 5670, 300, 0, 300},
    {K::Rule, u"Line51", nullptr, 8505, 300, 0, 300},
    {K::Rule, u"Line52", nullptr, 10205, 300, 0, 300},
    {K::Caption, u"Label12", u"货品编码", 0, 350, 1695, 200, F::Bold},
    {K::Rule, u"Line1", nullptr, 1701, 300, 0, 300},
    {K::Caption, u"Label6", u"收货单位：", 0, 50, 1140, 200, F::Bold},
    {K::Field, u"Text5", u"对方单位", 1134, 50, 3402, 200},
};

// Price and amount come from 售价 and 销售金额, not from 单价 and 金额, so the foot's amount sum names 销售金额
// as well.
constexpr Row kSalesDetail[] = {
    {K::Field, u"Text6", u"品名规格", 1701, 50, 2829, 200},
    {K::Field, u"Text7", u"计量单位", 4536, 50, 1137, 200},
    {K::Field, u"Text8", u"售价", 5670, 50, 1140, 200, F::Plain, kYuan},
    {K::Field, u"Text9", u"数量", 6804, 50, 1695, 200, F::Plain, kGrouped2},
    {K::Field, u"Text10", u"销售金额", 8505, 50, 1695, 200, F::Plain, kYuan},
    {K::Rule, u"Line3", nullptr, 0, 300, 6795, 0},
    {K::Rule, u"Line4", nullptr, 0, 300, 6795, 0},
    {K::Rule, u"Line7", nullptr, 0, 300, 10197, 0},
    {K::Rule, u"Line17", nullptr, 5670, 0, 0, 300},
    {K::Rule, u"Line18", nullptr, 6804, 0, 0, 300},
    {K::Rule, u"Line19", nullptr, 8505, 0, 0, 300},
    {K::Rule, u"Line20", nullptr, 10205, 0, 0, 300},
    {K::Rule, u"Line40", nullptr, 4552, 0, 0, 300},
    {K::Field, u"Text12", u"货品编码", 0, 50, 1695, 210},
    {K::Rule, u"Line6", nullptr, 1701, 0, 0, 300},
    {K::Rule, u"Line2", nullptr, 0, 0, 0, 300},
};

// The totals name the same columns as the detail rows above (数量, 销售金额); renaming one means
// renaming the other.
constexpr Row kSalesGroupFoot[] = {
    {K::Rule, u"Line27", nullptr, 0, 300, 10205, 0},
    {K::Rule, u"Line30", nullptr, 10205, 0, 0, 300},
    {K::Caption, u"Label14", u"合计：", 0, 50, 6792, 200, F::Bold},
    {K::Sum, u"Function1", u"数量", 6804, 50, 1698, 210, F::Bold, kGrouped2},
    {K::Sum, u"Function2", u"销售金额", 8504, 50, 1701, 210, F::Bold, kYuan},
    {K::Rule, u"Line36", nullptr, 8505, 0, 0, 300},
    {K::Rule, u"Line54", nullptr, 6804, 0, 0, 300},
    {K::Caption, u"Label17", u"备注：", 5103, 350, 1140, 200, F::Bold},
    {K::Field, u"Text11", u"备注", 6237, 350, 3969, 200},
    {K::Caption, u"Label3", u"仓库：", 0, 350, 1140, 200, F::Bold},
    {K::Field, u"Text2", u"仓库名称", 1134, 350, 1701, 200},
    {K::Caption, u"Label5", u"经办人：", 2835, 350, 1140, 200, F::Bold},
    {K::Field, u"Text4", u"开单人", 3969, 350, 1133, 200},
    {K::Rule, u"Line8", nullptr, 0, 0, 0, 300},
};

// RP组装拆卸
constexpr Row kAssemblyHead[] = {
    {K::Caption, u"Label12", u"组装拆卸单", 0, 0, 9078, 405, F::Title18},
};

// The sixth and seventh rows, label6 and Label7, are the (3, 6) and (3, 7) that productCaption and
// quantityCaption rewrite, so a kind's print texts can replace the 组装 wording they are designed
// with.
constexpr Row kAssemblyGroupHead[] = {
    {K::Caption, u"Label1", u"Label1", 6804, 50, 2262, 195},
    {K::Caption, u"Label2", u"Label1", 1134, 250, 1143, 200},
    {K::Caption, u"Label3", u"Label1", 3402, 250, 576, 200},
    {K::Caption, u"Label4", u"Label1", 5103, 250, 1140, 200},
    {K::Caption, u"Label5", u"Label1", 7371, 250, 1134, 200},
    {K::Caption, u"label6", u"组装货品：", 5670, 50, 1140, 195, F::Bold},
    {K::Caption, u"Label7", u"组装数量：", 0, 250, 1134, 200, F::Bold},
    {K::Caption, u"Label8", u"计量单位：", 2268, 250, 1134, 200, F::Bold},
    {K::Caption, u"Label9", u"单价：", 3969, 250, 1125, 200, F::Bold},
    {K::Caption, u"Label10", u"金额：", 6237, 250, 1134, 200, F::Bold},
    {K::Caption, u"Label11", u"开单日期：", 3402, 33, 1134, 200, F::Bold},
    {K::Field, u"Text1", u"日期", 4535, 33, 1134, 200},
    {K::Caption, u"Label13", u"单号：", 0, 0, 1134, 200, F::Bold},
    {K::Field, u"Text2", u"单号", 1134, 0, 2268, 200},
    {K::Caption, u"Label15", u"品名规格", 0, 500, 3396, 200, F::Bold},
    {K::Caption, u"Label16", u"单位", 3402, 500, 1137, 200, F::Bold},
    {K::Caption, u"Label17", u"单价", 4536, 500, 1125, 200, F::Bold},
    {K::Caption, u"Label18", u"数量", 5670, 500, 1680, 200, F::Bold},
    {K::Caption, u"Label19", u"金额", 7371, 500, 1695, 200, F::Bold},
    {K::Rule, u"Line1", nullptr, 0, 450, 9071, 0},
    {K::Rule, u"Line2", nullptr, 0, 450, 0, 300},
    {K::Rule, u"Line6", nullptr, 9071, 450, 0, 300},
    {K::Rule, u"Line12", nullptr, 3402, 450, 0, 300},
    {K::Rule, u"Line13", nullptr, 4535, 450, 0, 300},
    {K::Rule, u"Line14", nullptr, 5670, 450, 0, 300},
    {K::Rule, u"Line15", nullptr, 7370, 450, 0, 300},
    {K::Rule, u"Line24", nullptr, 0, 750, 9069, 0},
};

// One band per component line; its rules continue the group header's column edges at 3402, 4536,
// 5670 and 7370.
constexpr Row kAssemblyDetail[] = {
    {K::Field, u"Text6", u"品名规格", 0, 50, 3402, 200},
    {K::Field, u"Text7", u"计量单位", 3402, 50, 1134, 200},
    {K::Field, u"Text8", u"单价", 4536, 50, 1134, 200, F::Plain, kYuan},
    {K::Field, u"Text9", u"数量", 5670, 50, 1700, 200, F::Plain, kGrouped2},
    {K::Field, u"Text10", u"金额", 7371, 50, 1700, 200, F::Plain, kYuan},
    {K::Rule, u"Line3", nullptr, 0, 0, 0, 300},
    {K::Rule, u"Line4", nullptr, 0, 300, 9071, 0},
    {K::Rule, u"Line5", nullptr, 9071, 0, 0, 300},
    {K::Rule, u"Line8", nullptr, 3402, 0, 0, 300},
    {K::Rule, u"Line9", nullptr, 4536, 0, 0, 300},
    {K::Rule, u"Line10", nullptr, 5670, 0, 0, 300},
    {K::Rule, u"Line11", nullptr, 7370, 0, 0, 300},
};

// The outer rules here are 600 high, so they span both the totals line and the remark line below
// it.
constexpr Row kAssemblyGroupFoot[] = {
    {K::Caption, u"Label20", u"备注", 0, 350, 1137, 200, F::Bold},
    {K::Caption, u"Label21", u"合计", 0, 50, 5673, 200, F::Bold},
    {K::Rule, u"Line16", nullptr, 0, 600, 9071, 0},
    {K::Rule, u"Line17", nullptr, 9071, 0, 0, 600},
    {K::Rule, u"Line18", nullptr, 3402, 0, 5669, 0},
    {K::Rule, u"Line19", nullptr, 0, 0, 0, 600},
    {K::Rule, u"Line20", nullptr, 0, 300, 9071, 0},
    {K::Rule, u"Line21", nullptr, 5670, 0, 0, 300},
    {K::Rule, u"Line22", nullptr, 1134, 300, 0, 300},
    {K::Rule, u"Line23", nullptr, 7370, 0, 0, 300},
    {K::Sum, u"Function1", u"数量", 5669, 50, 1701, 200, F::Bold, kGrouped2},
    {K::Sum, u"Function2", u"金额", 7370, 50, 1701, 200, F::Bold, kYuan},
    {K::Caption, u"Label14", u"仓库", 1, 650, 1140, 200, F::Bold},
    {K::Field, u"Text3", u"仓库名称", 1135, 650, 1125, 200},
    {K::Caption, u"Label22", u"经办人", 5104, 650, 1140, 200, F::Bold},
    {K::Field, u"Text4", u"开单人", 6238, 650, 1125, 200},
    {K::Field, u"Text5", u"备注", 1135, 350, 7929, 200},
};

// clang-format on

QString text(const char16_t* s)
{
    // A null pointer gives a null QString instead of being read.
    return s ? QString::fromUtf16(s) : QString();
}

// Adds a section's controls in the order of its table, so that their numbers
// are the table's.
void fill(Section& section, int height, std::span<const Row> rows)
{
    section.setHeight(height);
    for (const Row& r : rows) {
        const QString name = text(r.name);
        report::Control* c = nullptr;
        switch (r.kind) {
        case K::Caption: c = &section.label(r.left, r.top, r.width, r.height, text(r.shows), name); break;
        case K::Field: c = &section.field(r.left, r.top, r.width, r.height, text(r.shows), name); break;
        case K::Sum: c = &section.sum(r.left, r.top, r.width, r.height, text(r.shows), name); break;
        // continue skips the font and format steps, which need the control pointer that a rule
        // never gets; c stays null for rules.
        case K::Rule: section.line(r.left, r.top, r.width, r.height, name); continue;
        }
        switch (r.font) {
        case F::Plain: break;
        case F::Bold: c->bold(); break;
        // points() and bold() return the control, so a title becomes 15 points, bold and
        // underlined in one chain.
        case F::Title15: c->points(15).bold().underline(); break;
        case F::Title18: c->points(18).bold().underline(); break;
        }
        // The format applies to fields and sums alike, e.g. kYuan on a sum prints its total with
        // ￥.
        if (r.format)
            c->setFormat(text(r.format));
    }
}

// Each section's height with its rows; build() fills the four sections in this order.
struct Bands {
    int headHeight;
    std::span<const Row> head;
    int groupHeadHeight;
    std::span<const Row> groupHead;
    int detailHeight;
    std::span<const Row> detail;
    int groupFootHeight;
    std::span<const Row> groupFoot;
};

// Page header, page footer and report footer are empty: no page numbers and
// no running heading on a document's further pages.
Layout build(const char16_t* name, const char16_t* caption, const char16_t* command, int width, const Bands& b)
{
    Layout rp(text(name), text(caption), report::Source::DE1, text(command), width);
    fill(rp.section(SectionKind::ReportHeader), b.headHeight, b.head);
    fill(rp.section(SectionKind::GroupHeader), b.groupHeadHeight, b.groupHead);
    fill(rp.section(SectionKind::Detail), b.detailHeight, b.detail);
    fill(rp.section(SectionKind::GroupFooter), b.groupFootHeight, b.groupFoot);
    return rp;
}

} // namespace

Layout RP出入库单()
{
    // The brace values follow Bands' order, height then rows for each section: a 705-high report
    // header, a 600-high group header, a 301-high detail and a 554-high group footer.
    return build(u"RP出入库单", u"单据", u"入库单_分组", 10785,
                 {705, kStockHead, 600, kStockGroupHead, 301, kStockDetail, 554, kStockGroupFoot});
}

Layout RP销售单()
{
    return build(u"RP销售单", u"销售单", u"销售单_分组", 10218,
                 {705, kSalesHead, 600, kSalesGroupHead, 300, kSalesDetail, 555, kSalesGroupFoot});
}

Layout RP组装拆卸()
{
    // RP组装拆卸 runs the same command as RP出入库单, 入库单_分组, and at 9075 it is the narrowest of the three
    // layouts.
    return build(u"RP组装拆卸", u"组装拆卸", u"入库单_分组", 9075,
                 {405, kAssemblyHead, 750, kAssemblyGroupHead, 300, kAssemblyDetail, 855, kAssemblyGroupFoot});
}

} // namespace vrmx::documents
