/*
 * Builds the print layouts for the goods list and the trading-partner list, each from a fixed set
 * of sections. Each function creates a Layout bound to a DE1 command, fills its report header,
 * group header, detail, group footer and page footer sections with positioned labels, data fields,
 * sums and rules, and returns it. The two layouts share only the title's point size. Positions and
 * sizes are absolute numbers in the layout's own units, so moving one item does not move any
 * other.
 */
#include "masterdata/report/MasterDataLayouts.h"

namespace vrmx::masterdata {

using report::Align;
using report::Layout;
using report::pageNumbers;
using report::ruleAsTableRow;
using report::Section;
using report::SectionKind;

namespace {

// The report title's point size, used by the report header of both layouts.
constexpr double kTitlePoints = 21.75;

} // namespace

Layout RP货品清单()
{
    constexpr int kWidth = 11339;
    // The arguments are the layout's name, the preview caption, the data source, the DE1 command
    // whose rows are grouped, and the full width that the rules below span.
    Layout rp(QStringLiteral("RP货品清单"), QStringLiteral("货品清单"), report::Source::DE1,
              QStringLiteral("货品类别分组"), kWidth);

    // A single bold title label that spans the page width and the whole header height.
    rp.section(SectionKind::ReportHeader).setHeight(570)
        .label(0, 0, 11337, 570, QStringLiteral("货品清单")).points(kTitlePoints).bold();

    // The column captions. They line up with the detail fields below, but two of them name their
    // column differently: "库存量" heads 总库存量, and "总金额" heads 库存总金额.
    Section& page = rp.section(SectionKind::PageHeader).setHeight(300);
    page.label(0, 50, 1701, 200, QStringLiteral("货品编码"));
    page.label(1701, 50, 3969, 200, QStringLiteral("品名规格"));
    page.label(5670, 50, 1140, 200, QStringLiteral("货品类别"));
    page.label(6804, 50, 1128, 200, QStringLiteral("计量单位"));
    page.label(7938, 50, 1128, 200, QStringLiteral("库存均价"));
    page.label(9072, 50, 1128, 200, QStringLiteral("库存量"));
    page.label(10206, 50, 1128, 200, QStringLiteral("总金额"));
    // Vertical rules at these x positions draw the page header as one row of table cells. The
    // detail row repeats the same edges, so the captions and the values share one grid.
    ruleAsTableRow(page, kWidth, {0, 1701, 5670, 6803, 7937, 9071, 10205, kWidth});

    Section& head = rp.section(SectionKind::GroupHeader).setHeight(300);
    head.label(567, 50, 1695, 200, QStringLiteral("货品类别："));
    head.field(2268, 50, 1701, 200, QStringLiteral("货品类别"));
    // With only the two outer edges, the group header is ruled as a single full-width cell.
    ruleAsTableRow(head, kWidth, {0, kWidth});

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    detail.field(0, 50, 1701, 200, QStringLiteral("货品编码"));
    detail.field(1701, 50, 3969, 200, QStringLiteral("品名规格"));
    detail.field(5670, 50, 1134, 200, QStringLiteral("货品类别"));
    detail.field(6804, 50, 1128, 200, QStringLiteral("计量单位"));
    // The price is shown with two decimals. The stock column uses "#,##0.00", which also groups
    // thousands.
    detail.field(7938, 50, 1128, 200, QStringLiteral("库存均价")).setFormat(QStringLiteral("0.00"));
    detail.field(9071, 50, 1128, 200, QStringLiteral("总库存量")).setFormat(QStringLiteral("#,##0.00"));
    detail.field(10205, 50, 1128, 200, QStringLiteral("库存总金额")).setFormat(QStringLiteral("0.00"));
    ruleAsTableRow(detail, kWidth, {0, 1701, 5670, 6803, 7937, 9071, 10205, kWidth});

    Section& foot = rp.section(SectionKind::GroupFooter).setHeight(300);
    foot.label(4535, 50, 1140, 200, QStringLiteral("合计数量："));
    // Each sum is taken over one category group only, because it sits in the group footer. The
    // amount sum is printed with a "￥" prefix.
    foot.sum(5669, 50, 2007, 200, QStringLiteral("总库存量")).setFormat(QStringLiteral("#,##0.00"));
    foot.label(7937, 50, 1140, 200, QStringLiteral("合计金额："));
    foot.sum(9071, 50, 2007, 200, QStringLiteral("库存总金额")).setFormat(QStringLiteral("\"￥\"#,##0.00"));
    ruleAsTableRow(foot, kWidth, {0, kWidth});

    Section& pageFoot = rp.section(SectionKind::PageFooter).setHeight(255);
    // The page-number text is placed at these six left positions, all inside the 11339 width.
    pageNumbers(pageFoot, {4535, 5103, 5669, 6236, 6803, 7370});
    return rp;
}

Layout RP来往单位()
{
    // A narrower page than the goods list, so the rules and the page numbers use smaller
    // positions.
    constexpr int kWidth = 7370;
    Layout rp(QStringLiteral("RP来往单位"), QStringLiteral("来往单位资料"), report::Source::DE1,
              QStringLiteral("CMB来往单位_分组"), kWidth);

    rp.section(SectionKind::ReportHeader).setHeight(570)
        .label(0, 0, kWidth, 570, QStringLiteral("来往单位资料")).points(kTitlePoints).bold();

    Section& head = rp.section(SectionKind::GroupHeader).setHeight(570);
    head.label(0, 100, 1140, 300, QStringLiteral("单位类别：")).setAlign(Align::Left);
    head.field(1134, 100, 1695, 300, QStringLiteral("单位类别")).setAlign(Align::Left);
    // This rule at 567 lies along the bottom of the 570-high group header, under the category
    // line.
    head.hline(0, 567, kWidth);

    // A card per partner: pairs of caption and value, row by row.
    struct Pair {
        // One entry places a caption and its value on the same row. top is the row's y, left and
        // width belong to the caption, fieldLeft and fieldWidth to the value, and field is the
        // bound column.
        int top, left, width;
        const char16_t* caption;
        int fieldLeft, fieldWidth;
        const char16_t* field;
    };
    // The rows step down by 567 (567, 1134, 1701, 2268, 2835), and every label and field is 300
    // high. The last row therefore ends at 3135, inside the 3405-high detail section.
    static const Pair cards[] = {
        {567, 0, 1125, u"单位名称：", 1134, 3968, u"单位名称"},
        {567, 5103, 1134, u"联系人：", 6237, 1134, u"联系人"},
        {1134, 0, 1140, u"电话：", 1134, 1134, u"电话"},
        {1134, 2268, 1134, u"手机：", 3402, 1701, u"手机号码 "},
        {1134, 5103, 1134, u"传呼机：", 6237, 1134, u"传呼机"},
        {1701, 0, 1134, u"传真：", 1134, 1134, u"传真"},
        {1701, 2268, 1134, u"邮编：", 3402, 1134, u"邮编"},
        {1701, 4536, 1134, u"地址：", 5669, 1707, u"地址"},
        {2268, 0, 1134, u"开户银行：", 1134, 1134, u"开户银行"},
        {2268, 2268, 1134, u"银行帐号：", 3402, 1701, u"银行帐号"},
        {2268, 5103, 1134, u"纳税号：", 6237, 1134, u"纳税号"},
        {2835, 0, 1134, u"E-mail：", 1134, 2268, u"Email"},
        {2835, 3402, 1134, u"网址：", 4536, 2835, u"网址"},
    };
    Section& detail = rp.section(SectionKind::Detail).setHeight(3405);
    // Together with the rule at 3402, this frames each partner's card above and below.
    detail.hline(0, 0, kWidth);
    for (const Pair& p : cards) {
        detail.label(p.left, p.top, p.width, 300, QString::fromUtf16(p.caption)).setAlign(Align::Left);
        detail.field(p.fieldLeft, p.top, p.fieldWidth, 300, QString::fromUtf16(p.field)).setAlign(Align::Left);
    }
    detail.hline(0, 3402, kWidth);

    Section& pageFoot = rp.section(SectionKind::PageFooter).setHeight(255);
    // Six positions scaled to the 7370 width, all inside it.
    pageNumbers(pageFoot, {3968, 4536, 5102, 5669, 6236, 6803});
    return rp;
}

} // namespace vrmx::masterdata
