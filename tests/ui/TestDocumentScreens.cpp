// Every document window as its user sees it: in browse with a document, and
// four of them while a new document is entered. The pictures go to
// $VRMX_SCREENSHOT_DIR; the test checks that nothing overlaps or is cut off,
// and that every window shows the figures a clerk checks whole.
#include "TestAssemblySupport.h"

#include "core/Format.h"
#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;


namespace {

// The largest figures a line holds: unit prices and quantities up to
// 9 999 999.99, amounts up to 99 999 999.99; a line of a goods item with a
// long name.
struct FigureLine {
    const char16_t* price;
    const char16_t* quantity;
    const char16_t* amount;
};
const FigureLine BigLines[] = {
    {u"9999999.99", u"10", u"99999999.9"},
    {u"10", u"9999999.99", u"99999999.9"},
    {u"1234567.89", u"1", u"1234567.89"},
};
const QString LongGoods = longName(u"不锈钢六角法兰面螺栓"_s, 30);

// Every figure of a document window shows whole: in the grid (an unrounded
// one up to its second decimal, whole in its tooltip), with every column in
// sight, and in the figure boxes of the header; a name that does not fit
// shows its start and "…", whole in its tooltip. The grid keeps its size.
template <typename Window>
void checkFigures(DocWinOf<Window>& d)
{
    QTableWidget* g = d.grid();
    QCOMPARE(g->width(), ui::px(9900));
    QVERIFY(g->rowCount() >= 2);
    for (int c = 0; c < g->columnCount(); ++c) {
        const int left = g->columnViewportPosition(c);
        QVERIFY2(left >= 0 && left + g->columnWidth(c) <= g->viewport()->width(),
            qPrintable(u"column %1 out of sight"_s.arg(c)));
    }
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            const QModelIndex cell = g->model()->index(r, c);
            const QString text = cell.data().toString();
            const QString shown = ui::shownCellText(g, cell);
            const QString where = u"row %1 column %2: %3 shows %4"_s.arg(r + 1).arg(c).arg(text, shown);
            if (fmt::isNumberText(text))
                QVERIFY2(figureShowsWhole(text, shown), qPrintable(where));
            else if (shown != text)
                QVERIFY2(shown.endsWith(u'…') && text.startsWith(shown.chopped(1)), qPrintable(where));
            if (shown != text)
                QCOMPARE(toolTipAt(g, cell), text);
        }
    for (const char* name : {"Txt金额", "txt成本价", "txt数量"})
        if (QLineEdit* box = d.box(QString::fromUtf8(name)); box && !box->text().isEmpty()) {
            QVERIFY2(fmt::isNumberText(box->text()), qPrintable(box->text()));
            QVERIFY2(toolTipOf(box).isEmpty(), qPrintable(QString::fromUtf8(name) + u' ' + box->text()));
        }
}

// The counterparty a stored document of the kind names.
QString partnerOf(const BusinessKind& k)
{
    return k.counterparty == Counterparty::DestinationWarehouse ? West
        : k.counterparty == Counterparty::Department             ? u"一车间"_s
        : k.counterparty == Counterparty::None                   ? QString()
                                                                 : u"甲供应商"_s;
}

// A stored document of the kind with the big lines twice over (negative in a
// count) and, for assembly and disassembly, a product row of big figures.
void storeBigDocument(TestDb& t, const BusinessKind& k, const QString& warehouse, const QStringList& codes)
{
    const double sign = &k == &kinds::stockCount() ? -1 : 1;
    std::vector<TestDb::Line> lines;
    for (int twice = 0; twice < 2; ++twice)
        for (size_t i = 0; i < std::size(BigLines); ++i) {
            const FigureLine& f = BigLines[i];
            const double price = QString::fromUtf16(f.price).toDouble();
            const double amount = sign * QString::fromUtf16(f.amount).toDouble();
            lines.push_back({codes.at(qsizetype(i)), price, sign * QString::fromUtf16(f.quantity).toDouble(), amount,
                price, amount});
        }
    const QString number = k.prefix() + u"-2024-03-07-0001"_s;
    t.document(number, Today, warehouse, k.type(), k.directionText(), partnerOf(k), lines);
    if (k.hasProductRow())
        t.productRow(number, u"P"_s, 1234567.8912, 9999999.99, 99999999.99,
            k.directionText() == u"出库"_s ? u"入库"_s : u"出库"_s);
}

} // namespace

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
        const QString partner = partnerOf(k);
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
        startNew(d);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.typeInto(1, 4, &k == &kinds::stockCount() ? u"-2"_s : u"2"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.clickCell(2, 4);
        d.type(u"1.5"_s);
        screenshot(&d.w, k.form() + u"-adding"_s);
        checkHeader(d);
        QVERIFY(r.messages.isEmpty());
    }

    // Every window, on a stored document and on one being entered, shows
    // the figures whole; the names give the room.
    void figuresShowWhole_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("sign"); // of the typed quantities: a count's are negative
        for (const BusinessKind& k : kinds::all())
            for (const bool typed : {false, true})
                QTest::newRow(qPrintable(k.form() + (typed ? u" typed"_s : u" stored"_s)))
                    << k.type() << typed << (typed && &k == &kinds::stockCount() ? u"-"_s : QString());
        // The minus "−" (U+2212) pasted from other programs: "−9999999.99" is
        // a figure as "-9999999.99" is.
        QTest::newRow("frm盘点 typed with −") << kinds::stockCount().type() << true << u"\u2212"_s;
    }
    void figuresShowWhole()
    {
        QFETCH(QString, type);
        QFETCH(bool, typed);
        QFETCH(QString, sign);
        const BusinessKind& k = *kinds::byType(type);
        const QString picture = k.form() + (typed ? u"-figures-typed"_s : u"-figures-stored"_s)
            + (sign == u"\u2212"_s ? u"-minus"_s : QString());
        if (k.hasProductRow()) {
            Bench b;
            // Component costs of a million and unrounded, a product cost of
            // fifteen digits.
            b.t.goods(u"L"_s, LongGoods, u"个"_s);
            db::exec(u"UPDATE 货品资料 SET 库存均价 = 1234567.89 WHERE 货品编码 = 'C1'"_s);
            db::exec(u"UPDATE 货品资料 SET 库存均价 = 3.03333333333333 WHERE 货品编码 = 'C2'"_s);
            db::exec(u"UPDATE 货品资料 SET 库存均价 = 1234567.12345678 WHERE 货品编码 = 'P'"_s);
            if (!typed)
                storeBigDocument(b.t, k, Dong, {u"C1"_s, u"C2"_s, u"L"_s});
            AsmWin d(type);
            if (typed) {
                start(d, b, Dong, u"P"_s);
                typeQuantity(d, u"40"_s);
                QCOMPARE(d.cell(1, 5), u"98765431.20"_s);
                QCOMPARE(d.box(u"txt成本价"_s)->text(), u"1234567.12345678"_s);
            } else {
                QCOMPARE(d.box(u"txt数量"_s)->text(), u"9999999.99"_s);
            }
            QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
            screenshot(&d.w, picture);
            checkFigures(d);
            if (typed)
                d.click(u"CMD取消"_s);
            return;
        }
        TestDb t;
        fixture(t);
        t.goods(u"G3"_s, LongGoods, u"个"_s);
        MessageRecorder r;
        if (!typed)
            storeBigDocument(t, k, East, {u"G1"_s, u"G2"_s, u"G3"_s});
        DocWin d(type);
        if (typed) {
            startNew(d);
            const QStringList codes{u"G1"_s, u"G2"_s, u"G3"_s};
            for (int i = 0; i < int(std::size(BigLines)); ++i) {
                const FigureLine& f = BigLines[i];
                // Where the price is typed, it is typed; elsewhere it comes
                // from the pick list.
                const bool pricesTyped = documents::formOf(k).priceOpens();
                d.pick(i + 1, codes.at(i), i == 2 ? LongGoods : u"螺丝"_s, u"个"_s,
                    pricesTyped ? u"0.00"_s : QString::fromUtf16(f.price));
                if (pricesTyped)
                    d.typeInto(i + 1, 3, QString::fromUtf16(f.price));
                d.typeInto(i + 1, 4, sign + QString::fromUtf16(f.quantity));
                QCOMPARE(d.cell(i + 1, 5), (sign.isEmpty() ? QString() : u"-"_s) + QString::fromUtf16(f.amount));
            }
            // An unrounded cost, as a pick list of the goods-out kinds writes it.
            d.pick(4, u"G1"_s, u"螺丝"_s, u"个"_s, u"3.03333333333333"_s);
            d.typeInto(4, 4, sign + u"3"_s);
        } else {
            QCOMPARE(d.lines(), 6);
            QCOMPARE(d.box(u"Txt金额"_s)->text(), &k == &kinds::stockCount() ? u"-402469135.38"_s : u"402469135.38"_s);
        }
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        screenshot(&d.w, picture);
        checkFigures(d);
        if (typed) {
            // Each typed quantity stands whole at the right of its cell.
            for (int i = 0; i < int(std::size(BigLines)); ++i) {
                const QModelIndex cell = d.grid()->model()->index(i, 4);
                QCOMPARE(cell.data().toString(), sign + QString::fromUtf16(BigLines[i].quantity));
                QCOMPARE(ui::shownCellText(d.grid(), cell), cell.data().toString());
                QVERIFY(cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
            }
            // Without the lines the columns are as designed again.
            d.click(u"CMD取消"_s);
            QCOMPARE(d.lines(), 0);
            QCOMPARE(d.grid()->columnWidth(1), ui::px(3500));
            QCOMPARE(d.grid()->columnWidth(3), ui::px(1000));
        }
    }
};

QTEST_MAIN(TestDocumentScreens)
#include "TestDocumentScreens.moc"
