// The report grid as the user sees it: the model's roles, the header rows
// fixed on top, widths from twips, merged cells painted as one cell, cut
// texts shown cut with the whole in their tooltip, columns widened to their
// longest text.
#include "core/Format.h"
#include "core/OneLine.h"
#include "core/ui/FormLayout.h"
#include "core/ui/report/ReportGridView.h"
#include "support/ui/UiTestSupport.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <cmath>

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

// The tooltip the user gets resting the mouse on a cell; empty for none.
QString toolTipAt(ReportGridView& view, const QModelIndex& index)
{
    return test::toolTipAt(&view, index);
}

void showAt(ReportGridView& view, int viewportWidth)
{
    view.resize(viewportWidth + 40, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.resize(viewportWidth + view.width() - view.viewport()->width(), 300);
    QApplication::processEvents();
    QCOMPARE(view.viewport()->width(), viewportWidth);
}

// A grid of the sample beside a text box, in an active window.
struct GridBesideABox {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window); // first: it has the focus as the window opens
    ReportGridView* view = new ReportGridView(&window);

    bool show()
    {
        view->gridModel()->setGrid(sample());
        view->setGeometry(0, 30, 600, 300);
        window.resize(600, 330);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    // The colour of a cell beside its text.
    QRgb groundOf(int row, int column) const
    {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        return view->viewport()->grab(QRect(cell.left() + 1, cell.center().y(), 1, 1)).toImage().pixel(0, 0);
    }
};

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
        // A total row's label stands at the bottom right of its cell.
        ReportGrid total = sample();
        total.setAlign(6, 3, CellAlign::BottomRight);
        m.setGrid(total);
        QCOMPARE(m.index(6, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignBottom));
        QCOMPARE(m.index(6, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        m.setGrid(sample());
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

    // A selected cell of a merged block shows the whole block selected: one
    // fill on every row of it, the highlight with the focus, another without;
    // and its text, placed over the block, in one colour: never in the colour
    // of an unselected cell's text (with the focus) nor on an unselected
    // cell's ground (without it, the text keeping its own colour).
    void aMergedBlockShowsSelectedWhole_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("focus");
        QTest::newRow("code, its first row") << 2 << 0 << true;
        QTest::newRow("code, its middle row") << 3 << 0 << true;
        QTest::newRow("code, its last row, no focus") << 4 << 0 << false;
        QTest::newRow("unit, its second row") << 3 << 2 << true;
        QTest::newRow("unit, its first row, no focus") << 2 << 2 << false;
    }
    void aMergedBlockShowsSelectedWhole()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, focus);
        GridBesideABox g;
        QVERIFY(g.show());
        ReportGridView& view = *g.view;
        const QModelIndex cell = view.model()->index(row, column);
        view.setFocus();
        view.setCurrentIndex(cell);
        if (!focus)
            g.box->setFocus();
        QCOMPARE(view.hasFocus(), focus);
        test::screenshot(&g.window, QStringLiteral("report-grid-merged-selected-") + QString::fromUtf8(QTest::currentDataTag()));

        const QRect span = cell.data(ReportGridModel::SpanRole).toRect();
        QVERIFY(span.height() > 1);
        const QPalette palette = view.palette();
        const QRgb fill = g.groundOf(span.top(), column);
        QCOMPARE(fill == palette.color(QPalette::Highlight).rgb(), focus);
        QVERIFY(fill != palette.color(QPalette::Base).rgb());
        for (int r = span.top(); r <= span.bottom(); ++r)
            QCOMPARE(g.groundOf(r, column), fill);
        // Inside the block's rules.
        const QRect block = view.mergedRect(cell).adjusted(0, 0, -1, -1);
        const QImage shot = view.viewport()->grab(block).toImage();
        const QRgb foreign = palette.color(focus ? QPalette::Text : QPalette::Base).rgb();
        int text = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                QVERIFY2(shot.pixel(x, y) != foreign, qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
                text += shot.pixel(x, y) != fill;
            }
        QVERIFY2(text > 10, "the block shows no text");
        // The rest of the row is not selected.
        QCOMPARE(g.groundOf(row, 4), palette.color(QPalette::Base).rgb());
    }

    // The grid takes the focus by Tab with its first cell selected, and a
    // grid refilled while it has the focus shows its new first cell so.
    void theFocusShowsTheFirstCell()
    {
        GridBesideABox g;
        QVERIFY(g.show());
        ReportGridView& view = *g.view;
        QVERIFY(g.box->hasFocus());
        QVERIFY(!view.selectionModel()->hasSelection());
        QTest::keyClick(g.box, Qt::Key_Tab);
        QVERIFY(view.hasFocus());
        QCOMPARE(view.currentIndex(), view.model()->index(2, 0));
        QCOMPARE(g.groundOf(2, 0), view.palette().color(QPalette::Highlight).rgb());
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.currentIndex(), view.model()->index(3, 2));

        view.gridModel()->setGrid(sample());
        QCOMPARE(view.currentIndex(), view.model()->index(2, 0));
        QCOMPARE(g.groundOf(2, 0), view.palette().color(QPalette::Highlight).rgb());
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.currentIndex(), view.model()->index(3, 0));
    }

    // A name too wide for its column shows its start and "…", whole in its
    // tooltip; a figure widens its column and shows whole, an unrounded one
    // (a cost price) up to its second decimal.
    void cutTextsShowCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("twips");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a long cost price") << QStringLiteral("3.03333333333333") << 1400 << QStringLiteral("3.03…");
        QTest::newRow("an unrounded price") << QStringLiteral("12345.6789") << 700 << QStringLiteral("12345.67…");
        QTest::newRow("a negative amount") << QStringLiteral("-123456789.25") << 700 << QStringLiteral("-123456789.25");
        QTest::newRow("a negative amount with the minus −")
            << QStringLiteral("\u2212123456789.25") << 700 << QStringLiteral("\u2212123456789.25");
        QTest::newRow("a price of twelve thousand") << QStringLiteral("12345.67") << 700 << QStringLiteral("12345.67");
        QTest::newRow("a price of a million") << QStringLiteral("1234567.89") << 700 << QStringLiteral("1234567.89");
        QTest::newRow("a balance in a sliver") << QStringLiteral("200") << 150 << QStringLiteral("200");
        QTest::newRow("an amount that fits") << QStringLiteral("-37.50") << 1400 << QStringLiteral("-37.50");
        // A figure with line breaks or tabs is measured as it is drawn.
        QTest::newRow("a figure and CR LF") << QStringLiteral("12345678\r\n") << 400 << QStringLiteral("12345678 ");
        QTest::newRow("a tab and a figure") << QStringLiteral("\t1234567.89") << 400 << QStringLiteral(" 1234567.89");
        QTest::newRow("a figure and a tab") << QStringLiteral("12\t") << 150 << QStringLiteral("12 ");
        QTest::newRow("an unrounded figure and a tab") << QStringLiteral("3.0333333\t") << 150 << QStringLiteral("3.03…");
        // A name's start and "…", as far as its column goes.
        QTest::newRow("a long 摘要") << QStringLiteral("采购收货(某某很长的供应商名称)") << 1500 << QStringLiteral("…");
        QTest::newRow("a type that fits") << QStringLiteral("采购收货") << 1500 << QStringLiteral("采购收货");
        QTest::newRow("a name of lines") << QStringLiteral("第一行\n第二行\t乙") << 3000
                                         << QStringLiteral("第一行 第二行 乙");
    }
    void cutTextsShowCut()
    {
        QFETCH(QString, text);
        QFETCH(int, twips);
        QFETCH(QString, shown);
        ReportGrid g(2, 1);
        g.setColumn(0, twips, { QStringLiteral("值") });
        g.setColumn(1, 1000, { QStringLiteral("其他") });
        g.appendRow({ text, QStringLiteral("x") });
        ReportGridView view;
        view.gridModel()->setGrid(g);
        showAt(view, 400);
        const QModelIndex cell = view.model()->index(1, 0);
        if (shown == QStringLiteral("…")) {
            shown = view.shownText(cell);
            QVERIFY2(shown.endsWith(QStringLiteral("…")) && shown.size() > 3 && text.startsWith(shown.chopped(1)),
                qPrintable(shown));
        }
        QCOMPARE(view.shownText(cell), shown);
        if (shown.endsWith(QStringLiteral("…"))) {
            // The whole in the tooltip, on one line.
            QCOMPARE(view.toolTipText(cell), oneLine(text));
            QCOMPARE(toolTipAt(view, cell), oneLine(text));
        } else {
            QVERIFY(view.toolTipText(cell).isEmpty());
            QVERIFY(toolTipAt(view, cell).isEmpty());
        }
        // A figure's column is never narrower than its layout says, nor much
        // wider than the figure it shows.
        QVERIFY(view.columnWidth(0) >= ui::px(twips));
        if (fmt::isNumberText(text))
            QVERIFY2(view.columnWidth(0) <= std::max(ui::px(twips), view.fontMetrics().horizontalAdvance(shown) + 12),
                qPrintable(QString::number(view.columnWidth(0))));
        test::screenshot(&view, QStringLiteral("report-grid-cut-") + QString::fromUtf8(QTest::currentDataTag()));
    }

    void aNumberPartlyInSight()
    {
        // The balance column at the right edge with only a sliver of it in
        // sight (a small screen): its figure shows cut, not its last digit.
        ReportGrid g(2, 1);
        g.setColumn(0, 3000, { QStringLiteral("摘要") });
        g.setColumn(1, 1000, { QStringLiteral("结存数量") });
        g.appendRow({ QStringLiteral("期未结存"), QStringLiteral("200") });
        ReportGridView view;
        view.gridModel()->setGrid(g);
        showAt(view, ui::px(3000) + 16);
        const QModelIndex balance = view.model()->index(1, 1);
        QVERIFY(view.shownText(balance).endsWith(QStringLiteral("…")));
        QCOMPARE(toolTipAt(view, balance), QStringLiteral("200"));
        // Scrolled into sight it shows whole.
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        QCOMPARE(view.shownText(balance), QStringLiteral("200"));
        QVERIFY(toolTipAt(view, balance).isEmpty());
    }

    // A bold figure (a ledger's closing balance) is as wide as a plain one
    // of the same digits or wider: the column makes room for it among
    // thousands of plain figures, shared and not.
    void boldFiguresWidenTheirColumn()
    {
        ReportGrid g(2, 1);
        g.setColumn(0, 800, { QStringLiteral("摘要") });
        g.setColumn(1, 500, { QStringLiteral("金额") });
        const QString price = QStringLiteral("88888.88");
        for (int i = 0; i < 3000; ++i)
            g.appendRow({ QStringLiteral("销售出货"), i % 3 == 0 ? price : QString::number(i % 997 + 0.5, 'f', 2) });
        const int closing = g.appendRow({ QStringLiteral("期末结存"), price });
        g.setBold(closing, 1);
        g.appendRow({ QStringLiteral("销售出货"), QStringLiteral("1.00") });
        ReportGridView view;
        view.gridModel()->setGrid(g);
        showAt(view, 1200);
        QFont bold = view.font();
        bold.setBold(true);
        QVERIFY(view.columnWidth(1) >= QFontMetrics(bold).horizontalAdvance(price) + 7);
        QCOMPARE(view.shownText(view.model()->index(closing, 1)), price);
        QCOMPARE(view.shownText(view.model()->index(closing - 3, 1)), price);
    }

    void fitColumnsTakeTheirLongestText()
    {
        // Document numbers, a 摘要 with a long partner's name (the longest
        // one bold, as the opening rows are), dates in a column wide enough
        // already, and remarks in a column that is not widened.
        ReportGrid g(4, 1);
        g.setColumn(0, 1000, { QStringLiteral("单号") });
        g.setColumn(1, 800, { QStringLiteral("摘要") });
        g.setColumn(2, 4000, { QStringLiteral("开单日期") });
        g.setColumn(3, 500, { QStringLiteral("备注") });
        for (int c : { 0, 1, 2 })
            g.column(c).fit = true;
        for (int i = 0; i < 3000; ++i)
            g.appendRow({ QStringLiteral("XS-2024-03-%1-%2")
                              .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                              .arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("销售出货(客户%1)").arg(i), QStringLiteral("2024/3/%1").arg(i % 28 + 1),
                QStringLiteral("很长很长的备注") });
        const QString longest = QStringLiteral("CG-2026-12-03-0001");
        const int r = g.appendRow(
            { longest, QStringLiteral("采购收货(某某很长的供应商名称)"), QStringLiteral("2026/12/31"), QString() });
        const int opening = g.appendRow({ QString(), QStringLiteral("期初库存(某某很长很长的供应商名称)") });
        g.setBold(opening, 1);
        ReportGridView view;
        view.gridModel()->setGrid(g);
        showAt(view, 1200);
        QVERIFY(view.columnWidth(0) > ui::px(1000));
        QVERIFY(view.columnWidth(0) <= view.fontMetrics().horizontalAdvance(longest) + 10);
        QCOMPARE(view.columnWidth(2), ui::px(4000));
        QCOMPARE(view.columnWidth(3), ui::px(500));
        for (int row = 1; row < view.model()->rowCount(); ++row)
            for (int c : { 0, 1, 2 }) {
                const QModelIndex i = view.model()->index(row, c);
                QCOMPARE(view.shownText(i), i.data().toString());
            }
        QVERIFY(view.shownText(view.model()->index(r - 1, 3)).endsWith(QStringLiteral("…")));
    }

    void aFitLimitStopsANameColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit"); // full-width characters
        QTest::addColumn<bool>("cut");
        const QString name = QStringLiteral("销售出货(%1)").arg(test::longName(QStringLiteral("某某"), 38));
        QTest::newRow("no limit") << name << 0 << false;
        QTest::newRow("a name beyond the limit") << name << 24 << true;
        QTest::newRow("a name within the limit") << QStringLiteral("销售出货(客户乙)") << 24 << false;
    }
    void aFitLimitStopsANameColumn()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, cut);
        ReportGrid g(3, 1);
        g.setColumn(0, 1700, { QStringLiteral("单号") });
        g.setColumn(1, 2200, { QStringLiteral("摘要") });
        g.setColumn(2, 1400, { QStringLiteral("金额") });
        g.column(0).fit = true;
        g.column(1).fit = true;
        g.column(1).fitLimit = limit;
        g.appendRow({ QStringLiteral("XS-2024-12-28-0001"), text, QStringLiteral("37037036.70") });
        g.appendRow({ QStringLiteral("XS-2024-12-28-0002"), QStringLiteral("期初库存"), QStringLiteral("1.00") });
        ReportGridView view;
        view.gridModel()->setGrid(g);
        showAt(view, 2000);
        const QModelIndex cell = view.model()->index(1, 1);
        const int atLimit = int(std::ceil(limit * QFontMetricsF(view.font()).horizontalAdvance(QChar(0x4E2D)))) + 7;
        if (cut) {
            QCOMPARE(view.columnWidth(1), atLimit);
            QVERIFY(view.shownText(cell).endsWith(QStringLiteral("…")));
            QVERIFY(text.startsWith(view.shownText(cell).chopped(1)));
            QCOMPARE(toolTipAt(view, cell), text);
        } else {
            QVERIFY(limit == 0 || view.columnWidth(1) < atLimit);
            QCOMPARE(view.shownText(cell), text);
            QVERIFY(toolTipAt(view, cell).isEmpty());
        }
        // The document number beside it is never held back.
        QCOMPARE(view.shownText(view.model()->index(1, 0)), QStringLiteral("XS-2024-12-28-0001"));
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
