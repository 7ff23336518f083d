// Every document window as its user sees it: in browse with a document, and
// four of them while a new document is entered. The pictures go to
// $VRMX_SCREENSHOT_DIR; the test checks that nothing overlaps or is cut off.
#include "TestDocumentSupport.h"

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

class TestDocumentScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    void init() { Session::app().YHname = Session::adminName(); }

    void browse_data()
    {
        QTest::addColumn<QString>("type");
        for (const BusinessKind& k : kinds::all())
            if (!k.hasProductRow())
                QTest::newRow(k.form().toUtf8().constData()) << k.type();
    }

    void browse()
    {
        QFETCH(QString, type);
        const BusinessKind& k = *kinds::byType(type);
        TestDb t;
        fixture(t);
        const QString partner = k.counterparty == Counterparty::DestinationWarehouse ? West
                                : k.counterparty == Counterparty::Department         ? u"一车间"_s
                                : k.counterparty == Counterparty::None               ? QString()
                                                                                     : u"甲供应商"_s;
        const double sign = &k == &kinds::stockCount() ? -1 : 1;
        t.document(k.prefix() + u"-2024-03-07-0001"_s, Today, East, type, k.directionText(), partner,
                   {{u"G1"_s, 12.5, 3 * sign, 37.5 * sign, 20, 60}, {u"G2"_s, 3, 1.5, 4.5, 5, 7.5}});
        db::exec(u"UPDATE 库存业务 SET 备注 = '月初补货', 原始单号 = 'FP-0307'"_s);
        MessageRecorder r;
        DocWin d(type);
        QCOMPARE(d.lines(), 2);
        screenshot(&d.w, k.form() + u"-browse"_s);
        checkHeader(d);
        QVERIFY(r.messages.isEmpty());
    }

    void adding_data()
    {
        QTest::addColumn<QString>("type");
        for (const char* t : {"采购收货", "销售出货", "库存盘点", "仓库调拨"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    void adding()
    {
        QFETCH(QString, type);
        const BusinessKind& k = *kinds::byType(type);
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(type);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(East);
        if (auto* p = d.w.Txt对方单位())
            p->setText(u"乙客户"_s);
        if (auto* p = d.w.Txt仓库2())
            p->setText(West);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.typeInto(1, 4, &k == &kinds::stockCount() ? u"-2"_s : u"2"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.clickCell(2, 4);
        d.type(u"1.5"_s);
        screenshot(&d.w, k.form() + u"-adding"_s);
        checkHeader(d);
        QVERIFY(r.messages.isEmpty());
    }
};

QTEST_MAIN(TestDocumentScreens)
#include "TestDocumentScreens.moc"
