// Bad input through each service that writes: the document save, the simple
// lists, the goods and the partners. Every case is a Chinese refusal, and the
// file holds what it held before.
#include "TestSaveSupport.h"

#include "core/Constraints.h"
#include "masterdata/Goods.h"
#include "masterdata/Partners.h"
#include "masterdata/SimpleLists.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::masterdata;
using namespace vrmx::test;

namespace {

// Non-finite values that every numeric field must refuse.
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");
// The largest amount the range messages name; Max + 0.01 is the first value past it.
const double Max = 9999999999999.99;

// A text of n copies of one Chinese character, so each length limit is checked against characters
// rather than bytes.
QString chars(int n)
{
    return QString(n, QChar(u'货'));
}

// Warehouses WH and 乙仓; goods A (100 in WH at 2), B (an average cost of a
// million, 1e8 in WH) and P (assembled from one A); a supplier, a
// department; a second row in each simple list.
void fixture(TestDb& t)
{
    goodsIn(t, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")},
            {QStringLiteral("WH"), QStringLiteral("乙仓")});
    // 100 of A at a cost of 2 in WH.
    opening(QStringLiteral("WH"), QStringLiteral("A"), 100, 2);
    // 1e8 of B at an average cost of 1e6, so selling all of it has a cost amount of 1e14, far past
    // Max even though the sale amount itself is small.
    opening(QStringLiteral("WH"), QStringLiteral("B"), 1e8, 1e6);
    // P is made of one A and marked for assembly, so the assembly requests have a component to
    // take.
    db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('P', 'A', 1)"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 组装 = 1 WHERE 货品编码 = 'P'"));
    // ACME is the partner for kinds that take one; 生产部 is the department the requests use.
    t.partner(QStringLiteral("ACME"), QStringLiteral("供应商"));
    db::exec(QStringLiteral("INSERT INTO 部门资料 VALUES ('生产部')"));
    // Box, Tools and Main are the existing rows the simple-list duplicate cases collide with.
    db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('Box')"));
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('Tools')"));
    db::exec(QStringLiteral("INSERT INTO 部门资料 VALUES ('Main')"));
}

// A document of `type` that the save takes as it is.
SaveRequest validRequest(const QString& type)
{
    // Dereferenced without a check, so type must be a known business kind.
    const BusinessKind& k = *kinds::byType(type);
    QString partner;
    // The partner follows the kind: the second warehouse for a transfer, the department for kinds
    // with the department box, ACME for any other partner, and none otherwise.
    if (k.counterparty == Counterparty::DestinationWarehouse)
        partner = QStringLiteral("乙仓");
    else if (k.partnerControl() == QLatin1String("Cmb部门"))
        partner = QStringLiteral("生产部");
    else if (k.counterparty != Counterparty::None)
        partner = QStringLiteral("ACME");
    // Kinds with a product row take P in quantity 1 built from one line of A; the rest take the
    // same line under the partner chosen above.
    SaveRequest r = k.hasProductRow()
                        ? productRequest(type, QStringLiteral("WH"), QStringLiteral("P"), 1, {line(QStringLiteral("A"), 2, 1)})
                        : request(type, QStringLiteral("WH"), partner, {line(QStringLiteral("A"), 2, 1)});
    return r;
}

// Changes one part of a request: a header text, the date, a number of the
// first line (the amount follows price × quantity unless set itself), its
// goods code, the whole line ({code, price, quantity}), the product.
void change(SaveRequest& r, const QString& field, const QVariant& value)
{
    // Every change edits the header or the first line, so the request must already hold a line, as
    // each validRequest does; setting a price or quantity recomputes the amount, an amount set on
    // its own does not, "two lines of" puts in two lines of A at that price, and an unknown field
    // fails the test.
    DocLine& l = r.lines.front();
    if (field == QLatin1String("remark"))
        r.remark = value.toString();
    else if (field == QLatin1String("originalNumber"))
        r.originalNumber = value.toString();
    else if (field == QLatin1String("issuer"))
        r.issuer = value.toString();
    else if (field == QLatin1String("partner"))
        r.partner = value.toString();
    else if (field == QLatin1String("warehouse"))
        r.warehouse = value.toString();
    else if (field == QLatin1String("date"))
        r.date = value.toDate();
    else if (field == QLatin1String("code"))
        l.code = value.toString();
    else if (field == QLatin1String("price"))
        l.price = value.toDouble(), l.amount = *l.price * *l.quantity;
    else if (field == QLatin1String("quantity"))
        l.quantity = value.toDouble(), l.amount = *l.price * *l.quantity;
    else if (field == QLatin1String("amount"))
        l.amount = value.toDouble();
    else if (field == QLatin1String("line")) {
        const QVariantList v = value.toList();
        // The list is {code, price, quantity}: for instance {"A", 12.5, 8e12} gives an amount of
        // 1e14, past Max.
        l = line(v.at(0).toString(), v.at(1).toDouble(), v.at(2).toDouble());
    } else if (field == QLatin1String("two lines of"))
        r.lines = {line(QStringLiteral("A"), value.toDouble(), 1), line(QStringLiteral("A"), value.toDouble(), 1)};
    else if (field == QLatin1String("productCode"))
        r.productCode = value.toString();
    else if (field == QLatin1String("productQuantity"))
        r.productQuantity = value.toDouble();
    else
        QTest::qFail("unknown field", __FILE__, __LINE__);
}

// Runs f and returns the refusal carried by a RefusalError, or nothing if f returns; other
// exceptions pass through.
template <typename F>
std::optional<Refusal> refusalOf(F&& f)
{
    try {
        f();
    } catch (const RefusalError& e) {
        return e.refusal();
    }
    return std::nullopt;
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void documentSave_data()
    {
        // focus is the name of the control the refusal points at, empty where it points at none.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        const QString buy = QStringLiteral("采购收货");
        // Each length case is one character over the column's limit: 255 for 备注, 50 for 原始单号, 开单人
        // and 仓库名称, 100 for 对方单位.
        QTest::newRow("备注 of 256") << buy << "remark" << QVariant(chars(256)) << "备注不能超过255个字符！" << "Txt备注";
        QTest::newRow("原始单号 of 51") << buy << "originalNumber" << QVariant(chars(51)) << "原始单号不能超过50个字符！"
                                      << "Txt原始单号";
        QTest::newRow("对方单位 of 101") << buy << "partner" << QVariant(chars(101)) << "对方单位不能超过100个字符！"
                                       << "Txt对方单位";
        // A department goes into the same partner field, but the refusal points at the department
        // box.
        QTest::newRow("department of 101") << "领用出库" << "partner" << QVariant(chars(101))
                                           << "对方单位不能超过100个字符！" << "Cmb部门";
        QTest::newRow("开单人 of 51") << buy << "issuer" << QVariant(chars(51)) << "开单人不能超过50个字符！" << "TXT开单人";
        QTest::newRow("仓库名称 of 51") << buy << "warehouse" << QVariant(chars(51)) << "仓库名称不能超过50个字符！"
                                      << "Txt仓库";
        // A null date and dates outside 1900 to 9999 are all refused with the same message.
        QTest::newRow("invalid date") << buy << "date" << QVariant(QDate()) << "请输入正确的日期！" << "DT日期";
        QTest::newRow("date before 1900") << buy << "date" << QVariant(QDate(1899, 12, 31)) << "请输入正确的日期！"
                                          << "DT日期";
        QTest::newRow("date past 9999") << buy << "date" << QVariant(QDate(10000, 1, 1)) << "请输入正确的日期！"
                                        << "DT日期";
        // The destination "wh" matches the source "WH" in other letters, so the warehouse
        // comparison ignores case.
        QTest::newRow("transfer into itself in other letters")
            << "仓库调拨" << "partner" << QVariant(QStringLiteral("wh")) << "调出仓与调入仓不能是同一仓库！" << "";
        // The unknown code is named in the message together with its line number.
        QTest::newRow("unknown goods code") << buy << "code" << QVariant(QStringLiteral("Z9")) << "第1行的货品编码“Z9”不存在！"
                                            << "";
        QTest::newRow("unknown product") << "货品组装" << "productCode" << QVariant(QStringLiteral("Z9"))
                                         << "货品编码“Z9”不存在！" << "txt品名规格";
        QTest::newRow("NaN price") << buy << "price" << QVariant(NaN) << "请输入正确的数值！" << "";
        QTest::newRow("+inf quantity") << buy << "quantity" << QVariant(Inf) << "请输入正确的数值！" << "";
        QTest::newRow("-inf amount") << buy << "amount" << QVariant(-Inf) << "请输入正确的数值！" << "";
        QTest::newRow("NaN product quantity") << "货品组装" << "productQuantity" << QVariant(NaN) << "请输入正确的数值！"
                                              << "txt数量";
        QTest::newRow("+inf product quantity") << "货品组装" << "productQuantity" << QVariant(Inf) << "请输入正确的数值！"
                                               << "txt数量";
        // With quantity 1 the amount is 1e13 as well, yet the expected refusal names the price, so
        // the price is checked before the amount.
        QTest::newRow("price past the limit") << buy << "price" << QVariant(1e13)
                                              << "第1行的单价超出允许的范围（最大为9999999999999.99）！" << "";
        // 8e12 × 12.5 = 1e14, so the price and quantity are each within range but the amount is
        // not.
        QTest::newRow("8 000 000 000 000 × 12.50") << buy << "line" << QVariant(QVariantList{"A", 12.5, 8e12})
                                                   << "第1行的金额超出允许的范围（最大为9999999999999.99）！" << "";
        QTest::newRow("amount a cent past the limit") << buy << "amount" << QVariant(Max + 0.01)
                                                      << "第1行的金额超出允许的范围（最大为9999999999999.99）！" << "";
        // A count line of -1e13 at price 2 gives an amount of -2e13, so the range also holds for
        // negative amounts.
        QTest::newRow("negative count difference past the limit")
            << "库存盘点" << "quantity" << QVariant(-1e13) << "第1行的金额超出允许的范围（最大为9999999999999.99）！" << "";
        // Two lines of 6e12 are each inside the range, but their total of 1.2e13 is not.
        QTest::newRow("total past the limit") << buy << "two lines of" << QVariant(6e12)
                                              << "单据的合计金额超出允许的范围（最大为9999999999999.99）！" << "";
        // Sells 1e8 of B at 0.01: the amount is 1e6, but at B's cost of 1e6 the cost amount is
        // 1e14.
        QTest::newRow("cost amount of a sale past the limit")
            << "销售出货" << "line" << QVariant(QVariantList{"B", 0.01, 1e8})
            << "第1行的成本金额超出允许的范围（最大为9999999999999.99）！" << "";
        // The component line is worth 2; with a product quantity of 1e-13 the expected refusal is
        // the product's cost price past the limit.
        QTest::newRow("product cost past the limit") << "货品组装" << "productQuantity" << QVariant(1e-13)
                                                     << "成本价超出允许的范围（最大为9999999999999.99）！" << "txt数量";
    }
    void documentSave()
    {
        QFETCH(QString, type);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb t;
        fixture(t);
        SaveRequest r = validRequest(type);
        change(r, field, value);
        // The whole database is dumped before the save and compared after, so a refusal must leave
        // nothing written.
        const QString before = dump();
        const SaveResult s = saveDocument(r);
        QCOMPARE(s.outcome, SaveResult::Outcome::Refused);
        QCOMPARE(s.message.text, message);
        QCOMPARE(s.message.focus, focus);
        QCOMPARE(dump(), before);

        // The same request put right is saved.
        r = validRequest(type);
        // Saving the untouched request afterwards shows the refusal came from the changed field
        // alone.
        QVERIFY2(saveDocument(r).saved(), qPrintable(type));
    }

    // The edges the save still takes, stored as they were given.
    void documentSaveAtTheLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // The length rows read back each column's stored length; the date rows read the document
        // number, which carries the date and the first sequence number.
        QTest::newRow("备注 of 255") << "remark" << QVariant(chars(255)) << "length(h.备注)" << "255";
        QTest::newRow("原始单号 of 50") << "originalNumber" << QVariant(chars(50)) << "length(h.原始单号)" << "50";
        QTest::newRow("对方单位 of 100") << "partner" << QVariant(chars(100)) << "length(h.对方单位)" << "100";
        QTest::newRow("1900-01-01") << "date" << QVariant(QDate(1900, 1, 1)) << "h.单号" << "CG-1900-01-01-0001";
        QTest::newRow("9999-12-31") << "date" << QVariant(QDate(9999, 12, 31)) << "h.单号" << "CG-9999-12-31-0001";
        // Price Max at quantity 1 makes the amount exactly Max; printf with two decimals reads it
        // back without floating-point noise.
        QTest::newRow("amount at the limit") << "price" << QVariant(Max) << "printf('%.2f', l.金额)" << "9999999999999.99";
        // Minus Max is taken too, so the limit holds in both directions.
        QTest::newRow("negative amount at the limit") << "amount" << QVariant(-Max) << "printf('%.2f', l.金额)"
                                                      << "-9999999999999.99";
    }
    void documentSaveAtTheLimits()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        TestDb t;
        fixture(t);
        SaveRequest r = validRequest(QStringLiteral("采购收货"));
        change(r, field, value);
        const SaveResult s = saveDocument(r);
        QVERIFY2(s.saved(), qPrintable(s.message.text));
        // The fixture saves no documents, so the join yields only the row just saved and the
        // scalar reads it.
        QCOMPARE(db::scalar(QStringLiteral("SELECT %1 FROM 库存业务 AS h JOIN 库存业务货品明细 AS l ON l.单号 = h.单号")
                                .arg(column))
                     .toString(),
                 stored);
    }

    void simpleLists_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("original");  // empty: a new row
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("message");
        const struct {
            const char* form;
            // existing is a row of the fixture to collide with; other is a second row that is
            // renamed into it, or null where the list has only one.
            const char* existing;  // a row of the fixture
            const char* other;
        } members[] = {{"frm仓库资料", "WH", "乙仓"}, {"frm货品类别", "Tools", nullptr},
                       {"frm计量单位", "Box", nullptr}, {"frm部门资料", "Main", "生产部"}};
        for (const auto& m : members) {
            const SimpleListKind& k = *simpleListKind(QString::fromUtf8(m.form));
            const QString key = k.key();
            const QString existing = QString::fromUtf8(m.existing);
            const QByteArray tag(m.form);
            // Each refusal names the list's own key column, so the expected texts are built from k
            // rather than written out.
            QTest::newRow(tag + " key of 51") << k.formName() << QString() << chars(51) << QString()
                                             << key + QStringLiteral("不能超过50个字符！");
            QTest::newRow(tag + " empty key") << k.formName() << QString() << QString() << QString()
                                             << key + QStringLiteral("不能为空！");
            // Capitals and small letters of an existing key are both duplicates: the comparison
            // ignores case.
            QTest::newRow(tag + " the same in capitals") << k.formName() << QString() << existing.toUpper() << QString()
                                                        << k.duplicateText();
            QTest::newRow(tag + " the same in small letters")
                << k.formName() << QString() << existing.toLower() << QString() << k.duplicateText();
            // Renaming the other row to the existing key in small letters is refused like a new
            // duplicate.
            if (m.other)
                QTest::newRow(tag + " renamed to another in other letters")
                    << k.formName() << QString::fromUtf8(m.other) << existing.toLower() << QString() << k.duplicateText();
        }
        // The second value of a warehouse row is its location, limited to 100 characters.
        QTest::newRow("warehouse location of 101") << "frm仓库资料" << QString() << "新仓" << chars(101)
                                                   << "仓库位置不能超过100个字符！";
    }
    void simpleLists()
    {
        QFETCH(QString, form);
        QFETCH(QString, original);
        QFETCH(QString, key);
        QFETCH(QString, extra);
        QFETCH(QString, message);
        TestDb t;
        fixture(t);
        SimpleListStore store(*simpleListKind(form));
        const QString before = dump();
        const auto refusal = refusalOf([&] {
            // An empty original stands for a new row; otherwise the row of that key is renamed.
            store.save(original.isEmpty() ? std::nullopt : std::optional<QString>(original), {key, extra});
        });
        QVERIFY(refusal);
        QCOMPARE(refusal->text, message);
        // Every simple-list refusal uses the same title and the exclamation icon.
        QCOMPARE(refusal->title, QStringLiteral("消息"));
        QCOMPARE(refusal->icon, MsgIcon::Exclamation);
        QCOMPARE(dump(), before);
    }

    void goods_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("货品编码 of 51") << "code" << QVariant(chars(51)) << "货品编码不能超过50个字符！";
        QTest::newRow("货品条码 of 51") << "barcode" << QVariant(chars(51)) << "货品条码不能超过50个字符！";
        QTest::newRow("品名规格 of 101") << "name" << QVariant(chars(101)) << "品名规格不能超过100个字符！";
        QTest::newRow("货品类别 of 51") << "category" << QVariant(chars(51)) << "货品类别不能超过50个字符！";
        QTest::newRow("计量单位 of 51") << "unit" << QVariant(chars(51)) << "计量单位不能超过50个字符！";
        QTest::newRow("默认仓库 of 51") << "warehouse" << QVariant(chars(51)) << "默认仓库不能超过50个字符！";
        QTest::newRow("no code") << "code" << QVariant(QString()) << "请输入货品编码";
        QTest::newRow("no name") << "name" << QVariant(QString()) << "请输入品名规格";
        QTest::newRow("NaN upper limit") << "upper" << QVariant(NaN) << "请输入正确的数值！";
        QTest::newRow("+inf lower limit") << "lower" << QVariant(Inf) << "请输入正确的数值！";
        QTest::newRow("NaN opening stock") << "stock" << QVariant(NaN) << "请输入正确的数据！";
        QTest::newRow("-inf opening stock") << "stock" << QVariant(-Inf) << "请输入正确的数据！";
        QTest::newRow("NaN component quantity") << "component quantity" << QVariant(NaN) << "请输入正确的数据！";
        QTest::newRow("unknown component") << "component" << QVariant(QStringLiteral("Z9")) << "组成部件“Z9”不存在！";
        QTest::newRow("入库价 past the limit") << "purchase" << QVariant(Max + 0.01)
                                             << "入库价超出允许的范围（最大为9999999999999.99）！";
        QTest::newRow("出库价 past the limit") << "sale" << QVariant(-1e13) << "出库价超出允许的范围（最大为9999999999999.99）！";
        QTest::newRow("库存平均价 past the limit") << "cost" << QVariant(1e14)
                                                 << "库存平均价超出允许的范围（最大为9999999999999.99）！";
        QTest::newRow("the code of another item in small letters") << "code" << QVariant(QStringLiteral("a"))
                                                                   << "货品编码不能重复！";
    }
    void goods()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        TestDb t;
        fixture(t);
        // A new assembled item N1 with stock in both warehouses and two of A as its component; on
        // its own it would save, and each row breaks one field of it.
        GoodsSave s;
        GoodsRecord& r = s.record;
        r.code = QStringLiteral("N1");
        r.name = QStringLiteral("新货");
        s.stock = std::vector<StockLine>{{QStringLiteral("WH"), 1}, {QStringLiteral("乙仓"), 0}};
        s.components = std::vector<ComponentLine>{{QStringLiteral("A"), {}, {}, 2}};
        r.assembled = true;
        if (field == QLatin1String("code"))
            r.code = value.toString();
        else if (field == QLatin1String("barcode"))
            r.barcode = value.toString();
        else if (field == QLatin1String("name"))
            r.name = value.toString();
        else if (field == QLatin1String("category"))
            r.category = value.toString();
        else if (field == QLatin1String("unit"))
            r.unit = value.toString();
        else if (field == QLatin1String("warehouse"))
            r.defaultWarehouse = value.toString();
        else if (field == QLatin1String("upper"))
            r.upperLimit = value.toDouble();
        else if (field == QLatin1String("lower"))
            r.lowerLimit = value.toDouble();
        else if (field == QLatin1String("stock"))
            s.stock->front().quantity = value.toDouble();
        else if (field == QLatin1String("component quantity"))
            s.components->front().quantity = value.toDouble();
        else if (field == QLatin1String("component"))
            s.components->front().code = value.toString();
        else if (field == QLatin1String("purchase"))
            r.purchasePrice = Money::fromDouble(value.toDouble());
        else if (field == QLatin1String("sale"))
            r.salePrice = Money::fromDouble(value.toDouble());
        else if (field == QLatin1String("cost"))
            r.averageCost = Money::fromDouble(value.toDouble());
        const QString before = dump();
        QString text;
        // The goods save refuses through either exception type, and both texts are compared; if
        // nothing is thrown the text stays empty and the compare fails.
        try {
            saveGoods(s);
        } catch (const RefusalError& e) {
            text = e.refusal().text;
        } catch (const GoodsSaveError& e) {
            text = e.description();
        }
        QCOMPARE(text, message);
        QCOMPARE(dump(), before);
    }

    void partners_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The database is set up here, in the data function, before the partner columns and their
        // sizes are read.
        TestDb t;
        for (const QString& c : partners::columns()) {
            const int size = schema::textSize(QStringLiteral("来往单位资料"), c);
            QVERIFY2(size > 0, qPrintable(c));
            // One character past each text column's size; the expected text comes from
            // constraints::tooLongText, so it follows whatever size is read.
            QTest::newRow(qPrintable(c + QStringLiteral(" too long"))) << c << chars(size + 1)
                                                                   << constraints::tooLongText(c, size);
        }
        // "acme" collides with ACME from the fixture, so partner names compare without case.
        QTest::newRow("the name of another in small letters") << "单位名称" << "acme" << "单位名称不能重复！";
        QTest::newRow("no name") << "单位名称" << "" << "单位名称不能为空！";
    }
    void partners()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestDb t;
        fixture(t);
        // A new customer; the row's column then overwrites one of these values or adds one.
        PartnerRecord r{{QStringLiteral("单位名称"), QStringLiteral("新客户")}, {QStringLiteral("单位类别"), QStringLiteral("客户")}};
        r.insert(column, value);
        const QString before = dump();
        const auto refusal = refusalOf([&] { partners::save(std::nullopt, r); });
        QVERIFY(refusal);
        QCOMPARE(refusal->text, message);
        QCOMPARE(dump(), before);
        // Renaming another partner into it is the same duplicate.
        if (message == QLatin1String("单位名称不能重复！")) {
            // Adds Other, then renames it to Acme, which collides with ACME in the fixture.
            partners::save(std::nullopt, {{QStringLiteral("单位名称"), QStringLiteral("Other")}});
            const auto rename = refusalOf([&] {
                partners::save(QStringLiteral("Other"), {{QStringLiteral("单位名称"), QStringLiteral("Acme")}});
            });
            QVERIFY(rename);
            QCOMPARE(rename->text, message);
        }
    }
};

QTEST_GUILESS_MAIN(TestBadInput)
#include "TestBadInput.moc"
