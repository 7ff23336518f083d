// The report grid as the user sees it: the model's roles, the header rows
// fixed on top, widths from twips, and merged cells painted as one cell.
#include "core/ui/FormLayout.h"
#include "core/ui/report/ReportGridView.h"
#include "support/ui/UiTestSupport.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

using namespace vrmx;
using namespace vrmx::report;
using vrmx::ui::ReportGridModel;
using vrmx::ui::ReportGridView;

namespace {

// A ledger-like grid: two header rows (the 数量/金额 pair under one caption),
// code and unit as merge columns, a block of three rows, a green merged
// separator and a second block.
ReportGrid sample()
{
    ReportGrid g(5, 2);
    g.setColumn(0, 1000, {QStringLiteral(" 货品编码"), QStringLiteral(" 货品编码")}, true);
    g.setColumn(1, 0, {QStringLiteral("隐藏"), QStringLiteral("隐藏")});
    g.setColumn(2, 500, {QStringLiteral("单位"), QStringLiteral("单位")}, true);
    g.setColumn(3, GridColumn::DefaultWidth, {QStringLiteral("   期初结存"), QStringLiteral("  数量")});
    g.setColumn(4, 1200, {QStringLiteral("   期初结存"), QStringLiteral("   金额")});
    g.setMergeRow(0);
    g.appendRow(
        {QStringLiteral("A001"), QString(), QStringLiteral("个"), QStringLiteral("期初结存"), QStringLiteral("12.5")});
    g.appendRow(
        {QStringLiteral("A001"), QString(), QStringLiteral("个"), QStringLiteral("-3"), QStringLiteral("-37.50")});
    g.appendRow(
        {QStringLiteral("A001"), QString(), QStringLiteral("箱"), QStringLiteral("9.5"), QStringLiteral("100.00")});
    g.setBold(2, 3);
    g.setRed(3, 3);
    g.setRed(3, 4);
    const int separator = g.appendRow(QStringList(5, QStringLiteral(" ")));
    for (int c = 0; c < 5; ++c)
        g.setBackground(separator, c, colour::Green);
    g.setMergeRow(separator);
    g.appendRow({QStringLiteral("A002"), QString(), QStringLiteral("箱"), QStringLiteral("1"), QStringLiteral("2.00")});
    return g;
}

QRect spanAt(const ReportGridModel& m, int r, int c)
{
    return m.index(r, c).data(ReportGridModel::SpanRole).toRect();
}

} // namespace

class TestReportGridView : public QObject {
    Q_OBJECT
private slots:
    void roles()
    {
        ReportGridModel m;
        m.setGrid(sample());
        QCOMPARE(m.rowCount(), 7);
        QCOMPARE(m.columnCount(), 5);
        QCOMPARE(m.index(0, 3).data().toString(), QStringLiteral("   期初结存"));
        QCOMPARE(m.index(1, 4).data().toString(), QStringLiteral("   金额"));
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QStringLiteral("   金额"));
        QCOMPARE(m.index(3, 4).data().toString(), QStringLiteral("-37.50"));
        QCOMPARE(m.index(3, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QVERIFY(!m.index(2, 4).data(Qt::ForegroundRole).isValid());
        QVERIFY(m.index(2, 3).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!m.index(2, 4).data(Qt::FontRole).isValid());
        QCOMPARE(m.index(5, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
        QCOMPARE(m.index(2, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(m.index(2, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(m.index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(spanAt(m, 0, 3), QRect(3, 0, 2, 1));
        QCOMPARE(spanAt(m, 3, 0), QRect(0, 2, 1, 3));
        QCOMPARE(spanAt(m, 2, 2), QRect(2, 2, 1, 2));
        QCOMPARE(spanAt(m, 5, 2), QRect(0, 5, 5, 1));
        QVERIFY(!(m.flags(m.index(2, 2)) & Qt::ItemIsEditable));

        // A grid-wide text colour colours the data cells without a colour of their own.
        ReportGrid blue = sample();
        blue.setTextColour(colour::Blue);
        m.setGrid(blue);
        QCOMPARE(m.index(2, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
        QCOMPARE(m.index(3, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QVERIFY(!m.index(0, 4).data(Qt::ForegroundRole).isValid());

        // Appending in place reaches the views.
        int resets = 0;
        connect(&m, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        m.update([](ReportGrid& g) { g.appendRow(QStringLiteral("A003")); });
        QCOMPARE(resets, 1);
        QCOMPARE(m.rowCount(), 8);
        QCOMPARE(m.index(7, 0).data().toString(), QStringLiteral("A003"));
    }

    void headerRowsAndWidths()
    {
        ReportGridView view;
        view.resize(600, 300);
        view.gridModel()->setGrid(sample());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isRowHidden(0));
        QVERIFY(view.isRowHidden(1));
        QVERIFY(!view.isRowHidden(2));
        QCOMPARE(view.horizontalHeader()->height(), 2 * ReportGridView::rowHeight());
        QCOMPARE(view.columnWidth(0), ui::px(1000));
        QVERIFY(view.isColumnHidden(1));
        QCOMPARE(view.columnWidth(3), ui::px(ReportGridView::DefaultColumnWidth));
        QCOMPARE(view.columnWidth(4), ui::px(1200));
        // The first data row is the first row in sight, under the header.
        QCOMPARE(view.rowAt(1), 2);

        // A grid with one header row and no merges at all.
        ReportGrid plain(2, 1);
        plain.setColumn(0, 1500, {QStringLiteral("货品编码")});
        plain.setColumn(1, 1500, {QStringLiteral("库存量")});
        plain.appendRow({QStringLiteral("A"), QStringLiteral("1")});
        view.gridModel()->setGrid(plain);
        QCOMPARE(view.horizontalHeader()->height(), ReportGridView::rowHeight());
        QVERIFY(view.isRowHidden(0));
        QVERIFY(!view.isRowHidden(1));
        QCOMPARE(view.columnWidth(0), ui::px(1500));
    }

    void mergedCellsPaintAsOne()
    {
        ReportGridView view;
        view.resize(600, 300);
        view.gridModel()->setGrid(sample());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.clearSelection();
        view.setCurrentIndex(QModelIndex());
        test::screenshot(&view, QStringLiteral("report-grid-merged"));

        const QImage shot = view.viewport()->grab().toImage();
        const QRgb rule = view.palette().color(QPalette::Mid).rgb();
        const auto bottomEdge = [&](int r, int c) {
            const QRect cell = view.visualRect(view.model()->index(r, c));
            return shot.pixel(cell.center().x(), cell.bottom());
        };
        // Inside the block the code column has no rule between its rows; the
        // figures column has one under every row.
        QVERIFY(bottomEdge(2, 0) != rule);
        QCOMPARE(bottomEdge(2, 4), rule);
        QCOMPARE(bottomEdge(4, 0), rule);
        // The separator is green from end to end, without rules between its cells.
        const QRect sep = view.visualRect(view.model()->index(5, 0)) | view.visualRect(view.model()->index(5, 4));
        for (int x = sep.left() + 1; x < sep.right() - 1; x += 7)
            QCOMPARE(shot.pixel(x, sep.center().y()), qRgb(0, 255, 0));
    }

    void longGridsScroll()
    {
        // 300 000 rows: the view takes them at once and scrolls to the end.
        ReportGrid g(3, 1);
        g.column(0).merge = true;
        g.reserve(300'001);
        for (int i = 0; i < 300'000; ++i)
            g.appendRow({QStringLiteral("G%1").arg(i / 1000), QString::number(i), QString::number(i * 2)});
        ReportGridView view;
        view.resize(500, 400);
        view.gridModel()->setGrid(std::move(g));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollToBottom();
        QApplication::processEvents();
        QCOMPARE(view.rowAt(view.viewport()->height() - 2), 300'000);
        QCOMPARE(spanAt(*view.gridModel(), 300'000, 0), QRect(0, 299'001, 1, 1000));
        test::screenshot(&view, QStringLiteral("report-grid-end"));
    }
};

QTEST_MAIN(TestReportGridView)
#include "TestReportGridView.moc"
