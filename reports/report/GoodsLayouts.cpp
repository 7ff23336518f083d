/*
 * Builds four printout layouts for goods reports, each a sequence of bands holding labels, bound
 * fields, sums and rules at fixed coordinates. Local helpers place captions, detail fields at top
 * 50, a ruled title row in the lower half of a 600-high band, and the six boxes of the page
 * number; LayoutParts adds the rules of a detail row and the title. Each layout keeps one list of
 * column edges for the vertical rules of both its title row and its detail band, so the rules of a
 * column line up from header to rows. Sections are addressed by number in the two summaries and by
 * kind in the two detail layouts.
 */
#include "reports/report/GoodsLayouts.h"

#include "reports/report/LayoutParts.h"

namespace vrmx::reports {

using namespace layout;
using report::Align;
using report::Layout;
using report::Section;
using report::SectionKind;

namespace {

// A fixed text placed by its left edge and width; the caller supplies the top, and the height is
// always one line.
struct Caption {
    int left, width;
    const char16_t* text;
};

// Every caption in the list gets the same top. The bold flag applies to all of them or to none.
void captions(Section& s, int top, std::initializer_list<Caption> list, bool bold = false)
{
    for (const Caption& c : list) {
        report::Control& l = s.label(c.left, top, c.width, kLine, QString::fromUtf16(c.text));
        if (bold)
            l.bold();
    }
}

// A bound field, given by its column name and a display format that is passed to setFormat.
struct Field {
    int left, width;
    const char16_t* column;
    QString format = {};
};

// A detail band's fields at top 50, one per column.
void fields(Section& s, std::initializer_list<Field> list)
{
    // Each field is one line high at top 50; every detail band that uses it is 300 high.
    for (const Field& f : list)
        s.field(f.left, 50, f.width, kLine, QString::fromUtf16(f.column)).setFormat(f.format);
}

// The ruled row of column titles in the lower half of a band (300 to 600):
// rules above and below it, one at each column edge, the titles bold.
void titleRow(Section& s, int width, std::initializer_list<int> edges, std::initializer_list<Caption> titles)
{
    // The two rules frame the titles from 300 to 600, so the band must be 600 high. Every caller
    // sets that height.
    s.hline(0, 300, width);
    s.hline(0, 600, width);
    // Each vertical rule runs 300 down from the upper rule, so it ends at the lower one.
    for (int x : edges)
        s.vline(x, 300, 300);
    captions(s, 350, titles, true);
}

// "第 %p 页 共 %P 页": six boxes (left, width), the words beside the numbers.
void pageNumbers(Section& s, std::initializer_list<std::pair<int, int>> boxes)
{
    // The texts and aligns are taken by position, so at most six boxes may be given; every caller
    // gives exactly six. The words are aligned toward the numbers, and the numbers are centred.
    const char16_t* texts[] = { u"第", u"%p", u"页", u"共", u"%P", u"页" };
    const Align aligns[] = { Align::Right, Align::Center, Align::Left, Align::Right, Align::Center, Align::Left };
    int i = 0;
    for (const auto& [left, width] : boxes) {
        s.label(left, 50, width, kLine, QString::fromUtf16(texts[i])).setAlign(aligns[i]);
        ++i;
    }
}

} // namespace

Layout RP货品汇总表()
{
    // The title, the rules and the page-number boxes all span this one width.
    constexpr int kWidth = 10205;
    Layout rp(QStringLiteral("RP货品汇总表"), QStringLiteral("货品汇总表"), report::Source::DE2,
        QStringLiteral("货品汇总表"), kWidth);
    // Six edges bound five columns: code, name, unit, quantity and amount.
    const std::initializer_list<int> edges { 0, 1701, 3969, 5102, 7370, kWidth };

    // Section 1 is 405 high and holds a 400-high title in 18 points.
    title(rp.section(1).setHeight(405), 0, kWidth, 400, QStringLiteral("货品汇总表"), 18, QStringLiteral("Label19"));

    Section& page = rp.section(2).setHeight(600);
    // The two blank named labels sit right after the date captions, which are each 1134 wide, at 0
    // and at 2268.
    page.label(1134, 50, 1134, kLine, QString(), QStringLiteral("Label2")).setAlign(Align::Left);
    page.label(3402, 50, 1134, kLine, QString(), QStringLiteral("Label3")).setAlign(Align::Left);
    captions(page, 50, { { 0, 1134, u"起始日期" }, { 2268, 1134, u"终止日期" } });
    // Six boxes 567 wide start at 6803 and end exactly at 10205, the right edge.
    pageNumbers(page, { { 6803, 567 }, { 7370, 567 }, { 7937, 567 }, { 8504, 567 }, { 9071, 567 }, { 9638, 567 } });
    titleRow(page, kWidth, edges,
        { { 0, 1707, u"货品编码" }, { 1701, 2274, u"品名规格" }, { 3969, 1140, u"计量单位" }, { 5103, 2274, u"数量" },
            { 7371, 2841, u"金额" } });

    // ruleRow reads this height of 300: it draws the foot rule at 300 and a vertical rule at every
    // edge, closing each cell.
    Section& detail = rp.section(3).setHeight(300);
    fields(detail,
        { { 0, 1701, u"货品编码" }, { 1701, 2262, u"品名规格" }, { 3969, 1134, u"计量单位" },
            { 5103, 2262, u"数量", kQuantity }, { 7370, 2841, u"金额", kCurrency } });
    ruleRow(detail, kWidth, edges);

    // Section 4 has zero height, so it prints nothing.
    rp.section(4).setHeight(0);

    Section& foot = rp.section(5).setHeight(255);
    captions(foot, 50, { { 2835, 1134, u"合计：" }, { 3969, 567, u"数量" } }, true);
    // The quantity sum starts right after its 567-wide caption at 3969. Both sums are bold and use
    // the same format as their detail columns.
    foot.sum(4535, 50, 2007, kLine, QStringLiteral("数量")).setFormat(kQuantity).bold();
    captions(foot, 50, { { 6804, 567, u"金额" } }, true);
    foot.sum(7370, 50, 2574, kLine, QStringLiteral("金额")).setFormat(kCurrency).bold();
    return rp;
}

Layout RP货品明细表()
{
    // The layout is 10206 wide, but every rule, box and title ends at 10205.
    constexpr int kWidth = 10206;
    constexpr int kRight = 10205;
    Layout rp(QStringLiteral("RP货品明细表"), QStringLiteral("货品明细表"), report::Source::DE1,
        QStringLiteral("货品明细表_分组"), kWidth);
    const std::initializer_list<int> edges { 0, 1134, 2268, 4535, 6236, 7937, kRight };

    title(rp.section(SectionKind::ReportHeader).setHeight(405), 0, kRight, 400, QStringLiteral("货品明细表"), 18,
        QStringLiteral("Label1"));

    // This page header holds only the dates and page numbers; the column titles sit in the group
    // header, so they repeat for each goods item.
    Section& page = rp.section(SectionKind::PageHeader).setHeight(255);
    page.label(1134, 50, 1134, kLine, QString(), QStringLiteral("Label2")).setAlign(Align::Left);
    page.label(3402, 50, 1134, kLine, QString(), QStringLiteral("Label3")).setAlign(Align::Left);
    captions(page, 50, { { 0, 1134, u"起始日期" }, { 2268, 1134, u"终止日期" } });
    pageNumbers(page, { { 4535, 567 }, { 5102, 567 }, { 5669, 567 }, { 6236, 567 }, { 6803, 567 }, { 7370, 567 } });

    // Control 26 is the counterpart's column title, which each print sets.
    Section& group = rp.section(SectionKind::GroupHeader).setHeight(600);
    // A frame around the whole 600-high group header, drawn in addition to the title row's rules.
    group.shape(0, 0, kRight, 600);
    group.label(0, 50, 1134, kLine, QStringLiteral("货品编码：")).setAlign(Align::Left).bold();
    group.field(1134, 50, 1701, kLine, QStringLiteral("货品编码")).setAlign(Align::Left);
    group.label(2835, 50, 1137, kLine, QStringLiteral("品名规格：")).setAlign(Align::Left).bold();
    group.field(3969, 50, 3966, kLine, QStringLiteral("品名规格")).setAlign(Align::Left);
    group.label(8504, 50, 1137, kLine, QStringLiteral("计量单位：")).setAlign(Align::Left).bold();
    group.field(9639, 50, 564, kLine, QStringLiteral("计量单位")).setAlign(Align::Left);
    // The title row's top rule, one piece per column.
    const int cuts[] = { 0, 1134, 2268, 4535, 6236, 7937, kRight };
    // Each piece runs from one cut to the next, six pieces in all, so they meet at the column
    // edges.
    for (int i = 0; i + 1 < int(std::size(cuts)); ++i)
        group.hline(cuts[i], 300, cuts[i + 1] - cuts[i]);
    for (int x : edges)
        group.vline(x, 300, 300);
    // The counterpart's title is left out of this list and added separately below as a named
    // label.
    captions(group, 350,
        { { 0, 1134, u"业务类型" }, { 1134, 1134, u"开单日期" }, { 4536, 1701, u"单价" }, { 6237, 1701, u"数量" },
            { 7938, 2268, u"金额" } },
        true);
    group.label(2268, 350, 2268, kLine, QStringLiteral("对方单位"), QStringLiteral("Label18")).bold();

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    // The price, quantity and amount fields start one unit to the right of their rules, at 4536,
    // 6237 and 7938.
    fields(detail,
        { { 0, 1128, u"业务类型" }, { 1134, 1128, u"日期" }, { 2268, 2262, u"对方单位" },
            { 4536, 1695, u"单价", kCurrency }, { 6237, 1695, u"数量", kQuantity },
            { 7938, 2262, u"金额", kCurrency } });
    ruleRow(detail, kRight, edges);

    rp.section(SectionKind::GroupFooter).setHeight(0);
    rp.section(SectionKind::PageFooter).setHeight(0);

    // The footer has no sum controls. Its quantity and amount cells are named labels with the text
    // 0, so this layout computes no totals itself.
    Section& foot = rp.section(SectionKind::ReportFooter).setHeight(300);
    foot.label(0, 50, 6237, kLine, QStringLiteral("合计：")).bold();
    // Vertical rules at 0, 6236, 7937 and 10205 close the label, quantity and amount cells, and
    // the rule at 300 closes the table below.
    foot.vline(0, 0, 300);
    foot.vline(6236, 0, 300);
    foot.label(6237, 50, 1701, kLine, QStringLiteral("0"), QStringLiteral("Label24")).bold();
    foot.label(7937, 50, 2259, kLine, QStringLiteral("0"), QStringLiteral("Label25")).bold();
    foot.vline(7937, 0, 300);
    foot.vline(kRight, 0, 300);
    foot.hline(0, 300, kRight);
    return rp;
}

Layout RP商品毛利汇总表()
{
    constexpr int kWidth = 10205;
    Layout rp(QStringLiteral("RP商品毛利汇总表"), QStringLiteral("商品毛利汇总表"), report::Source::DE2,
        QStringLiteral("商品毛利汇总表"), kWidth);
    // Six columns: code, name, unit, sales amount, sales cost and gross profit.
    const std::initializer_list<int> edges { 0, 1701, 3969, 5102, 6803, 8504, kWidth };

    title(rp.section(1).setHeight(405), 0, kWidth, 400, QStringLiteral("商品销售毛利汇总表"), 18,
        QStringLiteral("Label1"));

    Section& page = rp.section(2).setHeight(600);
    // The blank named labels follow the colon captions at 567 and 3969, each 1134 wide, which end
    // where the labels begin.
    page.label(1701, 50, 1701, kLine, QString(), QStringLiteral("Label3")).setAlign(Align::Left);
    page.label(5102, 50, 1701, kLine, QString(), QStringLiteral("Label4")).setAlign(Align::Left);
    page.label(567, 50, 1134, kLine, QStringLiteral("起始日期："), QStringLiteral("Label11")).setAlign(Align::Left);
    page.label(3969, 50, 1134, kLine, QStringLiteral("终止日期："), QStringLiteral("Label12")).setAlign(Align::Left);
    titleRow(page, kWidth, edges,
        { { 0, 1695, u"货品编码" }, { 1701, 2268, u"品名规格" }, { 3969, 1134, u"单位" }, { 5103, 1701, u"销售金额" },
            { 6804, 1701, u"销售成本" }, { 8505, 1701, u"销售毛利" } });

    Section& detail = rp.section(3).setHeight(300);
    // The three money columns use kQuantity, which groups digits but adds no currency sign.
    fields(detail,
        { { 0, 1701, u"货品编码" }, { 1701, 2268, u"品名规格" }, { 3969, 1134, u"单位" },
            { 5103, 1701, u"销售金额", kQuantity }, { 6804, 1701, u"销售成本", kQuantity },
            { 8505, 1701, u"销售毛利", kQuantity } });
    ruleRow(detail, kWidth, edges);

    // In this layout, section 4 carries the page numbers and is 255 high.
    pageNumbers(rp.section(4).setHeight(255),
        { { 6803, 567 }, { 7371, 570 }, { 7937, 570 }, { 8504, 567 }, { 9071, 567 }, { 9638, 567 } });

    Section& foot = rp.section(5).setHeight(300);
    foot.label(0, 50, 5102, kLine, QStringLiteral("合计：")).bold();
    // Each sum sits in the column of the field it adds up and uses the same format.
    foot.sum(5102, 50, 1701, kLine, QStringLiteral("销售金额")).setFormat(kQuantity).bold();
    foot.sum(6803, 50, 1701, kLine, QStringLiteral("销售成本")).setFormat(kQuantity).bold();
    foot.sum(8504, 50, 1701, kLine, QStringLiteral("销售毛利")).setFormat(kQuantity).bold();
    // The foot uses its own edges, with none at 1701 or 3969, so the 合计 label spans the first
    // three columns as one cell.
    ruleRow(foot, kWidth, { 0, 5102, 6803, 8504, kWidth });
    return rp;
}

Layout RP商品销售毛利明细表()
{
    // The layout is 10209 wide, while its rules and frame stop at 10205.
    constexpr int kWidth = 10209;
    constexpr int kRight = 10205;
    Layout rp(QStringLiteral("RP商品销售毛利明细表"), QStringLiteral("商品销售毛利明细表"), report::Source::DE1,
        QStringLiteral("商品销售毛利明细表_分组"), kWidth);
    // Nine edges bound eight columns, one for each title below.
    const std::initializer_list<int> edges { 0, 1134, 2268, 3969, 5102, 6236, 7370, 9071, kRight };

    // The report header is 570 high and holds a 450-high title.
    title(rp.section(SectionKind::ReportHeader).setHeight(570), 0, kWidth, 450, QStringLiteral("商品销售毛利明细表"),
        18, QStringLiteral("Label14"));

    Section& page = rp.section(SectionKind::PageHeader).setHeight(255);
    page.label(2268, 50, 1134, kLine, QString(), QStringLiteral("Label3")).setAlign(Align::Left);
    page.label(6236, 50, 1134, kLine, QString(), QStringLiteral("Label4")).setAlign(Align::Left);
    // The date captions are right aligned, so their colons end just before the blank labels at
    // 2268 and 6236.
    page.label(567, 50, 1695, kLine, QStringLiteral("起始日期：")).setAlign(Align::Right);
    page.label(4536, 50, 1695, kLine, QStringLiteral("终止日期：")).setAlign(Align::Right);

    Section& group = rp.section(SectionKind::GroupHeader).setHeight(600);
    group.shape(0, 0, kRight, 600);
    group.label(567, 50, 1134, kLine, QStringLiteral("品名编码：")).setAlign(Align::Left).bold();
    group.field(1701, 50, 1701, kLine, QStringLiteral("货品编码")).setAlign(Align::Left);
    group.label(3969, 50, 1134, kLine, QStringLiteral("品名规格：")).setAlign(Align::Left).bold();
    group.field(5103, 50, 2835, kLine, QStringLiteral("品名规格")).setAlign(Align::Left);
    titleRow(group, kRight, edges,
        { { 0, 1134, u"业务类型" }, { 1134, 1134, u"日期" }, { 2268, 1701, u"对方单位" }, { 3969, 1134, u"数量" },
            { 5103, 1134, u"售价" }, { 6237, 1134, u"成本价" }, { 7371, 1701, u"销售金额" },
            { 9072, 1134, u"销售成本" } });

    // Prices and amounts use the plain "0.00" format; quantity uses kQuantity.
    const QString money = QStringLiteral("0.00");
    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    // Two fields are bound to columns other than their titles: 单价 sits under 成本价, and 金额 under
    // 销售成本.
    fields(detail,
        { { 0, 1134, u"业务类型" }, { 1134, 1134, u"日期" }, { 2268, 1701, u"对方单位" },
            { 3969, 1134, u"数量", kQuantity }, { 5103, 1134, u"售价", money }, { 6237, 1134, u"单价", money },
            { 7371, 1701, u"销售金额", money }, { 9072, 1134, u"金额", money } });
    ruleRow(detail, kRight, edges);

    // The group footer and report footer both have zero height, so this printout has no totals.
    rp.section(SectionKind::GroupFooter).setHeight(0);
    pageNumbers(rp.section(SectionKind::PageFooter).setHeight(255),
        { { 6236, 567 }, { 6804, 570 }, { 7370, 570 }, { 7937, 567 }, { 8504, 567 }, { 9071, 567 } });
    rp.section(SectionKind::ReportFooter).setHeight(0);
    return rp;
}

} // namespace vrmx::reports
