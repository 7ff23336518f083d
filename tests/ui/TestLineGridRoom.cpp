// The room of a document's line grid as a clerk entering a purchase receipt
// sees it: a figure wider than its column widens it, the room comes from
// 品名规格, and every column stays in sight while lines are added and
// figures typed over.
#include "TestDocumentSupport.h"

#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"

#include <QScrollBar>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;
using vrmx::ui::px;

namespace {

// A name that fits 品名规格 as designed, but not beside wide figures.
const QString Name = longName(u"不锈钢六角法兰面螺栓"_s, 18);
// A price wider than its column, which makes the amount wider than its own.
const QString WidePrice = u"999999999999.99"_s;

// The fixture and G3, a goods item of the long name; over it, a new
// purchase receipt in 甲仓, the messages it shows recorded.
struct Stock {
    Stock()
    {
        fixture(t);
        t.goods(u"G3"_s, Name, u"个"_s);
    }
    TestDb t;
};
struct NewReceipt : Stock {
    NewReceipt() { startNew(d); }
    MessageRecorder r;
    DocWin d { u"采购收货"_s };
};

// What a cell shows, rows counted from 1 as the grid counts them.
QString shown(DocWin& d, int row, int col)
{
    return ui::shownCellText(d.grid(), d.grid()->model()->index(row - 1, col));
}

// Line `row`: G3 picked, its price and quantity typed through the cell editor.
void enterLine(DocWin& d, int row, const QString& price, const QString& quantity)
{
    d.pick(row, u"G3"_s, Name, u"个"_s, u"0.00"_s);
    d.typeInto(row, 3, price);
    d.typeInto(row, 4, quantity);
}

// Every column of line `row` wholly in sight, and its figures whole.
void checkInSight(DocWin& d, int row)
{
    QTableWidget* g = d.grid();
    for (int c = 0; c < g->columnCount(); ++c) {
        const QRect cell = g->visualRect(g->model()->index(row - 1, c));
        QVERIFY2(cell.left() >= 0 && cell.right() < g->viewport()->width(),
            qPrintable(u"column %1 at %2 to %3, the viewport %4 wide"_s.arg(c)
                           .arg(cell.left())
                           .arg(cell.right())
                           .arg(g->viewport()->width())));
    }
    for (int c = 3; c <= 5; ++c)
        QVERIFY2(figureShowsWhole(d.cell(row, c), shown(d, row, c)),
            qPrintable(d.cell(row, c) + u" shows "_s + shown(d, row, c)));
}

} // namespace

class TestLineGridRoom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    void init() { Session::app().YHname = Session::adminName(); }

    // Wide figures take their room from 品名规格, which shows the start of
    // its name and "…", the whole in its tooltip; the code keeps its column.
    void namesGiveTheRoom()
    {
        NewReceipt n;
        QTableWidget* g = n.d.grid();
        enterLine(n.d, 1, WidePrice, u"1"_s);
        QCOMPARE(n.d.cell(1, 5), WidePrice);
        QCOMPARE(g->columnWidth(0), px(1800));
        QCOMPARE(shown(n.d, 1, 0), u"G3"_s);
        QVERIFY(g->columnWidth(1) < px(3500));
        const QString name = shown(n.d, 1, 1);
        QVERIFY2(name.endsWith(u'…') && Name.startsWith(name.chopped(1)), qPrintable(name));
        QCOMPARE(toolTipAt(g, g->model()->index(0, 1)), Name);
        checkInSight(n.d, 1);
        QVERIFY2(n.r.messages.isEmpty(), qPrintable(last(n.r)));
    }

    // A wide figure typed over by a short one gives its room back: the
    // columns are as designed again and the name shows whole.
    void typedOverGivesTheRoomBack()
    {
        NewReceipt n;
        QTableWidget* g = n.d.grid();
        enterLine(n.d, 1, WidePrice, u"1"_s);
        QVERIFY(shown(n.d, 1, 1) != Name);
        n.d.typeInto(1, 3, u"12.50"_s);
        QCOMPARE(n.d.cell(1, 5), u"12.5"_s);
        QCOMPARE(g->columnWidth(1), px(3500));
        QCOMPARE(g->columnWidth(3), px(1000));
        QCOMPARE(g->columnWidth(5), px(1500));
        QCOMPARE(shown(n.d, 1, 1), Name);
        QVERIFY2(n.r.messages.isEmpty(), qPrintable(last(n.r)));
    }

    // A vertical scroll bar takes its room from 品名规格 too, whether it
    // shows before the wide figure is typed or after: 金额 stays in sight.
    void scrollBarTakesItsRoom_data()
    {
        QTest::addColumn<bool>("linesFirst");
        QTest::newRow("figure, then 30 lines") << false;
        QTest::newRow("30 lines, then the figure") << true;
    }
    void scrollBarTakesItsRoom()
    {
        QFETCH(bool, linesFirst);
        NewReceipt n;
        QTableWidget* g = n.d.grid();
        const auto addLines = [&n] {
            while (n.d.lines() < 30)
                n.d.click(u"Command4"_s); // 增行
        };
        if (linesFirst)
            addLines();
        enterLine(n.d, 1, WidePrice, u"1"_s);
        if (!linesFirst)
            addLines();
        QVERIFY(g->verticalScrollBar()->isVisible());
        screenshot(&n.d.w, linesFirst ? u"line-grid-room-lines-first"_s : u"line-grid-room-figure-first"_s);
        checkInSight(n.d, 1);
        QVERIFY2(n.r.messages.isEmpty(), qPrintable(last(n.r)));
    }
};

QTEST_MAIN(TestLineGridRoom)
#include "TestLineGridRoom.moc"
