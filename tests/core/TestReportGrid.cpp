/*
 * Checks ReportGrid, a table of cell texts with a fixed number of header rows. Each column has a
 * width, header texts and a merge flag, and each cell can carry looks. span(row, column) returns
 * the block a cell belongs to as {top, left, bottom, right}. In a merge column, equal texts in
 * adjacent rows form one block. In a merge row, equal texts in adjacent columns form one block.
 * Text edits, row-count changes and clearing are all reflected in later spans, and row looks are
 * dropped along with their rows.
 */
#include "core/report/ReportGrid.h"

#include <QTest>

using namespace vrmx::report;

// Registered so CellSpan can be used as a QTest data column in spans_data.
Q_DECLARE_METATYPE(vrmx::report::CellSpan)

namespace {

// Two header rows over three columns, the first two merge columns, and five
// data rows: a block of one goods item (rows 2–4), a merged separator row
// (5) and the next item (6).
ReportGrid ledgerLike()
{
    // Three columns and two header rows, so the first data row has index 2.
    ReportGrid g(3, 2);
    // Both header texts are the same, leading space included, so this merge column's two header
    // cells join into one.
    g.setColumn(0, 900, { QStringLiteral(" 货品编码"), QStringLiteral(" 货品编码") }, true);
    g.setColumn(1, 1700, { QStringLiteral("单位"), QStringLiteral("单位") }, true);
    g.setColumn(2, 1000, { QStringLiteral("本期收入"), QStringLiteral("数量") });
    // Header row 0 is a merge row, but its neighbouring texts all differ, so nothing joins across
    // it.
    g.setMergeRow(0);
    g.appendRow({ QStringLiteral("A1"), QStringLiteral("个"), QStringLiteral("5") });
    g.appendRow({ QStringLiteral("A1"), QStringLiteral("个"), QStringLiteral("5") });
    // The unit changes to 箱 here, so row 4 is a cell of its own in column 1, while code A1 still
    // joins rows 2–4 in column 0.
    g.appendRow({ QStringLiteral("A1"), QStringLiteral("箱"), QStringLiteral("7") });
    // appendRow with one text fills only column 0. The other two cells are set to the same " ", so
    // the merge row joins all three into one cell, and the differing code A2 below begins a new
    // block.
    const int separator = g.appendRow(QStringLiteral(" "));
    g.setText(separator, 1, QStringLiteral(" "));
    g.setText(separator, 2, QStringLiteral(" "));
    g.setMergeRow(separator);
    g.appendRow({ QStringLiteral("A2"), QStringLiteral("箱"), QStringLiteral("7") });
    return g;
}

} // namespace

class TestReportGrid : public QObject {
    Q_OBJECT
private slots:
    void spans_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<CellSpan>("span");
        QTest::newRow("header rows of a merge column join") << 0 << 0 << CellSpan { 0, 0, 1, 0 };
        QTest::newRow("the lower header cell is the same cell") << 1 << 1 << CellSpan { 0, 1, 1, 1 };
        QTest::newRow("header row of a plain column stays apart") << 1 << 2 << CellSpan { 1, 2, 1, 2 };
        QTest::newRow("a block's code is one cell") << 3 << 0 << CellSpan { 2, 0, 4, 0 };
        QTest::newRow("equal units one above the other") << 2 << 1 << CellSpan { 2, 1, 3, 1 };
        QTest::newRow("a different unit is a cell of its own") << 4 << 1 << CellSpan { 4, 1, 4, 1 };
        QTest::newRow("equal figures outside merge columns do not merge") << 2 << 2 << CellSpan { 2, 2, 2, 2 };
        QTest::newRow("the separator is one cell across the row") << 5 << 1 << CellSpan { 5, 0, 5, 2 };
        QTest::newRow("the separator keeps the blocks apart") << 6 << 1 << CellSpan { 6, 1, 6, 1 };
        QTest::newRow("header and data never merge") << 2 << 0 << CellSpan { 2, 0, 4, 0 };
    }
    void spans()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(CellSpan, span);
        const ReportGrid g = ledgerLike();
        QCOMPARE(g.span(row, column), span);
    }

    void mergeRowJoinsEqualNeighboursOnly()
    {
        // Five columns and two header rows. The headers of columns 1–4 pair up as 期初结存/数量,
        // 期初结存/金额, 本期收入/数量 and 本期收入/金额.
        ReportGrid g(5, 2);
        g.setColumn(0, 1000, { QStringLiteral("货品编码"), QStringLiteral("货品编码") }, true);
        for (int c = 1; c < 5; ++c)
            g.setColumn(c, 1200,
                { c < 3 ? QStringLiteral("期初结存") : QStringLiteral("本期收入"),
                    c % 2 ? QStringLiteral("数量") : QStringLiteral("金额") });
        // In merge row 0, equal neighbours join: columns 1–2 under 期初结存 and columns 3–4 under
        // 本期收入. Row 1 alternates 数量 and 金额, so none of its cells join.
        g.setMergeRow(0);
        QCOMPARE(g.span(0, 1), (CellSpan { 0, 1, 0, 2 }));
        QCOMPARE(g.span(0, 4), (CellSpan { 0, 3, 0, 4 }));
        QCOMPARE(g.span(1, 2), (CellSpan { 1, 2, 1, 2 }));
        // The merge column's two header cells still join: its run in row 0 is one cell long.
        QCOMPARE(g.span(0, 0), (CellSpan { 0, 0, 1, 0 }));
    }

    void changesAreSeenBySpans()
    {
        ReportGrid g = ledgerLike();
        // Code A1 joins rows 2–4 in column 0. Changing row 3 to B splits that block into three
        // single cells.
        QCOMPARE(g.span(2, 0).bottom, 4);
        g.setText(3, 0, QStringLiteral("B"));
        QCOMPARE(g.span(2, 0), (CellSpan { 2, 0, 2, 0 }));
        QCOMPARE(g.span(4, 0), (CellSpan { 4, 0, 4, 0 }));
        // Keeps the two header rows and the first data row.
        g.setRowCount(3);
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.dataRowCount(), 1);
        QCOMPARE(g.span(2, 0), (CellSpan { 2, 0, 2, 0 }));
        g.clearData();
        QCOMPARE(g.rowCount(), 2);
        // Asking for zero rows still leaves the two header rows in place.
        g.setRowCount(0);
        QCOMPARE(g.rowCount(), 2); // never fewer than the header rows
    }

    void rowsAndLooks()
    {
        ReportGrid g(4, 1);
        // appendRow returns the index of the new row. A single text fills only the first cell and
        // leaves the others empty.
        QCOMPARE(g.appendRow(QStringLiteral("X")), 1);
        QCOMPARE(g.rowTexts(1), (QStringList { QStringLiteral("X"), QString(), QString(), QString() }));
        // Texts beyond the column count are dropped: the row keeps four cells.
        QCOMPARE(g.appendRow({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                     QStringLiteral("too many") }),
            2);
        QCOMPARE(g.rowTexts(2).size(), 4);
        g.setBold(1, 3);
        g.setRed(1, 2);
        g.setBackground(2, 0, colour::Green);
        g.setAlign(2, 1, CellAlign::Right);
        QVERIFY(g.bold(1, 3));
        QVERIFY(!g.bold(1, 2));
        // setRed sets the foreground to colour::Red; a cell never set has no foreground.
        QCOMPARE(g.foreground(1, 2), std::optional<quint32>(colour::Red));
        QCOMPARE(g.foreground(1, 3), std::nullopt);
        QCOMPARE(g.background(2, 0), std::optional<quint32>(colour::Green));
        QCOMPARE(g.align(2, 1), CellAlign::Right);
        // A cell whose alignment was never set reports CellAlign::Auto.
        QCOMPARE(g.align(2, 2), CellAlign::Auto);
        g.setBold(1, 3, false);
        QVERIFY(!g.bold(1, 3));
        // Shrinking to two columns keeps the remaining cells' texts and looks.
        g.setColumnCount(2);
        QCOMPARE(g.rowTexts(2), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(g.background(2, 0), std::optional<quint32>(colour::Green));
        // Reading or writing outside the grid throws std::out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.text(3, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setText(1, 2, QStringLiteral("x")));
    }

    // A row taken away takes its looks along: the row added in its place
    // starts plain.
    void rowsTakenAwayLeaveNothing()
    {
        ReportGrid g(2, 1);
        g.appendRow({ QStringLiteral("a"), QStringLiteral("b") });
        g.setRed(1, 1);
        g.setBold(1, 0);
        g.setMergeRow(1);
        // Removes the data row together with its red and bold looks and its merge-row flag.
        g.clearData();
        // The new row takes index 1 again and must start plain, with no looks or merge flag left
        // over from the removed row.
        QCOMPARE(g.appendRow(QStringLiteral("c")), 1);
        QCOMPARE(g.rowTexts(1), (QStringList { QStringLiteral("c"), QString() }));
        QCOMPARE(g.foreground(1, 1), std::nullopt);
        QVERIFY(!g.bold(1, 0));
        QVERIFY(!g.isMergeRow(1));
    }

    void manyRows()
    {
        // A grid of the size of a year's ledger: rows are plain values and the
        // merges of a long block come out in one pass.
        ReportGrid g(10, 1);
        // Sets the merge flag through the reference that column() returns, instead of through
        // setColumn.
        g.column(0).merge = true;
        // Room for one header row and 200,000 data rows.
        g.reserve(200'001);
        for (int i = 0; i < 200'000; ++i)
            g.appendRow(QStringList { QStringLiteral("G%1").arg(i / 5000), QString::number(i) });
        QCOMPARE(g.dataRowCount(), 200'000);
        QCOMPARE(g.span(7000, 0), (CellSpan { 5001, 0, 10000, 0 }));
        QCOMPARE(g.span(200'000, 0), (CellSpan { 195'001, 0, 200'000, 0 }));
    }
};

QTEST_GUILESS_MAIN(TestReportGrid)
#include "TestReportGrid.moc"
