// What of a report laid out on pages goes onto paper: the pages chosen, as
// often and in the order chosen, named in words for a job; and a layout
// wider than its paper turned or scaled down, never cut, in the words the
// print dialog tells it; a page laid out on one paper fitted whole onto
// another.
#include "core/report/PageChoice.h"

#include <QTest>

using namespace vrmx::report;

namespace {

// Builds a FromTo request with pages counted from 1. The defaults of one copy and collated hold
// for every row that passes only the two ends.
PageRequest range(int from, int to, int copies = 1, bool collate = true)
{
    PageRequest r;
    r.range = PageRequest::Range::FromTo;
    r.from = from;
    r.to = to;
    r.copies = copies;
    r.collate = collate;
    return r;
}

// Asks for the page shown, counted from 1. current(7) paints index 6 and is named 第7页.
PageRequest current(int page)
{
    PageRequest r;
    r.range = PageRequest::Range::Current;
    r.current = page;
    return r;
}

// Takes (from, to) pairs in any order, overlapping or not. The rows below expect them sorted and
// merged before painting and naming.
PageRequest listed(QList<std::pair<int, int>> list)
{
    PageRequest r;
    r.range = PageRequest::Range::List;
    r.list = list;
    return r;
}

// Takes the request by value, so it can wrap any other helper, as in lastFirst(range(1, 3, 2)).
PageRequest lastFirst(PageRequest r)
{
    r.lastFirst = true;
    return r;
}

using PageList = QList<std::pair<int, int>>;

} // namespace

// Lets QTest::addColumn and QFETCH carry a PageRequest as a column value.
Q_DECLARE_METATYPE(PageRequest)

class TestPageChoice : public QObject {
    Q_OBJECT
private slots:
    // Pages from 1 in the names, indexes from 0 in what is painted.
    void pagesPainted_data()
    {
        QTest::addColumn<PageRequest>("request");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<bool>("paintCopies");
        QTest::addColumn<QList<int>>("painted");
        QTest::addColumn<QString>("named");
        // A default request paints every page and is named with an empty string, so a job title
        // carries no page words.
        QTest::newRow("all") << PageRequest() << 3 << false << QList<int> { 0, 1, 2 } << QString();
        QTest::newRow("2 to 3 of 16") << range(2, 3) << 16 << false << QList<int> { 1, 2 } << QStringLiteral("第2-3页");
        // With paintCopies false the printer makes the copies, so each page is painted once
        // whatever copies holds.
        QTest::newRow("copies, a printer makes them")
            << range(2, 3, 2) << 16 << false << QList<int> { 1, 2 } << QStringLiteral("第2-3页");
        // Collated copies repeat the whole run (1, 2, 1, 2); uncollated ones repeat each page in
        // turn (1, 1, 2, 2).
        QTest::newRow("copies into a file, collated")
            << range(2, 3, 2) << 16 << true << QList<int> { 1, 2, 1, 2 } << QStringLiteral("第2-3页");
        QTest::newRow("copies into a file, page by page")
            << range(2, 3, 2, false) << 16 << true << QList<int> { 1, 1, 2, 2 } << QStringLiteral("第2-3页");
        // The range is clipped to the page count: 15-20 of 16 paints indexes 14 and 15, and the
        // name follows the clipped range.
        QTest::newRow("past the last page")
            << range(15, 20) << 16 << false << QList<int> { 14, 15 } << QStringLiteral("第15-16页");
        // A range starting after the last page paints nothing and, like the whole report, names
        // nothing.
        QTest::newRow("wholly past it") << range(17, 20) << 16 << false << QList<int>() << QString();
        QTest::newRow("one page") << range(5, 5) << 16 << false << QList<int> { 4 } << QStringLiteral("第5页");
        // A range that covers every page is named as the whole report is, with no words.
        QTest::newRow("the whole as a range") << range(1, 3) << 3 << false << QList<int> { 0, 1, 2 } << QString();
        QTest::newRow("current page") << current(7) << 16 << false << QList<int> { 6 } << QStringLiteral("第7页");
        // {5}, {1-3} and {2-4} merge and sort into one run 1-5, painted as indexes 0 to 4 and
        // named as a single span.
        QTest::newRow("a list, overlapping") << listed({ { 5, 5 }, { 1, 3 }, { 2, 4 } }) << 16 << false
                                             << QList<int> { 0, 1, 2, 3, 4 } << QStringLiteral("第1-5页");
        // {9, 99} is clipped to 9-10 of 10 pages, so the name lists runs and single pages:
        // 1-2,5,9-10.
        QTest::newRow("a list with gaps") << listed({ { 1, 2 }, { 5, 5 }, { 9, 99 } }) << 10 << false
                                          << QList<int> { 0, 1, 4, 8, 9 } << QStringLiteral("第1-2,5,9-10页");
        // Last first reverses the order within each collated copy: 2, 1, 0 and then again.
        QTest::newRow("last first, copies")
            << lastFirst(range(1, 3, 2)) << 5 << true << QList<int> { 2, 1, 0, 2, 1, 0 } << QStringLiteral("第1-3页");
    }
    void pagesPainted()
    {
        QFETCH(PageRequest, request);
        QFETCH(int, pageCount);
        QFETCH(bool, paintCopies);
        QFETCH(QList<int>, painted);
        QFETCH(QString, named);
        QCOMPARE(pagesToPaint(request, pageCount, paintCopies), painted);
        QCOMPARE(rangeText(request, pageCount), named);
    }

    // A page list as a print server takes it.
    void pageLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<PageList>("list");
        using L = PageList;
        QTest::newRow("runs") << "1-3,5" << true << L { { 1, 3 }, { 5, 5 } };
        // Blanks are allowed around numbers and dashes. An open end runs to the page count passed
        // below (16), and an open start begins at 1.
        QTest::newRow("blanks, open end") << " 2 - , 7" << true << L { { 2, 16 }, { 7, 7 } };
        QTest::newRow("open start") << "-4" << true << L { { 1, 4 } };
        // A backward run, page 0, a word or an empty part between commas makes the whole text
        // fail.
        QTest::newRow("backwards") << "5-3" << false << L();
        QTest::newRow("zero") << "0-2" << false << L();
        QTest::newRow("a word") << "all" << false << L();
        QTest::newRow("empty part") << "1,,2" << false << L();
    }
    void pageLists()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(PageList, list);
        PageList parsed;
        QCOMPARE(parsePageList(text, 16, parsed), ok);
        // The parsed list is checked only on success; what it holds after a failure is not tested.
        if (ok)
            QCOMPARE(parsed, list);
    }

    // In millimetres, 4 at each side and 12.7 at top and bottom: a layout
    // not yet cut into pages (height 0), a document's 190 mm or a landscape
    // report's 264 mm, fitted by its width; a page laid out on A4 (271.6 mm
    // of it printed) fitted whole.
    void paper_data()
    {
        QTest::addColumn<double>("layout");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("paperWidth");
        QTest::addColumn<double>("paperHeight");
        // `landscape` is how the user laid the paper. `turned` and `percent` are what fitPaper
        // decides.
        QTest::addColumn<bool>("landscape"); // as the user laid the paper
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("told");
        // Printed width is the paper width less 2 × 4 mm, here 210 − 8 = 202 ≥ 190. In the next
        // row 202 = 202 still fits, so equality counts as fitting.
        QTest::newRow("fits A4") << 190.0 << 0.0 << 210.0 << 297.0 << false << false << 100 << QString();
        QTest::newRow("just fits") << 202.0 << 0.0 << 210.0 << 297.0 << false << false << 100 << QString();
        // 264 > 202 upright, but turned the paper gives 297 − 8 = 289 ≥ 264, so it is turned at
        // full size.
        QTest::newRow("A4 portrait, a landscape report") << 264.0 << 0.0 << 210.0 << 297.0 << false << true << 100
                                                         << QStringLiteral("纸张A4比报表窄，将改为横向打印。");
        QTest::newRow("A5, turned") << 190.0 << 0.0 << 148.0 << 210.0 << false << true << 100
                                    << QStringLiteral("纸张A5比报表窄，将改为横向打印。");
        // Turning would give only 148 − 8 = 140, so the layout is scaled instead: 202 / 264 ≈
        // 0.765, truncated to 76.
        QTest::newRow("A5 landscape, a landscape report") << 264.0 << 0.0 << 210.0 << 148.0 << true << false << 76
                                                          << QStringLiteral("纸张A5比报表窄，将缩小到76%打印。");
        // Turned, the paper gives 148 − 8 = 140, and 140 / 190 ≈ 0.737 is truncated to 73, so the
        // layout is both turned and scaled.
        QTest::newRow("A6, turned and scaled") << 190.0 << 0.0 << 105.0 << 148.0 << false << true << 73
                                               << QStringLiteral("纸张A6比报表窄，将改为横向并缩小到73%打印。");
        // The user laid this paper landscape, so turning it is told as going upright (纵向) rather
        // than landscape.
        QTest::newRow("A landscape paper turned upright") << 100.0 << 0.0 << 90.0 << 210.0 << true << true << 100
                                                          << QStringLiteral("纸张X比报表窄，将改为纵向打印。");
        // A page height is fitted too. Printed height is the paper height less 2 × 12.7 mm: 297 −
        // 25.4 = 271.6 fits exactly.
        QTest::newRow("an A4 page on A4") << 190.0 << 271.6 << 210.0 << 297.0 << false << false << 100 << QString();
        // The width fits (215.9 − 8 ≥ 190), but the height does not: 279.4 − 25.4 = 254, and 254 /
        // 271.6 ≈ 0.935, truncated to 93.
        QTest::newRow("an A4 page on Letter") << 190.0 << 271.6 << 215.9 << 279.4 << false << false << 93
                                              << QStringLiteral("纸张Letter比报表的页面短，将缩小到93%打印。");
        // The scale is the smaller of 140 / 190 ≈ 0.737 and 184.6 / 271.6 ≈ 0.680, giving 67.
        // Turning would give 122.6 / 271.6 in height.
        QTest::newRow("an A4 page on A5") << 190.0 << 271.6 << 148.0 << 210.0 << false << false << 67
                                          << QStringLiteral("纸张A5比报表窄，将缩小到67%打印。");
        // Turned, A5 gives 202 ≥ 190 wide and 148 − 25.4 = 122.6 ≥ 110 high, so the short page
        // fits whole.
        QTest::newRow("a short page on A5, turned") << 190.0 << 110.0 << 148.0 << 210.0 << false << true << 100
                                                    << QStringLiteral("纸张A5比报表窄，将改为横向打印。");
        QTest::newRow("a landscape A4 page on portrait A4") << 264.0 << 184.6 << 210.0 << 297.0 << false << true << 100
                                                            << QStringLiteral("纸张A4比报表窄，将改为横向打印。");
        // Laid landscape, the paper gives only 184.6 of height. Turned upright it gives 271.6 and
        // fits, so the words say the page is shorter.
        QTest::newRow("an A4 page on landscape A4") << 190.0 << 271.6 << 297.0 << 210.0 << true << true << 100
                                                    << QStringLiteral("纸张A4比报表的页面短，将改为纵向打印。");
    }
    void paper()
    {
        QFETCH(double, layout);
        QFETCH(double, height);
        QFETCH(double, paperWidth);
        QFETCH(double, paperHeight);
        QFETCH(bool, landscape);
        QFETCH(bool, turned);
        QFETCH(int, percent);
        QFETCH(QString, told);
        const PaperFit fit = fitPaper(layout, height, paperWidth, paperHeight, 4, 12.7);
        QCOMPARE(fit.turned, turned);
        // The 1e-9 keeps a scale such as 1.0 computed a hair low from truncating to 99.
        QCOMPARE(int(fit.scale * 100 + 1e-9), percent);
        // The paper name fitText should print is taken from the expected words, between 纸张 and 比,
        // or X for the made-up paper.
        const QString name = told.contains(u'X') ? QStringLiteral("X") : told.mid(2, told.indexOf(u'比') - 2);
        QCOMPARE(fitText(fit, name, landscape), told);
    }
};

QTEST_GUILESS_MAIN(TestPageChoice)
#include "TestPageChoice.moc"
