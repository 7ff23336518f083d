// What the pick lists list and what a pick writes, without windows: the
// queries with their filters and stock condition, the default price per
// document kind, the goods line, the product with its components, and the
// component refusals.
#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/engine/LineRoutines.h"
#include "core/engine/MemoryDocumentWindow.h"
#include "masterdata/picklists/PickLists.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::masterdata;
using namespace vrmx::masterdata::picklists;

namespace {

// W is the warehouse name shared by the stock, warehouse-stock and header-box tests, so their
// expectations compare against one value.
const QString W = QStringLiteral("一号仓");

// Builds a pick list with a single "key" column, runs the query through it and collects each row's
// key in the model's order, so a comparison checks the order as well as which rows are listed.
QStringList keys(const ListQuery& q)
{
    KeyedListModel model(KeyedListModel::pickList({QStringLiteral("key")}));
    model.setQuery(q);
    QStringList k;
    for (int r = 0; r < model.rowCount(); ++r)
        k << model.keyAt(r);
    return k;
}

// Reads every column of row r as text so a whole grid row can be compared as one list; row 0 holds
// the headings, as productReplacesTheLines shows.
QStringList cells(const engine::LineGrid& g, int r)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.text(r, c);
    return out;
}

// A document window with its headings and one empty line row, as a new document starts.
struct NewDocument : engine::MemoryDocumentWindow {
    explicit NewDocument(const QString& caption)
        : MemoryDocumentWindow(caption)
    {
        // Init表格 leaves only the heading row: a new document has two rows and a product with no
        // components leaves one. The added row 1 is the empty line that picks start from.
        engine::Init表格(*this);
        grid.addRow();
        grid.setCurrentRow(1);
    }
};

// Goods G with prices that show the difference between "0.00" and the stored number.
void pricedGoods(test::TestDb& t)
{
    // The 12.5 is the 参考进价: nullPriceGivesAnEmptyCell empties that column and the purchase price
    // with it. The 18.125 has a third decimal, so the two forms differ: 18.13 against 18.125.
    t.goods(QStringLiteral("G"), QStringLiteral("螺栓"), QStringLiteral("个"), 12.5, 18.125);
    // The stock average is set by SQL after t.goods. Its 2.675 is the price that most captions
    // expect, 2.68 when shown with two decimals.
    db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 2.675 WHERE 货品编码 = 'G'"));
}

// Product Z of components P1 (2 per Z, cost 1.5) and P2 (0.5 per Z, cost 3).
void product(test::TestDb& t)
{
    // P2 gets an empty unit so its component line shows an empty unit cell. Only Z is marked 组装 =
    // 1, so productQuery lists Z and neither part.
    t.goods(QStringLiteral("Z"), QStringLiteral("整机"), QStringLiteral("台"));
    t.goods(QStringLiteral("P1"), QStringLiteral("零件一"), QStringLiteral("个"));
    t.goods(QStringLiteral("P2"), QStringLiteral("零件二"), QString());
    db::exec(QStringLiteral("UPDATE 货品资料 SET 组装 = 1, 库存均价 = 7.125 WHERE 货品编码 = 'Z'"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 1.5 WHERE 货品编码 = 'P1'"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 3 WHERE 货品编码 = 'P2'"));
    // Each row is product, component and amount per product. With one product the lines cost 1.5 ×
    // 2 = 3.00 for P1 and 3 × 0.5 = 1.50 for P2, as productReplacesTheLines checks.
    db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('Z', 'P1', 2), ('Z', 'P2', 0.5)"));
}

// A minimal ComponentTarget for componentRefusal: code is the item being edited and components the
// codes already listed, which may include an empty one. setCurrentComponent does nothing because
// the refusal test only reads from it.
class Component : public ComponentTarget {
public:
    QString code;
    QStringList components;
    QString goodsCode() const override { return code; }
    QStringList componentCodes() const override { return components; }
    void setCurrentComponent(const QString&, const QString&, const QString&) override { }
};

} // namespace

class TestPickLists : public QObject {
    Q_OBJECT
private slots:
    // cleanup runs after every test function, so a statement hook installed by a failure test
    // never reaches the next test.
    void cleanup() { Database::instance().setStatementHook(nullptr); }

    // The default price by the caption of the window that opens the list.
    void defaultPrice_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("allGoods");
        QTest::addColumn<QString>("price");
        // Each row pairs a caption with its expected two-decimal price: 采购收货单 and 产品入库单 take 12.5,
        // 销售退货单 takes 18.125, and the rest take the 2.675 average, rounded.
        const char* all[][2]
            = {{"采购收货单", "12.50"}, {"产品入库单", "12.50"}, {"销售退货单", "18.13"}, {"库存货品盘点单", "2.68"},
                {"借货入库单", "2.68"}, {"借出还入单", "2.68"}, {"领用退回单", "2.68"}, {"货品拆卸", "2.68"}};
        for (const auto& c : all)
            QTest::addRow("all goods, %s", c[0]) << QString::fromUtf8(c[0]) << true << QString::fromUtf8(c[1]);
        // The same three prices appear in the stored form for the warehouse-goods captions: 12.5
        // for 采购退货单, 18.125 for 销售提货单, and 2.675 for the others, unrounded.
        const char* stock[][2] = {{"采购退货单", "12.5"}, {"销售提货单", "18.125"}, {"借入还出单", "2.675"},
            {"借货出库单", "2.675"}, {"领用出库单", "2.675"}, {"仓库调拨单", "2.675"}, {"货品组装", "2.675"}};
        for (const auto& c : stock)
            QTest::addRow("warehouse goods, %s", c[0]) << QString::fromUtf8(c[0]) << false << QString::fromUtf8(c[1]);
        // A caption that matches none of the above gets the stock average price.
        QTest::newRow("unknown caption") << "别的窗口" << true << "2.68";
    }
    void defaultPrice()
    {
        QFETCH(QString, caption);
        QFETCH(bool, allGoods);
        QFETCH(QString, price);
        test::TestDb t;
        pricedGoods(t);
        // goodsLine reads G's prices from the database. The caption chooses the price column and
        // allGoods chooses the text form, so each row pins both.
        const GoodsLine line = goodsLine(caption, QStringLiteral("G"), QStringLiteral("螺栓"), QStringLiteral("个"),
            allGoods ? PriceText::TwoDecimals : PriceText::AsStored);
        QCOMPARE(line.price, price);
    }

    void nullPriceGivesAnEmptyCell_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("0.00") << int(PriceText::TwoDecimals);
        QTest::newRow("as stored") << int(PriceText::AsStored);
    }
    void nullPriceGivesAnEmptyCell()
    {
        QFETCH(int, form);
        test::TestDb t;
        pricedGoods(t);
        // With 参考进价 NULL the cell must be empty in both forms, rather than "0.00" or "0".
        db::exec(QStringLiteral("UPDATE 货品资料 SET 参考进价 = NULL"));
        QCOMPARE(
            goodsLine(QStringLiteral("采购收货单"), QStringLiteral("G"), {}, {}, PriceText(form)).price, QString());
    }

    // Three picks from the empty last line fill three lines and leave one empty line.
    void picksFillConsecutiveLines()
    {
        NewDocument d(QStringLiteral("采购收货单"));
        // writeGoodsLine is given no row. It writes the current row and makes the next one
        // current, adding an empty row when the last is filled: 2 rows grow to 5, and row 4 is
        // current.
        for (const char* code : {"A", "B", "C"})
            writeGoodsLine(
                d, {QString::fromUtf8(code), QStringLiteral("名"), QStringLiteral("个"), QStringLiteral("1.00")});
        QCOMPARE(d.grid.rows(), 5);
        // Six columns: code, name, unit and price from the pick, then quantity and amount left
        // empty.
        QCOMPARE(cells(d.grid, 1), (QStringList {"A", "名", "个", "1.00", "", ""}));
        QCOMPARE(cells(d.grid, 3), (QStringList {"C", "名", "个", "1.00", "", ""}));
        QCOMPARE(cells(d.grid, 4), (QStringList {"", "", "", "", "", ""}));
        QCOMPARE(d.grid.currentRow(), 4);
    }

    // A pick into a line that held quantity and amount empties them; the row
    // below becomes current even when it is not the last.
    void pickOverwritesTheCurrentLine()
    {
        NewDocument d(QStringLiteral("采购收货单"));
        for (int c = 0; c < 6; ++c)
            d.grid.setText(1, c, QStringLiteral("x"));
        d.grid.addRow();
        d.grid.setText(2, 0, QStringLiteral("Y"));
        d.grid.setCurrentRow(1);
        // The unit and price are passed as empty strings, and their cells come out empty, not "0".
        writeGoodsLine(d, {QStringLiteral("A"), QStringLiteral("名"), QString(), QString()});
        QCOMPARE(cells(d.grid, 1), (QStringList {"A", "名", "", "", "", ""}));
        QCOMPARE(d.grid.text(2, 0), QStringLiteral("Y"));
        // The grid grows from three rows to four here, even though row 2 already followed the
        // picked line.
        QCOMPARE(d.grid.rows(), 4);
        QCOMPARE(d.grid.currentRow(), 2);
        // linesHolding counts only line rows, so the heading text in row 0 never counts.
        QCOMPARE(linesHolding(d.grid, QStringLiteral("A")), 1);
        QCOMPARE(linesHolding(d.grid, QStringLiteral("货品编码")), 0); // the heading row is no line
    }

    // Each box's text is found literally in its column: ' % _ are plain characters.
    void goodsFilterIsLiteral_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Each code holds a character with a meaning in an SQL literal or LIKE pattern. A match
        // must be literal: "A_" must not find AB1 by treating _ as a wildcard.
        QTest::newRow("quote in code") << 0 << "'" << QStringList {"A'1"};
        QTest::newRow("percent in code") << 0 << "%" << QStringList {"A%1"};
        QTest::newRow("underscore in code") << 0 << "A_" << QStringList {"A_1"};
        QTest::newRow("plain code") << 0 << "1" << QStringList {"A_1", "A'1", "A%1", "AB1"};  // pinyin order
        // Box 1 is the barcode. "69_" must find 69_01 of AB1 and not 69001 of A%1, which an
        // underscore wildcard would also match.
        QTest::newRow("bar code") << 1 << "69_" << QStringList {"AB1"};
        QTest::newRow("name with quote") << 2 << "O'R" << QStringList {"A_1"};
        // The name match ignores letter case: "o'r" still finds "O'Rourke 钳".
        QTest::newRow("name, letters of other case") << 2 << "o'r" << QStringList {"A_1"};
        // No name contains "%%", so nothing is listed; read as wildcards it would list all four.
        QTest::newRow("nothing") << 2 << "%%" << QStringList {};
    }
    void goodsFilterIsLiteral()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        test::TestDb t;
        t.goods(QStringLiteral("A'1"), QStringLiteral("扳手"));
        t.goods(QStringLiteral("A%1"), QStringLiteral("50%棉"));
        t.goods(QStringLiteral("A_1"), QStringLiteral("O'Rourke 钳"));
        t.goods(QStringLiteral("AB1"), QStringLiteral("螺母"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 货品条码 = '69_01' WHERE 货品编码 = 'AB1'"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 货品条码 = '69001' WHERE 货品编码 = 'A%1'"));
        // The filter is {box, text}. As the rows show, box 0 is the code, 1 the barcode and 2 the
        // name.
        QCOMPARE(keys(allGoodsQuery({box, text})), found);
    }

    // Goods held in the warehouse: with stock above zero only, unless negative stock is allowed.
    void stockCondition_data()
    {
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("found");
        // With box -1 the text is not applied: S2's name lacks 螺丝, yet it is listed once negative
        // stock is allowed.
        QTest::newRow("not allowed") << false << -1 << QStringList {"S1"};
        QTest::newRow("allowed") << true << -1 << QStringList {"S0", "S1", "S2"};
        // With box 2 the name filter drops S2. S3 never appears, because its only stock is in the
        // other warehouse.
        QTest::newRow("not allowed, filtered") << false << 2 << QStringList {"S1"};
        QTest::newRow("allowed, filtered") << true << 2 << QStringList {"S0", "S1"};
    }
    void stockCondition()
    {
        QFETCH(bool, allowNegative);
        QFETCH(int, box);
        QFETCH(QStringList, found);
        test::TestDb t;
        t.warehouse(W);
        t.warehouse(QStringLiteral("二号仓"));
        t.goods(QStringLiteral("S0"), QStringLiteral("螺丝 无货"));
        t.goods(QStringLiteral("S1"), QStringLiteral("螺丝 有货"));
        t.goods(QStringLiteral("S2"), QStringLiteral("垫片 负数"));
        t.goods(QStringLiteral("S3"), QStringLiteral("螺丝 别仓"));
        // The expected lists follow the last of the three numbers: in W, S0 has 0, S1 has 5 and S2
        // has -2. S0's 9 in 二号仓 must not bring it into W's list.
        t.stock(W, QStringLiteral("S0"), 0, 0, 0);
        t.stock(W, QStringLiteral("S1"), 5, 0, 5);
        t.stock(W, QStringLiteral("S2"), 0, 0, -2);
        t.stock(QStringLiteral("二号仓"), QStringLiteral("S3"), 9, 0, 9);
        t.stock(QStringLiteral("二号仓"), QStringLiteral("S0"), 9, 0, 9);
        // The stock condition depends on this setting, so it is set before the query runs.
        dbprop::set(dbprop::AllowNegativeStock, allowNegative);
        QCOMPARE(keys(warehouseGoodsQuery(W, {box, QStringLiteral("螺丝")})), found);
    }

    // A goods code held in two warehouses shows the stock of the warehouse asked for.
    void warehouseGoodsShowTheirWarehouseStock()
    {
        test::TestDb t;
        t.warehouse(W);
        t.warehouse(QStringLiteral("二号仓"));
        t.goods(QStringLiteral("G"), QStringLiteral("螺栓"));
        t.stock(QStringLiteral("二号仓"), QStringLiteral("G"), 7, 0, 7);
        t.stock(W, QStringLiteral("G"), 3, 0, 3);
        // Columns are named explicitly, and rowTexts returns them in this order; the barcode is
        // empty and the unit 个 appears although G was added without one.
        KeyedListModel m(KeyedListModel::pickList({"货品编码", "货品条码", "品名规格", "计量单位", "当前库存量"}));
        m.setQuery(warehouseGoodsQuery(W));
        QCOMPARE(m.rowTexts(0), (QStringList {"G", "", "螺栓", "个", "3"}));
        // A trailing quote makes a name no warehouse has, so the list is empty instead of the
        // statement breaking.
        m.setQuery(warehouseGoodsQuery(QStringLiteral("二号仓'")));
        QCOMPARE(m.rowCount(), 0); // a quote in the warehouse name is a character like any other
    }

    // Suppliers' list leaves out customers, customers' list suppliers; an emptied
    // box still filters and so hides partners whose column is Null.
    void partners_data()
    {
        QTest::addColumn<int>("partners");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Counterparty values go through the data table as int and are cast back in partners().
        const int supplier = int(Counterparty::Supplier), customer = int(Counterparty::Customer);
        const int other = int(Counterparty::OtherParty);
        // 丙行, of kind 其它, is listed for both suppliers and customers; only the opposite kind is
        // left out.
        QTest::newRow("suppliers") << supplier << -1 << "" << QStringList {"甲厂", "丙行"};
        QTest::newRow("customers") << customer << -1 << "" << QStringList {"乙店", "丙行", "丁's"};
        QTest::newRow("everybody") << other << -1 << "" << QStringList {"甲厂", "乙店", "丙行", "丁's"};
        QTest::newRow("address") << other << 1 << "北" << QStringList {"甲厂", "丁's"};
        // An empty box 1 still filters on the address: 丙行 has none (Null) and drops out, while
        // every partner with an address stays.
        QTest::newRow("emptied address box") << other << 1 << "" << QStringList {"甲厂", "乙店", "丁's"};
        QTest::newRow("name with quote") << other << 0 << "'s" << QStringList {"丁's"};
        QTest::newRow("contact, suppliers") << supplier << 2 << "王" << QStringList {"甲厂"};
    }
    void partners()
    {
        QFETCH(int, partners);
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        test::TestDb t;
        t.partner(QStringLiteral("甲厂"), QStringLiteral("供应商"));
        t.partner(QStringLiteral("乙店"), QStringLiteral("客户"));
        t.partner(QStringLiteral("丙行"), QStringLiteral("其它"));
        t.partner(QStringLiteral("丁's"), QStringLiteral("客户"));
        db::exec(QStringLiteral("UPDATE 来往单位资料 SET 地址 = '北京', 联系人 = '王五' WHERE 单位名称 = '甲厂'"));
        db::exec(QStringLiteral("UPDATE 来往单位资料 SET 地址 = '上海' WHERE 单位名称 = '乙店'"));
        // The doubled quote is SQL escaping for the name 丁's.
        db::exec(QStringLiteral("UPDATE 来往单位资料 SET 地址 = '北海' WHERE 单位名称 = '丁''s'"));
        QCOMPARE(keys(partnerQuery(Counterparty(partners), {box, text})), found);
    }

    // The component list leaves out the item being edited (none while its code is empty);
    // the product list offers assemblable goods only, also when filtered.
    void componentsAndProducts()
    {
        test::TestDb t;
        product(t);
        // Editing Z leaves Z out of its own component list. The comparison ignores case, since "z"
        // drops it too.
        QCOMPARE(keys(componentQuery(QStringLiteral("Z"))), (QStringList {"P1", "P2"}));
        QCOMPARE(keys(componentQuery(QStringLiteral("z"))), (QStringList {"P1", "P2"}));
        // An empty code excludes no one, so Z itself is offered.
        QCOMPARE(keys(componentQuery(QString())), (QStringList {"P1", "P2", "Z"}));
        QCOMPARE(keys(productQuery()), QStringList {"Z"});
        // The filter keeps the assemblable condition: 零件 matches the parts' names, but they are
        // not products.
        QCOMPARE(keys(productQuery({2, QStringLiteral("零件")})), QStringList {});
        QCOMPARE(keys(productQuery({2, QStringLiteral("整")})), QStringList {"Z"});
    }

    void componentRefusals()
    {
        Component editor;
        editor.code = QStringLiteral("Z");
        editor.components = QStringList {QStringLiteral("P1"), QString()};
        // Picking the item's own code is refused with an exclamation icon, and a code already
        // among the components with an information icon. P2, not yet listed, gets no refusal.
        const std::optional<Refusal> own = componentRefusal(editor, QStringLiteral("Z"), QStringLiteral("整机"));
        QVERIFY(own);
        QCOMPARE(own->text, QStringLiteral("货品不能组装自己！"));
        QCOMPARE(own->title, QStringLiteral("Velmora库管"));
        QCOMPARE(own->icon, MsgIcon::Exclamation);
        const std::optional<Refusal> present = componentRefusal(editor, QStringLiteral("P1"), QStringLiteral("零件一"));
        QVERIFY(present);
        QCOMPARE(present->text, QStringLiteral("零件一已经加入！"));
        QCOMPARE(present->icon, MsgIcon::Information);
        QVERIFY(!componentRefusal(editor, QStringLiteral("P2"), QStringLiteral("零件二")));
    }

    // Choosing a product replaces the lines by its components for one product.
    void productReplacesTheLines()
    {
        test::TestDb t;
        product(t);
        NewDocument d(QStringLiteral("货品组装"));
        d.grid.setText(1, 0, QStringLiteral("OLD"));
        // The quantity 5 is set beforehand to show that the pick resets it to 1.
        d.productQuantity.setText(QStringLiteral("5"));
        pickProduct(d, QStringLiteral("Z"), QStringLiteral("整机"), QStringLiteral("台"));
        QCOMPARE(d.productCode.text(), QStringLiteral("Z"));
        QCOMPARE(d.productName.text(), QStringLiteral("整机"));
        QCOMPARE(d.productUnit.text(), QStringLiteral("台"));
        // The cost is the stored 7.125, not rounded.
        QCOMPARE(d.productCost.text(), QStringLiteral("7.125"));
        QCOMPARE(d.productQuantity.text(), QStringLiteral("1"));
        QCOMPARE(d.grid.rows(), 3);
        QCOMPARE(cells(d.grid, 0), (QStringList {"货品编码", "品名规格", "单位", "单价", "数量", "金额"}));
        // Amount is price × per-product quantity with two decimals: 1.5 × 2 = 3.00 and 3 × 0.5 =
        // 1.50. The OLD line is gone, leaving the heading plus the two components.
        QCOMPARE(cells(d.grid, 1), (QStringList {"P1", "零件一", "个", "1.5", "2", "3.00"}));
        QCOMPARE(cells(d.grid, 2), (QStringList {"P2", "零件二", "", "3", "0.5", "1.50"}));
        // value parses the cell as a number, so "0.5" reads back as 0.5.
        QCOMPARE(d.grid.value(2, 4), std::optional<double>(0.5));
    }

    void productWithoutCostOrComponents()
    {
        test::TestDb t;
        product(t);
        // With no cost the cost box shows "0". With no rows in 货品组成 the lines shrink to the
        // heading row, and no empty line is added.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = NULL WHERE 货品编码 = 'Z'"));
        db::exec(QStringLiteral("DELETE FROM 货品组成"));
        NewDocument d(QStringLiteral("货品拆卸"));
        d.grid.setText(1, 0, QStringLiteral("OLD"));
        pickProduct(d, QStringLiteral("Z"), QStringLiteral("整机"), QStringLiteral("台"));
        QCOMPARE(d.productCost.text(), QStringLiteral("0"));
        QCOMPARE(d.grid.rows(), 1);
    }

    // A failure while the product is read leaves the document as it was.
    void failedProductPickChangesNothing_data()
    {
        QTest::addColumn<QString>("failing");
        // The hook matches on SQL text: "SELECT 库存均价" fails the cost read and "货品组成" fails the
        // components read.
        QTest::newRow("cost") << "SELECT 库存均价";
        QTest::newRow("components") << "货品组成";
    }
    void failedProductPickChangesNothing()
    {
        QFETCH(QString, failing);
        test::TestDb t;
        product(t);
        NewDocument d(QStringLiteral("货品组装"));
        d.grid.setText(1, 0, QStringLiteral("OLD"));
        d.productCode.setText(QStringLiteral("X"));
        d.productQuantity.setText(QStringLiteral("4"));
        // The hook receives each statement's SQL. Throwing from it fails that statement with
        // DbError, which pickProduct lets through.
        Database::instance().setStatementHook([failing](const QString& sql) {
            if (sql.contains(failing))
                throw DbError(QStringLiteral("磁盘已满"));
        });
        QVERIFY_THROWS_EXCEPTION(DbError, pickProduct(d, QStringLiteral("Z"), QStringLiteral("整机"), QString()));
        // Code, quantity and lines are all unchanged, so both reads must finish before anything in
        // the document is written.
        QCOMPARE(d.productCode.text(), QStringLiteral("X"));
        QCOMPARE(d.productQuantity.text(), QStringLiteral("4"));
        QCOMPARE(d.grid.rows(), 2);
        QCOMPARE(d.grid.text(1, 0), QStringLiteral("OLD"));
    }

    void warehouseAndPartnerGoWhereTold()
    {
        // A plain window without Init表格, because these writers touch only header boxes.
        engine::MemoryDocumentWindow d(QStringLiteral("仓库调拨单"));
        // The bool selects the box: true writes the destination and false the source warehouse,
        // and each leaves the other as it was.
        writeWarehouse(d, QStringLiteral("二号仓"), true);
        QCOMPARE(d.destination.text(), QStringLiteral("二号仓"));
        QCOMPARE(d.warehouse.text(), QString());
        writeWarehouse(d, W, false);
        QCOMPARE(d.warehouse.text(), W);
        QCOMPARE(d.destination.text(), QStringLiteral("二号仓"));
        writePartner(d, QStringLiteral("甲厂"));
        QCOMPARE(d.partner.text(), QStringLiteral("甲厂"));
    }

    // Long lists read their rows in blocks as they are shown; a picked row leaves the list.
    void longListReadsRowsAsShown()
    {
        test::TestDb t;
        {
            // The 1000 inserts share one transaction, which is committed before the list reads
            // them.
            Transaction tr;
            for (int i = 0; i < 1000; ++i)
                t.goods(QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("品%1").arg(i));
            tr.commit();
        }
        KeyedListModel m(KeyedListModel::pickList({"货品编码", "货品条码", "品名规格", "计量单位", "总库存量"}));
        m.setQuery(allGoodsQuery());
        QCOMPARE(m.rowCount(), 1000);
        int statements = 0;
        // Counting starts here, after setQuery has already filled the row count.
        Database::instance().setStatementHook([&statements](const QString&) { ++statements; });
        QCOMPARE(m.rowTexts(700), (QStringList {"G0700", "", "品700", "个", "0"}));
        QCOMPARE(m.rowTexts(955), (QStringList {"G0955", "", "品955", "个", "0"}));
        // A single statement served both rows, so the block read for row 700 also covers row 955.
        QCOMPARE(statements, 1);
        // Removing a row shifts the later rows up: both the key and the cells at 700 now belong to
        // G0701.
        m.removeListRow(700);
        QCOMPARE(m.rowCount(), 999);
        QCOMPARE(m.keyAt(700), QStringLiteral("G0701"));
        QCOMPARE(m.data(m.index(700, 2)).toString(), QStringLiteral("品701"));
    }

    // A failing query leaves the list as it showed.
    void failedFillKeepsTheRows()
    {
        test::TestDb t;
        t.goods(QStringLiteral("A"), QStringLiteral("扳手"));
        KeyedListModel m(KeyedListModel::pickList({"货品编码"}));
        m.setQuery(allGoodsQuery());
        // Every statement now throws, so the new query cannot fill the list.
        Database::instance().setStatementHook([](const QString&) { throw DbError(QStringLiteral("磁盘已满")); });
        QVERIFY_THROWS_EXCEPTION(DbError, m.setQuery(allGoodsQuery({0, QStringLiteral("B")})));
        // The model still shows the row it listed before the failed setQuery.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.keyAt(0), QStringLiteral("A"));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object. The moc include supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestPickLists)
#include "TestPickLists.moc"
