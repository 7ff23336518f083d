// A seeded run of a few hundred saves of every kind, new and edited; after
// each one every stock figure must agree with a recomputation from scratch.
#include "TestSaveSupport.h"

#include <QTest>

#include <random>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

// Three warehouses and seven codes; P1 and P2 double as the products of the kinds with a product
// row.
const QStringList Warehouses = {QStringLiteral("甲仓"), QStringLiteral("乙仓"), QStringLiteral("丙仓")};
const QStringList Goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G4"),
                           QStringLiteral("G5"), QStringLiteral("P1"), QStringLiteral("P2")};

// Draws every random choice of the run from one mt19937, so a seed replays the same documents on
// the same standard library.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Uniform in 0..n − 1: below(3) gives 0, 1 or 2, and n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    // Quantities in tenths, so sums carry binary residues.
    double quantity() { return (1 + below(60)) / 10.0; }
    // Prices from 0.01 to 20.00, in cents.
    double price() { return (1 + below(2000)) / 100.0; }
    QString warehouse() { return Warehouses[below(int(Warehouses.size()))]; }
    QString goods() { return Goods[below(int(Goods.size()))]; }

    // One to four rows, about one in ten of them a default DocLine without a code; for kinds whose
    // stock check negates lines, about half the quantities are negative.
    std::vector<DocLine> lines(bool count)
    {
        std::vector<DocLine> lines;
        const int n = 1 + below(4);
        for (int i = 0; i < n; ++i) {
            if (chance(0.1)) {
                lines.emplace_back();
                continue;
            }
            const double q = count && chance(0.5) ? -quantity() : quantity();
            lines.push_back(line(goods(), price(), q));
        }
        return lines;
    }

    SaveRequest document()
    {
        // One of the first fifteen entries of kinds::all(), each equally likely.
        const BusinessKind& k = kinds::all()[below(15)];
        const QString wh = warehouse();
        // The apostrophe in the partner name sends a quote through every save.
        QString partner = QStringLiteral("对方'%1").arg(below(3));
        // Destination-warehouse kinds need a destination other than the source; with three
        // warehouses each redraw has two chances in three of ending the loop.
        if (k.counterparty == Counterparty::DestinationWarehouse) {
            do
                partner = warehouse();
            while (partner == wh);
        }
        SaveRequest r = request(k.type(), wh, partner, lines(k.stockCheck == StockCheck::NegatedLines),
                                Day.addDays(below(3)));
        if (k.hasProductRow()) {
            r.productCode = chance(0.5) ? QStringLiteral("P1") : QStringLiteral("P2");
            r.productName = r.productCode;
            r.productQuantity = quantity();
        }
        return r;
    }

    // Lines removed or added, quantities, warehouse, destination or date changed.
    void change(SaveRequest& r)
    {
        // Five cases: case 3 changes the destination only for destination kinds and otherwise
        // falls through to the quantity change.
        switch (below(5)) {
        case 0:
            // A document keeps at least one row.
            if (r.lines.size() > 1)
                r.lines.erase(r.lines.begin() + below(int(r.lines.size())));
            break;
        case 1:
            r.warehouse = warehouse();
            // Moving the warehouse onto the destination would make a transfer into itself, so the
            // destination steps to the next warehouse: 丙仓 at index 2 gives 甲仓 at index 0.
            if (r.partner == r.warehouse)
                r.partner = Warehouses[(Warehouses.indexOf(r.warehouse) + 1) % Warehouses.size()];
            break;
        case 2:
            r.date = Day.addDays(below(3));
            break;
        case 3:
            if (r.kind->counterparty == Counterparty::DestinationWarehouse) {
                // An offset of 1 or 2 modulo three never lands on the warehouse itself.
                r.partner = Warehouses[(Warehouses.indexOf(r.warehouse) + 1 + below(2)) % Warehouses.size()];
                break;
            }
            [[fallthrough]];
        default:
            for (DocLine& l : r.lines)
                if (!l.code.isEmpty() && chance(0.5)) {
                    // Rows without a code are left alone; for the rest, doubling the quantity also
                    // recomputes the amount from the price.
                    l.quantity = *l.quantity * 2;
                    l.amount = *l.price * *l.quantity;
                }
            if (r.kind->hasProductRow())
                r.productCode = r.productCode == QLatin1String("P1") ? QStringLiteral("P2") : QStringLiteral("P1");
            break;
        }
    }

private:
    std::mt19937 m_rng;
};

} // namespace

class TestSaveRandom : public QObject {
    Q_OBJECT
private slots:
    void consistentAfterEverySave()
    {
        TestDb t;
        goodsIn(t, Goods, Warehouses);
        // A fixed seed keeps the run, and so the counts checked at its end, repeatable.
        Generator gen(20240307);
        // About four in five pairs get 1 to 8 in stock; the rest stay at zero until the DELETE
        // below drops their rows.
        for (const QString& c : Goods)
            for (const QString& w : Warehouses)
                if (gen.chance(0.8))
                    opening(w, c, 1 + gen.below(8), gen.price());
        // Some pairs start without their stock row.
        db::exec(QStringLiteral("DELETE FROM 分仓期初 WHERE 期初库存 = 0"));

        std::vector<SaveRequest> stored;
        int saved = 0, refused = 0, edits = 0;
        for (int i = 0; i < 300; ++i) {
            // Negative stock is allowed on about one save in five, so some saves pass stock checks
            // that others refuse.
            dbprop::set(dbprop::AllowNegativeStock, gen.chance(0.2));
            SaveRequest r;
            int edited = -1;
            // Once documents are stored, about one pass in three edits a copy of one of them.
            if (!stored.empty() && gen.chance(0.35)) {
                edited = gen.below(int(stored.size()));
                r = stored[edited];
                gen.change(r);
            } else {
                r = gen.document();
            }
            const QString before = dump();
            const SaveResult s = saveDocument(r);
            QVERIFY2(s.outcome != SaveResult::Outcome::Failed, qPrintable(s.message.text));
            if (!s.saved()) {
                ++refused;
                // Every refusal must be a shortage and must leave the database untouched.
                QCOMPARE(s.message.title, QStringLiteral("库存不足"));
                QCOMPARE(dump(), before);
                continue;
            }
            ++saved;
            // An edit saves under a new number, so the stored copy takes the returned one before
            // it can be edited again.
            r.storedNumber = s.number;
            if (edited >= 0) {
                ++edits;
                stored[edited] = r;
            } else {
                stored.push_back(r);
            }

            for (const QString& c : Goods) {
                const Reference ref = reference(c);
                double sum = 0;
                for (const QString& w : Warehouses) {
                    const QVariant current = db::scalar(
                        QStringLiteral("SELECT 当前库存量 FROM 分仓期初 WHERE 仓库名称 = ? AND 货品编码 = ?"), {w, c});
                    // Pairs without a stock row are skipped here; the total must still match the
                    // sum of the rows that exist.
                    if (current.isValid()) {
                        QVERIFY2(near(current.toDouble(), ref.stockIn(w)),
                                 qPrintable(QStringLiteral("save %1 %2 %3").arg(i).arg(c, w)));
                        sum += current.toDouble();
                    }
                }
                QVERIFY2(near(totalOf(c), ref.total), qPrintable(QStringLiteral("save %1 %2").arg(i).arg(c)));
                QVERIFY2(near(totalOf(c), sum), qPrintable(QStringLiteral("save %1 %2").arg(i).arg(c)));
            }
            // No line or product row may outlive its header, including after an edit renumbers it.
            QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细 WHERE 单号 NOT IN "
                                               "(SELECT 单号 FROM 库存业务)"))
                         .toInt(),
                     0);
            QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 组装货品明细 WHERE 单号 NOT IN "
                                               "(SELECT 单号 FROM 库存业务)"))
                         .toInt(),
                     0);
        }
        // Edits replace their header rather than adding one, so headers match the stored documents
        // one for one.
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(stored.size()));
        // The run exercised what it is meant to.
        qInfo("saved %d (%d edits), refused %d", saved, edits, refused);
        // Fails a seed that makes too few edits, refusals or saves to exercise the service.
        QVERIFY(edits > 40 && refused > 10 && saved > 200);
    }
};

QTEST_GUILESS_MAIN(TestSaveRandom)
#include "TestSaveRandom.moc"
