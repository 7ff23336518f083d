// The line routines on a window without widgets: headings, loading a stored
// document's lines, components of a product, and the exact numbers kept
// behind the "0.00" cells.
#include "TestSaveSupport.h"

#include "core/engine/LineRoutines.h"
#include "core/engine/MemoryDocumentWindow.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

// The single warehouse every stored document here uses.
const QString W = QStringLiteral("一号仓");

// The texts of row r, one per column, across every column of the grid.
QStringList row(const LineGrid& g, int r)
{
    QStringList cells;
    for (int c = 0; c < g.cols(); ++c)
        cells << g.text(r, c);
    return cells;
}

} // namespace

class TestEngineLines : public QObject {
    Q_OBJECT
private slots:
    void initEmptiesTheGrid()
    {
        MemoryDocumentWindow w;
        Init表格(w);
        w.grid.addRow();
        w.grid.setText(1, 0, QStringLiteral("A"));
        // A second init after a line was added drops it, leaving only the heading row 0 with its
        // six columns.
        Init表格(w);
        QCOMPARE(w.grid.rows(), 1);
        QCOMPARE(w.grid.cols(), 6);
        QCOMPARE(row(w.grid, 0), (QStringList{"货品编码", "品名规格", "单位", "单价", "数量", "金额"}));
        const int widths[] = {1800, 3500, 800, 1000, 1000, 1500};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(w.grid.colWidth(c), widths[c]);
        // The issuer field is read-only after init.
        QVERIFY(w.issuer.isReadOnly());
    }

    void fill_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("total");
        QTest::newRow("receipt") << "CG-2024-03-07-0001" << QStringList{"A", "品名A", "个", "12.50", "3.00", "37.50"}
                                 << "37.50";
        QTest::newRow("sales shows selling price")
            << "XS-2024-03-07-0001" << QStringList{"A", "品名A", "个", "5.00", "3.00", "15.00"} << "15.00";
        QTest::newRow("count difference") << "PD-2024-03-07-0001"
                                          << QStringList{"N", "品名N", "", "2.00", "-2.00", "-4.00"} << "-4.00";
        // With no lines only the heading row remains, and the total reads "0" rather than "0.00".
        QTest::newRow("no lines") << "CG-2024-03-07-0009" << QStringList{} << "0";
    }
    void fill()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, first);
        QFETCH(QString, total);
        TestDb t;
        goodsIn(t, {QStringLiteral("A")}, {W});
        t.goods(QStringLiteral("N"), QStringLiteral("品名N"), QString());
        t.document(QStringLiteral("CG-2024-03-07-0001"), Day, W, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QStringLiteral("供应商"), {{QStringLiteral("A"), 12.5, 3, 37.5}});
        t.document(QStringLiteral("XS-2024-03-07-0001"), Day, W, QStringLiteral("销售出货"), QStringLiteral("出库"),
                   QStringLiteral("客户"), {{QStringLiteral("A"), 2.125, 3, 6.38, 5, 15}});
        t.document(QStringLiteral("PD-2024-03-07-0001"), Day, W, QStringLiteral("库存盘点"), QStringLiteral("入库"),
                   QString(), {{QStringLiteral("N"), 2, -2, -4}});
        t.document(QStringLiteral("CG-2024-03-07-0009"), Day, W, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QStringLiteral("供应商"), {});
        MemoryDocumentWindow w;
        Init表格(w);
        Fill明细(w, number);
        // Row 0 holds the headings, so a filled document has one more row than its lines.
        QCOMPARE(w.grid.rows(), first.isEmpty() ? 1 : 2);
        if (!first.isEmpty())
            QCOMPARE(row(w.grid, 1), first);
        // The total field shows the sum of the shown lines' amounts.
        QCOMPARE(w.total.text(), total);
    }

    // Lines come back in the order they were saved, not in code order.
    void fillKeepsSavedOrder()
    {
        TestDb t;
        goodsIn(t, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {W});
        t.document(QStringLiteral("CG-2024-03-07-0001"), Day, W, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QStringLiteral("供应商"), {{QStringLiteral("C"), 1, 1, 1}, {QStringLiteral("A"), 1, 2, 2},
                                             {QStringLiteral("B"), 1, 3, 3}, {QStringLiteral("A"), 1, 4, 4}});
        MemoryDocumentWindow w;
        Init表格(w);
        Fill明细(w, QStringLiteral("CG-2024-03-07-0001"));
        QStringList codes;
        // Starts at row 1 to skip the headings. The code is joined with the quantity so the two A
        // lines can be told apart.
        for (int r = 1; r < w.grid.rows(); ++r)
            codes << w.grid.text(r, 0) + w.grid.text(r, 4);
        QCOMPARE(codes, (QStringList{"C1.00", "A2.00", "B3.00", "A4.00"}));
    }

    // Stored numbers with more than two decimals come back exactly unless the
    // user typed over the cell.
    void exactValuesBehindCells()
    {
        TestDb t;
        goodsIn(t, {QStringLiteral("A")}, {W});
        t.document(QStringLiteral("CG-2024-03-07-0001"), Day, W, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QStringLiteral("供应商"), {{QStringLiteral("A"), 3.3333, 1.23456, 4.12}});
        MemoryDocumentWindow w;
        Init表格(w);
        Fill明细(w, QStringLiteral("CG-2024-03-07-0001"));
        // The cells show two decimals: 3.3333 becomes "3.33" and 1.23456 becomes "1.23".
        QCOMPARE(w.grid.text(1, 3), QStringLiteral("3.33"));
        QCOMPARE(w.grid.text(1, 4), QStringLiteral("1.23"));
        // linesOf reads the exact numbers kept behind the cells, not the shown text.
        std::vector<DocLine> lines = linesOf(w.grid);
        QCOMPARE(*lines[0].price, 3.3333);
        QCOMPARE(*lines[0].quantity, 1.23456);
        // Leaving a cell with its text unchanged keeps the number behind it.
        w.grid.setText(1, 3, QStringLiteral("3.33"));
        QCOMPARE(*linesOf(w.grid)[0].price, 3.3333);
        // Typing over it replaces it, also when the new text is written back later.
        w.grid.setText(1, 4, QStringLiteral("2"));
        // Writing back "1.23" after "2" does not bring back 1.23456, because the typed "2" already
        // replaced the kept number.
        w.grid.setText(1, 4, QStringLiteral("1.23"));
        QCOMPARE(*linesOf(w.grid)[0].quantity, 1.23);
        // Empty and unreadable cells.
        w.grid.setText(1, 5, QString());
        // An empty cell gives no value at all, while unreadable text gives NaN.
        QVERIFY(!linesOf(w.grid)[0].amount);
        w.grid.setText(1, 5, QStringLiteral("abc"));
        QVERIFY(std::isnan(*linesOf(w.grid)[0].amount));
    }

    // Saving an edited document unchanged keeps its exact quantities and prices.
    void editRoundTripKeepsExactValues()
    {
        TestDb t;
        goodsIn(t, {QStringLiteral("A")}, {W});
        SaveRequest r = request(QStringLiteral("采购收货"), W, QStringLiteral("供应商"),
                                {{QStringLiteral("A"), QString(), 3.3333, 1.23456, 4.12}});
        // The first save stores the exact values and returns the new document number.
        const SaveResult first = saveDocument(r);
        QVERIFY(first.saved());
        MemoryDocumentWindow w;
        Init表格(w);
        Fill明细(w, first.number);
        // Names the stored document, so the second save is of the same document. Its lines come
        // from the grid as loaded.
        r.storedNumber = first.number;
        r.lines = linesOf(w.grid);
        const SaveResult second = saveDocument(r);
        QVERIFY(second.saved());
        Query q(QStringLiteral("SELECT 单价, 数量, 金额 FROM 库存业务货品明细 WHERE 单号 = ?"), {second.number});
        QVERIFY(q.next());
        // The stored values come back unrounded, even though the grid showed them to two decimals.
        QCOMPARE(q.real(0), 3.3333);
        QCOMPARE(q.real(1), 1.23456);
        QCOMPARE(q.real(2), 4.12);
    }

    void components()
    {
        TestDb t;
        t.goods(QStringLiteral("P"), QStringLiteral("成品"));
        t.goods(QStringLiteral("C1"), QStringLiteral("部件一"));
        t.goods(QStringLiteral("C2"), QStringLiteral("部件二"), QString());
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 10 WHERE 货品编码 = 'C1'"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 3 WHERE 货品编码 = 'C2'"));
        // Two components of P, C2 inserted before C1, each with its quantity per product.
        db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('P', 'C2', 0.5), ('P', 'C1', 2)"));
        MemoryDocumentWindow w;
        Init表格(w);
        // For 3 of P: C2 gets 0.5 × 3 = 1.5 at its average price 3, amount 4.50; C1 gets 2 × 3 = 6
        // at price 10, amount 60.00. Lines follow insertion order. Price and quantity are shown as
        // plain numbers, the amount with two decimals.
        getBJhpMX(w, QStringLiteral("P"), 3);
        QCOMPARE(w.grid.rows(), 3);
        QCOMPARE(row(w.grid, 1), (QStringList{"C2", "部件二", "", "3", "1.5", "4.50"}));
        QCOMPARE(row(w.grid, 2), (QStringList{"C1", "部件一", "个", "10", "6", "60.00"}));
        // It appends: the caller empties the grid first.
        getBJhpMX(w, QStringLiteral("P"), 1);
        // 3 rows plus 2 more component lines gives 5.
        QCOMPARE(w.grid.rows(), 5);
    }
};

QTEST_GUILESS_MAIN(TestEngineLines)
#include "TestEngineLines.moc"
