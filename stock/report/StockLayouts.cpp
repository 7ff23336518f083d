/*
 * Builds the three stock printouts in code, with every position and size in twips: the stock
 * summary, the ledger and the three-column ledger. Each function makes a fresh Layout on a command
 * of DE2. It then adds its sections (headers, detail, footers) and places labels, data fields and
 * rules in them. The detail fields line up with the vertical rules drawn in the heads above, so a
 * column's edges have to change in both places together. The labels given a name are the ones the
 * print handler sets.
 */
#include "stock/report/StockLayouts.h"

namespace vrmx::stock {

using report::Align;
using report::Layout;
using report::Section;
using report::SectionKind;

namespace {

// The summary's width: 1701 for the name, 567 for the unit and 8 × 1134 for the figure columns add
// up to 11340.
constexpr int kWidth = 11340;
// Texts keep a little off the rules of their column.
constexpr int kInset = 45;
// Thousands separators and two decimals for the summary's and three-column ledger's figures;
// kPrice gives two decimals without separators, for the ledger's prices and amounts.
const QString kFigures = QStringLiteral("#,##0.00");
const QString kPrice = QStringLiteral("0.00");

} // namespace

Layout RP库存汇总表()
{
    Layout rp(QStringLiteral("RP库存汇总表"), QStringLiteral("库存汇总表"), report::Source::DE2,
              QStringLiteral("库存汇总表"), kWidth);

    // The 1520 twips hold the title at 0, the subtitle at 345 and the dates at 617, then the
    // two-row column heads from 917 down to the closing rule at 1517.
    Section& page = rp.section(SectionKind::PageHeader).setHeight(1520);
    page.label(0, 0, kWidth, 345, QStringLiteral("库存汇总表"), QStringLiteral("Label1")).points(15.75).bold();
    page.label(0, 345, kWidth, 270, QStringLiteral("库存汇总表"), QStringLiteral("Label21")).points(12).bold();
    page.label(0, 617, 1134, 240, QStringLiteral("起始时间：")).setAlign(Align::Right);
    page.label(1134, 617, 1134, 240, QString(), QStringLiteral("Label2")).setAlign(Align::Left);
    page.label(2268, 617, 1134, 240, QStringLiteral("终止时间：")).setAlign(Align::Right);
    page.label(3402, 617, 1134, 240, QString(), QStringLiteral("Label3")).setAlign(Align::Left);
    // The name and unit heads stand alone across both head rows, so they sit lower than the group
    // heads.
    page.label(0, 1017, 1704, 400, QStringLiteral("品名规格"));
    page.label(1701, 1017, 570, 400, QStringLiteral("单位"));
    const QString groups[] = {QStringLiteral("期初结存"), QStringLiteral("本期收入"), QStringLiteral("本期发出"),
                              QStringLiteral("期末结存")};
    for (int i = 0; i < 4; ++i) {
        // Each group takes two 1134-twip columns. For i = 0 it starts at 2268, with 数量 there and
        // 金额 at 3402; for i = 3 it starts at 9072 and ends at 11340.
        const int left = 2268 + i * 2268;
        page.label(left, 917, 2271, 300, groups[i]);
        page.label(left, 1217, 1137, 300, QStringLiteral("数量"));
        page.label(left + 1134, 1217, 1137, 300, QStringLiteral("金额"));
    }
    // The heads as a ruled table: the group heads over their two columns.
    page.hline(0, 917, kWidth);
    // This rule splits only the figure columns into the group row and the 数量/金额 row, from 2268 to
    // the right edge.
    page.hline(2268, 1217, kWidth - 2268);
    page.hline(0, 1517, kWidth);
    // Full-height rules bound the name, the unit and each group; the short rules from 1217 split
    // each group into its two columns.
    for (int x : {0, 1701, 2268, 4536, 6804, 9072, kWidth})
        page.vline(x, 917, 600);
    for (int x : {3402, 5670, 7938, 10206})
        page.vline(x, 1217, 300);

    // The eleven column edges of a detail line. Edge i + 2 is the left of figure i, so 期初数量 starts
    // at 2268 and the last figure at 10206.
    const int columns[] = {0, 1701, 2268, 3402, 4536, 5670, 6804, 7938, 9072, 10206, kWidth};
    Section& detail = rp.section(SectionKind::Detail).setHeight(303);
    // The name is inset on both sides so its text stays clear of the rule at 1701.
    detail.field(kInset, 50, 1695 - 2 * kInset, 220, QStringLiteral("品名规格")).setAlign(Align::Left);
    detail.field(1701, 50, 567, 220, QStringLiteral("计量单位"));
    // These names must match the columns of the command's rows, and the report footer sums the
    // same eight names.
    const QString figures[] = {QStringLiteral("期初数量"), QStringLiteral("期初金额"), QStringLiteral("收入数量"),
                               QStringLiteral("收入金额"), QStringLiteral("发出数量"), QStringLiteral("发出金额"),
                               QStringLiteral("期未数量"), QStringLiteral("期未金额")};
    for (int i = 0; i < 8; ++i)
        detail.field(columns[i + 2] + kInset, 50, 1134 - 2 * kInset, 220, figures[i])
            .setFormat(kFigures)
            .setAlign(Align::Right);
    for (int x : columns)
        detail.vline(x, 0, 303);
    detail.hline(0, 303, kWidth);

    report::pageNumbers(rp.section(SectionKind::PageFooter).setHeight(255), {7937, 8505, 9071, 9638, 10205, 10772});

    Section& total = rp.section(SectionKind::ReportFooter).setHeight(303);
    total.label(0, 50, 2271, 220, QStringLiteral("合计："));
    // Each sum sits under its figure column with the same inset and width as the detail fields.
    const int sums[] = {2268, 3402, 4535, 5669, 6803, 7937, 9071, 10205};
    for (int i = 0; i < 8; ++i)
        total.sum(sums[i] + kInset, 50, 1134 - 2 * kInset, 220, figures[i]).setFormat(kFigures).setAlign(Align::Right);
    // The total row has one rule fewer than the detail, because 合计： spans both name and unit, from
    // 0 to 2268.
    report::ruleAsTableRow(total, kWidth, {0, 2268, 3402, 4536, 5670, 6804, 7938, 9072, 10206, kWidth});
    return rp;
}

Layout RP库存明细表()
{
    // Narrower than kWidth; the ledger's columns end at 10772.
    constexpr int width = 10772;
    Layout rp(QStringLiteral("RP库存明细表"), QStringLiteral("库存明细表"), report::Source::DE2,
              QStringLiteral("库存明细表_分组"), width);

    // The titles sit in the report header and the dates in the page header.
    Section& head = rp.section(SectionKind::ReportHeader).setHeight(750);
    head.label(0, 0, width, 345, QStringLiteral("库存明细表"), QStringLiteral("Label1")).points(15.75).bold();
    head.label(0, 350, width, 300, QStringLiteral("库存明细表"), QStringLiteral("Label24")).points(12).bold();

    Section& page = rp.section(SectionKind::PageHeader).setHeight(255);
    page.label(0, 50, 1134, 200, QStringLiteral("起始日期"), QStringLiteral("Label14"));
    page.label(1134, 50, 1701, 200, QString(), QStringLiteral("Label2")).setAlign(Align::Left);
    page.label(2835, 50, 1134, 200, QStringLiteral("终止日期"), QStringLiteral("Label15"));
    page.label(3969, 50, 1701, 200, QString(), QStringLiteral("Label3")).setAlign(Align::Left);

    // Each goods group opens with a 600-twip head: the code, name and unit line at 50 and the
    // seven captions at 350.
    Section& group = rp.section(SectionKind::GroupHeader).setHeight(600);
    group.label(0, 50, 1134, 200, QStringLiteral("货品编码："), QStringLiteral("Label4")).setAlign(Align::Right);
    group.field(1134, 50, 2835, 200, QStringLiteral("货品编码"), QStringLiteral("Text1")).setAlign(Align::Left);
    group.label(3969, 50, 1134, 200, QStringLiteral("品名规格："), QStringLiteral("Label5")).setAlign(Align::Right);
    group.field(5103, 50, 3402, 200, QStringLiteral("品名规格"), QStringLiteral("Text2")).setAlign(Align::Left);
    group.label(8505, 50, 1134, 200, QStringLiteral("计量单位："), QStringLiteral("Label6")).setAlign(Align::Right);
    group.field(9639, 50, 1134, 200, QStringLiteral("单位"), QStringLiteral("Text3")).setAlign(Align::Left);
    // Captions are named Label7 to Label13 in this order, from Label%1 with 7 + i.
    const struct {
        int left, width;
        const char16_t* caption;
    } captions[] = {{0, 1140, u"业务类型"}, {1134, 1695, u"开单日期"}, {2835, 2265, u"单号"}, {5103, 2265, u"对方单位"},
                    {7371, 1140, u"单价"},  {8505, 1140, u"数量"},     {9638, 1125, u"金额"}};
    for (int i = 0; i < 7; ++i)
        group.label(captions[i].left, 350, captions[i].width, 200, QString::fromUtf16(captions[i].caption),
                    QStringLiteral("Label%1").arg(7 + i));
    // The head as the top of a table: the goods line, then the captions in
    // their columns.
    group.hline(0, 0, width);
    group.hline(0, 300, width);
    group.hline(0, 567, width);
    // The goods line is bounded only at the outer edges; the column rules run in the caption row
    // only, from 300 to 567.
    for (int x : {0, width})
        group.vline(x, 0, 567);
    for (int x : {1134, 2835, 5102, 7370, 8504, 9638})
        group.vline(x, 300, 267);

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    // For each field: its position, its width, the row's column name, its alignment and an
    // optional format. A null format leaves the value unformatted, as for 数量. The fields are named
    // Text4 to Text10.
    const struct {
        int left, width;
        const char16_t* field;
        Align align;
        const QString* format;
    } fields[] = {{0, 1134, u"业务类型", Align::Center, nullptr}, {1134, 1701, u"开单日期", Align::Center, nullptr},
                  {2835, 2268, u"单号", Align::Left, nullptr},    {5103, 2268, u"对方单位", Align::Left, nullptr},
                  {7371, 1134, u"单价", Align::Right, &kPrice},   {8505, 1134, u"数量", Align::Right, nullptr},
                  {9639, 1134, u"金额", Align::Right, &kPrice}};
    for (int i = 0; i < 7; ++i) {
        report::Control& f = detail.field(fields[i].left + kInset, 50, fields[i].width - 2 * kInset, 200,
                                          QString::fromUtf16(fields[i].field), QStringLiteral("Text%1").arg(4 + i));
        f.setAlign(fields[i].align);
        if (fields[i].format)
            f.setFormat(*fields[i].format);
    }
    // The detail's rules use the same edges as the caption row, so the columns carry on down the
    // page from the head.
    report::ruleAsTableRow(detail, width, {0, 1134, 2835, 5102, 7370, 8504, 9638, width});

    report::pageNumbers(rp.section(SectionKind::PageFooter).setHeight(255), {7370, 7938, 8504, 9071, 9638, 10205});
    return rp;
}

Layout RP三栏明细表()
{
    Layout rp(QStringLiteral("RP三栏明细表"), QStringLiteral("库存明细表"), report::Source::DE2,
              QStringLiteral("三栏明细表_分组"), kWidth);

    // The dates come first, above the titles: Label20 至 Label21 at the top, then the company name
    // at 250 and the title at 600.
    Section& page = rp.section(SectionKind::PageHeader).setHeight(1005);
    page.label(567, 0, 1125, 240, QString(), QStringLiteral("Label20"));
    page.label(1701, 0, 570, 240, QStringLiteral("至"), QStringLiteral("Label23"));
    page.label(2268, 0, 1125, 240, QString(), QStringLiteral("Label21"));
    page.label(0, 250, kWidth, 345, QStringLiteral("库存明细表"), QStringLiteral("Label1")).points(15.75).bold();
    page.label(0, 600, kWidth, 300, QStringLiteral("库存明细表"), QStringLiteral("Label29")).points(12).bold();

    Section& group = rp.section(SectionKind::GroupHeader).setHeight(900);
    group.label(0, 50, 1134, 240, QStringLiteral("货品编码:")).setAlign(Align::Right);
    group.field(1134, 50, 1440, 240, QStringLiteral("货品编码")).setAlign(Align::Left);
    group.label(3095, 50, 1296, 240, QStringLiteral("品名规格:")).setAlign(Align::Right);
    group.field(4535, 50, 1440, 240, QStringLiteral("品名规格")).setAlign(Align::Left);
    group.label(6498, 50, 1290, 240, QStringLiteral("单位:")).setAlign(Align::Right);
    group.field(7938, 50, 1440, 240, QStringLiteral("单位")).setAlign(Align::Left);
    group.label(0, 450, 1701, 240, QStringLiteral("单号"));
    group.label(1701, 450, 2835, 240, QStringLiteral("摘要"));
    const int groupLefts[] = {4536, 6804, 9072};
    const QString groups[] = {QStringLiteral("收入"), QStringLiteral("发出"), QStringLiteral("结存")};
    for (int i = 0; i < 3; ++i) {
        // Every group but the first moves its subcaptions one twip left, giving lefts of 4536,
        // 6803 and 9071, to meet the rules at 6803 and 9071. Each group is 单价 567, 数量 567 and 金额
        // 1134, which is 2268 in all.
        const int left = groupLefts[i] - (i == 0 ? 0 : 1);
        group.label(groupLefts[i], 350, 2277, 240, groups[i]);
        group.label(left, 650, 567, 240, QStringLiteral("单价"));
        group.label(left + 567, 650, 567, 240, QStringLiteral("数量"));
        group.label(left + 1134, 650, 1134, 240, QStringLiteral("金额"));
    }
    group.hline(0, 0, kWidth);
    group.hline(0, 300, kWidth);
    // Only the figure groups are split at 600 into a group row and a caption row; 单号 and 摘要 span
    // 300 to 900.
    group.hline(4535, 600, kWidth - 4535);
    group.hline(0, 900, kWidth);
    for (int x : {0, 1701, 4535, 6803, 9071, 11339})
        group.vline(x, 300, 600);
    for (int x : {5102, 5669, 7370, 7937, 9638, 10205})
        group.vline(x, 600, 300);
    for (int x : {0, 11339})
        group.vline(x, 0, 300);

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    detail.field(kInset, 50, 1701 - 2 * kInset, 200, QStringLiteral("单号")).setAlign(Align::Left);
    detail.field(1701 + kInset, 50, 2834 - 2 * kInset, 200, QStringLiteral("摘要")).setAlign(Align::Left);
    const QString columns[] = {QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额")};
    const QString prefixes[] = {QStringLiteral("收入"), QStringLiteral("发出"), QStringLiteral("结存")};
    const int lefts[] = {4535, 6803, 9071};
    for (int i = 0; i < 3; ++i) {
        // The 结存 amount is 1125 wide, so the last column ends at 9071 + 567 + 567 + 1125 = 11330,
        // inside kWidth.
        const int widths[] = {567, 567, i == 2 ? 1125 : 1134};
        int left = lefts[i];
        for (int c = 0; c < 3; ++c) {
            // Fields are inset by 15 twips (kInset / 3) and narrowed by 45 in all. The field name
            // joins prefix and caption, for example 收入单价 or 结存数量.
            report::Control& f = detail.field(left + kInset / 3, 50, widths[c] - kInset, 200, prefixes[i] + columns[c]);
            f.setAlign(Align::Right);
            // Unit prices and amounts in money's form; quantities as they are.
            if (c != 1)
                f.setFormat(kFigures);
            left += widths[c];
        }
    }
    detail.hline(0, 300, kWidth);
    for (int x : {0, 1701, 4535, 5103, 5670, 6804, 7371, 7938, 9072, 9639, 10206, kWidth})
        detail.vline(x, 0, 300);

    // "共 m 页 第 n 页", the numbers in wide boxes.
    Section& foot = rp.section(SectionKind::PageFooter).setHeight(240);
    foot.label(5669, 0, 570, 240, QStringLiteral("共")).setAlign(Align::Right);
    // Going by the text's order, %P fills m, the page count, and %p fills n, the page number.
    foot.label(6235, 0, 1125, 240, QStringLiteral("%P"));
    foot.label(7370, 0, 585, 240, QStringLiteral("页")).setAlign(Align::Left);
    foot.label(9071, 0, 570, 240, QStringLiteral("第")).setAlign(Align::Right);
    foot.label(9637, 0, 1125, 240, QStringLiteral("%p"));
    foot.label(10772, 0, 567, 240, QStringLiteral("页")).setAlign(Align::Left);
    return rp;
}

} // namespace vrmx::stock
