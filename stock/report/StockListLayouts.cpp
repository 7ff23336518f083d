/*
 * Builds the three current-stock list printouts on commands of DE1: goods locations, stock alarms
 * and stock per warehouse. Each function starts a fresh Layout, adds its sections and places
 * labels, fields and rules in twips. t turns a UTF-16 literal into a QString. title puts a bold
 * heading across the report header, for the two lists that use one.
 */
#include "stock/report/StockListLayouts.h"

namespace vrmx::stock {

using report::Align;
using report::Layout;
using report::Section;
using report::SectionKind;

namespace {

constexpr double kTitlePoints = 15;

QString t(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The title across the report header, 405 twips high.
void title(Layout& rp, int width, const QString& text)
{
    rp.section(SectionKind::ReportHeader).setHeight(405).label(0, 0, width, 405, text).points(kTitlePoints).bold();
}

} // namespace

Layout RP货位表()
{
    constexpr int kWidth = 9071;
    Layout rp(t(u"RP货位表"), t(u"货品货位表"), report::Source::DE1, t(u"货位表_分组"), kWidth);

    title(rp, kWidth, t(u"货品货位表"));
    // A 75-twip page header that only draws a rule under the title.
    rp.section(SectionKind::PageHeader).setHeight(75).hline(0, 0, kWidth);

    Section& head = rp.section(SectionKind::GroupHeader).setHeight(250);
    head.label(0, 25, 1134, 200, t(u"货品编码")).bold();
    head.field(1134, 25, 2274, 200, t(u"货品编码")).setAlign(Align::Left);
    head.label(3402, 25, 1134, 200, t(u"品名规格")).bold();
    head.field(4536, 25, 2832, 200, t(u"品名规格")).setAlign(Align::Left);
    head.label(7370, 25, 567, 200, t(u"单位")).bold();
    head.field(7937, 25, 1137, 200, t(u"计量单位")).setAlign(Align::Left);

    Section& detail = rp.section(SectionKind::Detail).setHeight(255);
    detail.label(0, 25, 1701, 200, t(u"仓库名称"));
    detail.field(1701, 25, 3396, 200, t(u"仓库名称")).setAlign(Align::Left);
    detail.label(5103, 25, 1134, 200, t(u"库存量"));
    detail.field(6237, 25, 2835, 200, t(u"当前库存量")).setAlign(Align::Left);

    // A 5-twip group footer that only draws the rule closing each goods group.
    rp.section(SectionKind::GroupFooter).setHeight(5).hline(0, 0, kWidth);
    report::pageNumbers(rp.section(SectionKind::PageFooter).setHeight(255), {5669, 6237, 6803, 7370, 7937, 8504});

    // This is the seventh section added, and the user's label is its first control even though it
    // stands to the right of 制表. That matches "section 7, control 1", so the order of the sections
    // and of these two lines matters.
    Section& foot = rp.section(SectionKind::ReportFooter).setHeight(400);
    foot.label(1701, 100, 1125, 200, QString()).setAlign(Align::Left); // the user, set by the print
    foot.label(567, 100, 1134, 200, t(u"制表"));
    return rp;
}

Layout RP报警表()
{
    constexpr int kWidth = 10206;
    Layout rp(t(u"RP报警表"), t(u"库存报警表"), report::Source::DE1, t(u"报警表"), kWidth);

    rp.section(SectionKind::ReportHeader).setHeight(630).label(0, 100, kWidth, 430, t(u"库存报警表")).points(18).bold();

    struct Column {
        int left, width;
        const char16_t* heading;
        const char16_t* field;
    };
    // Each column's heading and its field; 单位 shows 计量单位 and 当前库存 shows 总库存量.
    static constexpr Column columns[] = {
        {0, 2268, u"货品编码", u"货品编码"},
        {2268, 3402, u"品名规格", u"品名规格"},
        {5670, 1134, u"单位", u"计量单位"},
        {6804, 1134, u"库存下限", u"库存下限"},
        {7938, 1134, u"当前库存", u"总库存量"},
        {9072, 1134, u"库存上限", u"库存上限"},
    };
    // Shared by the header row and the detail, so both draw the same column rules.
    const std::initializer_list<int> edges{0, 2268, 5670, 6804, 7937, 9071, 10205};

    Section& page = rp.section(SectionKind::PageHeader).setHeight(300);
    for (const Column& c : columns)
        page.label(c.left, 50, c.width, 200, t(c.heading)).bold();
    report::ruleAsTableRow(page, kWidth - 1, edges);

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    // Each field sits 3 twips inside its column on either side.
    for (const Column& c : columns)
        detail.field(c.left + 3, 50, c.width - 6, 200, t(c.field));
    detail.hline(0, 300, kWidth - 1);
    for (int x : edges)
        detail.vline(x, 0, 300);

    report::pageNumbers(rp.section(SectionKind::PageFooter).setHeight(255), {6803, 7371, 7937, 8504, 9071, 9638});
    return rp;
}

Layout RP分仓库存表()
{
    constexpr int kWidth = 9638;
    Layout rp(t(u"RP分仓库存表"), t(u"分仓库存表"), report::Source::DE1, t(u"分仓库存表_分组"), kWidth);

    title(rp, kWidth, t(u"分仓库存表"));

    Section& head = rp.section(SectionKind::GroupHeader).setHeight(870);
    // The group header repeats for each warehouse: the warehouse line at 150, then the column
    // heads at 567.
    head.label(0, 150, 1134, 250, t(u"仓库名称：")).bold().setAlign(Align::Left);
    head.field(1134, 150, 2268, 250, t(u"仓库名称")).bold().setAlign(Align::Left);
    head.label(0, 567, 2835, 250, t(u"货品编码")).bold();
    head.label(2835, 567, 3969, 250, t(u"品名规格")).bold();
    head.label(6804, 567, 1134, 250, t(u"单位")).bold();
    head.label(7938, 567, 1701, 250, t(u"库存量")).bold();

    Section& detail = rp.section(SectionKind::Detail).setHeight(300);
    detail.field(0, 50, 2835, 200, t(u"货品编码"));
    detail.field(2835, 50, 3969, 200, t(u"品名规格"));
    detail.field(6804, 50, 1134, 200, t(u"计量单位"));
    detail.field(7938, 50, 1701, 200, t(u"当前库存量"));

    report::pageNumbers(rp.section(SectionKind::PageFooter).setHeight(255), {6236, 6804, 7370, 7937, 8504, 9071});
    return rp;
}

} // namespace vrmx::stock
