// The period stock computation: each kind of movement in and out of a
// warehouse and over all warehouses, the period's edges, the skip rule,
// rounding, Null figures, paging, failures, and the figures of the one
// grouped statement against the per-item sums of the movements.
#include "core/Database.h"
#include "stock/PeriodStock.h"
#include "support/StockHistory.h"
#include "support/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace vrmx;
using namespace vrmx::stock;
using namespace vrmx::test;

namespace {

// Checks the period stock figures against small fixed fixtures and one seeded history. Each test
// builds a fresh TestDb, writes warehouses, goods, stock rows and documents into it, then reads
// GoodsPeriod rows through periodFigures or fills the work table temp库存汇总表 through FillData and
// FillDataAll. The helpers below form a chain: base seeds goods A, post adds one movement, only
// and the scope builders ask for exactly one row, and figures flattens it for QCOMPARE. perItem
// recomputes a row kind by kind from the stored queries. Tests that install a statement hook clear
// it again before the fixture is used further.
const QString W = QStringLiteral("主仓库");
const QString V = QStringLiteral("分仓库");
const QString Cat = QStringLiteral("五金");
// D1 and D2 bound the period on both ends: the "first day" and "last day" rows count as in the
// period, and the days just outside count as opening or as nothing.
const QDate D1(2024, 3, 1);
const QDate D2(2024, 3, 31);

// Goods A of 五金 with a stock row in both warehouses: 10 at 2.5 in W, 4 at
// 2.5 in V. Every movement of the cases is worth 2 a unit.
void base(TestDb& t)
{
    t.warehouse(W);
    t.warehouse(V);
    t.goods(QStringLiteral("A"), QStringLiteral("螺丝 M4"), QStringLiteral("个"), 0, 0, Cat);
    // Opening in W is 10 × 2.5 = 25 and in V is 4 × 2.5 = 10, so the all-warehouse opening is 14
    // and 35, the "none" and "noneAll" strings of movements_data.
    t.stock(W, QStringLiteral("A"), 10, 2.5, 10);
    t.stock(V, QStringLiteral("A"), 4, 2.5, 4);
}

// One test movement of goods A, built by the rows of movements_data and written by post.
struct Movement {
    QString type;
    QString warehouse;
    QString counterparty;
    QDate date;
    // May be negative: a count line of -3 stands for a count that lowers the stock.
    double quantity = 0;
    bool product = false; // the product row of an assembly or disassembly
};

// Writes one document numbered NO-n whose direction follows from the business type: only 采购收货,
// 销售退货, 库存盘点 and 货品拆卸 are 入库. Every line is priced 2, so a quantity of 3 is worth 6. A product
// movement gets a document with no lines and one product row. That row goes 入库 for 货品组装 and 出库 for
// 货品拆卸, the opposite of the component lines.
void post(TestDb& t, const Movement& m, int n)
{
    const QString number = QStringLiteral("NO-%1").arg(n);
    // 库存盘点 stays 入库 even for a negative quantity, which is why a count down shows as negative
    // receipts and not as an issue.
    const bool in = m.type == QStringLiteral("采购收货") || m.type == QStringLiteral("销售退货")
        || m.type == QStringLiteral("库存盘点") || m.type == QStringLiteral("货品拆卸");
    t.document(number, m.date, m.warehouse, m.type, in ? QStringLiteral("入库") : QStringLiteral("出库"),
               m.counterparty,
               m.product ? std::vector<TestDb::Line> {}
                         : std::vector<TestDb::Line> {{QStringLiteral("A"), 2, m.quantity, 2 * m.quantity}});
    if (m.product)
        t.productRow(number, QStringLiteral("A"), 2, m.quantity, 2 * m.quantity,
                     m.type == QStringLiteral("货品组装") ? QStringLiteral("入库") : QStringLiteral("出库"));
}

// Flattens a row to "openingQ openingA / receivedQ receivedA / issuedQ issuedA / closingQ
// closingA". The closing pair comes from the row's own closingQuantity and closingAmount.
// openingAmountBeyond is not part of the string, so no comparison here looks at it.
QString figures(const GoodsPeriod& g)
{
    return QStringLiteral("%1 %2 / %3 %4 / %5 %6 / %7 %8")
        .arg(g.openingQuantity)
        .arg(g.openingAmount.toPlainString())
        .arg(g.receivedQuantity)
        .arg(g.receivedAmount.toPlainString())
        .arg(g.issuedQuantity)
        .arg(g.issuedAmount.toPlainString())
        .arg(g.closingQuantity())
        .arg(g.closingAmount().toPlainString());
}

// qFatal aborts the whole test binary, so a scope that matches zero or several goods stops every
// later test, not just the current one.
GoodsPeriod only(const PeriodScope& scope)
{
    const std::vector<GoodsPeriod> rows = periodFigures(scope);
    if (rows.size() != 1)
        qFatal("expected one goods item");
    return rows.front();
}

// Scope of the period D1..D2 restricted to one warehouse and one category, by default W and 五金.
PeriodScope oneWarehouse(const QString& warehouse = W, const QString& category = Cat)
{
    PeriodScope s;
    s.from = D1;
    s.to = D2;
    s.warehouse = warehouse;
    s.category = category;
    return s;
}

// Scope of the period with neither warehouse nor category set, used for the all-warehouse figures.
PeriodScope allWarehouses()
{
    PeriodScope s;
    s.from = D1;
    s.to = D2;
    return s;
}

// The sums of one goods item through the stored queries, one per kind and
// part of time, as a reference for the grouped statement.
GoodsPeriod perItem(const QString& code, const PeriodScope& s)
{
    GoodsPeriod g;
    g.code = code;
    // The opening starts from stored opening rows, and pre-period movements are added in the loop
    // below.
    if (s.allWarehouses()) {
        Query q(QStringLiteral("SELECT 期初总库存, 期初总金额 FROM 期初合计查询 WHERE 货品编码 = ?"), {code});
        q.next();
        g.openingQuantity = q.real(0);
        g.openingAmount = Money::fromDouble(q.real(1));
        g.openingAmountBeyond = beyondFourDecimals(q.real(1));
    } else {
        Query q(QStringLiteral("SELECT 期初库存, 期初库存均价 FROM 分仓期初 WHERE 货品编码 = ? AND 仓库名称 = ?"),
                {code, s.warehouse});
        q.next();
        g.openingQuantity = q.real(0);
        // The one-warehouse opening amount is average price times quantity: for A in W, 2.5 × 10 =
        // 25.
        g.openingAmount = Money::fromDouble(q.real(1) * q.real(0));
        g.openingAmountBeyond = beyondFourDecimals(q.real(1) * q.real(0));
    }
    // One movement query. in says whether its sums add to receipts or to issues, and
    // needsWarehouse whether ?3 must be bound.
    struct K {
        const char* sql;
        bool in;
        bool needsWarehouse;
    };
    // One warehouse: receipts are its 入库 lines, assembly products and transfers that name it as
    // 对方单位; issues are its 出库 lines, which include transfers out, and disassembly products.
    const std::vector<K> one {
        {"SELECT sum(数量), sum(金额) FROM 库存业务货品明细查询 WHERE 仓库名称 = ?3 AND 货品编码 = ?1 AND 出入库类型 "
         "= '入库'",
         true, true},
        {"SELECT sum(数量), sum(金额) FROM 组装货品明细查询 WHERE 仓库名称 = ?3 AND 货品编码 = ?1 AND 业务类型 = "
         "'货品组装'",
         true, true},
        {"SELECT sum(数量), sum(金额) FROM 库存业务货品明细查询 WHERE 对方单位 = ?3 AND 货品编码 = ?1 AND 业务类型 = "
         "'仓库调拨'",
         true, true},
        {"SELECT sum(数量), sum(金额) FROM 库存业务货品明细查询 WHERE 仓库名称 = ?3 AND 货品编码 = ?1 AND 出入库类型 "
         "= '出库'",
         false, true},
        {"SELECT sum(数量), sum(金额) FROM 组装货品明细查询 WHERE 仓库名称 = ?3 AND 货品编码 = ?1 AND 业务类型 = "
         "'货品拆卸'",
         false, true},
    };
    // All warehouses: transfers count neither in nor out, because the 出库 sum excludes 仓库调拨 and
    // there is no transfer-in query. A transfer then leaves the totals as they were, as the
    // noneAll rows expect.
    const std::vector<K> all {
        {"SELECT sum(数量), sum(金额) FROM 库存业务货品明细查询 WHERE 货品编码 = ?1 AND 出入库类型 = '入库'", true,
         false},
        {"SELECT sum(数量), sum(金额) FROM 组装货品明细查询 WHERE 货品编码 = ?1 AND 业务类型 = '货品组装'", true,
         false},
        {"SELECT sum(数量), sum(金额) FROM 库存业务货品明细查询 WHERE 货品编码 = ?1 AND 出入库类型 = '出库' AND "
         "业务类型 <> '仓库调拨'",
         false, false},
        {"SELECT sum(数量), sum(金额) FROM 组装货品明细查询 WHERE 货品编码 = ?1 AND 业务类型 = '货品拆卸'", false,
         false},
    };
    // The first pass sums movements dated before the period into the opening; the second sums
    // those from D1 to D2 inclusive. For a sale of 3 before the period, the opening in W becomes
    // 10 − 3 = 7 and 25 − 6 = 19.
    for (const bool before : {true, false}) {
        for (const K& k : s.allWarehouses() ? all : one) {
            // Numbered placeholders let every query share one binding order whether or not it
            // names a warehouse or the period's end.
            const QString sql = QString::fromUtf8(k.sql)
                + (before ? QStringLiteral(" AND 日期 < ?2") : QStringLiteral(" AND 日期 BETWEEN ?2 AND ?4"));
            Query q(sql);
            q.bind(1, code);
            q.bind(2, s.from);
            if (k.needsWarehouse)
                q.bind(3, s.warehouse);
            if (!before)
                q.bind(4, s.to);
            q.next();
            const double quantity = q.real(0);
            const Money amount = Money::fromDouble(q.real(1));
            if (before) {
                g.openingQuantity += k.in ? quantity : -quantity;
                g.openingAmount += k.in ? amount : -amount;
            } else if (k.in) {
                g.receivedQuantity += quantity;
                g.receivedAmount += amount;
            } else {
                g.issuedQuantity += quantity;
                g.issuedAmount += amount;
            }
        }
    }
    return g;
}

QStringList summaryTable()
{
    // Each row of the work table comes back as one string with its columns joined by "|", the form
    // the expected rows below are written in.
    return rows(QStringLiteral("SELECT * FROM temp库存汇总表"));
}

} // namespace

// Needed so QTest::addColumn<Movement> and QFETCH can carry the struct through the data table.
Q_DECLARE_METATYPE(Movement)

class TestPeriodStock : public QObject {
    Q_OBJECT
private slots:
    // Each row: one movement of goods A, then the figures of warehouse W and
    // of all warehouses as "opening / received / issued / closing", each
    // quantity then amount.
    void movements_data()
    {
        // Each row gives the movement and the expected figures for W and for all warehouses. Trace
        // for "purchase": 3 at 2 gives received 3 6 and closing 10 + 3 = 13, 25 + 6 = 31.
        QTest::addColumn<Movement>("m");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("all");
        const QDate in(2024, 3, 15);
        const QString none = QStringLiteral("10 25 / 0 0 / 0 0 / 10 25");
        const QString noneAll = QStringLiteral("14 35 / 0 0 / 0 0 / 14 35");
        QTest::newRow("purchase") << Movement {QStringLiteral("采购收货"), W, QStringLiteral("供应商"), in, 3}
                                  << "10 25 / 3 6 / 0 0 / 13 31"
                                  << "14 35 / 3 6 / 0 0 / 17 41";
        QTest::newRow("purchase return") << Movement {QStringLiteral("采购退货"), W, QStringLiteral("供应商"), in, 3}
                                         << "10 25 / 0 0 / 3 6 / 7 19"
                                         << "14 35 / 0 0 / 3 6 / 11 29";
        QTest::newRow("sale") << Movement {QStringLiteral("销售出货"), W, QStringLiteral("客户"), in, 4}
                              << "10 25 / 0 0 / 4 8 / 6 17"
                              << "14 35 / 0 0 / 4 8 / 10 27";
        QTest::newRow("sales return") << Movement {QStringLiteral("销售退货"), W, QStringLiteral("客户"), in, 1}
                                      << "10 25 / 1 2 / 0 0 / 11 27"
                                      << "14 35 / 1 2 / 0 0 / 15 37";
        QTest::newRow("count up") << Movement {QStringLiteral("库存盘点"), W, QString(), in, 2}
                                  << "10 25 / 2 4 / 0 0 / 12 29"
                                  << "14 35 / 2 4 / 0 0 / 16 39";
        QTest::newRow("count down lowers receipts")
            << Movement {QStringLiteral("库存盘点"), W, QString(), in, -3} << "10 25 / -3 -6 / 0 0 / 7 19"
            << "14 35 / -3 -6 / 0 0 / 11 29";
        // A transfer out of W is an issue of W and a receipt of V, and it does not change the
        // all-warehouse totals.
        QTest::newRow("transfer out") << Movement {QStringLiteral("仓库调拨"), W, V, in, 5}
                                      << "10 25 / 0 0 / 5 10 / 5 15" << noneAll;
        QTest::newRow("transfer in") << Movement {QStringLiteral("仓库调拨"), V, W, in, 2}
                                     << "10 25 / 2 4 / 0 0 / 12 29" << noneAll;
        // A transfer from W to W is both a 出库 line of W and a transfer naming W as 对方单位, so it
        // shows as received 2 and issued 2 with the closing unchanged.
        QTest::newRow("transfer within one warehouse")
            << Movement {QStringLiteral("仓库调拨"), W, W, in, 2} << "10 25 / 2 4 / 2 4 / 10 25" << noneAll;
        QTest::newRow("assembly components")
            << Movement {QStringLiteral("货品组装"), W, QString(), in, 3} << "10 25 / 0 0 / 3 6 / 7 19"
            << "14 35 / 0 0 / 3 6 / 11 29";
        QTest::newRow("assembly product")
            << Movement {QStringLiteral("货品组装"), W, QString(), in, 3, true} << "10 25 / 3 6 / 0 0 / 13 31"
            << "14 35 / 3 6 / 0 0 / 17 41";
        QTest::newRow("disassembly components")
            << Movement {QStringLiteral("货品拆卸"), W, QString(), in, 3} << "10 25 / 3 6 / 0 0 / 13 31"
            << "14 35 / 3 6 / 0 0 / 17 41";
        QTest::newRow("disassembly product")
            << Movement {QStringLiteral("货品拆卸"), W, QString(), in, 3, true} << "10 25 / 0 0 / 3 6 / 7 19"
            << "14 35 / 0 0 / 3 6 / 11 29";
        QTest::newRow("another warehouse's purchase")
            << Movement {QStringLiteral("采购收货"), V, QString(), in, 3} << none << "14 35 / 3 6 / 0 0 / 17 41";
        // Only transfers are matched by 对方单位, so a sale from V to a partner called like W leaves
        // W's figures untouched.
        QTest::newRow("another warehouse's sale to a partner named like W")
            << Movement {QStringLiteral("销售出货"), V, W, in, 3} << none << "14 35 / 0 0 / 3 6 / 11 29";
        QTest::newRow("the day before the first day")
            << Movement {QStringLiteral("采购收货"), W, QString(), D1.addDays(-1), 3} << "13 31 / 0 0 / 0 0 / 13 31"
            << "17 41 / 0 0 / 0 0 / 17 41";
        QTest::newRow("a sale before the period")
            << Movement {QStringLiteral("销售出货"), W, QString(), D1.addDays(-40), 3} << "7 19 / 0 0 / 0 0 / 7 19"
            << "11 29 / 0 0 / 0 0 / 11 29";
        QTest::newRow("a transfer in before the period")
            << Movement {QStringLiteral("仓库调拨"), V, W, D1.addDays(-1), 3} << "13 31 / 0 0 / 0 0 / 13 31" << noneAll;
        QTest::newRow("the first day") << Movement {QStringLiteral("采购收货"), W, QString(), D1, 3}
                                       << "10 25 / 3 6 / 0 0 / 13 31"
                                       << "14 35 / 3 6 / 0 0 / 17 41";
        QTest::newRow("the last day") << Movement {QStringLiteral("销售出货"), W, QString(), D2, 3}
                                      << "10 25 / 0 0 / 3 6 / 7 19"
                                      << "14 35 / 0 0 / 3 6 / 11 29";
        QTest::newRow("the day after the last day")
            << Movement {QStringLiteral("采购收货"), W, QString(), D2.addDays(1), 3} << none << noneAll;
    }
    void movements()
    {
        QFETCH(Movement, m);
        QFETCH(QString, one);
        QFETCH(QString, all);
        TestDb t;
        base(t);
        post(t, m, 1);
        QCOMPARE(figures(only(oneWarehouse())), one);
        QCOMPARE(figures(only(allWarehouses())), all);
        // Only W and V hold the goods: together they are the whole.
        const GoodsPeriod w = only(oneWarehouse());
        const GoodsPeriod v = only(oneWarehouse(V));
        const GoodsPeriod total = only(allWarehouses());
        // With a transfer out of 5, W closes at 5 and 15 and V at 9 and 20, giving the totals 14
        // and 35.
        QCOMPARE(w.closingQuantity() + v.closingQuantity(), total.closingQuantity());
        QCOMPARE(w.closingAmount() + v.closingAmount(), total.closingAmount());
    }

    // Which goods the one-warehouse list holds, and which rows the summary writes.
    void goodsListAndSkipRule()
    {
        TestDb t;
        base(t);
        // B has no stock row, C is in another category and 五金件 is in a category that only starts
        // like 五金. None of them may appear in the 五金 list of W.
        t.goods(QStringLiteral("B"), QStringLiteral("没有库存行"), QStringLiteral("个"), 0, 0, Cat);
        t.goods(QStringLiteral("C"), QStringLiteral("别的类别"), QStringLiteral("个"), 0, 0, QStringLiteral("电器"));
        t.stock(W, QStringLiteral("C"), 5, 1, 5);
        t.goods(QStringLiteral("D"), QStringLiteral("只有金额"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("D"), 0, 0, 0);
        t.goods(QStringLiteral("E"), QStringLiteral("卖光了"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("E"), 0, 0, 0);
        t.goods(QStringLiteral("F"), QStringLiteral("没动过"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("F"), 0, 0, 0);
        t.goods(QStringLiteral("五金件"), QStringLiteral("类别五金件"), QStringLiteral("个"), 0, 0,
                QStringLiteral("五金件"));
        t.stock(W, QStringLiteral("五金件"), 1, 1, 1);
        // B moves in W without a stock row there: it is not listed.
        t.document(QStringLiteral("X1"), QDate(2024, 3, 5), W, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QString(), {{QStringLiteral("B"), 1, 5, 5}, {QStringLiteral("E"), 1, 2, 2}});
        // D: a count line of no quantity and some amount; E sold out in the period.
        t.document(QStringLiteral("X2"), QDate(2024, 3, 6), W, QStringLiteral("库存盘点"), QStringLiteral("入库"),
                   QString(), {{QStringLiteral("D"), 1, 0, 3}});
        t.document(QStringLiteral("X3"), QDate(2024, 3, 7), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
                   QString(), {{QStringLiteral("E"), 1, 2, 2}});

        QStringList listed;
        for (const GoodsPeriod& g : periodFigures(oneWarehouse()))
            listed << g.code;
        // The list holds every 五金 goods item with a stock row in W, moved or not. It includes D
        // and F, which the summary below leaves out.
        QCOMPARE(listed,
                 (QStringList {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")}));

        qint64 JLpos = 0;
        // FillData returns the rows it wrote and moves JLpos on by the rows it read: 4 read, 2
        // written. D is skipped although its receipt is worth 3, so a row with only an amount and
        // no quantity counts as empty. E is written although it closes at 0, because it moved in
        // the period.
        QCOMPARE(FillData(D1, D2, W, Cat, JLpos), 2);
        QCOMPARE(JLpos, 4);
        // Column order: code, name, unit, then quantity and amount for opening, received, issued
        // and closing.
        QCOMPARE(summaryTable(),
                 (QStringList {QStringLiteral("A|螺丝 M4|个|10|25|0|0|0|0|10|25"),
                               QStringLiteral("E|卖光了|个|0|0|2|2|2|2|0|0")}));

        // All warehouses: every goods item, none left out, in goods-code order.
        JLpos = 0;
        // FillDataAll skips nothing: all 7 goods are read and written, whatever their category or
        // stock rows.
        QCOMPARE(FillDataAll(D1, D2, JLpos), 7);
        QCOMPARE(JLpos, 7);
        QCOMPARE(rows(QStringLiteral("SELECT 货品编码 FROM temp库存汇总表")),
                 (QStringList {QStringLiteral("五金件"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                               QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")}));
    }

    void oneGoodsItemAndProductsByDirection()
    {
        TestDb t;
        base(t);
        t.goods(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("B"), 1, 1, 1);
        // An assembly whose product row says 出库: by business type it comes
        // in, by its own direction it goes out.
        t.document(QStringLiteral("ZZ"), QDate(2024, 3, 5), W, QStringLiteral("货品组装"), QStringLiteral("出库"),
                   QString(), {});
        // The product row of A goes 出库 while its document is 货品组装, so the two ways of counting
        // products disagree here.
        t.productRow(QStringLiteral("ZZ"), QStringLiteral("A"), 2, 3, 6, QStringLiteral("出库"));
        PeriodScope s = oneWarehouse();
        s.goods = QStringLiteral("A");
        // By default the product of an assembly is a receipt: 10 + 3 and 25 + 6.
        QCOMPARE(figures(only(s)), QStringLiteral("10 25 / 3 6 / 0 0 / 13 31"));
        s.productsWithin = ProductsBy::Direction;
        // With ProductsBy::Direction the same row counts by its own 出库 and becomes an issue: 10 −
        // 3 and 25 − 6.
        QCOMPARE(figures(only(s)), QStringLiteral("10 25 / 0 0 / 3 6 / 7 19"));
        PeriodScope all = allWarehouses();
        all.goods = QStringLiteral("B");
        // B never moved, so its figures are just its stock row of 1 at 1, with the restriction to
        // goods B holding over all warehouses too.
        QCOMPARE(figures(only(all)), QStringLiteral("1 1 / 0 0 / 0 0 / 1 1"));
    }

    void goodsCodeOrder()
    {
        // Codes in the pinyin order of the database layer (Chinese before
        // Latin letters, letters without regard to case), not in code-point order.
        TestDb t;
        t.warehouse(W);
        for (const QString& code :
             {QStringLiteral("张"), QStringLiteral("B-2"), QStringLiteral("安"), QStringLiteral("b-1")}) {
            t.goods(code, code, QStringLiteral("个"), 0, 0, Cat);
            t.stock(W, code, 1, 1, 1);
        }
        qint64 JLpos = 0;
        FillData(D1, D2, W, Cat, JLpos);
        QCOMPARE(
            rows(QStringLiteral("SELECT 货品编码 FROM temp库存汇总表")),
            (QStringList {QStringLiteral("安"), QStringLiteral("张"), QStringLiteral("b-1"), QStringLiteral("B-2")}));
    }

    void rounding_data()
    {
        // opening and cost set goods A's stock row in W, and received is the price and amount of
        // one purchased unit dated D1.
        QTest::addColumn<double>("opening");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("all");
        // Opening `opening` at `cost`, a receipt of 1 worth `received`: 期初金额, 收入金额, 期未金额.
        QTest::newRow("0.125 to even below") << 1.0 << 0.125 << 0.125 << "0.12 0.12 0.25"
                                             << "0.12 0.12 0.24";
        QTest::newRow("0.375 to even above") << 1.0 << 0.375 << 0.375 << "0.38 0.38 0.75"
                                             << "0.38 0.38 0.76";
        QTest::newRow("no tie") << 1.0 << 0.126 << 0.1249 << "0.13 0.12 0.25"
                                << "0.13 0.12 0.25";
        QTest::newRow("negative tie") << 1.0 << -0.125 << 0.0 << "-0.12 0 -0.12"
                                      << "-0.12 0 -0.12";
        // A cost times a quantity beyond four decimals is no tie, though its
        // four-decimal form is one.
        QTest::newRow("0.12505 above the tie") << 0.5 << 0.2501 << 0.0 << "0.13 0 0.13"
                                               << "0.13 0 0.13";
        QTest::newRow("0.01499 below the tie") << 0.1 << 0.1499 << 0.0 << "0.01 0 0.01"
                                               << "0.01 0 0.01";
        QTest::newRow("-0.12505 beyond the tie") << 0.5 << -0.2501 << 0.0 << "-0.13 0 -0.13"
                                                 << "-0.13 0 -0.13";
        // Closing 0.12505 − 0.26 = −0.13495, which rounds to −0.13 either way.
        QTest::newRow("0.12505 less 0.26 closes short of the tie") << 0.5 << 0.2501 << -0.26 << "0.13 -0.26 -0.13"
                                                                   << "0.13 -0.26 -0.13";
    }
    void rounding()
    {
        QFETCH(double, opening);
        QFETCH(double, cost);
        QFETCH(double, received);
        QFETCH(QString, one);
        QFETCH(QString, all);
        TestDb t;
        t.warehouse(W);
        t.goods(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("A"), opening, cost, opening);
        t.document(QStringLiteral("X"), D1, W, QStringLiteral("采购收货"), QStringLiteral("入库"), QString(),
                   {{QStringLiteral("A"), received, 1, received}});
        const auto amounts = [](const SummaryRow& r) {
            return QStringLiteral("%1 %2 %3")
                .arg(r.期初金额.toPlainString(), r.收入金额.toPlainString(), r.期未金额.toPlainString());
        };
        QCOMPARE(amounts(summaryOneWarehouse(only(oneWarehouse()))), one);
        QCOMPARE(amounts(summaryAllWarehouses(only(allWarehouses()))), all);
        qint64 JLpos = 0;
        FillData(D1, D2, W, Cat, JLpos);
        // The work table's 期初金额 must match the summary row that summaryOneWarehouse builds for the
        // same goods item.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 期初金额 FROM temp库存汇总表")).toDouble(),
                 summaryOneWarehouse(only(oneWarehouse())).期初金额.toDouble());
    }

    void centsHalfEvenTable()
    {
        const struct {
            double in;
            double out;
        } cases[] = {{0.125, 0.12},   {0.375, 0.38},   {0.135, 0.14},  {2.675, 2.68},          {1.005, 1.0},
                     {-0.125, -0.12}, {-0.135, -0.14}, {0.1251, 0.13}, {12345.6789, 12345.68}, {0, 0}};
        for (const auto& c : cases)
            QCOMPARE(centsHalfEven(Money::fromDouble(c.in)), Money::fromDouble(c.out));
    }

    void nullFiguresCountAsZero()
    {
        TestDb t;
        t.warehouse(W);
        t.goods(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("个"), 0, 0, Cat);
        // The opening row has no average price, so its amount is taken as 0 while its quantity 4
        // stays.
        db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES (?, 'A', 4, NULL, 4)"), {W});
        t.document(QStringLiteral("X"), D1, W, QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), {});
        // A detail line with every figure NULL adds nothing. The next line adds a quantity of 2
        // with no amount, giving received 2 0 and closing 6 0.
        db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('X', 'A', NULL, NULL, NULL, NULL, NULL)"));
        db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('X', 'A', 1, 2, NULL, 0, 0)"));
        QCOMPARE(figures(only(oneWarehouse())), QStringLiteral("4 0 / 2 0 / 0 0 / 6 0"));
        qint64 JLpos = 0;
        QCOMPARE(FillData(D1, D2, W, Cat, JLpos), 1);
        QCOMPARE(summaryTable(), QStringList {QStringLiteral("A|A|个|4|0|2|0|0|0|6|0")});
    }

    void paging()
    {
        TestDb t;
        t.warehouse(W);
        for (const QString& code :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
            t.goods(code, code, QStringLiteral("个"), 0, 0, Cat);
            // B's zero quantity makes the skip rule leave it out: 4 read, 3 written.
            t.stock(W, code, code == QStringLiteral("B") ? 0 : 1, 1, 1); // B is skipped
        }
        qint64 JLpos = 0;
        QCOMPARE(FillData(D1, D2, W, Cat, JLpos), 3);
        QCOMPARE(JLpos, 4);
        // The next page right after a complete run reads nothing and writes nothing.
        QCOMPARE(FillData(D1, D2, W, Cat, JLpos), 0);
        QCOMPARE(JLpos, 4);
        QVERIFY(summaryTable().isEmpty());
        // From an offset: the rows after it, and the offset grows by the rows read.
        JLpos = 1;
        QCOMPARE(FillData(D1, D2, W, Cat, JLpos), 2);
        QCOMPARE(JLpos, 4);
        QCOMPARE(rows(QStringLiteral("SELECT 货品编码 FROM temp库存汇总表")),
                 (QStringList {QStringLiteral("C"), QStringLiteral("D")}));
        JLpos = 2;
        // From 2 the all-warehouse fill reads and writes C and D, since it skips nothing.
        QCOMPARE(FillDataAll(D1, D2, JLpos), 2);
        QCOMPARE(JLpos, 4);
        // No warehouse (an empty list of warehouses): nothing.
        JLpos = 0;
        // An empty warehouse name selects no stock rows, so nothing is read and JLpos stays put.
        QCOMPARE(FillData(D1, D2, QString(), Cat, JLpos), 0);
        QCOMPARE(JLpos, 0);
        QVERIFY(summaryTable().isEmpty());
    }

    void failureLeavesTheWorkTable()
    {
        TestDb t;
        base(t);
        qint64 JLpos = 0;
        FillData(D1, D2, W, Cat, JLpos);
        const QStringList before = summaryTable();
        QCOMPARE(before.size(), 1);
        t.goods(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("B"), 1, 1, 1);
        int inserts = 0;
        // The hook sees each statement before it runs. Throwing on the second insert fails the
        // refill after one row of the new run has gone in.
        Database::instance().setStatementHook([&inserts](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO temp库存汇总表")) && ++inserts == 2)
                throw DbError(QStringLiteral("磁盘已满"));
        });
        JLpos = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, FillData(D1, D2, W, Cat, JLpos));
        // The hook is cleared before any further statement, so the checks below run normally.
        Database::instance().setStatementHook({});
        // After a failure JLpos is left as it was, the earlier table contents are back and no
        // transaction is left open. The refill's writes are undone together.
        QCOMPARE(JLpos, 0);
        QCOMPARE(summaryTable(), before);
        QVERIFY(!Database::instance().inTransaction());
    }

    void quotesAndWildcardsInNames()
    {
        TestDb t;
        const QString w = QStringLiteral("王's_仓%");
        const QString c = QStringLiteral("五金'%_");
        t.warehouse(w);
        // The second warehouse and goods differ from the first only by the quote and wildcard
        // characters. If a name were spliced into SQL text or used as a pattern, they would break
        // the query or be pulled into the result.
        t.warehouse(QStringLiteral("王s仓"));
        t.goods(QStringLiteral("A'1"), QStringLiteral("名'称"), QStringLiteral("个"), 0, 0, c);
        t.goods(QStringLiteral("A1"), QStringLiteral("名称"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
        t.stock(w, QStringLiteral("A'1"), 2, 1, 2);
        t.stock(QStringLiteral("王s仓"), QStringLiteral("A1"), 2, 1, 2);
        // A transfer from 王s仓 naming w as 对方单位 is a receipt of w: A'1 goes from 2 2 by 1 1 to 3 3.
        t.document(QStringLiteral("X"), D1, QStringLiteral("王s仓"), QStringLiteral("仓库调拨"), QStringLiteral("出库"),
                   w, {{QStringLiteral("A'1"), 1, 1, 1}});
        qint64 JLpos = 0;
        QCOMPARE(FillData(D1, D2, w, c, JLpos), 1);
        QCOMPARE(summaryTable(), QStringList {QStringLiteral("A'1|名'称|个|2|2|1|1|0|0|3|3")});
    }

    void readsTakeNoWriteLock()
    {
        // The refill only reads the file: another connection may write to it meanwhile.
        TestDb t;
        base(t);
        qint64 JLpos = 0;
        // At every insert into the work table, a second connection to the same file tries BEGIN
        // IMMEDIATE with no busy wait. This fails at once if the refill holds a write lock on the
        // file. A failing QVERIFY inside the lambda records the failure and returns from the
        // lambda only.
        Database::instance().setStatementHook([&t](const QString& sql) {
            if (!sql.startsWith(QStringLiteral("INSERT INTO temp库存汇总表")))
                return;
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(t.path());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(QStringLiteral("PRAGMA busy_timeout=0")), "pragma");
            QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            other.close();
        });
        FillData(D1, D2, W, Cat, JLpos);
        Database::instance().setStatementHook({});
        // The connection is removed only after the hook is gone, so no further insert can reopen
        // it.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(summaryTable().size(), 1);
    }

    // A seeded history of every kind over two warehouses: the grouped
    // statement gives each goods item the figures of its own per-item sums.
    void groupedEqualsPerItem()
    {
        TestDb t;
        // The history is generated into the fixture and reports the warehouses it used.
        const SeededHistory history = seededStockHistory(t, 20240301, 40, 600);
        const QStringList& warehouses = history.warehouses;

        std::vector<PeriodScope> scopes {allWarehouses()};
        for (const QString& w : warehouses)
            scopes.push_back(oneWarehouse(w));
        for (const PeriodScope& s : scopes) {
            const std::vector<GoodsPeriod> grouped = periodFigures(s);
            // A scope with no rows would make the comparison below pass without checking anything.
            QVERIFY(!grouped.empty());
            for (const GoodsPeriod& g : grouped)
                QCOMPARE(figures(g), figures(perItem(g.code, s)));
        }
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestPeriodStock)
#include "TestPeriodStock.moc"
