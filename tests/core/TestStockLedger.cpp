// The stock ledgers without windows: the blocks of both forms cell by cell
// with their looks, the outgoing rule of every kind of movement, lines that
// are all listed, paging, the goods ledger of one item, the all-warehouse
// routines, the work tables, and the block rule (opening + signed lines =
// closing) on a seeded history.
#include "core/Database.h"
#include "core/Format.h"
#include "stock/StockLedger.h"
#include "support/StockHistory.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::stock;
using namespace vrmx::stock::ledger;
using namespace vrmx::test;
using report::ReportGrid;

namespace {

// W is the warehouse the ledgers are usually filled for, and V the one transfers go to. Cat is the
// category passed to FillData, and D1 to D2 is the March period every ledger covers.
const QString W = QStringLiteral("主仓库");
const QString V = QStringLiteral("分仓库");
const QString Cat = QStringLiteral("五金");
const QDate D1(2024, 3, 1);
const QDate D2(2024, 3, 31);

// Colour as six lower-case hex digits, zero-padded: 0x00ff00 gives "00ff00", the separator
// background Separator10 expects.
QString hex(quint32 rgb)
{
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// A row as the user reads it: the texts joined by "|", then its looks: the
// bold and the red columns, a background and a merged row.
QString row(const ReportGrid& g, int r)
{
    QString s = g.rowTexts(r).join(u'|');
    QStringList bold, red, back;
    for (int c = 0; c < g.columnCount(); ++c) {
        if (g.bold(r, c))
            bold << QString::number(c);
        if (g.foreground(r, c))
            red << (*g.foreground(r, c) == report::colour::Red ? QString::number(c) : hex(*g.foreground(r, c)));
        if (g.background(r, c))
            back << hex(*g.background(r, c));
    }
    // Duplicates are removed so a row with one background over all cells shows a single colour.
    back.removeDuplicates();
    if (!bold.isEmpty())
        s += QStringLiteral("  bold ") + bold.join(u' ');
    if (!red.isEmpty())
        s += QStringLiteral("  red ") + red.join(u' ');
    if (!back.isEmpty())
        s += QStringLiteral("  back ") + back.join(u' ');
    if (g.isMergeRow(r))
        s += QStringLiteral("  merged");
    return s;
}

QStringList dataRows(const ReportGrid& g)
{
    QStringList out;
    // Data rows start after the header rows, whose count differs between the forms.
    for (int r = g.headerRowCount(); r < g.rowCount(); ++r)
        out << row(g, r);
    return out;
}

QStringList headerRows(const ReportGrid& g)
{
    QStringList out;
    // Header rows are compared by text only, without their looks.
    for (int r = 0; r < g.headerRowCount(); ++r)
        out << g.rowTexts(r).join(u'|');
    return out;
}

// A table's rows with Null shown as "∅".
QStringList tableRows(const QString& sql)
{
    QStringList out;
    Query q(sql);
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("∅") : q.text(c));
        out << cells.join(u'|');
    }
    return out;
}

// The separator row of the ten-column ordinary form: ten single-space cells, a green background,
// merged.
const QString Separator10 = QStringLiteral(" | | | | | | | | | ") + QStringLiteral("  back 00ff00  merged");

ReportGrid ordinaryLedger(const QString& warehouse = W, qint64* read = nullptr)
{
    // Filling starts with JLpos at 0. read reports where the fill left JLpos, the paging count of
    // goods rows read.
    ReportGrid g = emptyGrid(Form::Ordinary);
    qint64 JLpos = 0;
    FillData(g, Form::Ordinary, D1, D2, warehouse, Cat, JLpos);
    if (read)
        *read = JLpos;
    return g;
}

ReportGrid threeColumnLedger(const QString& warehouse = W, qint64* read = nullptr)
{
    ReportGrid g = emptyGrid(Form::ThreeColumn);
    qint64 JLpos = 0;
    FillData(g, Form::ThreeColumn, D1, D2, warehouse, Cat, JLpos);
    if (read)
        *read = JLpos;
    return g;
}

struct Movement {
    QString type;
    QString warehouse;
    QString counterparty;
    double quantity = 0;
    // When set, post writes a product row instead of a component line.
    bool product = false; // the product row of an assembly or disassembly
};

// One movement of goods A01 on 15 March, every unit worth 2.
void post(TestDb& t, const Movement& m)
{
    // Direction as this helper posts it: 库存盘点 is always 入库, so a negative count is an inflow with
    // a negative quantity. Every type not listed here is 出库.
    const bool in = m.type == QStringLiteral("采购收货") || m.type == QStringLiteral("销售退货")
        || m.type == QStringLiteral("库存盘点") || m.type == QStringLiteral("货品拆卸");
    // Every movement is document NO-1 on 15 March at unit price 2, with amount 2 × quantity. A
    // product movement gets no component lines.
    t.document(QStringLiteral("NO-1"), QDate(2024, 3, 15), m.warehouse, m.type,
               in ? QStringLiteral("入库") : QStringLiteral("出库"), m.counterparty,
               m.product ? std::vector<TestDb::Line> {}
                         : std::vector<TestDb::Line> {{QStringLiteral("A01"), 2, m.quantity, 2 * m.quantity}});
    if (m.product)
        t.productRow(QStringLiteral("NO-1"), QStringLiteral("A01"), 2, m.quantity, 2 * m.quantity,
                     m.type == QStringLiteral("货品组装") ? QStringLiteral("入库") : QStringLiteral("出库"));
}

// The movement lines of an ordinary grid's first block: 业务类型, 数量 and
// 金额, " red" when they are red; "/" between lines.
QString linesOf(const ReportGrid& g)
{
    QStringList lines;
    // Skips the header and the opening row, then reads lines until the first closing row, so only
    // the first block is described. Any foreground on the quantity column counts as red.
    for (int r = g.headerRowCount() + 1; r < g.rowCount() && g.text(r, 3) != QStringLiteral("期未结存"); ++r)
        lines << g.text(r, 3) + u' ' + g.text(r, 8) + u' ' + g.text(r, 9)
                + (g.foreground(r, 8) ? QStringLiteral(" red") : QString());
    return lines.join(QStringLiteral(" / "));
}

} // namespace

// Registers Movement so it can be a QTest data column.
Q_DECLARE_METATYPE(Movement)

class TestStockLedger : public QObject {
    Q_OBJECT
private slots:
    void ordinaryBlocks()
    {
        TestDb t;
        smallStockHistory(t);
        qint64 read = 0;
        const ReportGrid g = ordinaryLedger(W, &read);
        QCOMPARE(headerRows(g),
                 QStringList {
                     QStringLiteral(" 货品编码|    品名规格|单位|业务类型| 开单日期|      单号|  对方单位或部门| 单价|"
                                    "   数量|     金额")});
        // The ten column widths of the ordinary form. Only the first three columns (code, name,
        // unit) merge equal cells.
        const int widths[] = {900, 1700, 500, 850, 1000, 1700, 1800, 700, 1000, 1400};
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(g.column(c).width, widths[c]);
            QCOMPARE(g.column(c).merge, c < 3);
        }
        // A01: 150 + 200 - 30 - 20 = 300 and 75 + 100 - 15 - 10 = 150. A02: 2.5 × 1.25 = 3.125
        // shows as -3.13, but the closing 12.50 - 3.125 = 9.375 shows as 9.38, not 12.50 - 3.13 =
        // 9.37. The balance comes from unrounded amounts.
        QCOMPARE(dataRows(g),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初结存|||||150|75.00  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|采购收货|2024/3/4|CG-1|供应商甲|0.50|200|100.00"),
                     QStringLiteral("A01|螺丝 M4|个|销售出货|2024/3/10|XS-1|客户乙|0.50|-30|-15.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|仓库调拨|2024/3/12|DB-1|分仓库|0.50|-20|-10.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||300|150.00  bold 3 8 9"),
                     Separator10,
                     QStringLiteral("A02|螺母 M4|个|期初结存|||||10|12.50  bold 3 8 9"),
                     QStringLiteral("A02|螺母 M4|个|销售出货|2024/3/10|XS-1|客户乙|1.25|-2.5|-3.13  red 8 9"),
                     QStringLiteral("A02|螺母 M4|个|期未结存|||||7.5|9.38  bold 3 8 9"),
                     Separator10,
                 }));
        // A03 has neither stock nor movements: read, but not shown.
        QCOMPARE(read, 3);
        // Each goods item's code, name and unit show once over its block; the
        // separator keeps the blocks apart.
        QCOMPARE(g.span(1, 0), (report::CellSpan {1, 0, 5, 0}));
        // The separator spans all ten columns of its row.
        QCOMPARE(g.span(6, 0), (report::CellSpan {6, 0, 6, 9}));
        QCOMPARE(g.span(7, 2), (report::CellSpan {7, 2, 9, 2}));

        // The other warehouse: the transfer comes in.
        QCOMPARE(dataRows(ordinaryLedger(V)),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初结存|||||7|3.50  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|仓库调拨|2024/3/12|DB-1|分仓库|0.50|20|10.00"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||27|13.50  bold 3 8 9"),
                     Separator10,
                 }));
    }

    void threeColumnBlocks()
    {
        TestDb t;
        smallStockHistory(t);
        qint64 read = 0;
        const ReportGrid g = threeColumnLedger(W, &read);
        // The two header rows of the three-column form share the first six titles. The second row
        // names price, quantity and amount under each of 收入, 发出 and 结存.
        const QString first = QStringLiteral(" 货品编码|    品名规格|单位| 开单日期|      单号|          摘要|");
        const QString in = QStringLiteral("              收入");
        const QString out = QStringLiteral("              发出");
        const QString left = QStringLiteral("              结存");
        QCOMPARE(
            headerRows(g),
            (QStringList {
                first + QStringList {in, in, in, out, out, out, left, left, left}.join(u'|'),
                first + QStringLiteral(" 单价|   数量|     金额| 单价|   数量|     金额| 单价|   数量|     金额")}));
        const int widths[] = {1000, 1700, 500, 1000, 1700, 2200, 700, 1000, 1400, 700, 1000, 1400, 700, 1000, 1400};
        for (int c = 0; c < 15; ++c) {
            QCOMPARE(g.column(c).width, widths[c]);
            // Only the first six columns merge equal cells, up to and including 摘要.
            QCOMPARE(g.column(c).merge, c < 6);
        }
        QVERIFY(g.isMergeRow(0));
        // 收入 over its three columns, 摘要 over both header rows.
        QCOMPARE(g.span(0, 7), (report::CellSpan {0, 6, 0, 8}));
        QCOMPARE(g.span(1, 5), (report::CellSpan {0, 5, 1, 5}));

        const QString separator
            = QStringList(15, QStringLiteral(" ")).join(u'|') + QStringLiteral("  back 00ff00  merged");
        // Receipts fill columns 6 to 8 and issues columns 9 to 11, with positive quantities and in
        // red. The 摘要 is the type with the partner in brackets. Line amounts show plainly (100,
        // 3.125), while opening and closing amounts show two decimals.
        QCOMPARE(dataRows(g),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|||期初库存||||||||150|75.00  bold 5 13 14"),
                     QStringLiteral("A01|螺丝 M4|个|2024/3/4|CG-1|采购收货(供应商甲)|0.50|200|100||||||"),
                     QStringLiteral("A01|螺丝 M4|个|2024/3/10|XS-1|销售出货(客户乙)||||0.50|30|15|||  red 9 10 11"),
                     QStringLiteral("A01|螺丝 M4|个|2024/3/12|DB-1|仓库调拨(分仓库)||||0.50|20|10|||  red 9 10 11"),
                     QStringLiteral("A01|螺丝 M4|个|||期未结存||||||||300|150.00  bold 5 13 14"),
                     separator,
                     QStringLiteral("A02|螺母 M4|个|||期初库存||||||||10|12.50  bold 5 13 14"),
                     QStringLiteral("A02|螺母 M4|个|2024/3/10|XS-1|销售出货(客户乙)||||1.25|2.5|3.125|||  red 9 10 11"),
                     QStringLiteral("A02|螺母 M4|个|||期未结存||||||||7.5|9.38  bold 5 13 14"),
                     separator,
                 }));
        // Paging counts the goods rows read, the skipped one included.
        QCOMPARE(read, 3);
    }

    // Each row: one movement of A01 on 15 March; its lines in W's ordinary
    // ledger and in the all-warehouse ledger (type, quantity, amount, red).
    void outgoingRule_data()
    {
        // one is the expected lines in W's ordinary ledger, all those in the all-warehouse ledger,
        // both in the linesOf format. An empty string means no line.
        QTest::addColumn<Movement>("m");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("all");
        QTest::newRow("purchase") << Movement {QStringLiteral("采购收货"), W, QStringLiteral("供应商"), 3}
                                  << "采购收货 3 6.00"
                                  << "采购收货 3 6.00";
        QTest::newRow("purchase return") << Movement {QStringLiteral("采购退货"), W, QStringLiteral("供应商"), 3}
                                         << "采购退货 -3 -6.00 red"
                                         << "采购退货 -3 -6.00 red";
        QTest::newRow("sale") << Movement {QStringLiteral("销售出货"), W, QStringLiteral("客户"), 4}
                              << "销售出货 -4 -8.00 red"
                              << "销售出货 -4 -8.00 red";
        QTest::newRow("sales return") << Movement {QStringLiteral("销售退货"), W, QStringLiteral("客户"), 1}
                                      << "销售退货 1 2.00"
                                      << "销售退货 1 2.00";
        // A count up is an inflow of 2 worth 4.00.
        QTest::newRow("count up") << Movement {QStringLiteral("库存盘点"), W, QString(), 2} << "库存盘点 2 4.00"
                                  << "库存盘点 2 4.00";
        // A count down keeps its negative sign and is not red, since post writes counts as 入库.
        QTest::newRow("count down") << Movement {QStringLiteral("库存盘点"), W, QString(), -3} << "库存盘点 -3 -6.00"
                                    << "库存盘点 -3 -6.00";
        // Transfers show in the ledger of either warehouse they touch but never over all
        // warehouses, where they move nothing.
        QTest::newRow("transfer out") << Movement {QStringLiteral("仓库调拨"), W, V, 5} << "仓库调拨 -5 -10.00 red"
                                      << "";
        QTest::newRow("transfer in") << Movement {QStringLiteral("仓库调拨"), V, W, 2} << "仓库调拨 2 4.00"
                                     << "";
        // Within one warehouse, a transfer shows both its inflow and its outflow, the inflow
        // first.
        QTest::newRow("transfer within one warehouse")
            << Movement {QStringLiteral("仓库调拨"), W, W, 2} << "仓库调拨 2 4.00 / 仓库调拨 -2 -4.00 red"
            << "";
        QTest::newRow("assembly components")
            << Movement {QStringLiteral("货品组装"), W, QString(), 3} << "货品组装 -3 -6.00 red"
            << "货品组装 -3 -6.00 red";
        QTest::newRow("assembly product")
            << Movement {QStringLiteral("货品组装"), W, QString(), 3, true} << "货品组装 3 6.00"
            << "货品组装 3 6.00";
        QTest::newRow("disassembly components")
            << Movement {QStringLiteral("货品拆卸"), W, QString(), 3} << "货品拆卸 3 6.00"
            << "货品拆卸 3 6.00";
        QTest::newRow("disassembly product")
            << Movement {QStringLiteral("货品拆卸"), W, QString(), 3, true} << "货品拆卸 -3 -6.00 red"
            << "货品拆卸 -3 -6.00 red";
        QTest::newRow("another warehouse's purchase") << Movement {QStringLiteral("采购收货"), V, QString(), 3} << ""
                                                      << "采购收货 3 6.00";
        // V's sale names W as its partner, yet it stays out of W's ledger.
        QTest::newRow("another warehouse's sale to a partner named like W")
            << Movement {QStringLiteral("销售出货"), V, W, 3} << ""
            << "销售出货 -3 -6.00 red";
        QTest::newRow("a line without partner")
            << Movement {QStringLiteral("领用出库"), W, QString(), 1} << "领用出库 -1 -2.00 red"
            << "领用出库 -1 -2.00 red";
    }
    void outgoingRule()
    {
        QFETCH(Movement, m);
        QFETCH(QString, one);
        QFETCH(QString, all);
        TestDb t;
        t.warehouse(W);
        t.warehouse(V);
        t.goods(QStringLiteral("A01"), QStringLiteral("螺丝"), QStringLiteral("个"), 0, 0, Cat);
        // Both warehouses hold stock of A01 at 2, so each one's ledger has an opening row to add
        // to.
        t.stock(W, QStringLiteral("A01"), 10, 2, 10);
        t.stock(V, QStringLiteral("A01"), 4, 2, 4);
        post(t, m);

        const ReportGrid ordinaryGrid = ordinaryLedger();
        QCOMPARE(linesOf(ordinaryGrid), one);
        ReportGrid allGrid = emptyGrid(Form::Ordinary);
        qint64 JLpos = 0;
        FillDataAll(allGrid, Form::Ordinary, D1, D2, JLpos);
        QCOMPARE(linesOf(allGrid), all);

        // The three-column form puts the same lines into 收入 or 发出, issues
        // not negated, with the 摘要 of type and partner.
        const ReportGrid three = threeColumnLedger();
        // Both forms must have the same number of data rows before they are compared row by row.
        QCOMPARE(three.rowCount() - three.headerRowCount(), ordinaryGrid.rowCount() - ordinaryGrid.headerRowCount());
        // Ordinary row 0 is the header and row 1 the opening; the last two rows are the closing
        // and the separator. The rows between are the movement lines.
        for (int r = 2; r < ordinaryGrid.rowCount() - 2; ++r) {
            // The three-column form has one header row more.
            const int r3 = r + 1;
            // A red quantity in the ordinary form marks an issue. It decides which side of the
            // three-column row holds the figures.
            const bool issue = ordinaryGrid.foreground(r, 8).has_value();
            QCOMPARE(three.text(r3, 5), ordinaryGrid.text(r, 3) + u'(' + m.counterparty + u')');
            const int first = issue ? 9 : 6;
            const int empty = issue ? 6 : 9;
            double shown = 0;
            QVERIFY(fmt::parseNumber(ordinaryGrid.text(r, 8), &shown));
            // Issues are negated in the ordinary form but positive in the three-column form, so
            // the shown number is negated back before comparing.
            QCOMPARE(three.text(r3, first + 1), fmt::plain(issue ? -shown : shown));
            QCOMPARE(three.text(r3, first), QStringLiteral("2.00"));
            // The side not used must stay empty.
            QCOMPARE(three.text(r3, empty + 1), QString());
            QCOMPARE(three.foreground(r3, first + 1).has_value(), issue);
        }
    }

    // Every line is listed: two identical lines of one document both show and
    // both count.
    void identicalLinesBothShow()
    {
        TestDb t;
        t.warehouse(W);
        t.goods(QStringLiteral("A01"), QStringLiteral("螺丝"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("A01"), 0, 0, 0);
        t.document(QStringLiteral("CG-1"), QDate(2024, 3, 4), W, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QStringLiteral("供应商"), {{QStringLiteral("A01"), 1, 5, 5}, {QStringLiteral("A01"), 1, 5, 5}});
        const ReportGrid g = ordinaryLedger();
        QCOMPARE(linesOf(g), QStringLiteral("采购收货 5 5.00 / 采购收货 5 5.00"));
        // Row 4 is the closing row (header, opening, two lines): 5 + 5 = 10.
        QCOMPARE(g.text(4, 8), QStringLiteral("10"));
        ReportGrid goodsGrid = emptyGrid(Form::Ordinary);
        goods::FillDataAll(goodsGrid, D1, D2, QStringLiteral("A01"));
        QCOMPARE(linesOf(goodsGrid), QStringLiteral("采购收货 5 5.00 / 采购收货 5 5.00"));
    }

    // Lines in date order, then by number; a document's product row after its lines.
    void lineOrder()
    {
        TestDb t;
        t.warehouse(W);
        t.goods(QStringLiteral("A01"), QStringLiteral("螺丝"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("A01"), 0, 0, 0);
        const auto doc = [&t](const char* number, int day, const QString& type, const QString& direction) {
            t.document(QString::fromUtf8(number), QDate(2024, 3, day), W, type, direction, QString(),
                       {{QStringLiteral("A01"), 1, 1, 1}});
        };
        doc("XS-3", 9, QStringLiteral("销售出货"), QStringLiteral("出库"));
        doc("CG-2", 9, QStringLiteral("采购收货"), QStringLiteral("入库"));
        doc("CG-9", 2, QStringLiteral("采购收货"), QStringLiteral("入库"));
        doc("ZZ-1", 9, QStringLiteral("货品组装"), QStringLiteral("出库"));
        // ZZ-1 has an outgoing component line and an incoming product row.
        t.productRow(QStringLiteral("ZZ-1"), QStringLiteral("A01"), 1, 1, 1, QStringLiteral("入库"));
        const ReportGrid g = ordinaryLedger();
        QStringList numbers;
        for (int r = 2; r < g.rowCount() - 2; ++r)
            numbers << g.text(r, 5) + u' ' + g.text(r, 8);
        // CG-9 on day 2 comes first. The day-9 documents follow in number order, and ZZ-1's
        // component line (-1) comes before its product row (+1).
        QCOMPARE(numbers, (QStringList {"CG-9 1", "CG-2 1", "XS-3 -1", "ZZ-1 -1", "ZZ-1 1"}));
    }

    void pagingAndSkipRule()
    {
        TestDb t;
        smallStockHistory(t);
        // An item whose movements before the period bring it to 0 and that
        // does not move in it gets no rows.
        t.goods(QStringLiteral("A00"), QStringLiteral("用完了"), QStringLiteral("个"), 0, 0, Cat);
        // Opening 2 of A00, sold in full on 5 January, before the period. A00 starts March at 0
        // and does not move, so it shows nothing.
        t.stock(W, QStringLiteral("A00"), 2, 1, 0);
        t.document(QStringLiteral("XS-0"), QDate(2024, 1, 5), W, QStringLiteral("销售出货"), QStringLiteral("出库"),
                   QString(), {{QStringLiteral("A00"), 1, 2, 2}});
        for (Form form : {Form::Ordinary, Form::ThreeColumn}) {
            ReportGrid g = emptyGrid(form);
            qint64 JLpos = 0;
            const auto fill = [&] {
                g = emptyGrid(form);
                FillData(g, form, D1, D2, W, Cat, JLpos);
            };
            fill();
            // All four goods rows were read (A00 to A03), and JLpos counts the skipped ones. The
            // 10 data rows are A01's block of six and A02's of four.
            QCOMPARE(JLpos, 4);
            QCOMPARE(g.rowCount() - g.headerRowCount(), 10);
            // 下一页 right after: nothing left.
            fill();
            QCOMPARE(g.rowCount(), g.headerRowCount());
            QCOMPARE(JLpos, 4);
            // From the third goods row on (code order A00, A01, A02, A03): A02 only.
            JLpos = 2;
            fill();
            QCOMPARE(g.text(g.headerRowCount(), 0), QStringLiteral("A02"));
            QCOMPARE(g.rowCount() - g.headerRowCount(), 4);
            QCOMPARE(JLpos, 4);
        }
        // No stock row of the category in the warehouse: nothing.
        QCOMPARE(dataRows(ordinaryLedger(QStringLiteral("三号仓"))), QStringList());
    }

    void goodsLedger()
    {
        TestDb t;
        smallStockHistory(t);
        ReportGrid g = emptyGrid(Form::Ordinary);
        // The single-goods ledger returns a title made of the name and 库存明细表, and its opening
        // label is 期初库存.
        QCOMPARE(goods::FillData(g, D1, D2, W, QStringLiteral("A01")), QStringLiteral("螺丝 M4库存明细表"));
        QCOMPARE(dataRows(g),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初库存|||||150|75.00  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|采购收货|2024/3/4|CG-1|供应商甲|0.50|200|100.00"),
                     QStringLiteral("A01|螺丝 M4|个|销售出货|2024/3/10|XS-1|客户乙|0.50|-30|-15.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|仓库调拨|2024/3/12|DB-1|分仓库|0.50|-20|-10.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||300|150.00  bold 3 8 9"),
                 }));

        // All warehouses: the opening totals, the transfer neither listed nor counted.
        g = emptyGrid(Form::Ordinary);
        // Over all warehouses the openings add up: 150 + 7 = 157 and 75 + 3.5 = 78.5. Without the
        // transfer, 157 + 200 - 30 = 327 and 78.5 + 100 - 15 = 163.5.
        QCOMPARE(goods::FillDataAll(g, D1, D2, QStringLiteral("A01")), QStringLiteral("螺丝 M4库存明细表"));
        QCOMPARE(dataRows(g),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|期初库存|||||157|78.50  bold 3 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|采购收货|2024/3/4|CG-1|供应商甲|0.50|200|100.00"),
                     QStringLiteral("A01|螺丝 M4|个|销售出货|2024/3/10|XS-1|客户乙|0.50|-30|-15.00  red 8 9"),
                     QStringLiteral("A01|螺丝 M4|个|期未结存|||||327|163.50  bold 3 8 9"),
                 }));

        // An item that neither has stock nor moves is shown all the same, in
        // any category; one without a stock row in the warehouse is not.
        g = emptyGrid(Form::Ordinary);
        QCOMPARE(goods::FillData(g, D1, D2, W, QStringLiteral("A03")), QStringLiteral("垫圈库存明细表"));
        QCOMPARE(dataRows(g),
                 (QStringList {QStringLiteral("A03|垫圈|盒|期初库存|||||0|0.00  bold 3 8 9"),
                               QStringLiteral("A03|垫圈|盒|期未结存|||||0|0.00  bold 3 8 9")}));
        g = emptyGrid(Form::Ordinary);
        // E01 lies outside Cat, yet it gets its ledger and title, because this ledger does not
        // filter by category.
        QCOMPARE(goods::FillData(g, D1, D2, W, QStringLiteral("E01")), QStringLiteral("插座库存明细表"));
        g = emptyGrid(Form::Ordinary);
        // V has no stock row for A02, so the title is null and the grid keeps only its header row.
        QVERIFY(goods::FillData(g, D1, D2, V, QStringLiteral("A02")).isNull());
        QCOMPARE(g.rowCount(), 1);
        // An unknown code also gives a null title and adds no rows.
        QVERIFY(goods::FillDataAll(g, D1, D2, QStringLiteral("无此货品")).isNull());
        QCOMPARE(g.rowCount(), 1);
    }

    // The routines over all warehouses that no window calls: every goods item
    // from JLpos on, none left out, "期初库存", separators.
    void allWarehouseLedgers()
    {
        TestDb t;
        smallStockHistory(t);
        ReportGrid g = emptyGrid(Form::Ordinary);
        qint64 JLpos = 0;
        // Over all warehouses no goods item is skipped, not even A03 or E01 without movements.
        // Each block opens with 期初库存.
        FillDataAll(g, Form::Ordinary, D1, D2, JLpos);
        QCOMPARE(JLpos, 4);
        QStringList codes;
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.text(r, 3) == QStringLiteral("期初库存"))
                codes << g.text(r, 0);
        QCOMPARE(codes, (QStringList {"A01", "A02", "A03", "E01"}));
        QCOMPARE(row(g, 1), QStringLiteral("A01|螺丝 M4|个|期初库存|||||157|78.50  bold 3 8 9"));
        QCOMPARE(row(g, 4), QStringLiteral("A01|螺丝 M4|个|期未结存|||||327|163.50  bold 3 8 9"));
        QCOMPARE(row(g, 5), Separator10);
        QCOMPARE(row(g, 14), QStringLiteral("E01|插座|个|期未结存|||||5|100.00  bold 3 8 9"));
        // The 16 rows are the header, A01's five (opening, two lines, closing, separator), A02's
        // four, A03's three and E01's three.
        QCOMPARE(g.rowCount(), 16);
        // A second call without 显示 appends nothing.
        FillDataAll(g, Form::Ordinary, D1, D2, JLpos);
        QCOMPARE(g.rowCount(), 16);
        QCOMPARE(JLpos, 4);

        ReportGrid three = emptyGrid(Form::ThreeColumn);
        // JLpos 1 skips A01.
        JLpos = 1;
        FillDataAll(three, Form::ThreeColumn, D1, D2, JLpos);
        QCOMPARE(JLpos, 4);
        QCOMPARE(dataRows(three).mid(0, 3),
                 (QStringList {
                     QStringLiteral("A02|螺母 M4|个|||期初库存||||||||10|12.50  bold 5 13 14"),
                     QStringLiteral("A02|螺母 M4|个|2024/3/10|XS-1|销售出货(客户乙)||||1.25|2.5|3.125|||  red 9 10 11"),
                     QStringLiteral("A02|螺母 M4|个|||期未结存||||||||7.5|9.38  bold 5 13 14")}));
        // Two header rows, then A02's four rows and three each for A03 and E01.
        QCOMPARE(three.rowCount() - 2, 4 + 3 + 3);
    }

    void balanceCents_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("amounts");
        // Opening `opening` at `cost`, a receipt of 1 worth `received`: the
        // amounts of the opening and the closing row.
        QTest::newRow("a tie goes away from zero") << 1.0 << 0.125 << 0.125 << "0.13 0.25";
        QTest::newRow("0.12505 above the tie") << 0.5 << 0.2501 << 0.0 << "0.13 0.13";
        QTest::newRow("0.01499 below the tie") << 0.1 << 0.1499 << 0.0 << "0.01 0.01";
        QTest::newRow("-0.12505 beyond the tie") << 0.5 << -0.2501 << 0.0 << "-0.13 -0.13";
        // 0.01499 alone shows 0.01, but adding 0.0001 gives 0.01509, which shows 0.02. The closing
        // is rounded from the unrounded sum, not from 0.01 + 0.00.
        QTest::newRow("0.01499 and 0.0001 close above it") << 0.1 << 0.1499 << 0.0001 << "0.01 0.02";
    }
    void balanceCents()
    {
        QFETCH(double, opening);
        QFETCH(double, cost);
        QFETCH(double, received);
        QFETCH(QString, amounts);
        TestDb t;
        t.warehouse(W);
        t.goods(QStringLiteral("A01"), QStringLiteral("A01"), QStringLiteral("个"), 0, 0, Cat);
        t.stock(W, QStringLiteral("A01"), opening, cost, opening);
        t.document(QStringLiteral("X"), D1, W, QStringLiteral("采购收货"), QStringLiteral("入库"), QString(),
                   {{QStringLiteral("A01"), received, 1, received}});
        for (Form form : {Form::Ordinary, Form::ThreeColumn}) {
            const ReportGrid g = form == Form::Ordinary ? ordinaryLedger() : threeColumnLedger();
            const int first = g.headerRowCount();
            const int amount = form == Form::Ordinary ? 9 : 14;
            // The opening row is the first data row and the closing row is two below it, with the
            // receipt between. The amount column is 9 in the ordinary form and 14 in the
            // three-column form.
            QCOMPARE(g.text(first, amount) + u' ' + g.text(first + 2, amount), amounts);
        }
    }

    void workTables()
    {
        TestDb t;
        smallStockHistory(t);
        FillTempTab(ordinaryLedger(), Form::Ordinary);
        // The work table keeps the grid's rows without its separators. Dates are ISO, and amounts
        // are numbers (75, 12.5, -3.13) rather than formatted text.
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM temp库存明细表")),
            (QStringList {
                QStringLiteral("A01|螺丝 M4|个|期初结存|||||150|75"),
                QStringLiteral("A01|螺丝 M4|个|采购收货|2024-03-04|CG-1|供应商甲|0.50|200|100"),
                QStringLiteral("A01|螺丝 M4|个|销售出货|2024-03-10|XS-1|客户乙|0.50|-30|-15"),
                QStringLiteral("A01|螺丝 M4|个|仓库调拨|2024-03-12|DB-1|分仓库|0.50|-20|-10"),
                QStringLiteral("A01|螺丝 M4|个|期未结存|||||300|150"),
                QStringLiteral("A02|螺母 M4|个|期初结存|||||10|12.5"),
                QStringLiteral("A02|螺母 M4|个|销售出货|2024-03-10|XS-1|客户乙|1.25|-2.5|-3.13"),
                QStringLiteral("A02|螺母 M4|个|期未结存|||||7.5|9.38"),
            }));
        // Quantity and amount are stored as reals, not as the grid's texts.
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT typeof(数量) || typeof(金额) FROM temp库存明细表 LIMIT 1")).toString(),
            QStringLiteral("realreal"));

        FillTempTab(threeColumnLedger(), Form::ThreeColumn);
        // The three-column work table stores Null where the grid cell is empty. Line amounts keep
        // their unrounded values, such as 3.125.
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM temp三栏明细表")),
                 (QStringList {
                     QStringLiteral("A01|螺丝 M4|个|∅|∅|期初库存|∅|∅|∅|∅|∅|∅|∅|150|75"),
                     QStringLiteral("A01|螺丝 M4|个|2024-03-04|CG-1|采购收货(供应商甲)|0.50|200|100|∅|∅|∅|∅|∅|∅"),
                     QStringLiteral("A01|螺丝 M4|个|2024-03-10|XS-1|销售出货(客户乙)|∅|∅|∅|0.50|30|15|∅|∅|∅"),
                     QStringLiteral("A01|螺丝 M4|个|2024-03-12|DB-1|仓库调拨(分仓库)|∅|∅|∅|0.50|20|10|∅|∅|∅"),
                     QStringLiteral("A01|螺丝 M4|个|∅|∅|期未结存|∅|∅|∅|∅|∅|∅|∅|300|150"),
                     QStringLiteral("A02|螺母 M4|个|∅|∅|期初库存|∅|∅|∅|∅|∅|∅|∅|10|12.5"),
                     QStringLiteral("A02|螺母 M4|个|2024-03-10|XS-1|销售出货(客户乙)|∅|∅|∅|1.25|2.5|3.125|∅|∅|∅"),
                     QStringLiteral("A02|螺母 M4|个|∅|∅|期未结存|∅|∅|∅|∅|∅|∅|∅|7.5|9.38"),
                 }));

        // An empty ledger empties the table.
        FillTempTab(emptyGrid(Form::Ordinary), Form::Ordinary);
        // Filling from an empty grid leaves the table with no rows.
        QCOMPARE(rowCount(QStringLiteral("temp库存明细表")), 0);
    }

    // A failing insert leaves the work table as it was.
    void workTableFailure()
    {
        TestDb t;
        smallStockHistory(t);
        FillTempTab(ordinaryLedger(), Form::Ordinary);
        const QStringList before = tableRows(QStringLiteral("SELECT * FROM temp库存明细表"));
        int inserts = 0;
        Database::instance().setStatementHook([&inserts](const QString& sql) {
            // Fails the third INSERT, partway through the refill from V's ledger.
            if (sql.startsWith(QStringLiteral("INSERT")) && ++inserts == 3)
                throw DbError(QStringLiteral("disk I/O error"));
        });
        QVERIFY_THROWS_EXCEPTION(DbError, FillTempTab(ordinaryLedger(V), Form::Ordinary));
        Database::instance().setStatementHook({});
        // The error leaves the earlier contents in place and no transaction open, so a failed
        // refill changes nothing.
        QCOMPARE(tableRows(QStringLiteral("SELECT * FROM temp库存明细表")), before);
        QVERIFY(!Database::instance().inTransaction());
    }

    void namesWithQuotesAndWildcards()
    {
        TestDb t;
        // The warehouse and category names contain quotes and the LIKE wildcards _ and %.
        const QString w = QStringLiteral("O'Brien 仓_%");
        const QString c = QStringLiteral("五'金%");
        t.warehouse(w);
        t.warehouse(QStringLiteral("O'Brien 仓xy"));
        t.goods(QStringLiteral("A'1"), QStringLiteral("螺'丝"), QStringLiteral("个"), 0, 0, c);
        t.stock(w, QStringLiteral("A'1"), 1, 1, 1);
        // This warehouse's name differs only where the wildcards stand. Its 5 units must not reach
        // the ledger of w.
        t.stock(QStringLiteral("O'Brien 仓xy"), QStringLiteral("A'1"), 5, 1, 5);
        t.document(QStringLiteral("CG-1"), QDate(2024, 3, 4), w, QStringLiteral("采购收货"), QStringLiteral("入库"),
                   QStringLiteral("O'Neil"), {{QStringLiteral("A'1"), 1, 2, 2}});
        ReportGrid g = emptyGrid(Form::Ordinary);
        qint64 JLpos = 0;
        FillData(g, Form::Ordinary, D1, D2, w, c, JLpos);
        // The opening of 1, not 5 or 6, shows the names are matched literally. The quoted partner
        // name passes through unchanged.
        QCOMPARE(dataRows(g).mid(0, 3),
                 (QStringList {QStringLiteral("A'1|螺'丝|个|期初结存|||||1|1.00  bold 3 8 9"),
                               QStringLiteral("A'1|螺'丝|个|采购收货|2024/3/4|CG-1|O'Neil|1.00|2|2.00"),
                               QStringLiteral("A'1|螺'丝|个|期未结存|||||3|3.00  bold 3 8 9")}));
    }

    // A seeded history of every kind over three warehouses: in every block of
    // every scope the lines add up to the figures, and the figures are those
    // of the period stock computation.
    void blocksAddUp()
    {
        TestDb t;
        // Every scope in this test reads the history seeded here.
        const SeededHistory history = seededStockHistory(t, 20240315, 30, 500);
        const QStringList& warehouses = history.warehouses;

        // One scope over all warehouses, and for each warehouse one by category and one for goods
        // G004 alone, without a category.
        std::vector<PeriodScope> scopes {allWarehousesScope(D1, D2)};
        for (const QString& w : warehouses) {
            scopes.push_back(oneWarehouseScope(D1, D2, w, Cat));
            scopes.push_back(oneWarehouseScope(D1, D2, w, QString(), QStringLiteral("G004")));
        }
        int lines = 0;
        for (const PeriodScope& s : scopes) {
            const std::vector<LedgerBlock> blocks = ledgerBlocks(s);
            // Only scopes that are not limited to one goods item must yield blocks.
            if (s.goods.isNull())
                QVERIFY(!blocks.empty());
            const std::vector<GoodsPeriod> figures = periodFigures(s);
            // Blocks and period figures come in the same order, one per goods item, so the codes
            // are compared by position.
            QCOMPARE(blocks.size(), figures.size());
            for (size_t i = 0; i < blocks.size(); ++i) {
                const GoodsPeriod& g = blocks[i].figures;
                QCOMPARE(g.code, figures[i].code);
                double in = 0, out = 0;
                Money inAmount, outAmount;
                // Lines are summed by direction, quantities as doubles and amounts as Money. A
                // missing value counts as 0, and each line's date must lie in the period.
                for (const LedgerLine& l : blocks[i].lines) {
                    (l.in ? in : out) += l.quantity.value_or(0);
                    (l.in ? inAmount : outAmount) += Money::fromDouble(l.amount.value_or(0));
                    QVERIFY(fmt::parseIsoDate(l.date) >= D1 && fmt::parseIsoDate(l.date) <= D2);
                }
                lines += int(blocks[i].lines.size());
                QCOMPARE(in, g.receivedQuantity);
                QCOMPARE(out, g.issuedQuantity);
                QCOMPARE(inAmount, g.receivedAmount);
                QCOMPARE(outAmount, g.issuedAmount);
                // The block rule: opening plus receipts minus issues equals the closing, for
                // quantities and for amounts.
                QCOMPARE(g.openingQuantity + in - out, g.closingQuantity());
                QCOMPARE(g.openingAmount + inAmount - outAmount, g.closingAmount());
            }
        }
        // The history must give enough lines for the checks above to cover much more than a
        // handful.
        QVERIFY(lines > 300);

        // The ordinary grid as shown adds up too, block by block.
        ReportGrid g = emptyGrid(Form::Ordinary);
        qint64 JLpos = 0;
        FillData(g, Form::Ordinary, D1, D2, W, Cat, JLpos);
        double running = 0;
        // The running total restarts at each opening row and adds each line's signed quantity. At
        // each closing row it must equal the shown figure. Merged separator rows are skipped.
        for (int r = 1; r < g.rowCount(); ++r) {
            const QString label = g.text(r, 3);
            double q = 0;
            fmt::parseNumber(g.text(r, 8), &q);
            if (label == QStringLiteral("期初结存"))
                running = q;
            else if (label == QStringLiteral("期未结存"))
                QCOMPARE(running, q);
            else if (!g.isMergeRow(r))
                running += q;
        }
    }
};

QTEST_GUILESS_MAIN(TestStockLedger)
#include "TestStockLedger.moc"
