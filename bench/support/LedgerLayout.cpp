/*
 * Builds the stock ledger printout in code: a layout on DE2's grouped command 库存明细表_分组, 10772
 * units wide. It has six numbered sections: title, page header, group header, detail, group footer
 * and page footer.
 */
#include "support/LedgerLayout.h"

namespace vrmx::bench {

using namespace vrmx::report;

// The shape of the stock ledger printout: goods line and column titles per
// group, one ruled row per movement, page numbers in the page footer.
Layout stockLedgerLayout()
{
    Layout rp(QStringLiteral("RP库存明细表"), QStringLiteral("库存明细表"), Source::DE2, QStringLiteral("库存明细表_分组"),
              10772);
    rp.section(1).setHeight(750).label(0, 0, 10772, 350, QStringLiteral("库存明细表")).points(15).bold().underline();
    Section& page = rp.section(2).setHeight(255);
    page.label(0, 50, 1134, 200, QStringLiteral("起始日期"));
    page.label(1134, 50, 1701, 200, QStringLiteral("2024/1/1"));
    Section& head = rp.section(3).setHeight(600);
    head.label(0, 50, 1134, 200, QStringLiteral("货品编码："));
    head.field(1134, 50, 2835, 200, QStringLiteral("货品编码"));
    head.label(3969, 50, 1134, 200, QStringLiteral("品名规格："));
    head.field(5103, 50, 3402, 200, QStringLiteral("品名规格"));
    head.label(8505, 50, 1134, 200, QStringLiteral("计量单位："));
    head.field(9639, 50, 1134, 200, QStringLiteral("单位"));
    // The seven columns share these left edges and widths between the title labels in the group
    // header and the fields in the detail row.
    const int lefts[] = {0, 1134, 2835, 5103, 7371, 8505, 9638};
    const int widths[] = {1134, 1701, 2268, 2268, 1134, 1134, 1134};
    const char16_t* titles[] = {u"业务类型", u"开单日期", u"单号", u"对方单位", u"单价", u"数量", u"金额"};
    const char16_t* fields[] = {u"业务类型", u"开单日期", u"单号", u"对方单位", u"单价", u"数量", u"金额"};
    Section& detail = rp.section(4).setHeight(300);
    for (int i = 0; i < 7; ++i) {
        head.label(lefts[i], 350, widths[i], 200, QString::fromUtf16(titles[i]));
        Control& f = detail.field(lefts[i], 50, widths[i], 200, QString::fromUtf16(fields[i]));
        // Columns 4 to 6 (单价, 数量, 金额) are numbers and take a thousands-grouped, two-decimal
        // format.
        if (i >= 4)
            f.setFormat(QStringLiteral("#,##0.00"));
        // A vertical rule stands at each column's left edge, and the one at 10772 below closes the
        // row. With the bottom rule, these rules make each movement a ruled row.
        detail.vline(lefts[i], 0, 300);
    }
    head.hline(0, 300, 10772);
    head.hline(0, 567, 10772);
    detail.vline(10772, 0, 300);
    detail.hline(0, 300, 10772);
    Section& foot = rp.section(5).setHeight(300);
    foot.label(5103, 50, 2268, 200, QStringLiteral("合计："));
    // The group sums sit under the 数量 and 金额 columns, at the same left edges as those detail
    // fields.
    foot.sum(8505, 50, 1134, 200, QStringLiteral("数量")).setFormat(QStringLiteral("#,##0.00"));
    foot.sum(9638, 50, 1134, 200, QStringLiteral("金额")).setFormat(QStringLiteral("\"￥\"#,##0.00"));
    Section& pageFoot = rp.section(6).setHeight(255);
    // Six 567-wide labels from 7370 in the page footer; the %p and %P labels carry the page
    // numbers.
    const char16_t* numbers[] = {u"第", u"%p", u"页", u"共", u"%P", u"页"};
    for (int i = 0; i < 6; ++i)
        pageFoot.label(7370 + i * 567, 0, 567, 255, QString::fromUtf16(numbers[i]));
    return rp;
}

} // namespace vrmx::bench
