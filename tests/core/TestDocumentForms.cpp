// What the document window of each of the fifteen kinds shows and does
// differently: one row per kind, compared with the kind's table.
#include "core/BusinessKind.h"
#include "documents/DocumentForms.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::documents;
using namespace Qt::StringLiterals;

// Table-driven checks that each of the fifteen business kinds gets the window behaviour its table
// row expects. eachKind_data writes one row per kind, and eachKind resolves the kind with
// kinds::byType, takes its DocumentForm through formOf, and compares every attribute with the row.
// typedPartnerQuestions covers only the eleven kinds whose window has a partner or department box,
// and tabOrders checks the start of a few header tab orders. membersOutliveTheWindow shows that
// membersOf keeps separate storage for each kind, which stays alive between calls. The suite runs
// without a GUI through QTEST_GUILESS_MAIN.
class TestDocumentForms : public QObject {
    Q_OBJECT
private slots:
    // The column order must match the order in which the row lambda streams its values, because
    // QTest checks each value's type against its column by position.
    void eachKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("warehouseLabel");
        QTest::addColumn<QString>("partnerLabel");
        QTest::addColumn<QString>("partnerControl");
        QTest::addColumn<QString>("goodsList");
        QTest::addColumn<int>("defaultPrice");
        QTest::addColumn<QString>("priceText");  // how the list writes it
        QTest::addColumn<QString>("opens");      // the columns a click opens
        QTest::addColumn<QString>("exit");
        QTest::addColumn<int>("editFailureIcon");
        QTest::addColumn<QString>("headerColour");

        using P = DefaultPrice;
        // The icons are stored as int so that the row can be compared with int(f.editFailureIcon)
        // without the enum having to be a column type.
        const int info = int(MsgIcon::Information);
        const int plain = int(MsgIcon::None);
        // priceText is not a parameter. It is derived from the goods list, so the two cannot
        // disagree: "frm所有货品" gives "0.00" and any other list gives "as stored". For example, 采购收货
        // lists all goods and expects "0.00", while 采购退货 lists per-warehouse goods and expects "as
        // stored". The type string doubles as the row tag.
        const auto row = [](const char* type, const char* form, const char* caption, const char* prefix,
                            const char* warehouse, const char* partner, const char* control, const char* goods,
                            P price, const char* opens, const char* exit, int icon, const char* colour) {
            const bool all = QByteArray(goods) == "frm所有货品";
            QTest::newRow(type) << QString::fromUtf8(type) << QString::fromUtf8(form) << QString::fromUtf8(caption)
                                << QString::fromUtf8(prefix) << QString::fromUtf8(warehouse)
                                << QString::fromUtf8(partner) << QString::fromUtf8(control)
                                << QString::fromUtf8(goods) << int(price)
                                << (all ? QStringLiteral("0.00") : QStringLiteral("as stored"))
                                << QString::fromUtf8(opens) << QString::fromUtf8(exit) << icon
                                << QString::fromUtf8(colour);
        };
        // An empty partner label and control mark the kinds with no partner box (库存盘点, 货品组装,
        // 货品拆卸). Only rows with PurchasePrice or SellingPrice expect a click to open columns 3 and
        // 4; every AverageCost row expects column 4 alone.
        row("采购收货", "frm采购收货", "采购收货单", "CG", "进货仓：", "供应商：", "Txt对方单位", "frm所有货品",
            P::PurchasePrice, "3,4", "cmd退出", info, "255,192,192");
        row("采购退货", "frm采购退货", "采购退货单", "CT", "退货仓：", "供应商：", "Txt对方单位", "frm分仓货品",
            P::PurchasePrice, "3,4", "cmd退出", plain, "255,192,255");
        row("销售出货", "frm销售出货", "销售提货单", "XS", "出货仓：", "客户：", "Txt对方单位", "frm分仓货品",
            P::SellingPrice, "3,4", "Command5", info, "255,192,255");
        row("销售退货", "frm销售退货", "销售退货单", "XT", "退入仓：", "客户：", "Txt对方单位", "frm所有货品",
            P::SellingPrice, "3,4", "Command5", plain, "255,192,192");
        row("库存盘点", "frm盘点", "库存货品盘点单", "PD", "盘点仓：", "", "", "frm所有货品", P::AverageCost, "4",
            "Command2", info, "255,224,192");
        row("借货入库", "frm借入单", "借货入库单", "JY", "借入仓：", "对方单位：", "Txt对方单位", "frm所有货品",
            P::AverageCost, "4", "Command5", info, "255,192,192");
        row("借入还出", "frm借入还出单", "借入还出单", "HC", "还出仓：", "对方单位：", "Txt对方单位", "frm分仓货品",
            P::AverageCost, "4", "Command5", info, "255,192,255");
        row("借货出库", "frm借出单", "借货出库单", "JC", "借出仓：", "对方单位：", "Txt对方单位", "frm分仓货品",
            P::AverageCost, "4", "Command5", info, "255,192,255");
        row("借出还入", "frm借出还入单", "借出还入单", "HY", "还入仓：", "对方单位：", "Txt对方单位", "frm所有货品",
            P::AverageCost, "4", "Command5", info, "255,192,192");
        // For a transfer, the partner slot is a second warehouse box, Txt仓库2, labelled 调入仓：.
        row("仓库调拨", "frm调拨单", "仓库调拨单", "JB", "调出仓：", "调入仓：", "Txt仓库2", "frm分仓货品",
            P::AverageCost, "4", "Command5", plain, "255,224,192");
        row("货品组装", "frm组装单", "货品组装", "ZZ", "组装仓：", "", "", "frm分仓货品", P::AverageCost, "4",
            "Command5", info, "255,224,192");
        row("货品拆卸", "frm拆卸单", "货品拆卸", "CX", "拆卸仓：", "", "", "frm所有货品", P::AverageCost, "4",
            "Command5", info, "255,224,192");
        row("领用出库", "frm领料单", "领用出库单", "LL", "领料仓：", "领用部门：", "Cmb部门", "frm分仓货品",
            P::AverageCost, "4", "Command2", info, "255,192,255");
        row("领用退回", "frm退料单", "领用退回单", "TL", "退入仓：", "领用部门：", "Cmb部门", "frm所有货品",
            P::AverageCost, "4", "Command2", info, "255,192,192");
        row("产品入库", "frm产品入库单", "产品入库单", "DY", "进货仓：", "生产部门：", "Cmb部门", "frm所有货品",
            P::PurchasePrice, "3,4", "Command2", info, "255,192,192");
    }

    // The QVERIFY stops the row on an unknown type before formOf dereferences the pointer.
    void eachKind()
    {
        QFETCH(QString, type);
        const BusinessKind* k = kinds::byType(type);
        QVERIFY(k);
        const DocumentForm& f = formOf(*k);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QFETCH(QString, prefix);
        QFETCH(QString, warehouseLabel);
        QFETCH(QString, partnerLabel);
        QFETCH(QString, partnerControl);
        QFETCH(QString, goodsList);
        QFETCH(int, defaultPrice);
        QFETCH(QString, priceText);
        QFETCH(QString, opens);
        QFETCH(QString, exit);
        QFETCH(int, editFailureIcon);
        QFETCH(QString, headerColour);
        QCOMPARE(k->form(), form);
        QCOMPARE(k->caption(), caption);
        QCOMPARE(k->prefix(), prefix);
        QCOMPARE(f.warehouseLabel(), warehouseLabel);
        QCOMPARE(f.partnerLabel(), partnerLabel);
        QCOMPARE(k->partnerControl(), partnerControl);
        // Both the goods list and the price text come from f.goods, so one wrong GoodsSource fails
        // two columns at once.
        QCOMPARE(f.goods == GoodsSource::AllGoods ? QStringLiteral("frm所有货品") : QStringLiteral("frm分仓货品"),
                 goodsList);
        QCOMPARE(int(k->defaultPrice), defaultPrice);
        QCOMPARE(f.goods == GoodsSource::AllGoods ? QStringLiteral("0.00") : QStringLiteral("as stored"),
                 priceText);
        // priceOpens() is rendered as the column list it stands for in the table, "3,4" when true
        // and "4" otherwise.
        QCOMPARE(f.priceOpens() ? QStringLiteral("3,4") : QStringLiteral("4"), opens);
        QCOMPARE(f.exitButtonName(), exit);
        QCOMPARE(int(f.editFailureIcon), editFailureIcon);
        const Rgb c = f.headerColour();
        // The colour is written as decimal "r,g,b" text so that it can be compared with the table
        // string directly.
        QCOMPARE(QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue), headerColour);
        // Only the count takes negative differences, and heads its column so.
        QCOMPARE(f.negativeQuantities(), k == &kinds::stockCount());
        QCOMPARE(f.quantityHeading(), k == &kinds::stockCount() ? QStringLiteral("盈亏数量") : QString());
        // The kinds are compared by address, so this only holds while kinds::stockCount() and
        // kinds::purchaseReceipt() return the same objects that byType finds.
        QCOMPARE(f.sortedByNumber, k == &kinds::purchaseReceipt());
    }

    // There are no rows for 库存盘点, 货品组装, 货品拆卸 or 仓库调拨. The expected question uses X where the typed
    // name goes, and the test passes "X".
    void typedPartnerQuestions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("category");  // empty: a department
        QTest::newRow("采购收货") << u"采购收货"_s << u"没有找到X,是否加入供货单位类别资料中？"_s << u"供应商"_s;
        QTest::newRow("采购退货") << u"采购退货"_s << u"没有找到X,是否加入供货单位类别资料中？"_s << u"供应商"_s;
        QTest::newRow("销售出货") << u"销售出货"_s << u"没有找到X,是否加入收货单位类别资料中？"_s << u"客户"_s;
        QTest::newRow("销售退货") << u"销售退货"_s << u"没有找到X,是否加入收货单位类别资料中？"_s << u"客户"_s;
        for (const char* t : {"借货入库", "借入还出", "借货出库", "借出还入"})
            QTest::newRow(t) << QString::fromUtf8(t) << u"没有找到X,是否加入其它单位类别资料中？"_s << u"其它"_s;
        for (const char* t : {"领用出库", "领用退回", "产品入库"})
            QTest::newRow(t) << QString::fromUtf8(t) << u"没有找到X,是否加入部门资料中？"_s << QString();
    }

    void typedPartnerQuestions()
    {
        QFETCH(QString, type);
        QFETCH(QString, question);
        QFETCH(QString, category);
        const DocumentForm& f = formOf(*kinds::byType(type));
        QCOMPARE(f.unknownPartnerQuestion(QStringLiteral("X")), question);
        // newPartnerCategory may be null, and a null is mapped to u"" so that department kinds
        // compare equal to an empty QString.
        QCOMPARE(QString::fromUtf16(f.newPartnerCategory ? f.newPartnerCategory : u""), category);
        // The rule under test: a kind asks about a department exactly when it has no partner
        // category.
        QCOMPARE(f.hasDepartment(), category.isEmpty());
    }

    // Apart from the receipt's last entry and the three excluded controls, only prefixes are
    // checked. If a list is shorter than the prefix, mid returns fewer names and the comparison
    // fails.
    void tabOrders()
    {
        const QStringList plain = formOf(kinds::purchaseReceipt()).headerTabOrder();
        QCOMPARE(plain.mid(0, 5), (QStringList{u"DT日期"_s, u"Txt仓库"_s, u"Txt对方单位"_s, u"Txt备注"_s, u"MSF"_s}));
        QCOMPARE(plain.last(), u"Txt原始单号"_s);
        QVERIFY(!plain.contains(u"Txt单号"_s) && !plain.contains(u"Txt金额"_s) && !plain.contains(u"Text1"_s));
        // The count has no partner; the department windows put the box in its place.
        QCOMPARE(formOf(kinds::stockCount()).headerTabOrder().mid(0, 4),
                 (QStringList{u"DT日期"_s, u"Txt仓库"_s, u"Txt备注"_s, u"MSF"_s}));
        // Department windows put Cmb部门 third, where the partner box would be.
        QCOMPARE(formOf(*kinds::byType(u"领用出库"_s)).headerTabOrder().mid(0, 3),
                 (QStringList{u"DT日期"_s, u"Txt仓库"_s, u"Cmb部门"_s}));
        // Each window keeps its own order rather than a shared template: 产品入库 starts at the
        // warehouse and reaches the date fifth, and 领用退回 starts with its buttons.
        QCOMPARE(formOf(*kinds::byType(u"产品入库"_s)).headerTabOrder().mid(0, 5),
                 (QStringList{u"Txt仓库"_s, u"Cmb部门"_s, u"Txt备注"_s, u"MSF"_s, u"DT日期"_s}));
        QCOMPARE(formOf(*kinds::byType(u"领用退回"_s)).headerTabOrder().mid(0, 6),
                 (QStringList{u"CMD取消"_s, u"CMD保存"_s, u"Command3"_s, u"Command4"_s, u"Cmb部门"_s, u"Txt备注"_s}));
    }

    // membersOf returns storage held per kind, so SDH written through one call is read back
    // through the next, while the stock count's SDH stays empty. The value is cleared at the end
    // because the storage outlives this test function.
    void membersOutliveTheWindow()
    {
        const BusinessKind& k = kinds::purchaseReceipt();
        membersOf(k).SDH = QStringLiteral("CG-2024-03-07-0002");
        QCOMPARE(membersOf(k).SDH, QStringLiteral("CG-2024-03-07-0002"));
        QVERIFY(membersOf(kinds::stockCount()).SDH.isEmpty());
        membersOf(k).SDH.clear();
    }
};

QTEST_GUILESS_MAIN(TestDocumentForms)
#include "TestDocumentForms.moc"
