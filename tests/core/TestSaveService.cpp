// The one save service of the fifteen kinds: what each kind refuses and with
// which words, what a sequence of saves does to every figure, and edits.
#include "TestSaveSupport.h"

#include "core/Format.h"
#include "core/engine/LineRoutines.h"
#include "core/engine/MemoryDocumentWindow.h"

#include <QTest>

#include <functional>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

const QString E = QStringLiteral("东仓");
const QString W = QStringLiteral("西仓");
const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");
const QString P = QStringLiteral("P");

// Gives each pair of A, B, P and 东仓, 西仓 a stock row with nothing in stock; missingStockRows counts
// on those six rows.
void fixture(TestDb& t)
{
    goodsIn(t, {A, B, P}, {E, W});
}

// Returns the new number, or an empty string after logging the refusal text, so callers test
// isEmpty().
QString saveOk(const SaveRequest& r)
{
    const SaveResult s = saveDocument(r);
    if (!s.saved())
        qWarning() << s.message.text;
    return s.saved() ? s.number : QString();
}

// Fills in what each kind needs besides its lines: destination kinds move from 东仓 to 西仓, others
// get a named partner, and product kinds get one P.
SaveRequest anyRequest(const BusinessKind& k, std::vector<DocLine> lines)
{
    const QString partner = k.counterparty == Counterparty::DestinationWarehouse ? W : QStringLiteral("对方");
    SaveRequest r = request(k.type(), E, partner, std::move(lines));
    if (k.hasProductRow()) {
        r.productCode = P;
        r.productName = QStringLiteral("品名P");
        r.productQuantity = 1;
    }
    return r;
}

// How many lines are stored under a number; used to see lines follow a renumbered document.
int lineCount(const QString& number)
{
    return db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细 WHERE 单号 = ?"), {number}).toInt();
}

// One step of the posting sequence and the figures of A and P after it.
struct Step {
    const char* name;
    std::function<SaveRequest()> request;
    double aEast, aWest, aTotal, aAverage;
    double pEast, pWest, pTotal, pAverage;
};

SaveRequest product(const QString& type, const QString& warehouse, double quantity, std::vector<DocLine> lines)
{
    return productRequest(type, warehouse, P, quantity, std::move(lines));
}

// The steps build on each other and must run in order. After both receipts A holds 10 at 4 and 10
// at 6, an average of 100/20 = 5; the purchase return of 3 at 4 leaves (13×5 − 12)/10 = 5.3. The
// assembly adds 2 P costing 2×5 = 10 to 4 P at 20, so P averages 90/6 = 15.
const std::vector<Step>& sequence()
{
    static const std::vector<Step> steps = {
        {"采购收货 东仓", [] { return request("采购收货", E, "供应商", {line(A, 4, 10)}); }, 10, 0, 10, 4, 0, 0, 0, 0},
        {"采购收货 西仓", [] { return request("采购收货", W, "供应商", {line(A, 6, 10)}); }, 10, 10, 20, 5, 0, 0, 0, 0},
        {"销售出货", [] { return request("销售出货", E, "客户", {line(A, 9, 4)}); }, 6, 10, 16, 5, 0, 0, 0, 0},
        {"销售退货", [] { return request("销售退货", E, "客户", {line(A, 9, 1)}); }, 7, 10, 17, 5, 0, 0, 0, 0},
        {"仓库调拨", [] { return request("仓库调拨", W, E, {line(A, 5, 3)}); }, 10, 7, 17, 5, 0, 0, 0, 0},
        {"库存盘点", [] { return request("库存盘点", W, "", {line(A, 5, -2)}); }, 10, 5, 15, 5, 0, 0, 0, 0},
        {"借货入库", [] { return request("借货入库", E, "对方", {line(A, 5, 2)}); }, 12, 5, 17, 5, 0, 0, 0, 0},
        {"借入还出", [] { return request("借入还出", E, "对方", {line(A, 5, 2)}); }, 10, 5, 15, 5, 0, 0, 0, 0},
        {"借货出库", [] { return request("借货出库", W, "对方", {line(A, 5, 1)}); }, 10, 4, 14, 5, 0, 0, 0, 0},
        {"借出还入", [] { return request("借出还入", W, "对方", {line(A, 5, 1)}); }, 10, 5, 15, 5, 0, 0, 0, 0},
        {"领用出库", [] { return request("领用出库", E, "车间", {line(A, 5, 3)}); }, 7, 5, 12, 5, 0, 0, 0, 0},
        {"领用退回", [] { return request("领用退回", E, "车间", {line(A, 5, 1)}); }, 8, 5, 13, 5, 0, 0, 0, 0},
        {"产品入库", [] { return request("产品入库", W, "车间", {line(P, 20, 4)}); }, 8, 5, 13, 5, 0, 4, 4, 20},
        {"采购退货", [] { return request("采购退货", E, "供应商", {line(A, 4, 3)}); }, 5, 5, 10, 5.3, 0, 4, 4, 20},
        {"货品组装", [] { return product("货品组装", E, 2, {line(A, 5, 2)}); }, 3, 5, 8, 5.3, 2, 4, 6, 15},
        {"货品拆卸", [] { return product("货品拆卸", W, 1, {line(A, 6, 1)}); }, 3, 6, 9, 5.3, 2, 3, 5, 16.8},
    };
    return steps;
}

} // namespace

class TestSaveService : public QObject {
    Q_OBJECT
private slots:
    // Every refusal of every kind, with its exact words, title and focus; a
    // refusal writes nothing and leaves no transaction open.
    void refusals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        const QString err = QStringLiteral("错误提示");
        for (const BusinessKind& k : kinds::all()) {
            const QString t = k.type();
            // Names the row after kind and problem and fills the first two columns; the pointer it
            // returns lets each caller stream the remaining three.
            const auto row = [&](const char* problem) {
                return &(QTest::newRow(qPrintable(t + QLatin1Char(' ') + QString::fromUtf8(problem))) << t
                         << QString::fromUtf8(problem));
            };
            *row("no warehouse") << QString::fromUtf16(k.warehouseMissingText) << err << "Txt仓库";
            // Only kinds with a partner control get a missing-partner row; product kinds report a
            // missing product with the same partnerMissingText.
            if (!k.partnerControl().isEmpty())
                *row("no partner") << QString::fromUtf16(k.partnerMissingText) << err << k.partnerControl();
            if (k.hasProductRow())
                *row("no product") << QString::fromUtf16(k.partnerMissingText) << err << "txt品名规格";
            *row("incomplete line") << QString::fromUtf16(k.incompleteLinesText) << err << "";
            *row("unreadable number") << "请输入正确的数值！" << "输入错误" << "";
            // Only kinds that check stock get a shortage row, naming P when the check is on the
            // product.
            if (k.stockCheck != StockCheck::None)
                *row("short") << k.shortageMessage(k.stockCheck == StockCheck::Product ? "品名P" : "品名A", E)
                              << "库存不足" << "";
        }
        // The texts as the windows show them, spelled out once.
        QTest::newRow("sales short") << "销售出货" << "short" << "品名A在东仓中的库存量不足，不能进行出库操作！"
                                     << "库存不足" << "";
        QTest::newRow("requisition short") << "领用出库" << "short" << "品名A在东仓中的库存量不足，不能进行领料操作！"
                                           << "库存不足" << "";
        QTest::newRow("count short") << "库存盘点" << "short" << "此次盘点操作导致库存为负，盘点操作未能完成！"
                                     << "库存不足" << "";
        QTest::newRow("transfer short") << "仓库调拨" << "short"
                                        << "品名A在东仓中的库存量不足，导致库存为负，调拨操作未能完成！" << "库存不足" << "";
        QTest::newRow("disassembly short") << "货品拆卸" << "short" << "品名P在东仓中的库存量不足，不能进行拆卸操作！"
                                           << "库存不足" << "";
        QTest::newRow("receipt no partner") << "采购收货" << "no partner" << "请输入供货单位" << err << "Txt对方单位";
        QTest::newRow("production no department") << "产品入库" << "no partner" << "请输入生产部门名称！" << err
                                                  << "Cmb部门";
        QTest::newRow("transfer no destination") << "仓库调拨" << "no partner" << "请输入调入仓库" << err << "Txt仓库2";
        QTest::newRow("transfer into itself") << "仓库调拨" << "same warehouse" << "调出仓与调入仓不能是同一仓库！"
                                              << "提示" << "";
        QTest::newRow("assembly no product") << "货品组装" << "no product" << "请输入组装货品" << err << "txt品名规格";
        QTest::newRow("disassembly negative quantity") << "货品拆卸" << "negative quantity" << "不能输入负值！"
                                                       << "输入错误" << "txt数量";
    }
    void refusals()
    {
        QFETCH(QString, type);
        QFETCH(QString, problem);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        TestDb t;
        fixture(t);
        const BusinessKind& k = *kinds::byType(type);
        // Stock of 1 everywhere; each line asks for 2 (a count for -2).
        db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存 = 1, 当前库存量 = 1"));
        // A count lowers stock through negative lines, so its shortage case uses −2.
        const double q = k.stockCheck == StockCheck::NegatedLines ? -2 : 2;
        // Only the short case asks for 2; every other case asks for 1, which the stock of 1
        // covers, so the injected problem is the only one.
        SaveRequest r = anyRequest(k, {line(A, 1, problem == QLatin1String("short") ? q : 1)});
        // For product-checked kinds the shortage comes from 2 of the product instead.
        if (k.stockCheck == StockCheck::Product && problem == QLatin1String("short"))
            r.productQuantity = 2;
        if (problem == QLatin1String("no warehouse"))
            r.warehouse.clear();
        else if (problem == QLatin1String("no partner"))
            r.partner.clear();
        else if (problem == QLatin1String("no product"))
            r.productCode.clear();
        else if (problem == QLatin1String("incomplete line"))
            r.lines.front().amount.reset();
        else if (problem == QLatin1String("unreadable number"))
            r.lines.front().price = std::nan("");
        else if (problem == QLatin1String("same warehouse"))
            r.partner = r.warehouse;
        else if (problem == QLatin1String("negative quantity"))
            r.productQuantity = -1;
        const QString before = dump();
        const SaveResult s = saveDocument(r);
        // Refused, not Failed: every problem here is one the save checks for, not an error.
        QCOMPARE(int(s.outcome), int(SaveResult::Outcome::Refused));
        QCOMPARE(s.message.text, text);
        QCOMPARE(s.message.title, title);
        QCOMPARE(s.message.icon, MsgIcon::Exclamation);
        QCOMPARE(s.message.focus, focus);
        QCOMPARE(dump(), before);
        QVERIFY(!Database::instance().inTransaction());
    }

    // A negative quantity is refused by every kind but the count, in the
    // cell editor's words and with nothing written, whatever way it reached
    // the grid; the count stores its negative difference. The quantity is
    // what is refused, whatever its price makes of the amount: at a price of
    // 0 the amount is no negative, at 2.5 it differs from the quantity.
    void negativeQuantity_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("price");
        for (const BusinessKind& k : kinds::all())
            for (const double price : { 0.0, 2.5 })
                QTest::addRow("%s at %.2f", qPrintable(k.type()), price) << k.type() << price;
    }
    void negativeQuantity()
    {
        QFETCH(QString, type);
        QFETCH(double, price);
        TestDb t;
        fixture(t);
        // 10 of A and of P in 东仓, so the positive line of 2 never runs short.
        opening(E, A, 10, 1);
        opening(E, P, 10, 1);
        const BusinessKind& k = *kinds::byType(type);
        const QString before = dump();
        const SaveResult s = saveDocument(anyRequest(k, { line(A, 1, 2), line(A, price, -5) }));
        // The count is the one kind that keeps a negative line: 10 + 2 − 5 leaves 7.
        if (&k == &kinds::stockCount()) {
            QVERIFY2(s.saved(), qPrintable(s.message.text));
            QCOMPARE(stockOf(E, A), 7.0);
            return;
        }
        QCOMPARE(int(s.outcome), int(SaveResult::Outcome::Refused));
        QCOMPARE(s.message.text, QStringLiteral("不能输入负值！"));
        QCOMPARE(s.message.title, QStringLiteral("输入错误"));
        QCOMPARE(s.message.icon, MsgIcon::Exclamation);
        // This refusal sets no focus, unlike the header refusals.
        QCOMPARE(s.message.focus, QString());
        QCOMPARE(dump(), before);
        QVERIFY(!Database::instance().inTransaction());
    }

    // Each line is dealt with completely before the next; quantities of one
    // goods code are added up, and the message names the line where the
    // running sum passes the stock.
    void lineOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<double>>("quantities");  // NaN: an incomplete line
        QTest::addColumn<QString>("text");
        const QString sales = QStringLiteral("中的库存量不足，不能进行出库操作！");
        const double gap = std::nan("");
        QTest::newRow("short before incomplete") << "销售出货" << QList<double>{11, gap} << "第1行在东仓" + sales;
        // With the order swapped, the incomplete line is met first.
        QTest::newRow("incomplete before short") << "销售出货" << QList<double>{gap, 11} << "货品数据未输入完整！";
        QTest::newRow("two lines of 6 from 10") << "销售出货" << QList<double>{6, 6} << "第2行在东仓" + sales;
        QTest::newRow("three lines, third passes 10") << "销售出货" << QList<double>{4, 5, 1.5} << "第3行在东仓" + sales;
        // 4 + 5 + 1 reaches exactly 10 and is saved.
        QTest::newRow("exactly 10 in three lines") << "销售出货" << QList<double>{4, 5, 1} << "";
        // Starting from 5, −3 leaves 2, and the second −3 would leave −1.
        QTest::newRow("count -3 and -3 from 5")
            << "库存盘点" << QList<double>{-3, -3} << "此次盘点操作导致库存为负，盘点操作未能完成！";
        // The surplus first makes room: 5 + 3 − 8 = 0.
        QTest::newRow("count surplus first") << "库存盘点" << QList<double>{3, -8} << "";
        // A receipt adds stock and checks none, whatever the quantities.
        QTest::newRow("receipt checks nothing") << "采购收货" << QList<double>{100, 100} << "";
        QTest::newRow("assembly adds up components") << "货品组装" << QList<double>{6, 6} << "第2行在东仓中的库存量不足，不能进行组装操作！";
    }
    void lineOrder()
    {
        QFETCH(QString, type);
        QFETCH(QList<double>, quantities);
        QFETCH(QString, text);
        TestDb t;
        fixture(t);
        opening(E, A, 10, 1);
        const BusinessKind& k = *kinds::byType(type);
        // Counts start from 5 instead; this second opening call sets A in 东仓 to the 5 the count
        // rows are written for.
        if (k.stockCheck == StockCheck::NegatedLines)
            opening(E, A, 5, 1);
        std::vector<DocLine> lines;
        for (int i = 0; i < quantities.size(); ++i) {
            // A NaN marks an incomplete line: the quantity becomes 1 and the amount is dropped.
            DocLine l = line(A, 1, std::isnan(quantities[i]) ? 1 : quantities[i]);
            // The line's name stands where the goods name goes in the shortage text, so the
            // expected text names the line.
            l.name = QStringLiteral("第%1行").arg(i + 1);
            if (std::isnan(quantities[i]))
                l.amount.reset();
            lines.push_back(l);
        }
        const SaveResult s = saveDocument(anyRequest(k, lines));
        QCOMPARE(s.message.text, text);
        // A row saves exactly when it expects no message.
        QCOMPARE(s.saved(), text.isEmpty());
    }

    // A disassembly checks its product before it looks at the lines.
    void disassemblyChecksProductFirst()
    {
        TestDb t;
        fixture(t);
        SaveRequest r = productRequest(QStringLiteral("货品拆卸"), E, P, 1, {line(A, 1, 1)});
        r.lines.front().price.reset();
        // No P in stock: the product shortage is reported although the line also lacks its price.
        QCOMPARE(saveDocument(r).message.text, QStringLiteral("品名P在东仓中的库存量不足，不能进行拆卸操作！"));
        opening(E, P, 1, 5);
        // With one P in stock, the missing price is the next thing refused.
        QCOMPARE(saveDocument(r).message.text, QStringLiteral("货品数据未输入完整！"));
        r.lines.front().price = 1;
        QVERIFY(saveDocument(r).saved());
        // The one P in stock is taken apart.
        QCOMPARE(stockOf(E, P), 0.0);
    }

    // With negative stock allowed nothing is refused for stock.
    void negativeStockAllowed()
    {
        TestDb t;
        fixture(t);
        opening(E, A, 10, 1);
        dbprop::set(dbprop::AllowNegativeStock, true);
        // 6 + 6 from 10 goes through and leaves −2.
        QVERIFY(!saveOk(request("销售出货", E, "客户", {line(A, 1, 6), line(A, 1, 6)})).isEmpty());
        QCOMPARE(stockOf(E, A), -2.0);
        // 西仓 holds no B, so the count's −1 takes it to −1.
        QVERIFY(!saveOk(request("库存盘点", W, "", {line(B, 1, -1)})).isEmpty());
        QCOMPARE(stockOf(W, B), -1.0);
    }

    // Rows without a code are skipped by every step, whatever they hold; a
    // document without coded rows is a header alone.
    void rowsWithoutCode()
    {
        TestDb t;
        fixture(t);
        // A row with numbers but no code; the save still writes the header.
        const QString n = saveOk(request("销售出货", E, "客户", {{QString(), QString(), 1.0, 99.0, std::nullopt}}));
        QVERIFY(!n.isEmpty());
        QCOMPARE(lineCount(n), 0);
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(1));
    }

    // A sequence over two warehouses through every kind, with the exact stock
    // per warehouse, total stock and average cost after each save.
    void postingSequence()
    {
        TestDb t;
        fixture(t);
        for (const Step& step : sequence()) {
            const SaveResult s = saveDocument(step.request());
            QVERIFY2(s.saved(), qPrintable(QString::fromUtf8(step.name) + s.message.text));
            const auto expect = [&](const QString& code, double east, double west, double total, double average) {
                QVERIFY2(near(stockOf(E, code), east), step.name);
                QVERIFY2(near(stockOf(W, code), west), step.name);
                QVERIFY2(near(totalOf(code), total), step.name);
                QVERIFY2(near(averageOf(code), average),
                         qPrintable(QString::fromUtf8(step.name) + QString::number(averageOf(code), 'g', 17)));
                // Each step is also checked against a recomputation from the stored documents.
                const Reference ref = reference(code);
                QVERIFY2(near(ref.total, total) && near(ref.stockIn(E), east) && near(ref.stockIn(W), west), step.name);
            };
            expect(A, step.aEast, step.aWest, step.aTotal, step.aAverage);
            expect(P, step.pEast, step.pWest, step.pTotal, step.pAverage);
        }
        // The sales line keeps the cost beside the selling price.
        Query q(QStringLiteral("SELECT 单价, 金额, 售价, 销售金额 FROM 库存业务货品明细 WHERE 单号 LIKE 'XS%'"));
        QVERIFY(q.next());
        // The sale of 4 at 9 keeps cost 5, A's average then, so its amount is 4×5 = 20, beside 9
        // and 4×9 = 36.
        QCOMPARE(q.real(0), 5.0);
        QCOMPARE(q.real(1), 20.0);
        QCOMPARE(q.real(2), 9.0);
        QCOMPARE(q.real(3), 36.0);
        // The transfer's destination is in its header; the count has no partner.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 对方单位 FROM 库存业务 WHERE 业务类型 = '仓库调拨'")).toString(), E);
        QVERIFY(db::scalar(QStringLiteral("SELECT 对方单位 FROM 库存业务 WHERE 业务类型 = '库存盘点'")).isNull());
        // The count is stored as goods in.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 出入库类型 FROM 库存业务 WHERE 业务类型 = '库存盘点'")).toString(),
                 QStringLiteral("入库"));
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(sequence().size()));
    }

    // The product cost: the lines' amounts as currency over the quantity,
    // returned unrounded, stored to four decimals.
    void productCost_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        // 60 + 4.5 = 64.5 over 3 gives 21.5, both returned and stored.
        QTest::newRow("64.50 over 3") << QList<double>{60, 4.5} << 3.0 << "21.5" << 21.5 << 64.5;
        // 10/3 is returned unrounded but stored as 3.3333.
        QTest::newRow("10 over 3") << QList<double>{4, 6} << 3.0 << "3.33333333333333" << 3.3333 << 10.0;
        // Without lines the product costs 0.
        QTest::newRow("no lines") << QList<double>{} << 2.0 << "0" << 0.0 << 0.0;
    }
    void productCost()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(double, quantity);
        QFETCH(QString, shown);
        QFETCH(double, price);
        QFETCH(double, amount);
        TestDb t;
        fixture(t);
        // 100 of A, so no component line is short.
        opening(E, A, 100, 1);
        std::vector<DocLine> lines;
        // Each line carries amount a whatever its other numbers, so the cost comes from the
        // amounts alone.
        for (double a : amounts)
            lines.push_back({A, QString(), 1.0, 1.0, a});
        const SaveResult s = saveDocument(productRequest(QStringLiteral("货品组装"), E, P, quantity, lines));
        QVERIFY(s.saved());
        QVERIFY(s.productCost);
        QCOMPARE(fmt::plain(*s.productCost), shown);
        Query q(QStringLiteral("SELECT 单价, 数量, 金额, 出入库类型 FROM 组装货品明细 WHERE 单号 = ?"), {s.number});
        QVERIFY(q.next());
        QCOMPARE(q.real(0), price);
        QCOMPARE(q.real(1), quantity);
        QCOMPARE(q.real(2), amount);
        QCOMPARE(q.text(3), QStringLiteral("入库"));
    }

    // An edited document is renumbered in place: the header keeps its row,
    // lines and product row follow the new number and are replaced there.
    void editRenumbers()
    {
        TestDb t;
        fixture(t);
        opening(E, A, 10, 2);
        // The two saves take 3 and 1 of A from 10 and add 1 P each.
        const QString first = saveOk(productRequest(QStringLiteral("货品组装"), E, P, 1, {line(A, 2, 3)}));
        const QString second = saveOk(productRequest(QStringLiteral("货品组装"), E, P, 1, {line(A, 2, 1)}));
        QCOMPARE(first, QStringLiteral("ZZ-2024-03-07-0001"));
        QCOMPARE(second, QStringLiteral("ZZ-2024-03-07-0002"));
        SaveRequest edit = productRequest(QStringLiteral("货品组装"), E, P, 1, {line(A, 2, 3)});
        edit.storedNumber = first;
        // Editing the first takes the next free number, 0003, rather than keeping 0001; its header
        // row stays, so there are still two.
        const SaveResult s = saveDocument(edit);
        QVERIFY(s.saved());
        QCOMPARE(s.number, QStringLiteral("ZZ-2024-03-07-0003"));
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(2));
        // The old number keeps no lines.
        QCOMPARE(lineCount(first), 0);
        QCOMPARE(lineCount(s.number), 1);
        QCOMPARE(rowCount(QStringLiteral("组装货品明细")), qint64(2));
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 组装货品明细 WHERE 单号 = ?"), {s.number}).toInt(), 1);
        // The first's 3 go back and are taken again: 10 − 1 − 3 = 6, and P stays at 1 + 1 = 2.
        QCOMPARE(stockOf(E, A), 6.0);
        QCOMPARE(stockOf(E, P), 2.0);
        // The lines store exactly their document's number.
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细 WHERE 单号 = ? COLLATE BINARY "
                                           "AND length(单号) = 18"),
                            {s.number})
                     .toInt(),
                 1);
        // The window shows the saved document under its new number.
        MemoryDocumentWindow w;
        // The window reads the lines back under the new number; the total is the line's 3 at 2.
        Init表格(w);
        Fill明细(w, s.number);
        QCOMPARE(w.grid.rows(), 2);
        QCOMPARE(w.total.text(), QStringLiteral("6.00"));
    }

    // What an edit changes, and what it leaves behind: every goods code and
    // warehouse of the stored version is recomputed too.
    void editsLeaveNothingStale_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("goods removed") << "removed";
        QTest::newRow("warehouse changed") << "warehouse";
        QTest::newRow("date changed") << "date";
        QTest::newRow("destination changed") << "destination";
        QTest::newRow("product changed") << "product";
        QTest::newRow("receipt price changed") << "price";
    }
    void editsLeaveNothingStale()
    {
        QFETCH(QString, edit);
        TestDb t;
        fixture(t);
        // A third warehouse and its stock rows, the target of the destination edit.
        t.warehouse(QStringLiteral("南仓"));
        Add分仓期初(QStringLiteral("南仓"));
        // 20 of each code at 3 in 东仓, so every original save goes through.
        for (const QString& c : {A, B, P})
            opening(E, c, 20, 3);
        SaveRequest r;
        if (edit == QLatin1String("destination"))
            r = request("仓库调拨", E, W, {line(A, 3, 5), line(B, 3, 2)});
        else if (edit == QLatin1String("product"))
            r = productRequest(QStringLiteral("货品拆卸"), E, P, 2, {line(A, 3, 1), line(B, 3, 1)});
        else
            r = request("采购收货", E, "供应商", {line(A, 5, 5), line(B, 7, 2)});
        // The first save becomes the stored version the edit below replaces.
        r.storedNumber = saveOk(r);
        QVERIFY(!r.storedNumber.isEmpty());
        if (edit == QLatin1String("removed"))
            r.lines.pop_back();
        else if (edit == QLatin1String("warehouse"))
            r.warehouse = W;
        else if (edit == QLatin1String("date"))
            r.date = Day.addDays(3);
        else if (edit == QLatin1String("destination"))
            r.partner = QStringLiteral("南仓");
        else if (edit == QLatin1String("product"))
            r.productCode = B, r.productName = QStringLiteral("品名B"), r.lines.pop_back();
        else if (edit == QLatin1String("price"))
            r.lines.front().price = 9, r.lines.front().amount = 45;
        const SaveResult s = saveDocument(r);
        QVERIFY2(s.saved(), qPrintable(s.message.text));
        // The date edit renumbers under the new date, three days on, as that day's first receipt.
        if (edit == QLatin1String("date"))
            QCOMPARE(s.number, QStringLiteral("CG-2024-03-10-0001"));
        // Every figure agrees with the stored documents.
        for (const QString& c : {A, B, P}) {
            const Reference ref = reference(c);
            QVERIFY2(near(totalOf(c), ref.total), qPrintable(c));
            double sum = 0;
            for (const QString& w : {E, W, QStringLiteral("南仓")}) {
                QVERIFY2(near(stockOf(w, c), ref.stockIn(w)), qPrintable(c + w));
                sum += stockOf(w, c);
            }
            QVERIFY(near(sum, totalOf(c)));
            // The average is compared only when the recomputation yields one.
            if (ref.average)
                QVERIFY2(near(averageOf(c), *ref.average), qPrintable(c));
        }
        if (edit == QLatin1String("removed")) {
            // With its line removed, B is back to its opening 20 at 3.
            QCOMPARE(stockOf(E, B), 20.0);
            QCOMPARE(averageOf(B), 3.0);
        }
        if (edit == QLatin1String("destination")) {
            // The 5 of A leave 西仓 again and arrive in 南仓.
            QCOMPARE(stockOf(W, A), 0.0);
            QCOMPARE(stockOf(QStringLiteral("南仓"), A), 5.0);
        }
    }

    // An edited goods-out document may take again what it took before.
    void editGivesBackItsOwn()
    {
        TestDb t;
        fixture(t);
        opening(E, A, 8, 1);
        SaveRequest r = request("销售出货", E, "客户", {line(A, 5, 8)});
        r.storedNumber = saveOk(r);
        // The sale took all 8.
        QCOMPARE(stockOf(E, A), 0.0);
        // Saved again as an edit, it gets its own 8 back before taking them.
        QVERIFY(!saveOk(r).isEmpty());
        r.storedNumber = QString();
        // The same lines as a new document find nothing to take.
        QCOMPARE(saveDocument(r).message.title, QStringLiteral("库存不足"));
    }

    // A new document gives nothing back, even when a stored one carries the
    // number it showed while it was entered.
    void newDocumentBorrowsNothing()
    {
        TestDb t;
        fixture(t);
        opening(E, A, 10, 1);
        t.document(QStringLiteral("XS-2024-03-07-0001"), Day, E, QStringLiteral("销售出货"), QStringLiteral("出库"),
                   QStringLiteral("客户"), {{A, 1, 8, 8, 1, 8}});
        const SaveResult s = saveDocument(request("销售出货", E, "客户", {line(A, 1, 3)}));
        // 3 is refused and 2 goes through, so the stored sale's 8 are not given back to the new
        // one.
        QCOMPARE(s.message.title, QStringLiteral("库存不足"));
        QVERIFY(saveDocument(request("销售出货", E, "客户", {line(A, 1, 2)})).saved());
    }

    // A pair without its stock row gets a zero row inside the save, the
    // transfer's destination included.
    void missingStockRows()
    {
        TestDb t;
        fixture(t);
        opening(E, A, 10, 1);
        // 西仓 loses all its stock rows.
        db::exec(QStringLiteral("DELETE FROM 分仓期初 WHERE 仓库名称 = ?"), {W});
        QVERIFY(!saveOk(request("仓库调拨", E, W, {line(A, 1, 4)})).isEmpty());
        QCOMPARE(stockOf(E, A), 6.0);
        QCOMPARE(stockOf(W, A), 4.0);
        // The destination's new row starts from an opening stock of 0.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 期初库存 FROM 分仓期初 WHERE 仓库名称 = ? AND 货品编码 = 'A'"), {W})
                     .toDouble(),
                 0.0);
        // Without a row there is no stock to take.
        QCOMPARE(saveDocument(request("销售出货", W, "客户", {line(B, 1, 1)})).message.title,
                 QStringLiteral("库存不足"));
        // Three rows in 东仓 and the new 西仓 row; the refused sale added none.
        QCOMPARE(rowCount(QStringLiteral("分仓期初")), qint64(4));
        // A count finds a surplus there, never a shortage.
        QCOMPARE(saveDocument(request("库存盘点", W, "", {line(B, 1, -1)})).message.title, QStringLiteral("库存不足"));
        // A surplus of 2 creates the row, a fifth.
        QVERIFY(!saveOk(request("库存盘点", W, "", {line(B, 1, 2)})).isEmpty());
        QCOMPARE(stockOf(W, B), 2.0);
        QCOMPARE(rowCount(QStringLiteral("分仓期初")), qint64(5));
    }

    // Quotes and percent signs are names like any other.
    void namesWithQuotes()
    {
        TestDb t;
        // Quote and percent signs in warehouse, partner and code, and a remark shaped like SQL,
        // all go in as plain values.
        const QString wh = QStringLiteral("老'仓%");
        const QString partner = QStringLiteral("O'Neil 50%");
        const QString code = QStringLiteral("G'1%");
        goodsIn(t, {code}, {wh, E});
        opening(wh, code, 10, 2);
        SaveRequest r = request("仓库调拨", wh, E, {line(code, 2, 4)});
        r.remark = QStringLiteral("'); DROP TABLE 库存业务; --");
        const QString transfer = saveOk(r);
        QVERIFY(!transfer.isEmpty());
        r.storedNumber = transfer;
        // The edit moves all 10 to 东仓.
        r.lines.front().quantity = 10, r.lines.front().amount = 20;
        QVERIFY(saveDocument(r).saved());
        QCOMPARE(stockOf(wh, code), 0.0);
        QCOMPARE(stockOf(E, code), 10.0);
        const QString sale = saveOk(request("销售出货", E, partner, {line(code, 3, 10)}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 对方单位 FROM 库存业务 WHERE 单号 = ?"), {sale}).toString(), partner);
        QCOMPARE(stockOf(E, code), 0.0);
        QVERIFY(!Check库存(code, wh, 0.01, QString()));
        QCOMPARE(saveDocument(request("销售出货", wh, partner, {line(code, 3, 1)})).message.text,
                 QStringLiteral("品名G'1%在老'仓%中的库存量不足，不能进行出库操作！"));
    }

    // A date whose numbers are used up refuses the save and writes nothing.
    void fullDay()
    {
        TestDb t;
        fixture(t);
        opening(E, A, 10, 1);
        // A stored header numbered 9999 uses up the day for sales.
        storedHeader(QStringLiteral("XS-2024-03-07-9999"), QStringLiteral("销售出货"), E, QStringLiteral("客户"));
        const QString before = dump();
        const SaveResult s = saveDocument(request("销售出货", E, "客户", {line(A, 1, 1)}));
        QCOMPARE(int(s.outcome), int(SaveResult::Outcome::Refused));
        QCOMPARE(s.message.text, QStringLiteral("当日该类单据已满9999张，不能保存！"));
        QCOMPARE(dump(), before);
        // The next day starts over and saves.
        QVERIFY(saveDocument(request("销售出货", E, "客户", {line(A, 1, 1)}, Day.addDays(1))).saved());
    }

    // An error rolls everything back and reaches the window as its text
    // under "错误提示".
    void errorRollsBack()
    {
        TestDb t;
        fixture(t);
        const QString before = dump();
        // Throws on any insert of a line.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO 库存业务货品明细")))
                throw DbError(QStringLiteral("磁盘已满"));
        });
        const SaveResult s = saveDocument(request("采购收货", E, "供应商", {line(A, 1, 1), line(A, 1, 1)}));
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(int(s.outcome), int(SaveResult::Outcome::Failed));
        QCOMPARE(s.message.title, QStringLiteral("错误提示"));
        QCOMPARE(s.message.text, QStringLiteral("磁盘已满"));
        QCOMPARE(dump(), before);
        QVERIFY(!Database::instance().inTransaction());
        // A goods code the goods do not know is refused before anything is written.
        const SaveResult unknown = saveDocument(request("采购收货", E, "供应商", {line(A, 1, 1), line("NOPE", 1, 1)}));
        QCOMPARE(int(unknown.outcome), int(SaveResult::Outcome::Refused));
        QCOMPARE(unknown.message.text, QStringLiteral("第2行的货品编码“NOPE”不存在！"));
        QCOMPARE(dump(), before);
        // An edit of a document that is no longer stored.
        SaveRequest gone = request("采购收货", E, "供应商", {line(A, 1, 1)});
        // An edit of number 0042, which no save made, fails outright and writes nothing.
        gone.storedNumber = QStringLiteral("CG-2024-03-07-0042");
        QCOMPARE(int(saveDocument(gone).outcome), int(SaveResult::Outcome::Failed));
        QCOMPARE(dump(), before);
    }
};

QTEST_GUILESS_MAIN(TestSaveService)
#include "TestSaveService.moc"
