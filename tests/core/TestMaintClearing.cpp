// Clearing business documents and goods data, and the negative-stock property.
#include "TestSaveSupport.h"
#include "core/engine/StockFigures.h"
#include "maint/Clearing.h"
#include "maint/NegativeStock.h"
#include "support/MaintSupport.h"

#include <QTest>

#include <functional>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

// E and W are the two warehouses; per-warehouse figures below are keyed by their name followed by
// a goods code, such as "东仓A".
const QString E = QStringLiteral("东仓");
const QString W = QStringLiteral("西仓");
const QStringList Codes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")};

// Stock moved by documents of several kinds, so current stock, opening stock
// and the moving average all differ from one another.
void fixture(TestDb& t)
{
    goodsIn(t, Codes, {E, W});
    t.partner(QStringLiteral("甲公司"), QStringLiteral("供应商"));
    t.partner(QStringLiteral("乙公司"), QStringLiteral("客户"));
    opening(E, QStringLiteral("A"), 40, 2);
    opening(W, QStringLiteral("B"), 30, 3);
    db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('P', 'A', 2), ('P', 'B', 1)"));
    // Every request goes through the ordinary save path, so stock and averages move as they would
    // in use; a refusal stops the whole run because every later check assumes all four documents
    // posted.
    for (const SaveRequest& r : {request(QStringLiteral("采购收货"), E, QStringLiteral("甲公司"),
                                     {line(QStringLiteral("A"), 2.6, 10), line(QStringLiteral("B"), 3.3, 7)}),
             request(QStringLiteral("仓库调拨"), W, E, {line(QStringLiteral("B"), 3, 12)}),
             request(QStringLiteral("销售出货"), E, QStringLiteral("乙公司"), {line(QStringLiteral("A"), 9, 5)}),
             productRequest(QStringLiteral("货品组装"), E, QStringLiteral("P"), 3,
                 {line(QStringLiteral("A"), 2, 6), line(QStringLiteral("B"), 3, 3)})})
        if (const SaveResult s = saveDocument(r); !s.saved())
            qFatal("fixture save refused: %s", qPrintable(s.message.text));
}

// One 分仓期初 row, with fields in the query's column order: opening quantity, opening average cost
// and current quantity.
struct Pair {
    double opening, openingCost, current;
};

// A goods code with no row for the warehouse is treated as a broken fixture and stops the run,
// rather than returning zeros that could match by chance.
Pair pairOf(const QString& warehouse, const QString& code)
{
    Query q(
        QStringLiteral("SELECT 期初库存, 期初库存均价, 当前库存量 FROM 分仓期初 WHERE 仓库名称 = ? AND 货品编码 = ?"),
        {warehouse, code});
    if (!q.next())
        qFatal("no stock row");
    return {q.real(0), q.real(1), q.real(2)};
}

} // namespace

class TestMaintClearing : public QObject {
    Q_OBJECT

private slots:
    // Records each goods' total and average and each warehouse row before clearing. It then checks
    // that the document tables are empty, the other tables keep their row counts, and every row's
    // opening quantity is its former current quantity at the goods' average cost.
    void clearingDocumentsCarriesStockIntoOpening()
    {
        TestDb t;
        fixture(t);
        QHash<QString, Pair> before;
        QHash<QString, QPair<double, double>> goods;  // total stock, average cost
        for (const QString& c : Codes) {
            goods[c] = {totalOf(c), averageOf(c)};
            for (const QString& w : {E, W})
                before[w + c] = pairOf(w, c);
        }
        // Without a moved average, opening cost equal to the average could pass just because the
        // opening entry already held 2, proving nothing about the carry.
        QVERIFY(averageOf(QStringLiteral("A")) != 2);  // the purchase moved it
        const QStringList kept{QStringLiteral("货品资料"), QStringLiteral("分仓期初"), QStringLiteral("货品组成"),
            QStringLiteral("仓库资料"), QStringLiteral("用户")};
        // Row counts of the kept tables, so clearing is shown to delete only document rows.
        QHash<QString, qint64> counts;
        for (const QString& table : kept)
            counts[table] = rowCount(table);

        maint::clearDocuments();

        for (const QString& table :
            {QStringLiteral("库存业务"), QStringLiteral("库存业务货品明细"), QStringLiteral("组装货品明细")})
            QCOMPARE(rowCount(table), 0);
        for (const QString& table : kept)
            QCOMPARE(rowCount(table), counts[table]);
        for (const QString& c : Codes) {
            QCOMPARE(totalOf(c), goods[c].first);
            QCOMPARE(averageOf(c), goods[c].second);
            for (const QString& w : {E, W}) {
                const Pair p = pairOf(w, c);
                QCOMPARE(p.current, before[w + c].current);
                // The opening quantity takes the pre-clear current quantity, so with no documents
                // left the two coincide.
                QCOMPARE(p.opening, before[w + c].current);
                // The cost comes from the goods-level average, so it is the same in both
                // warehouses.
                QCOMPARE(p.openingCost, goods[c].second);
            }
            // What the stored queries and the engine compute from the opening
            // stock agrees with the stored figures.
            const Reference r = reference(c);
            QVERIFY(near(r.total, totalOf(c)));
            for (const QString& w : {E, W})
                QVERIFY(near(r.stockIn(w), stockOf(w, c)));
            // The reference average is optional and compared only when present, within 1e-4 rather
            // than with near().
            if (r.average)
                QVERIFY2(std::fabs(*r.average - averageOf(c)) < 1e-4, qPrintable(c));
            const GoodsFigures f = goodsFigures(c, {E, W});
            QVERIFY(near(f.quantity, totalOf(c)));
            QVERIFY(near(f.places[0].stock, stockOf(E, c)));
            QVERIFY(near(f.places[1].stock, stockOf(W, c)));
        }
        QVERIFY(sound());

        // Documents after the close post from the new opening stock.
        const double a = stockOf(E, QStringLiteral("A"));
        // A sale of 1 A after clearing must leave E's stock exactly one below the carried figure,
        // showing that postings now start from the new opening.
        QVERIFY(saveDocument(
            request(QStringLiteral("销售出货"), E, QStringLiteral("乙公司"), {line(QStringLiteral("A"), 9, 1)}))
                    .saved());
        QVERIFY(near(stockOf(E, QStringLiteral("A")), a - 1));
    }

    // Clearing must be idempotent: a second pass, with no documents left and opening already equal
    // to current, leaves the snapshot unchanged.
    void clearingTwiceSetsTheSameFigures()
    {
        TestDb t;
        fixture(t);
        maint::clearDocuments();
        const QString once = snapshot();
        maint::clearDocuments();
        QCOMPARE(snapshot(), once);
    }

    void emptyAverageCostCountsAsZero()
    {
        TestDb t;
        fixture(t);
        // With B's average NULL, its opening cost in both warehouses must come out 0.0, while A
        // keeps its own average.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = NULL WHERE 货品编码 = 'B'"));
        maint::clearDocuments();
        QCOMPARE(pairOf(E, QStringLiteral("B")).openingCost, 0.0);
        QCOMPARE(pairOf(W, QStringLiteral("B")).openingCost, 0.0);
        QCOMPARE(pairOf(E, QStringLiteral("A")).openingCost, averageOf(QStringLiteral("A")));
    }

    // clearGoods removes goods, warehouse stock, composition and all documents, but keeps the 2
    // warehouses and 2 partners from the fixture and the 1 user row.
    void clearingGoodsLeavesNoGoodsAndNoDocuments()
    {
        TestDb t;
        fixture(t);
        maint::clearGoods();
        for (const QString& table :
            {QStringLiteral("库存业务"), QStringLiteral("库存业务货品明细"), QStringLiteral("组装货品明细"),
                QStringLiteral("货品资料"), QStringLiteral("分仓期初"), QStringLiteral("货品组成")})
            QCOMPARE(rowCount(table), 0);
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 2);
        QCOMPARE(rowCount(QStringLiteral("来往单位资料")), 2);
        QCOMPARE(rowCount(QStringLiteral("用户")), 1);
        QVERIFY(sound());
    }

    void failureChangesNothing_data()
    {
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QString>("fault");
        // Six rows: each kind of clearing against each of the three faults.
        for (bool goods : {false, true}) {
            const char* what = goods ? "goods" : "documents";
            QTest::addRow("%s, trigger raising", what) << goods << QStringLiteral("trigger");
            QTest::addRow("%s, another program writing", what) << goods << QStringLiteral("writing");
            QTest::addRow("%s, another program reading", what) << goods << QStringLiteral("reading");
        }
    }
    void failureChangesNothing()
    {
        QFETCH(bool, goods);
        QFETCH(QString, fault);
        TestDb t;
        fixture(t);
        shortBusyWait();
        // Raised after the documents are gone: by the opening figures, or by
        // the goods rows.
        if (fault == QLatin1String("trigger"))
            db::exec(goods ? QStringLiteral("CREATE TRIGGER 拒绝 BEFORE DELETE ON 货品资料 "
                                            "BEGIN SELECT RAISE(ABORT, '拒绝删除'); END")
                           : QStringLiteral("CREATE TRIGGER 拒绝 BEFORE UPDATE OF 期初库存均价 ON 分仓期初 "
                                            "BEGIN SELECT RAISE(ABORT, '拒绝删除'); END"));
        // The logical snapshot and the raw file bytes are both taken after the trigger exists and
        // before any lock, so the checks require a failed clear to leave the file byte-identical.
        const QString content = snapshot();
        const QByteArray bytes = bytesOf(t.path());
        OtherConnection other(t.path());
        if (fault == QLatin1String("writing"))
            other.holdWriteLock();
        if (fault == QLatin1String("reading"))
            other.holdReadLock();
        // Only one of the two clears runs, chosen by the row's goods flag.
        const Failure f = failureOf([&] { goods ? maint::clearGoods() : maint::clearDocuments(); });
        if (fault == QLatin1String("trigger"))
            QVERIFY2(f.failed() && f.message.contains(QStringLiteral("拒绝删除")), qPrintable(f.message));
        else
            QVERIFY2(f.busy, qPrintable(f.message));
        other.release();
        // A failed clear must not leave a transaction open on the shared connection.
        QVERIFY(!Database::instance().inTransaction());
        QCOMPARE(snapshot(), content);
        QCOMPARE(bytesOf(t.path()), bytes);
        QVERIFY(sound());
    }

    // Reading gives false on a fresh database. Each write returns the value now stored, which the
    // property reads back. While negative stock is allowed, Check库存 must accept 5 of a goods code
    // that does not exist.
    void negativeStockIsWrittenAndReadBack()
    {
        TestDb t;
        QCOMPARE(maint::negativeStockAllowed(), std::optional<bool>(false));
        QCOMPARE(maint::allowNegativeStock(true), std::optional<bool>(true));
        QVERIFY(dbprop::get(dbprop::AllowNegativeStock));
        QVERIFY(Check库存(QStringLiteral("无此货品"), E, 5, QString()));
        QCOMPARE(maint::negativeStockAllowed(), std::optional<bool>(true));
        QCOMPARE(maint::allowNegativeStock(false), std::optional<bool>(false));
        QVERIFY(!dbprop::get(dbprop::AllowNegativeStock));
    }

    void negativeStockMissingIsNotCreated_data()
    {
        QTest::addColumn<QString>("without");
        QTest::newRow("no property") << QStringLiteral("DELETE FROM 数据库属性");
        QTest::newRow("no property table") << QStringLiteral("DROP TABLE 数据库属性");
    }
    // With the property row or its whole table missing, both read and write give nullopt, and the
    // write must not create the row or the table.
    void negativeStockMissingIsNotCreated()
    {
        QFETCH(QString, without);
        TestDb t;
        db::exec(without);
        const QString content = snapshot();
        QCOMPARE(maint::negativeStockAllowed(), std::nullopt);
        QCOMPARE(maint::allowNegativeStock(true), std::nullopt);
        QCOMPARE(snapshot(), content);
    }
};

QTEST_GUILESS_MAIN(TestMaintClearing)
#include "TestMaintClearing.moc"
