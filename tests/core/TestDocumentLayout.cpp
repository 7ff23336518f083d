/*
 * Checks the print layouts and the data that feeds them. The three builders, RP出入库单, RP销售单 and
 * RP组装拆卸, are checked for their fixed frame, fonts and the controls addressed by (section,
 * control) number, both 1-based. documentLayout chooses one of these layouts for a kind and fills
 * in captions from the company name and product boxes, and productAmount formats the product
 * amount. The database tests build a TestDb with fixture, call openDocument and then documentData,
 * compare the grouping keys and row counts, and then require both grouped DE1 commands to be
 * closed again.
 */
#include "core/BusinessKind.h"
#include "documents/report/DocumentLayouts.h"
#include "documents/report/DocumentPrint.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::documents;
using namespace vrmx::report;
using namespace vrmx::test;

namespace {

// Any name other than the two matched falls back to RP出入库单, so a misspelt tag still builds a
// layout. layoutFrames catches that by comparing rp.name().
Layout layoutNamed(const QString& name)
{
    if (name == u"RP销售单")
        return RP销售单();
    if (name == u"RP组装拆卸")
        return RP组装拆卸();
    return RP出入库单();
}

// Maps each kind to the word used in the data rows, with Line written as "rule". The empty string
// after the switch only covers values outside the enumerators.
QString kindName(ControlKind k)
{
    switch (k) {
    case ControlKind::Label: return QStringLiteral("caption");
    case ControlKind::Field: return QStringLiteral("field");
    case ControlKind::Sum: return QStringLiteral("sum");
    case ControlKind::Line: return QStringLiteral("rule");
    case ControlKind::Shape: return QStringLiteral("shape");
    }
    return QString();
}

// What a control shows: a caption's text, a field's or a sum's column.
QString shows(const Control& c)
{
    // Only labels return their caption. Fields, sums, rules and shapes return dataField, which is
    // why the rule rows expect "".
    return c.kind() == ControlKind::Label ? c.caption() : c.dataField();
}

const BusinessKind& kind(const QString& type)
{
    // qFatal ends the whole run on an unknown type rather than failing one row, so callers never
    // receive a null reference.
    const BusinessKind* k = kinds::byType(type);
    if (!k)
        qFatal("no kind %s", qPrintable(type));
    return *k;
}

// A purchase receipt with two lines, one with neither lines nor partner, and
// an assembly with its product row.
void fixture(TestDb& t)
{
    // Goods B has no unit. In each line of the first receipt the last number is the product of the
    // two before it (2×4=8, 1×10=10), and the product row holds 2.5, 3 and 7.5 in the same way.
    t.warehouse(QStringLiteral("东仓"));
    t.goods(QStringLiteral("A"), QStringLiteral("螺丝"), QStringLiteral("个"));
    t.goods(QStringLiteral("B"), QStringLiteral("螺母"), QString());
    t.goods(QStringLiteral("P"), QStringLiteral("组合件"), QStringLiteral("套"));
    t.document(QStringLiteral("CG-2024-05-01-0001"), QDate(2024, 5, 1), QStringLiteral("东仓"),
               QStringLiteral("采购收货"), QStringLiteral("入库"), QStringLiteral("供应商甲"),
               {{QStringLiteral("A"), 2, 4, 8}, {QStringLiteral("B"), 1, 10, 10}});
    t.document(QStringLiteral("CG-2024-05-01-0002"), QDate(2024, 5, 1), QStringLiteral("东仓"),
               QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), {}, QStringLiteral("张三"));
    // Only the empty receipt gets a remark, which then appears as the last key part "待补货" in
    // documentRows.
    db::exec(QStringLiteral("UPDATE 库存业务 SET 备注 = '待补货' WHERE 单号 = 'CG-2024-05-01-0002'"));
    t.document(QStringLiteral("ZZ-2024-05-02-0001"), QDate(2024, 5, 2), QStringLiteral("东仓"),
               QStringLiteral("货品组装"), QStringLiteral("出库"), QString(), {{QStringLiteral("A"), 2, 6, 12}});
    t.productRow(QStringLiteral("ZZ-2024-05-02-0001"), QStringLiteral("P"), 2.5, 3, 7.5, QStringLiteral("入库"));
}

// The key of each group and the number of its detail rows: "单号/…:n".
QStringList groupsOf(const ReportData& data)
{
    // Invalid QVariants print as "(null)" so that a null column stays distinct from an empty one.
    // For example, the first receipt gives "CG-2024-05-01-0001/东仓/2024-05-01/管理员/供应商甲/(null):2",
    // with a null remark and two detail rows.
    QStringList out;
    for (const Group& g : data.groups) {
        QStringList key;
        for (const QVariant& v : g.key)
            key << (v.isValid() ? v.toString() : QStringLiteral("(null)"));
        out << QStringLiteral("%1:%2").arg(key.join(u'/')).arg(g.rows.size());
    }
    return out;
}

} // namespace

class TestDocumentLayout : public QObject {
    Q_OBJECT
private slots:
    // The frame of each layout: preview caption, command, width, the heights
    // of its seven sections and how many controls each holds.
    void layoutFrames_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<QList<int>>("counts");
        // In all three layouts, sections 2, 6 and 7 have zero height and no controls.
        QTest::newRow("RP出入库单") << "RP出入库单" << "单据" << "入库单_分组" << 10785
                                 << QList<int>{705, 0, 600, 301, 554, 0, 0} << QList<int>{2, 0, 21, 17, 14, 0, 0};
        QTest::newRow("RP销售单") << "RP销售单" << "销售单" << "销售单_分组" << 10218
                               << QList<int>{705, 0, 600, 300, 555, 0, 0} << QList<int>{2, 0, 21, 16, 14, 0, 0};
        QTest::newRow("RP组装拆卸") << "RP组装拆卸" << "组装拆卸" << "入库单_分组" << 9075
                                 << QList<int>{405, 0, 750, 300, 855, 0, 0} << QList<int>{1, 0, 27, 12, 17, 0, 0};
    }
    void layoutFrames()
    {
        QFETCH(QString, layout);
        const Layout rp = layoutNamed(layout);
        // Guards against layoutNamed's fallback quietly building RP出入库单 for another name.
        QCOMPARE(rp.name(), layout);
        QTEST(rp.caption(), "caption");
        QTEST(rp.command(), "command");
        QCOMPARE(rp.source(), Source::DE1);
        QVERIFY(rp.grouped());
        QTEST(rp.width(), "width");
        QCOMPARE(rp.sectionCount(), 7);
        QList<int> heights, counts;
        // Sections are numbered from 1, so the loop runs from 1 to 7 to match sectionCount().
        for (int s = 1; s <= 7; ++s) {
            heights << rp.section(s).height();
            counts << rp.section(s).count();
        }
        QTEST(heights, "heights");
        QTEST(counts, "counts");
        QCOMPARE(rp.font().family, QStringLiteral("宋体"));
        QCOMPARE(rp.font().points, 9.0);
    }

    // The controls the prints address by number, the column bindings and the
    // formats, at the numbers the prints rely on.
    void numberedControls_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QRect>("rect");
        const QString yuan = QStringLiteral("\"￥\"#,##0.00");
        const QString yuanSigned = QStringLiteral("\"￥\"#,##0.00;(\"￥\"#,##0.00)");
        // The lambda returns the QTestData reference so that each row can chain its values with
        // <<.
        auto row = [](const char* tag) -> QTestData& { return QTest::newRow(tag); };
        // A row fails if its control moves within its section's order, because the number is a
        // position. A rule has a zero width or a zero height in its rect.
        row("出入库 company") << "RP出入库单" << 1 << 1 << "caption" << "Label1" << "入库单" << "" << QRect(0, 0, 10770, 350);
        row("出入库 title") << "RP出入库单" << 1 << 2 << "caption" << "Label2" << "入库单" << "" << QRect(0, 350, 10770, 350);
        row("出入库 date") << "RP出入库单" << 3 << 2 << "field" << "Text3" << "日期" << "" << QRect(6804, 50, 1139, 195);
        row("出入库 partner") << "RP出入库单" << 3 << 16 << "field" << "Text5" << "对方单位" << "" << QRect(1134, 50, 4536, 200);
        row("出入库 NO") << "RP出入库单" << 3 << 19 << "caption" << "Label13" << "NO:" << "" << QRect(7938, 50, 570, 195);
        row("出入库 number") << "RP出入库单" << 3 << 20 << "field" << "Text13" << "单号" << "" << QRect(8505, 50, 2280, 195);
        row("出入库 partner caption") << "RP出入库单" << 3 << 21 << "caption" << "Label6" << "单位：" << "" << QRect(0, 50, 1140, 210);
        row("出入库 price") << "RP出入库单" << 4 << 3 << "field" << "Text8" << "单价" << yuanSigned << QRect(6237, 50, 1134, 200);
        row("出入库 quantity") << "RP出入库单" << 4 << 4 << "field" << "Text9" << "数量" << "0.00" << QRect(7371, 50, 1700, 200);
        row("出入库 amount") << "RP出入库单" << 4 << 5 << "field" << "Text10" << "金额" << yuan << QRect(9072, 50, 1700, 200);
        row("出入库 code") << "RP出入库单" << 4 << 17 << "field" << "Text12" << "货品编码" << "" << QRect(0, 50, 1704, 210);
        row("出入库 quantity total") << "RP出入库单" << 5 << 4 << "sum" << "Function1" << "数量" << "#,##0.00" << QRect(7370, 50, 1713, 210);
        row("出入库 amount total") << "RP出入库单" << 5 << 5 << "sum" << "Function2" << "金额" << yuan << QRect(9071, 50, 1701, 200);
        row("出入库 rule") << "RP出入库单" << 5 << 12 << "rule" << "Line4" << "" << "" << QRect(0, 0, 0, 300);
        row("出入库 warehouse caption") << "RP出入库单" << 5 << 14 << "caption" << "Label3" << "仓库：" << "" << QRect(0, 350, 1140, 195);
        row("销售 title") << "RP销售单" << 1 << 2 << "caption" << "Label13" << "销售出货单" << "" << QRect(0, 350, 10200, 350);
        row("销售 NO") << "RP销售单" << 3 << 1 << "caption" << "Label2" << "NO：" << "" << QRect(6804, 50, 561, 195);
        row("销售 partner caption") << "RP销售单" << 3 << 20 << "caption" << "Label6" << "收货单位：" << "" << QRect(0, 50, 1140, 200);
        row("销售 partner") << "RP销售单" << 3 << 21 << "field" << "Text5" << "对方单位" << "" << QRect(1134, 50, 3402, 200);
        row("销售 price") << "RP销售单" << 4 << 3 << "field" << "Text8" << "售价" << yuan << QRect(5670, 50, 1140, 200);
        row("销售 quantity") << "RP销售单" << 4 << 4 << "field" << "Text9" << "数量" << "#,##0.00" << QRect(6804, 50, 1695, 200);
        row("销售 amount") << "RP销售单" << 4 << 5 << "field" << "Text10" << "销售金额" << yuan << QRect(8505, 50, 1695, 200);
        row("销售 amount total") << "RP销售单" << 5 << 5 << "sum" << "Function2" << "销售金额" << yuan << QRect(8504, 50, 1701, 210);
        row("销售 last rule") << "RP销售单" << 5 << 14 << "rule" << "Line8" << "" << "" << QRect(0, 0, 0, 300);
        row("组装 title") << "RP组装拆卸" << 1 << 1 << "caption" << "Label12" << "组装拆卸单" << "" << QRect(0, 0, 9078, 405);
        // In the bare layout, both (3,1) and (3,5) still carry the designed text "Label1".
        // documentLayout replaces them with the product name and the amount, as productHeader
        // checks.
        row("组装 product") << "RP组装拆卸" << 3 << 1 << "caption" << "Label1" << "Label1" << "" << QRect(6804, 50, 2262, 195);
        row("组装 amount") << "RP组装拆卸" << 3 << 5 << "caption" << "Label5" << "Label1" << "" << QRect(7371, 250, 1134, 200);
        row("组装 product caption") << "RP组装拆卸" << 3 << 6 << "caption" << "label6" << "组装货品：" << "" << QRect(5670, 50, 1140, 195);
        row("组装 quantity caption") << "RP组装拆卸" << 3 << 7 << "caption" << "Label7" << "组装数量：" << "" << QRect(0, 250, 1134, 200);
        row("组装 number") << "RP组装拆卸" << 3 << 14 << "field" << "Text2" << "单号" << "" << QRect(1134, 0, 2268, 200);
        row("组装 last rule") << "RP组装拆卸" << 3 << 27 << "rule" << "Line24" << "" << "" << QRect(0, 750, 9069, 0);
        row("组装 price") << "RP组装拆卸" << 4 << 3 << "field" << "Text8" << "单价" << yuan << QRect(4536, 50, 1134, 200);
        row("组装 quantity total") << "RP组装拆卸" << 5 << 11 << "sum" << "Function1" << "数量" << "#,##0.00" << QRect(5669, 50, 1701, 200);
        row("组装 remark") << "RP组装拆卸" << 5 << 17 << "field" << "Text5" << "备注" << "" << QRect(1135, 350, 7929, 200);
    }
    void numberedControls()
    {
        QFETCH(QString, layout);
        QFETCH(int, section);
        QFETCH(int, control);
        const Layout rp = layoutNamed(layout);
        const Control& c = rp.section(section).control(control);
        QTEST(kindName(c.kind()), "kind");
        QTEST(c.name(), "name");
        QTEST(shows(c), "shows");
        QTEST(c.format(), "format");
        QTEST(c.rect(), "rect");
        // Every control listed in the rows is expected to be centred.
        QCOMPARE(c.align(), Align::Center);
    }

    // Titles print in 宋体 15 (18 for the assembly) bold and underlined,
    // column heads bold, values in the layout font.
    void fonts_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("control");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        QTest::newRow("出入库 title") << "RP出入库单" << 1 << 2 << 15.0 << true << true;
        // In RP销售单, (1,1) carries the title font, unlike RP出入库单, whose title row is (1,2).
        QTest::newRow("销售 company") << "RP销售单" << 1 << 1 << 15.0 << true << true;
        QTest::newRow("组装 title") << "RP组装拆卸" << 1 << 1 << 18.0 << true << true;
        QTest::newRow("bold caption") << "RP出入库单" << 3 << 21 << 9.0 << true << false;
        QTest::newRow("bold sum") << "RP销售单" << 5 << 4 << 9.0 << true << false;
        QTest::newRow("plain field") << "RP出入库单" << 4 << 4 << 9.0 << false << false;
        QTest::newRow("product value") << "RP组装拆卸" << 3 << 4 << 9.0 << false << false;
    }
    void fonts()
    {
        QFETCH(QString, layout);
        QFETCH(int, section);
        QFETCH(int, control);
        const FontSpec f = layoutNamed(layout).section(section).control(control).font();
        QCOMPARE(f.family, QStringLiteral("宋体"));
        QTEST(f.points, "points");
        QTEST(f.bold, "bold");
        QTEST(f.underline, "underline");
    }

    // Each kind's layout and the captions its print writes.
    void captionsPerKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("layout");
        // For the assembly layouts, "first" is the company name followed by 组装单 or 拆卸单; the last
        // row shows that an empty company name leaves only 组装单.
        QTest::addColumn<QString>("first");    // (1, 1)
        QTest::addColumn<QString>("second");   // (1, 2); assembly: none
        QTest::addColumn<QString>("partner");  // (3, 21) of RP出入库单, (3, 20) of RP销售单
        QTest::addColumn<QString>("warehouse");  // (5, 14) of RP出入库单
        const QString c = QStringLiteral("华东五金");
        QTest::newRow("采购收货") << "采购收货" << "RP出入库单" << c << "采购收货单" << "供货单位：" << "仓库：";
        QTest::newRow("采购退货") << "采购退货" << "RP出入库单" << c << "采购退货单" << "供货单位：" << "仓库：";
        // The sales rows leave "warehouse" empty, because RP销售单 has no warehouse caption at (5,14)
        // and that branch never reads it.
        QTest::newRow("销售出货") << "销售出货" << "RP销售单" << c << "销售提货单" << "收货单位：" << "";
        QTest::newRow("销售退货") << "销售退货" << "RP销售单" << c << "销售退货单" << "收货单位：" << "";
        QTest::newRow("库存盘点") << "库存盘点" << "RP出入库单" << c << "盘点单" << "" << "仓库：";
        QTest::newRow("借货入库") << "借货入库" << "RP出入库单" << c << "借入单" << "借入单位：" << "仓库：";
        QTest::newRow("借入还出") << "借入还出" << "RP出入库单" << c << "借入还出单" << "还出单位：" << "仓库：";
        QTest::newRow("借货出库") << "借货出库" << "RP出入库单" << c << "借出单" << "借出单位：" << "仓库：";
        QTest::newRow("借出还入") << "借出还入" << "RP出入库单" << c << "借出还入单" << "还入单位：" << "仓库：";
        QTest::newRow("仓库调拨") << "仓库调拨" << "RP出入库单" << c << "调拨单" << "调入仓：" << "调出仓：";
        QTest::newRow("货品组装") << "货品组装" << "RP组装拆卸" << c + "组装单" << "" << "" << "";
        QTest::newRow("货品拆卸") << "货品拆卸" << "RP组装拆卸" << c + "拆卸单" << "" << "" << "";
        QTest::newRow("领用出库") << "领用出库" << "RP出入库单" << c << "领用出库单" << "领用部门：" << "仓库：";
        QTest::newRow("领用退回") << "领用退回" << "RP出入库单" << c << "领用退回单" << "领用部门：" << "仓库：";
        QTest::newRow("产品入库") << "产品入库" << "RP出入库单" << c << "产品入库单" << "生产部门：" << "仓库：";
        QTest::newRow("no company name") << "货品组装" << "RP组装拆卸" << "组装单" << "" << "" << "";
    }
    void captionsPerKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, layout);
        QFETCH(QString, first);
        // Only the row tagged "no company name" passes an empty company name; every other row uses
        // 华东五金.
        const bool company = QTest::currentDataTag() != QLatin1String("no company name");
        Layout rp = documentLayout(kind(type), company ? QStringLiteral("华东五金") : QString());
        QCOMPARE(rp.name(), layout);
        QCOMPARE(rp.section(1).control(1).caption(), first);
        // The assembly layout's first section holds a single control, so the test returns before
        // reading (1,2) or the partner and warehouse captions.
        if (layout == u"RP组装拆卸") {
            QCOMPARE(rp.section(1).count(), 1);
            return;
        }
        QTEST(rp.section(1).control(2).caption(), "second");
        // RP销售单 puts the partner caption at (3,20) and its bound field at (3,21), whereas RP出入库单
        // keeps the caption at (3,21).
        if (layout == u"RP销售单") {
            QTEST(rp.section(3).control(20).caption(), "partner");
            QCOMPARE(rp.section(3).control(21).dataField(), QStringLiteral("对方单位"));
        } else {
            QTEST(rp.section(3).control(21).caption(), "partner");
            QTEST(rp.section(5).control(14).caption(), "warehouse");
        }
    }

    void everyKindPrints()
    {
        QStringList layouts;
        for (const BusinessKind& k : kinds::all())
            layouts << documentLayout(k, QString()).name();
        // The three counts add up to fifteen kinds, each built with an empty company name and
        // mapped to one of the three layouts.
        QCOMPARE(layouts.count(QStringLiteral("RP出入库单")), 11);
        QCOMPARE(layouts.count(QStringLiteral("RP销售单")), 2);
        QCOMPARE(layouts.count(QStringLiteral("RP组装拆卸")), 2);
    }

    // The product header of assembly and disassembly, as the window's boxes
    // show it, with the amount as a plain number.
    void productHeader_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("boxes");     // name, quantity, unit, cost
        QTest::addColumn<QStringList>("expected");  // (3, 1) to (3, 7)
        // Controls (3,1) to (3,4) copy the boxes verbatim, (3,5) is the amount from productAmount,
        // and (3,6) and (3,7) are captions that depend on the kind. For example, cost 2.5 and
        // quantity 3 print 7.5, and an unrounded 2.33333333333333 times 3 prints 6.99999999999999,
        // not 7.
        QTest::newRow("assembly") << "货品组装" << QStringList{"组合件", "3", "套", "2.5"}
                                  << QStringList{"组合件", "3", "套", "2.5", "7.5", "组装货品", "组装数量"};
        QTest::newRow("disassembly") << "货品拆卸" << QStringList{"组合件", "2", "套", "10"}
                                     << QStringList{"组合件", "2", "套", "10", "20", "拆卸货品", "拆卸数量"};
        QTest::newRow("unrounded cost after a save")
            << "货品组装" << QStringList{"组合件", "3", "套", "2.33333333333333"}
            << QStringList{"组合件", "3", "套", "2.33333333333333", "6.99999999999999", "组装货品", "组装数量"};
        // Empty boxes leave the product and amount controls empty but still print the kind's two
        // captions.
        QTest::newRow("boxes empty") << "货品组装" << QStringList{"", "", "", ""}
                                     << QStringList{"", "", "", "", "", "组装货品", "组装数量"};
    }
    void productHeader()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, boxes);
        const Layout rp = documentLayout(kind(type), QString(), ProductBoxes{boxes[0], boxes[1], boxes[2], boxes[3]});
        QStringList printed;
        for (int c = 1; c <= 7; ++c)
            printed << rp.section(3).control(c).caption();
        QTEST(printed, "expected");
    }

    void productAmount_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        // The amount is written with up to 15 significant digits and no trailing zeros: 0.1×3
        // shows 0.3 rather than the double's extra digits. Blanks are trimmed, and an empty cost
        // or a quantity that is not a number gives an empty amount.
        QTest::newRow("plain, not fixed decimals") << "2.5" << "3" << "7.5";
        QTest::newRow("whole") << "4" << "3" << "12";
        QTest::newRow("binary noise hidden") << "0.1" << "3" << "0.3";
        QTest::newRow("15 significant digits") << "1.23456789012345" << "1" << "1.23456789012345";
        QTest::newRow("zero quantity") << "2.5" << "0" << "0";
        QTest::newRow("blanks around") << " 2.5 " << "2" << "5";
        QTest::newRow("no cost") << "" << "3" << "";
        QTest::newRow("quantity not a number") << "2.5" << "abc" << "";
    }
    void productAmount()
    {
        QFETCH(QString, cost);
        QFETCH(QString, quantity);
        QTEST(documents::productAmount(cost, quantity), "amount");
    }

    // Every print starts from the layout as designed.
    void captionsDoNotCarryOver()
    {
        // Builds layouts one after another, and each build must start from the design: the
        // transfer's 调出仓： must not remain on the receipt, and the assembly's product name must not
        // reach the disassembly built after it. The assembly still holds its own name afterwards.
        Layout transfer = documentLayout(kinds::transfer(), QStringLiteral("甲"));
        QCOMPARE(transfer.section(5).control(14).caption(), QStringLiteral("调出仓："));
        const Layout receipt = documentLayout(kinds::purchaseReceipt(), QStringLiteral("乙"));
        QCOMPARE(receipt.section(5).control(14).caption(), QStringLiteral("仓库："));
        QCOMPARE(receipt.section(3).control(21).caption(), QStringLiteral("供货单位："));
        Layout assembly = documentLayout(kinds::assembly(), QString(), ProductBoxes{"组合件", "3", "套", "2.5"});
        QCOMPARE(documentLayout(kinds::disassembly(), QString()).section(3).control(1).caption(), QString());
        QCOMPARE(assembly.section(3).control(1).caption(), QStringLiteral("组合件"));
    }

    // The rows of one document, bound by number: a document with lines gives
    // one group with its lines; one without lines a group made of its header;
    // an unknown number (quotes included) no group at all.
    void documentRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("rows");
        QTest::newRow("with lines") << "采购收货" << "CG-2024-05-01-0001"
                                    << QStringList{"CG-2024-05-01-0001/东仓/2024-05-01/管理员/供应商甲/(null):2"} << 2;
        // The number, not the kind, selects the rows: the receipt number read through the sales
        // command still gives its two lines, but the key puts the partner before the date.
        QTest::newRow("sales command, its key order") << "销售出货" << "CG-2024-05-01-0001"
                                    << QStringList{"CG-2024-05-01-0001/东仓/供应商甲/2024-05-01/管理员/(null):2"} << 2;
        QTest::newRow("without lines") << "采购收货" << "CG-2024-05-01-0002"
                                       << QStringList{"CG-2024-05-01-0002/东仓/2024-05-01/张三/(null)/待补货:0"} << 0;
        QTest::newRow("assembly components") << "货品组装" << "ZZ-2024-05-02-0001"
                                             << QStringList{"ZZ-2024-05-02-0001/东仓/2024-05-02/管理员/(null)/(null):1"}
                                             << 1;
        QTest::newRow("unknown") << "采购收货" << "CG-2024-05-09-0001" << QStringList{} << 0;
        // The quoted text is compared as part of the number, matches no document and yields no
        // group.
        QTest::newRow("quotes are text") << "采购收货" << "CG-2024-05-01-0001' OR '1'='1" << QStringList{} << 0;
    }
    void documentRows()
    {
        QFETCH(QString, type);
        QFETCH(QString, number);
        // Each row gets its own TestDb, so rows cannot see one another's documents.
        TestDb t;
        fixture(t);
        {
            const Recordset lines = openDocument(kind(type), number);
            QVERIFY(lines.isOpen());
            const auto data = documentData(lines, number);
            QTEST(groupsOf(*data), "groups");
            QTEST(int(data->rows.rows.size()), "rows");
        }
        QVERIFY(!DE1().isOpen(QStringLiteral("入库单_分组")));
        QVERIFY(!DE1().isOpen(QStringLiteral("销售单_分组")));
    }

    void storedProduct()
    {
        TestDb t;
        fixture(t);
        // The stored product row of the assembly is read back as box text, "2.5" and "3", matching
        // the fixture's productRow.
        const ProductBoxes p = storedProductBoxes(QStringLiteral("ZZ-2024-05-02-0001"));
        QCOMPARE(QStringList({p.name, p.quantity, p.unit, p.cost}), QStringList({"组合件", "3", "套", "2.5"}));
        // A document without a product row gives four empty boxes rather than a failure.
        const ProductBoxes none = storedProductBoxes(QStringLiteral("CG-2024-05-01-0001"));
        QVERIFY(none.name.isEmpty() && none.quantity.isEmpty() && none.unit.isEmpty() && none.cost.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocumentLayout)
#include "TestDocumentLayout.moc"
