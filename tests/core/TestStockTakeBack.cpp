// Taking a stored document's quantities back out of the warehouse stock, and
// seeding a warehouse with zero stock rows.
#include "TestSaveSupport.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

// Two warehouse names used by the fixture and the cases.
const QString W1 = QStringLiteral("一号仓");
const QString W2 = QStringLiteral("二号仓");

// Every pair starts at 100, so each case shows what it added or took.
void fixture(TestDb& t)
{
    // A, B and P get stock rows in both warehouses, then every row is set to 100.
    goodsIn(t, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}, {W1, W2});
    db::exec(QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = 100"));
    // Receipt into W1 with two A lines of 5 and 2: taking back with "-" gives 100 − 7 = 93, and
    // "+" gives 107.
    t.document(QStringLiteral("CG-2024-03-07-0001"), Day, W1, QStringLiteral("采购收货"), QStringLiteral("入库"),
               QStringLiteral("供应商"), {{QStringLiteral("A"), 1, 5, 5}, {QStringLiteral("A"), 1, 2, 2}});
    // Transfer of 4 B out of W1 to W2, so W1 goes 100 + 4 = 104 with "+", and the destination W2
    // goes 100 − 4 = 96 with "-".
    t.document(QStringLiteral("JB-2024-03-07-0001"), Day, W1, QStringLiteral("仓库调拨"), QStringLiteral("出库"), W2,
               {{QStringLiteral("B"), 1, 4, 4}});
    // Assembly in W1 consumes 3 A; its product row adds P, and taking back its 2 with "-" leaves
    // 98.
    t.document(QStringLiteral("ZZ-2024-03-07-0001"), Day, W1, QStringLiteral("货品组装"), QStringLiteral("出库"),
               QString(), {{QStringLiteral("A"), 1, 3, 3}});
    t.productRow(QStringLiteral("ZZ-2024-03-07-0001"), QStringLiteral("P"), 1.5, 2, 3, QStringLiteral("入库"));
    // A count line of -2 A in W2: subtracting -2 with "-" gives 102, so the line's own sign is
    // kept.
    t.document(QStringLiteral("PD-2024-03-07-0001"), Day, W2, QStringLiteral("库存盘点"), QStringLiteral("入库"),
               QString(), {{QStringLiteral("A"), 1, -2, -2}});
}

} // namespace

class TestStockTakeBack : public QObject {
    Q_OBJECT
private slots:
    void takeBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("stock");
        // Both lines of A, each applied on its own.
        QTest::newRow("receipt with -") << "lines" << "CG-2024-03-07-0001" << "-" << W1 << "A" << 93.0;
        QTest::newRow("receipt with +") << "lines" << "CG-2024-03-07-0001" << "+" << W1 << "A" << 107.0;
        // An empty sign adds, as "+" does.
        QTest::newRow("any other sign adds") << "lines" << "CG-2024-03-07-0001" << "" << W1 << "A" << 107.0;
        QTest::newRow("transfer source") << "lines" << "JB-2024-03-07-0001" << "+" << W1 << "B" << 104.0;
        // The destination form posts to the transfer's other warehouse, W2, not to the document's
        // own.
        QTest::newRow("transfer destination") << "destination" << "JB-2024-03-07-0001" << "-" << W2 << "B" << 96.0;
        QTest::newRow("product row") << "product" << "ZZ-2024-03-07-0001" << "-" << W1 << "P" << 98.0;
        QTest::newRow("count line keeps its sign") << "lines" << "PD-2024-03-07-0001" << "-" << W2 << "A" << 102.0;
        QTest::newRow("other warehouse untouched") << "lines" << "CG-2024-03-07-0001" << "-" << W2 << "A" << 100.0;
        // An unknown document number finds no lines and changes nothing.
        QTest::newRow("no stored rows") << "lines" << "CG-2024-03-07-0099" << "-" << W1 << "A" << 100.0;
    }
    void takeBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, number);
        QFETCH(QString, sign);
        QFETCH(QString, warehouse);
        QFETCH(QString, code);
        QFETCH(double, stock);
        TestDb t;
        fixture(t);
        // The dump is taken before posting; resetting every 当前库存量 to 100 afterwards must restore
        // it exactly, since the fixture set them all to 100.
        const QString totals = dump();
        if (operation == QLatin1String("lines"))
            Post分仓库存(number, sign);
        else if (operation == QLatin1String("destination"))
            Post调入库存(number, sign);
        else
            Post组装库存(number, sign);
        QCOMPARE(stockOf(warehouse, code), stock);
        // Nothing but 当前库存量 changes: neither totals nor averages nor documents.
        db::exec(QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = 100"));
        QCOMPARE(dump(), totals);
    }

    // A line whose warehouse has no stock row changes nothing.
    void missingRowChangesNothing()
    {
        TestDb t;
        fixture(t);
        // With W1's A row gone, posting the receipt must not create it.
        db::exec(QStringLiteral("DELETE FROM 分仓期初 WHERE 仓库名称 = ? AND 货品编码 = 'A'"), {W1});
        const QString before = dump();
        Post分仓库存(QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("-"));
        QCOMPARE(dump(), before);
    }

    void seeding_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("added");
        QTest::newRow("new warehouse") << QStringList{} << 3;
        QTest::newRow("two of three present") << QStringList{"A", "B"} << 1;
        QTest::newRow("all present") << QStringList{"A", "B", "P"} << 0;
    }
    void seeding()
    {
        QFETCH(QStringList, present);
        QFETCH(int, added);
        TestDb t;
        goodsIn(t, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}, {W1});
        // The name carries a quote and a percent sign, characters with meaning in SQL text and
        // LIKE patterns; the counts below must still find exactly this warehouse's rows.
        const QString w = QStringLiteral("新仓'100%");
        t.warehouse(w);
        for (const QString& c : present)
            t.stock(w, c, 7, 1, 7);
        Add分仓期初(w);
        // Whatever was present, the warehouse ends with one row per goods: three.
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 分仓期初 WHERE 仓库名称 = ?"), {w}).toInt(), 3);
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 分仓期初 WHERE 仓库名称 = ? AND 期初库存 = 0 "
                                           "AND 期初库存均价 = 0 AND 当前库存量 = 0"),
                            {w})
                     .toInt(),
                 added);
        // Existing rows stay as they were; a second run adds nothing.
        const QString before = dump();
        // A second run must find every goods present and add nothing.
        Add分仓期初(w);
        QCOMPARE(dump(), before);
    }
};

QTEST_GUILESS_MAIN(TestStockTakeBack)
#include "TestStockTakeBack.moc"
