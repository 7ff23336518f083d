// The product header of the assembly and disassembly windows without the
// windows: what the twins do differently, the quantity box's checks and what
// it shows once left, and a stored product row as the header shows it.
#include "core/Database.h"
#include "documents/DocumentForms.h"
#include "documents/ProductHeader.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::documents;
using namespace Qt::StringLiterals;

// Each slot calls the header's functions directly and compares their results with expected values;
// only storedProduct needs a database.
class TestAssemblyInput : public QObject {
    Q_OBJECT
private slots:
    // One row per twin, holding what differs between them: the two labels, whether a bad quantity
    // is replaced by "1", whether the product is chosen before the goods, whether the date locks
    // while editing, and the first five tab stops.
    void twins_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("productLabel");
        QTest::addColumn<QString>("quantityLabel");
        QTest::addColumn<bool>("badBecomesOne");
        QTest::addColumn<bool>("productFirst");
        QTest::addColumn<bool>("dateLocked");
        QTest::addColumn<QString>("tabStart");
        QTest::newRow("assembly") << u"货品组装"_s << u"组装货品："_s << u"组装数量："_s << false << true << false
                                  << u"DT日期,Txt仓库,txt数量,Txt备注,MSF"_s;
        QTest::newRow("disassembly") << u"货品拆卸"_s << u"拆卸货品："_s << u"拆卸数量："_s << true << false << true
                                     << u"CMD取消,CMD保存,Command3,Command4,Command2"_s;
    }
    void twins()
    {
        QFETCH(QString, type);
        // Dereferenced without a check, so every row's type must name a known business kind.
        const BusinessKind& k = *kinds::byType(type);
        const ProductForm* f = productFormOf(k);
        QFETCH(QString, productLabel);
        QFETCH(QString, quantityLabel);
        QFETCH(bool, badBecomesOne);
        QFETCH(bool, productFirst);
        QFETCH(bool, dateLocked);
        QFETCH(QString, tabStart);
        // productFormOf is null for a kind without a product header, so f is checked before
        // anything reads it.
        QVERIFY(f);
        QCOMPARE(f->productLabel(), productLabel);
        QCOMPARE(f->quantityLabel(), quantityLabel);
        QCOMPARE(f->badQuantityBecomesOne, badBecomesOne);
        QCOMPARE(f->productBeforeGoods, productFirst);
        QCOMPARE(f->dateLockedWhileEditing, dateLocked);
        const QStringList order = formOf(k).headerTabOrder();
        // Only the first five tab stops are compared, joined with commas as in the tabStart
        // column.
        QCOMPARE(order.mid(0, 5).join(u','), tabStart);
        // Every control of the two windows, each once; the no-tab-stop boxes absent.
        QCOMPARE(order.size(), 21);
        // A set of 21 from a list of 21 means no control appears twice.
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), 21);
        // The number, unit, cost, amount and Text1 boxes are left out of the tab order.
        for (const QString& none : {u"Txt单号"_s, u"txt单位"_s, u"txt成本价"_s, u"Txt金额"_s, u"Text1"_s})
            QVERIFY(!order.contains(none));
    }

    void onlyTheTwinsHaveOne()
    {
        int n = 0;
        // Counts the kinds with a product form over all kinds; exactly two is expected, and
        // transfer is checked by name as one without.
        for (const BusinessKind& k : kinds::all())
            n += productFormOf(k) ? 1 : 0;
        QCOMPARE(n, 2);
        QVERIFY(!productFormOf(kinds::transfer()));
        QCOMPARE(productFirst().text, u"请先选择组装货品"_s);
        QCOMPARE(productFirst().title, u"提示"_s);
        QCOMPARE(productFirst().icon, MsgIcon::Information);
    }

    // Enter and leaving the box decide alike.
    void quantityCheck_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<QString>("message");  // title|text|icon
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("selectAll");
        // Expected messages are written as title|text|icon number, the same form quantityCheck
        // builds from the result before comparing.
        const QString notNumber = u"错误提示|请输入正确的数值！|%1"_s.arg(int(MsgIcon::Information));
        const QString negative = u"输入错误|不能输入负值！|%1"_s.arg(int(MsgIcon::Exclamation));
        for (const QString& type : {u"货品组装"_s, u"货品拆卸"_s}) {
            // Only disassembly replaces letters by "1", in line with its badQuantityBecomesOne in
            // twins.
            const bool one = type == u"货品拆卸"_s;
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(type + u' ' + QString::fromUtf8(name))) << type;
            };
            row("whole") << u"3"_s << true << QString() << QString() << false;
            row("fraction") << u"2.5"_s << true << QString() << QString() << false;
            // Zero, an empty box and blanks around a number all pass the check; leaving the box
            // turns zero and empty into "1" later.
            row("zero") << u"0"_s << true << QString() << QString() << false;
            row("empty") << QString() << true << QString() << QString() << false;
            row("blanks around") << u" 4 "_s << true << QString() << QString() << false;
            // A negative number gets the exclamation message with no replacement and no selection.
            row("negative") << u"-1"_s << false << negative << QString() << false;
            row("letters") << u"abc"_s << false << notNumber << (one ? u"1"_s : QString()) << true;
            // A minus sign followed by letters is not a number, so it gets the not-a-number
            // message rather than the negative one.
            row("negative letters") << u"-3x"_s << false << notNumber << (one ? u"1"_s : QString()) << true;
        }
    }
    void quantityCheck()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(bool, pass);
        QFETCH(QString, message);
        QFETCH(QString, replacement);
        QFETCH(bool, selectAll);
        const QuantityCheck c = checkQuantity(text, *productFormOf(*kinds::byType(type)));
        QCOMPARE(c.pass, pass);
        const QString shown
            = c.message ? c.message->title + u'|' + c.message->text + u'|' + QString::number(int(c.message->icon))
                        : QString();
        QCOMPARE(shown, message);
        // An absent replacement is compared as an empty string.
        QCOMPARE(c.replacement.value_or(QString()), replacement);
        QCOMPARE(c.selectAll, selectAll);
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        // Leaving turns empty, any spelling of zero and text that is no number into "1"; other
        // text stays as typed, so "2.50" stays "2.50" with the value 2.5.
        QTest::newRow("empty") << QString() << u"1"_s << 1.0;
        QTest::newRow("zero") << u"0"_s << u"1"_s << 1.0;
        QTest::newRow("zero written long") << u"0.00"_s << u"1"_s << 1.0;
        QTest::newRow("no number") << u"abc"_s << u"1"_s << 1.0;
        QTest::newRow("as typed") << u"2.50"_s << u"2.50"_s << 2.5;
        QTest::newRow("three") << u"3"_s << u"3"_s << 3.0;
    }
    void leaving()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, value);
        QCOMPARE(quantityAfterLeaving(text), shown);
        // The value is read from the text left in the box, not from what was typed.
        QCOMPARE(quantityValue(shown), value);
    }

    void storedProductRow()
    {
        test::TestDb t;
        t.warehouse(u"甲仓"_s);
        t.goods(u"P"_s, u"组合柜"_s, u"套"_s);
        t.goods(u"Q"_s, u"无单位件"_s, QString());
        t.document(u"ZZ-2024-03-07-0001"_s, QDate(2024, 3, 7), u"甲仓"_s, u"货品组装"_s, u"出库"_s, QString(), {});
        // Product P for the assembly: cost 3.3333, quantity 3, amount 10.
        t.productRow(u"ZZ-2024-03-07-0001"_s, u"P"_s, 3.3333, 3, 10, u"入库"_s);
        t.document(u"CX-2024-03-07-0001"_s, QDate(2024, 3, 7), u"甲仓"_s, u"货品拆卸"_s, u"入库"_s, QString(), {});
        // Goods Q has no unit, so its stored row comes back with an empty unit.
        t.productRow(u"CX-2024-03-07-0001"_s, u"Q"_s, 21.5, 2.5, 53.75, u"出库"_s);
        // A third document with no product row at all.
        t.document(u"ZZ-2024-03-07-0002"_s, QDate(2024, 3, 7), u"甲仓"_s, u"货品组装"_s, u"出库"_s, QString(), {});

        const auto p = storedProduct(u"ZZ-2024-03-07-0001"_s);
        QVERIFY(p);
        // Stored numbers come back as text without padding: the cost keeps its four decimals and
        // the quantity 3 shows no decimal point.
        QCOMPARE((QStringList{p->code, p->name, p->unit, p->cost, p->quantity}),
                 (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"3.3333"_s, u"3"_s}));
        const auto q = storedProduct(u"CX-2024-03-07-0001"_s);
        QVERIFY(q);
        QCOMPARE((QStringList{q->code, q->unit, q->cost, q->quantity}),
                 (QStringList{u"Q"_s, QString(), u"21.5"_s, u"2.5"_s}));
        // A document without a product row and an unknown document number both give an empty
        // result.
        QVERIFY(!storedProduct(u"ZZ-2024-03-07-0002"_s));
        QVERIFY(!storedProduct(u"ZZ-2099-01-01-0001"_s));
    }
};

QTEST_GUILESS_MAIN(TestAssemblyInput)
#include "TestAssemblyInput.moc"
