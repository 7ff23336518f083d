/*
 * Builds four fixed print layouts, one per function, each returned by value. Each function creates
 * a Layout with its name, preview caption, data source, command and page width, then fills its
 * sections top down: a title, a row of dates, page numbers and column captions, a detail row bound
 * to query columns, and totals. Within a section the controls are numbered in the order they are
 * created, so the control numbers named in the header's notes hold only while the order of calls
 * stays as it is.
 */
#include "reports/report/PartnerLayouts.h"

#include "reports/report/LayoutParts.h"

#include <initializer_list>

namespace vrmx::reports {

using namespace layout;
using report::Align;
using report::Layout;
using report::Section;
using report::SectionKind;

Layout RP单位汇总表()
{
    // The right-hand rules stand at kRight, 4 inside the width; the columns split at 3402, so the
    // amount column runs from 3402 to 7937.
    constexpr int kWidth = 7941;
    constexpr int kRight = 7937;
    Layout rp(QStringLiteral("RP单位汇总表"), QStringLiteral("单位汇总表"), report::Source::DE2,
        QStringLiteral("单位汇总表"), kWidth);

    Section& head = rp.section(1).setHeight(705);
    // Controls 1 and 2 of this section: the notes give the first the company name and the second
    // the title, so both start with the same text.
    title(head, 0, kWidth, 350, QStringLiteral("单位汇总表"), 15);
    title(head, 350, kWidth, 350, QStringLiteral("单位汇总表"), 15);

    Section& page = rp.section(2).setHeight(600);
    // The empty left-aligned labels are controls 1 and 2, which take the start and end dates. Each
    // sits right of its caption 起始日期 or 终止日期 created further down, and %p and %P sit inside 第…页
    // and 共…页, so the row reads left to right as dates, then page numbers.
    page.label(1134, 50, 1134, kLine, QString()).setAlign(Align::Left);
    page.label(3402, 50, 1134, kLine, QString()).setAlign(Align::Left);
    page.label(5102, 50, 567, kLine, QStringLiteral("%p"));
    page.label(6803, 50, 567, kLine, QStringLiteral("%P"));
    // The caption row is ruled from y 300 to 600: two horizontal lines and vertical rules at 0,
    // 3402 and kRight, each 300 high.
    page.hline(0, 300, kRight);
    page.hline(0, 600, kRight);
    page.vline(0, 300, 300);
    page.vline(3402, 300, 300);
    page.label(0, 50, 1134, kLine, QStringLiteral("起始日期"));
    page.label(2268, 50, 1134, kLine, QStringLiteral("终止日期"));
    page.label(4535, 50, 567, kLine, QStringLiteral("第"));
    page.label(5669, 50, 567, kLine, QStringLiteral("页"));
    page.label(6236, 50, 567, kLine, QStringLiteral("共"));
    page.label(7370, 50, 567, kLine, QStringLiteral("页"));
    page.vline(kRight, 300, 300);
    // Controls 16 and 17 by creation order, the column captions; their widths 3405 and 4539 add up
    // to the full width 7941.
    page.label(0, 350, 3405, kLine, QStringLiteral("单位名称"));
    page.label(3402, 350, 4539, kLine, QStringLiteral("金额"));

    Section& detail = rp.section(3).setHeight(300);
    // Bound to the query columns 金额 and 单位名称; the amount takes the currency format.
    detail.field(3402, 50, 4536, kLine, QStringLiteral("金额")).setFormat(kCurrency);
    detail.field(0, 50, 3402, kLine, QStringLiteral("单位名称"));
    ruleRow(detail, kRight, {0, 3402, kRight});

    // Section 4 stays empty at height zero here.
    rp.section(4).setHeight(0);

    Section& foot = rp.section(5).setHeight(300);
    foot.label(0, 50, 3401, kLine, QStringLiteral("合计"));
    // The report total of 金额 beside the caption 合计, formatted like the detail amounts.
    foot.sum(3401, 50, 4275, kLine, QStringLiteral("金额")).setFormat(kCurrency);
    ruleRow(foot, kRight, {0, 3402, kRight});
    return rp;
}

Layout RP客户毛利汇总表()
{
    constexpr int kWidth = 10205;
    Layout rp(QStringLiteral("RP客户毛利汇总表"), QStringLiteral("客户销售毛利汇总表"), report::Source::DE2,
        QStringLiteral("客户毛利汇总表"), kWidth);
    // Column edges shared by the caption rules, the detail rules and the total rules: the name
    // from 0 to 3402, then three columns about 2268 wide for sales, cost and gross profit.
    const std::initializer_list<int> edges {0, 3402, 5670, 7937, kWidth};

    title(rp.section(1).setHeight(405), 0, kWidth, 400, QStringLiteral("客户销售毛利汇总表"), 18);

    Section& page = rp.section(2).setHeight(600);
    // Controls 1 and 2 take the start and end dates, each placed just right of its caption created
    // at 567 or 4536.
    page.label(1701, 50, 1701, kLine, QString()).setAlign(Align::Left);
    page.label(5669, 50, 1701, kLine, QString()).setAlign(Align::Left);
    page.label(0, 350, 3402, kLine, QStringLiteral("单位名称"));
    page.label(3402, 350, 2268, kLine, QStringLiteral("销售金额"));
    page.label(5670, 350, 2268, kLine, QStringLiteral("销售成本"));
    page.label(7938, 350, 2268, kLine, QStringLiteral("销售毛利"));
    page.hline(0, 300, kWidth);
    page.hline(0, 600, kWidth);
    // One vertical rule per column edge through the caption row, from y 300 to 600.
    for (int x : edges)
        page.vline(x, 300, 300);
    page.label(567, 50, 1134, kLine, QStringLiteral("起始日期：")).setAlign(Align::Left);
    page.label(4536, 50, 1134, kLine, QStringLiteral("终止日期：")).setAlign(Align::Left);

    Section& detail = rp.section(3).setHeight(300);
    detail.field(0, 50, 3402, kLine, QStringLiteral("单位名称"));
    detail.field(3402, 50, 2268, kLine, QStringLiteral("销售金额")).setFormat(kCurrency);
    detail.field(5670, 50, 2268, kLine, QStringLiteral("销售成本")).setFormat(kCurrency);
    detail.field(7938, 50, 2268, kLine, QStringLiteral("销售毛利")).setFormat(kCurrency);
    ruleRow(detail, kWidth, edges);

    // Here section 4 carries the page numbers. Its six labels are placed so they read 第 %p 页 共 %P
    // 页 from left to right, at x 6803, 7371, 7937, 8504, 9071 and 9638.
    Section& pageFoot = rp.section(4).setHeight(255);
    pageFoot.label(7371, 50, 570, kLine, QStringLiteral("%p"));
    pageFoot.label(9071, 50, 567, kLine, QStringLiteral("%P"));
    pageFoot.label(8504, 50, 567, kLine, QStringLiteral("共")).setAlign(Align::Right);
    pageFoot.label(9638, 50, 567, kLine, QStringLiteral("页")).setAlign(Align::Left);
    pageFoot.label(7937, 50, 570, kLine, QStringLiteral("页")).setAlign(Align::Left);
    pageFoot.label(6803, 50, 567, kLine, QStringLiteral("第")).setAlign(Align::Right);

    Section& foot = rp.section(5).setHeight(300);
    foot.label(0, 50, 3402, kLine, QStringLiteral("合计"));
    // The sums are created in the order sales, gross profit, cost, which fixes their control
    // numbers, while their x places them as sales, cost, gross profit.
    foot.sum(3402, 50, 2262, kLine, QStringLiteral("销售金额")).setFormat(kCurrency);
    foot.sum(7937, 50, 2262, kLine, QStringLiteral("销售毛利")).setFormat(kCurrency);
    foot.sum(5670, 50, 2262, kLine, QStringLiteral("销售成本")).setFormat(kCurrency);
    ruleRow(foot, kWidth, edges);
    return rp;
}

Layout RP单位明细表()
{
    constexpr int kWidth = 10775;
    constexpr int kRight = 10772;
    // The grouped command of DE1 yields one group per partner. This layout names its seven
    // sections by SectionKind instead of by number.
    Layout rp(QStringLiteral("RP单位明细表"), QStringLiteral("单位明细表"), report::Source::DE1,
        QStringLiteral("单位明细表_分组"), kWidth);

    // The title spans to kRight, 3 short of the width.
    title(rp.section(SectionKind::ReportHeader).setHeight(500), 0, kRight, 450, QStringLiteral("单位明细表"), 18);

    Section& page = rp.section(SectionKind::PageHeader).setHeight(250);
    // The second string of each call is the control's name. Controls 1 and 2 take the dates; the
    // rest repeat the 单位汇总表 date and page row without its rules.
    page.label(1134, 50, 1134, kLine, QString(), QStringLiteral("Label2"));
    page.label(3402, 50, 1134, kLine, QString(), QStringLiteral("Label3"));
    page.label(5102, 50, 567, kLine, QStringLiteral("%p"), QStringLiteral("Label4"));
    page.label(6803, 50, 567, kLine, QStringLiteral("%P"), QStringLiteral("Label5"));
    page.label(0, 50, 1134, kLine, QStringLiteral("起始日期"), QStringLiteral("Label9"));
    page.label(2268, 50, 1134, kLine, QStringLiteral("终止日期"), QStringLiteral("Label10"));
    page.label(4535, 50, 567, kLine, QStringLiteral("第"), QStringLiteral("Label11"));
    page.label(5669, 50, 567, kLine, QStringLiteral("页"), QStringLiteral("Label12"));
    page.label(6236, 50, 567, kLine, QStringLiteral("共"), QStringLiteral("Label13"));
    page.label(7370, 50, 567, kLine, QStringLiteral("页"), QStringLiteral("Label14"));

    Section& group = rp.section(SectionKind::GroupHeader).setHeight(600);
    const struct {
        int left, width;
        const char16_t* caption;
    } heads[] = {{0, 1134, u"业务类型"}, {1134, 1134, u"开单日期"}, {2268, 1701, u"单号"}, {3969, 2268, u"品名规格"},
        {6237, 567, u"单位"}, {6804, 1134, u"单价"}, {7938, 1134, u"数量"}, {9072, 1701, u"金额"}};
    for (const auto& h : heads)
        group.label(h.left, 350, h.width, kLine, QString::fromUtf16(h.caption)).bold();
    // Rules round the caption row: lines at y 300 and 600 and one vertical rule per column edge,
    // which makes controls 9 to 19.
    group.hline(0, 300, kRight);
    group.hline(0, 600, kRight);
    for (int x : {0, 1134, 2268, 3969, 6236, 6803, 7937, 9071, kRight})
        group.vline(x, 300, 300);
    // Control 20 shows the partner from the query column 对方单位. Control 21, the caption 单位名称：, is
    // the one the notes name as taking the partner caption.
    group.field(1134, 50, 4545, kLine, QStringLiteral("对方单位"), QStringLiteral("Text1"))
        .setAlign(Align::Left)
        .bold();
    group.label(0, 50, 1701, kLine, QStringLiteral("单位名称："), QStringLiteral("Label6"))
        .setAlign(Align::Left)
        .bold();

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    // Eight bound fields: controls 6 and 8, 单价 and 金额, take the currency format and 7, 数量, the
    // quantity format. 日期 and 计量单位 are bound to columns named differently from the captions 开单日期
    // and 单位.
    detail.field(0, 50, 1134, kLine, QStringLiteral("业务类型"), QStringLiteral("Text2"));
    detail.field(1134, 50, 1134, kLine, QStringLiteral("日期"), QStringLiteral("Text3"));
    detail.field(2268, 50, 1707, kLine, QStringLiteral("单号"), QStringLiteral("Text4"));
    detail.field(3969, 50, 2268, kLine, QStringLiteral("品名规格"), QStringLiteral("Text5"));
    detail.field(6236, 50, 573, kLine, QStringLiteral("计量单位"), QStringLiteral("Text6"));
    detail.field(6804, 50, 1134, kLine, QStringLiteral("单价"), QStringLiteral("Text7")).setFormat(kCurrency);
    detail.field(7938, 50, 1134, kLine, QStringLiteral("数量"), QStringLiteral("Text8")).setFormat(kQuantity);
    detail.field(9072, 50, 1701, kLine, QStringLiteral("金额"), QStringLiteral("Text9")).setFormat(kCurrency);
    ruleRow(detail, kRight, {0, 1134, 2268, 3969, 6237, 6803, 7937, 9071, kRight});

    // The group and page footers stay empty at height zero.
    rp.section(SectionKind::GroupFooter).setHeight(0);
    rp.section(SectionKind::PageFooter).setHeight(0);

    Section& foot = rp.section(SectionKind::ReportFooter).setHeight(255);
    // Controls 4 and 5 start as 0 and take the quantity and amount totals, each right of its
    // caption 数量 or 金额; this layout has no sum controls.
    foot.label(0, 50, 3390, kLine, QStringLiteral("合计："), QStringLiteral("Label7")).bold();
    foot.label(3402, 50, 1122, kLine, QStringLiteral("数量"), QStringLiteral("Label22")).bold();
    foot.label(6237, 50, 1122, kLine, QStringLiteral("金额"), QStringLiteral("Label23")).bold();
    foot.label(4536, 50, 1122, kLine, QStringLiteral("0"), QStringLiteral("Label24")).bold();
    foot.label(7371, 50, 1122, kLine, QStringLiteral("0"), QStringLiteral("Label25")).bold();
    return rp;
}

Layout RP销售年报表()
{
    constexpr int kWidth = 8520;
    Layout rp(QStringLiteral("RP销售年报表"), QStringLiteral("销售年报表"), report::Source::DE2,
        QStringLiteral("销售年报表"), kWidth);

    // The title is 8504 wide on an 8520 page; this layout draws no rules.
    title(rp.section(1).setHeight(570), 0, 8504, 450, QStringLiteral("年度销售报表"), 18);

    Section& page = rp.section(2).setHeight(300);
    page.label(0, 0, 1701, kLine, QStringLiteral("月份")).bold();
    page.label(2268, 0, 1701, kLine, QStringLiteral("销售金额")).bold();
    page.label(4536, 0, 1701, kLine, QStringLiteral("销售成本")).bold();
    page.label(6804, 0, 1701, kLine, QStringLiteral("销售毛利")).bold();

    Section& detail = rp.section(3).setHeight(300);
    // The month field starts at 567, inside the 1701-wide caption above it, while the money fields
    // line up with their captions.
    detail.field(567, 0, 1128, kLine, QStringLiteral("月份"), QStringLiteral("Text1"));
    detail.field(2268, 0, 1710, kLine, QStringLiteral("销售金额"), QStringLiteral("Text2")).setFormat(kCurrency);
    detail.field(4536, 0, 1710, kLine, QStringLiteral("销售成本"), QStringLiteral("Text3")).setFormat(kCurrency);
    detail.field(6804, 0, 1710, kLine, QStringLiteral("销售毛利"), QStringLiteral("Text4")).setFormat(kCurrency);

    // Section 4 stays empty.
    rp.section(4).setHeight(0);

    Section& foot = rp.section(5).setHeight(300);
    foot.label(0, 0, 1701, kLine, QStringLiteral("合计：")).bold();
    // Sums over the three money columns, named Function1 to Function3 and formatted as currency.
    foot.sum(2268, 0, 1440, kLine, QStringLiteral("销售金额"), QStringLiteral("Function1")).setFormat(kCurrency);
    foot.sum(4535, 0, 1440, kLine, QStringLiteral("销售成本"), QStringLiteral("Function2")).setFormat(kCurrency);
    foot.sum(6803, 0, 1440, kLine, QStringLiteral("销售毛利"), QStringLiteral("Function3")).setFormat(kCurrency);
    return rp;
}

} // namespace vrmx::reports
