// The stock check on its own: the stock of one warehouse from the stored
// documents, without the stored version of the document being saved.
#include "TestSaveSupport.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

const QString W1 = QStringLiteral("一号仓");
const QString W2 = QStringLiteral("二号仓");
const QString A = QStringLiteral("A");

void doc(TestDb& t, const QString& number, const QString& type, const QString& warehouse, double quantity,
         const QString& partner = QString())
{
    const BusinessKind* k = kinds::byType(type);
    if (k->hasProductRow()) {
        t.document(number, Day, warehouse, type, k->directionText(), partner, {});
        t.productRow(number, A, 1, quantity, quantity, BusinessKind::directionName(k->productDirection()));
    } else {
        t.document(number, Day, warehouse, type, k->directionText(), partner, {{A, 1, quantity, quantity}});
    }
}

} // namespace

class TestStockCheck : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("passes");
        // Opening 10 in 一号仓, a receipt of 5 and a delivery of 3.
        QTest::newRow("exactly enough") << "moves" << W1 << "" << 12.0 << true;
        QTest::newRow("half a unit short") << "moves" << W1 << "" << 12.5 << false;
        // A transfer of 4 counts out of 一号仓 and into 二号仓.
        QTest::newRow("transfer source") << "transfer" << W1 << "" << 6.0 << true;
        QTest::newRow("transfer source short") << "transfer" << W1 << "" << 6.01 << false;
        QTest::newRow("transfer destination") << "transfer" << W2 << "" << 4.0 << true;
        QTest::newRow("transfer destination short") << "transfer" << W2 << "" << 4.01 << false;
        // A stored delivery of 8 leaves 2; editing it gives the 8 back.
        QTest::newRow("edited delivery") << "delivery8" << W1 << "XS-2024-03-07-0001" << 10.0 << true;
        QTest::newRow("edited delivery short") << "delivery8" << W1 << "XS-2024-03-07-0001" << 10.01 << false;
        // A new document gives nothing back, whatever number it shows.
        QTest::newRow("new document") << "delivery8" << W1 << "" << 2.0 << true;
        QTest::newRow("new document short") << "delivery8" << W1 << "" << 2.01 << false;
        // A stored count of -1 leaves 5; the count is taken out again with its sign.
        QTest::newRow("edited count") << "count" << W1 << "PD-2024-03-07-0001" << 6.0 << true;
        QTest::newRow("edited count short") << "count" << W1 << "PD-2024-03-07-0001" << 7.0 << false;
        // A stored disassembly took the 1 unit there was.
        QTest::newRow("edited disassembly") << "disassembly" << W1 << "CX-2024-03-07-0001" << 1.0 << true;
        QTest::newRow("edited disassembly short") << "disassembly" << W1 << "CX-2024-03-07-0001" << 1.5 << false;
        // No stock row: nothing there.
        QTest::newRow("no row, nothing asked") << "norow" << W1 << "" << 0.0 << true;
        QTest::newRow("no row") << "norow" << W1 << "" << 1.0 << false;
        // 0.1 + 0.2 in stock is enough for 0.3.
        QTest::newRow("binary residue") << "tenths" << W1 << "" << 0.3 << true;
        QTest::newRow("negative stock allowed") << "allowed" << W1 << "" << 1e6 << true;
    }
    void check()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, warehouse);
        QFETCH(QString, number);
        QFETCH(double, quantity);
        QFETCH(bool, passes);
        TestDb t;
        goodsIn(t, {A}, {W1, W2});
        if (fixture == QLatin1String("moves")) {
            opening(W1, A, 10, 1);
            doc(t, QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W1, 5);
            doc(t, QStringLiteral("XS-2024-03-07-0001"), QStringLiteral("销售出货"), W1, 3);
        } else if (fixture == QLatin1String("transfer")) {
            opening(W1, A, 10, 1);
            doc(t, QStringLiteral("JB-2024-03-07-0001"), QStringLiteral("仓库调拨"), W1, 4, W2);
        } else if (fixture == QLatin1String("delivery8")) {
            opening(W1, A, 10, 1);
            doc(t, QStringLiteral("XS-2024-03-07-0001"), QStringLiteral("销售出货"), W1, 8);
        } else if (fixture == QLatin1String("count")) {
            opening(W1, A, 6, 1);
            doc(t, QStringLiteral("PD-2024-03-07-0001"), QStringLiteral("库存盘点"), W1, -1);
        } else if (fixture == QLatin1String("disassembly")) {
            opening(W1, A, 1, 1);
            doc(t, QStringLiteral("CX-2024-03-07-0001"), QStringLiteral("货品拆卸"), W1, 1);
        } else if (fixture == QLatin1String("norow")) {
            db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        } else if (fixture == QLatin1String("tenths")) {
            opening(W1, A, 0.1, 1);
            doc(t, QStringLiteral("CG-2024-03-07-0001"), QStringLiteral("采购收货"), W1, 0.2);
        } else if (fixture == QLatin1String("allowed")) {
            db::exec(QStringLiteral("DELETE FROM 分仓期初"));
            dbprop::set(dbprop::AllowNegativeStock, true);
        }
        QCOMPARE(Check库存(A, warehouse, quantity, number), passes);
    }
};

QTEST_GUILESS_MAIN(TestStockCheck)
#include "TestStockCheck.moc"
