/*
 * Tests how ReportPlan lays a Layout over ReportData into pages of bands. ledger() builds a
 * seven-section grouped layout and lines() builds rows grouped by 货品. Each test then plans them
 * for a page height and checks band order, band tops, printed texts and sums. The tests also check
 * the errors raised when a control's binding or the layout's shape does not fit the rows. Sections
 * and controls are numbered from 1, and plan.text(band, control, page) gives a control's printed
 * text on a given page.
 */
#include "core/report/ReportPlan.h"

#include <QTest>

using namespace vrmx::report;

namespace {

// A grouped ledger: page header and footer with "第 %p 页 共 %P 页", a group
// header with its key, a detail row, a group footer with sums and a report
// footer with the grand total.
Layout ledger()
{
    // The third argument picks the grouped shape of seven sections, where 3 is the group header, 4
    // the detail, 5 the group footer, 6 the page footer and 7 the report footer; the last argument
    // is the width, 9000.
    Layout rp(QStringLiteral("RP测试"), QStringLiteral("测试"), true, 9000);
    rp.section(1).setHeight(600).label(0, 0, 9000, 600, QStringLiteral("标题"));
    Section& page = rp.section(2).setHeight(300);
    page.label(0, 50, 1000, 200, QStringLiteral("货品"));
    // %p expands to the current page and %P to the page count, so on page 2 of 8 this prints 第2页
    // 共8页.
    page.label(6000, 50, 3000, 200, QStringLiteral("第%p页 共%P页"));
    rp.section(3).setHeight(300).field(0, 50, 2000, 200, QStringLiteral("货品"));
    Section& detail = rp.section(4).setHeight(300);
    detail.field(0, 50, 2000, 200, QStringLiteral("日期"));
    detail.field(2000, 50, 2000, 200, QStringLiteral("数量")).setFormat(QStringLiteral("#,##0.00"));
    detail.hline(0, 300, 9000);
    Section& foot = rp.section(5).setHeight(300);
    foot.label(0, 50, 1000, 200, QStringLiteral("合计"));
    foot.sum(2000, 50, 2000, 200, QStringLiteral("数量")).setFormat(QStringLiteral("#,##0.00"));
    // The page footer height of 255 is what pagesNumberedAndTotalled subtracts from the page
    // height to find where the footer band sits.
    Section& pageFoot = rp.section(6).setHeight(255);
    pageFoot.label(0, 0, 500, 255, QStringLiteral("第"));
    pageFoot.label(500, 0, 500, 255, QStringLiteral("%p"));
    pageFoot.label(1000, 0, 500, 255, QStringLiteral("共"));
    pageFoot.label(1500, 0, 500, 255, QStringLiteral("%P"));
    // The quoted "￥" is a literal prefix in the format, so a total of 89.25 prints as ￥89.25.
    rp.section(7)
        .setHeight(300)
        .sum(2000, 50, 2000, 200, QStringLiteral("数量"))
        .setFormat(QStringLiteral("\"￥\"#,##0.00"));
    return rp;
}

// `groups` goods with `perGroup` lines each; line i of goods g has quantity 0.01 × (i + 1).
std::shared_ptr<const ReportData> lines(int groups, int perGroup)
{
    Rowset rs;
    rs.columns = { QStringLiteral("货品"), QStringLiteral("日期"), QStringLiteral("数量") };
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i)
            rs.rows.push_back({ QStringLiteral("货品%1").arg(g),
                QStringLiteral("2024-05-%1").arg(i % 28 + 1, 2, 10, QChar(u'0')), 0.01 * (i + 1) });
    // Grouping by 货品 makes each goods item one group of perGroup rows.
    return makeData(QStringLiteral("测试"), std::move(rs), { QStringLiteral("货品") }, QStringLiteral("明细"));
}

} // namespace

class TestReportPlan : public QObject {
    Q_OBJECT
private slots:
    void sectionsAndControlsByNumber()
    {
        Layout grouped = ledger();
        QCOMPARE(grouped.sectionCount(), 7);
        QCOMPARE(grouped.section(4).kind(), SectionKind::Detail);
        // The count is three: two fields and the line. control(4) and section(8) lie past the ends
        // and throw.
        QCOMPARE(grouped.section(4).count(), 3);
        QCOMPARE(grouped.section(4).control(3).kind(), ControlKind::Line);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grouped.section(4).control(4));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grouped.section(8));
        Layout plain(QStringLiteral("RP平"), QStringLiteral("平"), false, 9000);
        QCOMPARE(plain.sectionCount(), 5);
        QCOMPARE(plain.section(3).kind(), SectionKind::Detail);
        QVERIFY(!plain.has(SectionKind::GroupHeader));
        // Layouts on a command take the command's shape.
        QCOMPARE(
            Layout(QStringLiteral("x"), QString(), Source::DE2, QStringLiteral("单位汇总表"), 1).sectionCount(), 5);
        QCOMPARE(
            Layout(QStringLiteral("x"), QString(), Source::DE1, QStringLiteral("入库单_分组"), 1).sectionCount(), 7);
        grouped.section(1).control(1).setCaption(QDate(2024, 3, 5));
        // A QDate caption prints as year/month/day without zero padding.
        QCOMPARE(grouped.section(1).control(1).caption(), QStringLiteral("2024/3/5"));
    }

    // A report of a few hundred lines over several pages: every page has its
    // header, footer and right page numbers; groups and report add up.
    void pagesNumberedAndTotalled()
    {
        const Layout rp = ledger();
        const int pageHeight = 15000;
        const ReportPlan plan(rp, lines(7, 50), pageHeight);
        // With a 15000 page and a 255 footer, the page footer band's top is 14745 on every page.
        const int usable = pageHeight - 255;
        const int pages = plan.pageCount();
        // 350 detail lines of 300 each need 105000 units, so the plan runs well past five pages.
        QVERIFY(pages > 5);
        int details = 0;
        QStringList groupTotals;
        for (int p = 0; p < pages; ++p) {
            const auto& bands = plan.page(p);
            // Only the first page opens with the report header; every later page opens with the
            // page header.
            QCOMPARE(bands.front().section, p == 0 ? 1 : 2);
            QCOMPARE(bands.back().section, 6);
            QCOMPARE(bands.back().top, usable);
            // Page footer control 2 holds %p and control 4 holds %P.
            QCOMPARE(plan.text(bands.back(), 2, p + 1), QString::number(p + 1));
            QCOMPARE(plan.text(bands.back(), 4, p + 1), QString::number(pages));
            const Band& header = bands[p == 0 ? 1 : 0];
            QCOMPARE(plan.text(header, 2, p + 1), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
            for (const Band& b : bands) {
                if (b.section != 6)
                    QVERIFY2(b.top + rp.section(b.section).height() <= usable, "a band runs into the page footer");
                details += b.section == 4;
                if (b.section == 5)
                    groupTotals << plan.text(b, 2, p + 1);
                if (b.section == 4)
                    QCOMPARE(plan.text(b, 1, p + 1), QStringLiteral("2024/5/%1").arg(b.row % 50 % 28 + 1));
            }
        }
        // Seven goods items of 50 lines each make 350 detail bands.
        QCOMPARE(details, 350);
        // 0.01 + 0.02 + … + 0.50 = 12.75 per goods item.
        QCOMPARE(groupTotals, QStringList(7, QStringLiteral("12.75")));
        // The report footer appears only on the last page; its total is 7 × 12.75 = 89.25.
        const Band last = *std::find_if(
            plan.page(pages - 1).begin(), plan.page(pages - 1).end(), [](const Band& b) { return b.section == 7; });
        QCOMPARE(plan.text(last, 1, pages), QStringLiteral("￥89.25"));
    }

    // A group header never stands alone at the foot of a page.
    void groupHeaderKeptWithItsFirstLine()
    {
        const Layout rp = ledger();
        // Report header 600 + page header 300 + one group (300 + 2×300 + 300) = 2100; the
        // second group header would fit at 2100–2400, its first line not.
        const ReportPlan plan(rp, lines(2, 2), 2100 + 300 + 200 + 255);
        QCOMPARE(plan.pageCount(), 2);
        // The last page-0 band is the page footer, so the one before it is group 0's footer and
        // the orphaned header is not there.
        QCOMPARE(plan.page(0)[plan.page(0).size() - 2].section, 5);
        // Page 1 opens with the page header, and the group header of group 1 (counted from 0)
        // comes next.
        QCOMPARE(plan.page(1)[1].section, 3);
        QCOMPARE(plan.page(1)[1].group, 1);
    }

    // How far down its page the deepest page prints: to the foot where a
    // page footer sits there; else to the end of the last band of the
    // fullest page, wherever that page is.
    void depthOfTheDeepestPage()
    {
        // The ledger has a page footer, so its depth is the whole page height.
        QCOMPARE(ReportPlan(ledger(), lines(2, 2), 15000).depth(), 15000);
        // Only the report header and the detail get heights here, so no footer pins the depth to
        // the page foot.
        Layout rp(QStringLiteral("RP清单"), QStringLiteral("清单"), false, 9000);
        rp.section(1).setHeight(600).label(0, 0, 9000, 600, QStringLiteral("标题"));
        rp.section(3).setHeight(300).field(0, 50, 2000, 200, QStringLiteral("货品"));
        Rowset rows;
        rows.columns = { QStringLiteral("货品") };
        for (int i = 0; i < 60; ++i)
            rows.rows.push_back({ QStringLiteral("货品%1").arg(i) });
        const auto data = makeData(QStringLiteral("清单"), rows);
        // 600 + 31 lines on the first page, the other 29 on the second.
        const ReportPlan two(rp, data, 10000);
        QCOMPARE(two.pageCount(), 2);
        // The first page is fuller than the last, and it sets the depth.
        QCOMPARE(two.depth(), 600 + 31 * 300);
        rows.rows.resize(10);
        QCOMPARE(ReportPlan(rp, makeData(QStringLiteral("清单"), rows), 10000).depth(), 600 + 10 * 300);
    }

    void emptyReport()
    {
        const Layout rp = ledger();
        const ReportPlan plan(rp, lines(0, 0), 15000);
        QCOMPARE(plan.pageCount(), 1);
        QList<int> sections;
        for (const Band& b : plan.page(0))
            sections << b.section;
        // With no rows there are no group or detail bands, only the report header, page header,
        // report footer and page footer.
        QCOMPARE(sections, (QList<int> { 1, 2, 7, 6 }));
        // Band 2 is the report footer; a sum over no rows prints as ￥0.00.
        QCOMPARE(plan.text(plan.page(0)[2], 1, 1), QStringLiteral("￥0.00"));
    }

    void bindingErrors_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("sum");
        // Each row adds a control that the plan must reject: a group header field must be a
        // grouping key, and detail fields and sums must name a column. A page header takes no
        // fields.
        QTest::newRow("group header field not a key") << 3 << "日期" << false;
        QTest::newRow("detail field not a column") << 4 << "金额" << false;
        QTest::newRow("sum of a missing column") << 5 << "金额" << true;
        QTest::newRow("field in the page header") << 2 << "货品" << false;
    }
    void bindingErrors()
    {
        QFETCH(int, section);
        QFETCH(QString, field);
        QFETCH(bool, sum);
        Layout rp = ledger();
        if (sum)
            rp.section(section).sum(0, 0, 100, 100, field);
        else
            rp.section(section).field(0, 0, 100, 100, field);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReportPlan(rp, lines(1, 1), 15000));
    }

    void detailFieldBoundAnewForOnePrint()
    {
        Layout rp = ledger();
        // Control 2 was bound to 数量; rebinding it to 货品 changes what this plan prints even though
        // the numeric format stays.
        rp.section(4).control(2).setDataField(QStringLiteral("货品"));
        const ReportPlan plan(rp, lines(1, 1), 15000);
        // The bands are 1, 2, 3, 4 in order, so index 3 is the only detail line.
        QCOMPARE(plan.text(plan.page(0)[3], 2, 1), QStringLiteral("货品0"));
    }

    // Amounts that come as "0.00" texts add up like numbers.
    void sumsOfNumberTexts()
    {
        Layout rp(QStringLiteral("RP平"), QStringLiteral("平"), false, 9000);
        rp.section(5).setHeight(300).sum(0, 0, 1000, 200, QStringLiteral("金额")).setFormat(QStringLiteral("0.00"));
        Rowset rs;
        rs.columns = { QStringLiteral("金额") };
        // The null and the non-numeric "abc" add nothing, so the sum is 0.10 + 0.20 = 0.30.
        rs.rows = { { QStringLiteral("0.10") }, { QStringLiteral("0.20") }, { QVariant() }, { QStringLiteral("abc") } };
        const ReportPlan plan(rp, makeData(QStringLiteral("平"), rs), 15000);
        QCOMPARE(plan.text(plan.page(0).back(), 1, 1), QStringLiteral("0.30"));
    }

    void shapeMustMatchTheRows()
    {
        Layout plain(QStringLiteral("RP平"), QStringLiteral("平"), false, 9000);
        // The rows are grouped by 货品 but the layout is plain, so the plan refuses them.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReportPlan(plain, lines(1, 1), 15000));
    }
};

QTEST_GUILESS_MAIN(TestReportPlan)
#include "TestReportPlan.moc"
