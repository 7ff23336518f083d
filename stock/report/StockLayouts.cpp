#include "stock/report/StockLayouts.h"

namespace vrmx::stock {

using report::Align;
using report::Layout;
using report::Section;
using report::SectionKind;

namespace {

constexpr int kWidth = 11340;
// Texts keep a little off the rules of their column.
constexpr int kInset = 45;
const QString kFigures = QStringLiteral("#,##0.00");

} // namespace

Layout RP库存汇总表()
{
    Layout rp(QStringLiteral("RP库存汇总表"), QStringLiteral("库存汇总表"), report::Source::DE2,
              QStringLiteral("库存汇总表"), kWidth);

    Section& page = rp.section(SectionKind::PageHeader).setHeight(1520);
    page.label(0, 0, kWidth, 345, QStringLiteral("库存汇总表"), QStringLiteral("Label1")).points(15.75).bold();
    page.label(0, 345, kWidth, 270, QStringLiteral("库存汇总表"), QStringLiteral("Label21")).points(12).bold();
    page.label(0, 617, 1134, 240, QStringLiteral("起始时间：")).setAlign(Align::Right);
    page.label(1134, 617, 1134, 240, QString(), QStringLiteral("Label2")).setAlign(Align::Left);
    page.label(2268, 617, 1134, 240, QStringLiteral("终止时间：")).setAlign(Align::Right);
    page.label(3402, 617, 1134, 240, QString(), QStringLiteral("Label3")).setAlign(Align::Left);
    page.label(0, 1017, 1704, 400, QStringLiteral("品名规格"));
    page.label(1701, 1017, 570, 400, QStringLiteral("单位"));
    const QString groups[] = {QStringLiteral("期初结存"), QStringLiteral("本期收入"), QStringLiteral("本期发出"),
                              QStringLiteral("期末结存")};
    for (int i = 0; i < 4; ++i) {
        const int left = 2268 + i * 2268;
        page.label(left, 917, 2271, 300, groups[i]);
        page.label(left, 1217, 1137, 300, QStringLiteral("数量"));
        page.label(left + 1134, 1217, 1137, 300, QStringLiteral("金额"));
    }
    // The heads as a ruled table: the group heads over their two columns.
    page.hline(0, 917, kWidth);
    page.hline(2268, 1217, kWidth - 2268);
    page.hline(0, 1517, kWidth);
    for (int x : {0, 1701, 2268, 4536, 6804, 9072, kWidth})
        page.vline(x, 917, 600);
    for (int x : {3402, 5670, 7938, 10206})
        page.vline(x, 1217, 300);

    const int columns[] = {0, 1701, 2268, 3402, 4536, 5670, 6804, 7938, 9072, 10206, kWidth};
    Section& detail = rp.section(SectionKind::Detail).setHeight(303);
    detail.field(kInset, 50, 1695 - 2 * kInset, 220, QStringLiteral("品名规格")).setAlign(Align::Left);
    detail.field(1701, 50, 567, 220, QStringLiteral("计量单位"));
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
    const int sums[] = {2268, 3402, 4535, 5669, 6803, 7937, 9071, 10205};
    for (int i = 0; i < 8; ++i)
        total.sum(sums[i] + kInset, 50, 1134 - 2 * kInset, 220, figures[i]).setFormat(kFigures).setAlign(Align::Right);
    report::ruleAsTableRow(total, kWidth, {0, 2268, 3402, 4536, 5670, 6804, 7938, 9072, 10206, kWidth});
    return rp;
}

} // namespace vrmx::stock
