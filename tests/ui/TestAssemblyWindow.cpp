// The assembly and disassembly windows: the product header and its quantity
// box, the components for a quantity, the grid's rules, the disassembly's
// date lock, saving with its stock effects, costs and refusals, printing
// right after a save, and pictures of both windows.
#include "TestAssemblySupport.h"

#include "core/Format.h"
#include "core/Schema.h"
#include "core/ui/report/ReportPreview.h"
#include "support/ExternalTools.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;

namespace {

// The table of a test over the window's two kinds: the column "type" and
// a row for each kind, tagged "assembly" and "disassembly", and where the
// test has one, a further column with each kind's value.
template <typename Value = bool>
void bothKinds(const char* column = nullptr, const Value& assembly = {}, const Value& disassembly = {})
{
    QTest::addColumn<QString>("type");
    if (column)
        QTest::addColumn<Value>(column);
    for (const auto& [tag, type, value] :
        { std::tuple { "assembly", Assembly, assembly }, std::tuple { "disassembly", Disassembly, disassembly } }) {
        QTestData& row = QTest::newRow(tag) << type;
        if (column)
            row << value;
    }
}

} // namespace

class TestAssemblyWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    void init()
    {
        Session::app().YHname = Session::adminName();
        for (const QString& type : {Assembly, Disassembly})
            documents::membersOf(*kinds::byType(type)).SDH.clear();
    }

    // ------------------------------------------------------------ the window

    void controls_data()
    {
        bothKinds("labels", QStringList { u"组装仓："_s, u"组装货品："_s, u"组装数量："_s },
            QStringList { u"拆卸仓："_s, u"拆卸货品："_s, u"拆卸数量："_s });
    }
    void controls()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, labels);
        Bench b;
        AsmWin d(type);
        QCOMPARE(d.w.windowTitle(), type);
        QCOMPARE(d.w.objectName(), kinds::byType(type)->form());
        QStringList shown;
        for (QLabel* l : d.get(u"Frame1"_s)->findChildren<QLabel*>())
            shown << l->text();
        for (const QString& l : labels)
            QVERIFY2(shown.contains(l), qPrintable(l));
        QVERIFY(shown.contains(u"单位："_s) && shown.contains(u"成本单价："_s));
        QVERIFY(!d.box(u"Txt对方单位"_s));
        QCOMPARE(d.button(u"Command2"_s)->text(), u"选择货品"_s);
        QCOMPARE(d.button(u"Command5"_s)->text(), u"退出&X"_s);
        // The product comes from the list only; the quantity is typed.
        for (const char* name : {"Txt货品编码", "txt品名规格", "txt单位", "txt成本价"})
            QVERIFY(d.box(QString::fromUtf8(name))->isReadOnly());
        QVERIFY(!d.box(u"txt数量"_s)->isReadOnly());
        QVERIFY(d.box(u"Txt货品编码"_s)->focusPolicy() & Qt::TabFocus);
        QVERIFY(!(d.box(u"txt单位"_s)->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(d.box(u"txt成本价"_s)->focusPolicy() & Qt::TabFocus));
        // The product header is part of the header: usable only while entering.
        QVERIFY(!d.box(u"txt数量"_s)->isEnabled());
        d.click(u"CMD新增"_s);
        QVERIFY(d.box(u"txt数量"_s)->isEnabled());
        QCOMPARE(product(d), (QStringList{QString(), QString(), QString(), QString(), u"1"_s}));
        QCOMPARE(d.w.txt数量()->text(), u"1"_s);
    }

    // Enter leads from the warehouse through the quantity to the remarks
    // (assembly), and from the quantity through the product to the remarks
    // (disassembly).
    void enterFollowsTheTabOrder_data()
    {
        bothKinds("path", QStringList { u"Txt仓库"_s, u"txt数量"_s, u"Txt备注"_s },
            QStringList { u"txt数量"_s, u"Txt货品编码"_s, u"Txt备注"_s, u"TXT开单人"_s });
    }
    void enterFollowsTheTabOrder()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, path);
        Bench b;
        AsmWin d(type);
        d.click(u"CMD新增"_s);
        d.box(path.first())->setFocus();
        for (int i = 1; i < path.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(focusName(), path[i]);
        }
    }

    // ------------------------------------------------------------ components for a quantity

    void componentsForTheQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("3") << u"3"_s << u"3"_s << QStringList{u"C1"_s, u"门板"_s, u"块"_s, u"10"_s, u"6"_s, u"60.00"_s}
                           << QStringList{u"C2"_s, u"螺钉"_s, QString(), u"3"_s, u"1.5"_s, u"4.50"_s};
        QTest::newRow("2.5") << u"2.5"_s << u"2.5"_s
                             << QStringList{u"C1"_s, u"门板"_s, u"块"_s, u"10"_s, u"5"_s, u"50.00"_s}
                             << QStringList{u"C2"_s, u"螺钉"_s, QString(), u"3"_s, u"1.25"_s, u"3.75"_s};
        const QStringList one1{u"C1"_s, u"门板"_s, u"块"_s, u"10"_s, u"2"_s, u"20.00"_s};
        const QStringList one2{u"C2"_s, u"螺钉"_s, QString(), u"3"_s, u"0.5"_s, u"1.50"_s};
        QTest::newRow("emptied") << QString() << u"1"_s << one1 << one2;
        QTest::newRow("zero") << u"0"_s << u"1"_s << one1 << one2;
    }
    void componentsForTheQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        Bench b;
        AsmWin d(Assembly);
        start(d, b, Dong, u"P"_s);
        QCOMPARE(b.modals.names(), QStringList{u"frm选择组装拆卸货品"_s});
        QCOMPARE(b.listed, (QStringList{u"E"_s, u"P"_s}));
        QCOMPARE(product(d), (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"20"_s, u"1"_s}));
        QCOMPARE(d.lines(), 2);
        typeQuantity(d, typed);
        QVERIFY(b.r.messages.isEmpty());
        QCOMPARE(d.box(u"txt数量"_s)->text(), shown);
        QCOMPARE(d.lines(), 2);
        QCOMPARE(row(d, 1), first);
        QCOMPARE(row(d, 2), second);
        QCOMPARE(focusName(), u"Txt备注"_s);
        // The cost stays the product's until a save computes one.
        QCOMPARE(d.box(u"txt成本价"_s)->text(), u"20"_s);
    }

    // Leaving the box rebuilds the lines every time: a quantity typed into a
    // line is lost, a line added by hand too; without a product nothing is left.
    void leavingRebuildsTheLines()
    {
        Bench b;
        AsmWin d(Assembly);
        d.click(u"CMD新增"_s);
        QCOMPARE(d.lines(), 1);
        typeQuantity(d, u"2"_s);
        QCOMPARE(d.lines(), 0);  // the empty line of 新增 is gone too

        d.w.Txt仓库().setText(Dong);
        b.choice = u"P"_s;
        d.click(u"Command2"_s);
        d.typeInto(1, 4, u"7"_s);
        QCOMPARE(d.cell(1, 5), u"70"_s);
        d.click(u"Command4"_s);
        QCOMPARE(d.lines(), 3);
        typeQuantity(d, u"1"_s);
        QCOMPARE(d.lines(), 2);
        QCOMPARE(row(d, 1), (QStringList{u"C1"_s, u"门板"_s, u"块"_s, u"10"_s, u"2"_s, u"20.00"_s}));

        // Picking the product again: quantity 1, its cost, its components for one.
        typeQuantity(d, u"4"_s);
        db::exec(u"UPDATE 货品资料 SET 库存均价 = 22.5 WHERE 货品编码 = 'P'"_s);
        d.click(u"Command2"_s);
        QCOMPARE(product(d), (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"22.5"_s, u"1"_s}));
        QCOMPARE(d.cell(1, 4), u"2"_s);
        // A product without components leaves no line.
        b.choice = u"E"_s;
        d.click(u"Command2"_s);
        QCOMPARE(d.lines(), 0);
        QVERIFY(b.r.messages.isEmpty());
    }

    // The window's own getBJhpMX appends the components for a quantity.
    void getBJhpMXAppends()
    {
        Bench b;
        AsmWin d(Disassembly);
        d.click(u"CMD新增"_s);
        d.w.getBJhpMX(u"P"_s, 3);
        QCOMPARE(d.lines(), 3);
        QCOMPARE(row(d, 2), (QStringList{u"C1"_s, u"门板"_s, u"块"_s, u"10"_s, u"6"_s, u"60.00"_s}));
        QCOMPARE(row(d, 3), (QStringList{u"C2"_s, u"螺钉"_s, QString(), u"3"_s, u"1.5"_s, u"4.50"_s}));
        QVERIFY(d.box(u"txt成本价"_s)->text().isEmpty());
    }

    void quantityRefused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("selected");
        const int tab = Qt::Key_Tab;
        const int enter = Qt::Key_Return;
        const int info = int(MsgIcon::Information);
        const int warn = int(MsgIcon::Exclamation);
        const QString wrong = u"错误提示|请输入正确的数值！"_s;
        const QString negative = u"输入错误|不能输入负值！"_s;
        QTest::newRow("assembly letters, Tab") << Assembly << u"abc"_s << tab << wrong << info << u"abc"_s << true;
        QTest::newRow("assembly letters, Enter") << Assembly << u"abc"_s << enter << wrong << info << u"abc"_s << true;
        QTest::newRow("assembly negative, Tab") << Assembly << u"-2"_s << tab << negative << warn << u"-2"_s << false;
        QTest::newRow("disassembly letters, Tab") << Disassembly << u"abc"_s << tab << wrong << info << u"1"_s << true;
        QTest::newRow("disassembly letters, Enter")
            << Disassembly << u"x1"_s << enter << wrong << info << u"1"_s << true;
        QTest::newRow("disassembly negative, Enter")
            << Disassembly << u"-1"_s << enter << negative << warn << u"-1"_s << false;
    }
    void quantityRefused()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, after);
        QFETCH(bool, selected);
        Bench b;
        AsmWin d(type);
        start(d, b, Dong, u"P"_s);
        d.typeInto(1, 4, u"9"_s);
        typeQuantity(d, typed, Qt::Key(key));
        QCOMPARE(b.r.messages.size(), 1);
        QCOMPARE(last(b.r), message);
        QCOMPARE(int(b.r.messages.last().icon), icon);
        QLineEdit* q = d.box(u"txt数量"_s);
        QCOMPARE(QApplication::focusWidget(), q);
        QCOMPARE(q->text(), after);
        QCOMPARE(q->hasSelectedText() && q->selectedText() == after, selected);
        // The lines stay until the box is left.
        QCOMPARE(d.cell(1, 4), u"9"_s);
        // A click elsewhere is refused as well, and nothing happens.
        b.r.clear();
        d.clickOn(d.box(u"Txt备注"_s));
        if (after == typed) {
            QCOMPARE(b.r.messages.size(), 1);
            QCOMPARE(QApplication::focusWidget(), q);
        }
    }

    // ------------------------------------------------------------ the grid

    void gridClickOpensTheQuantityOnly()
    {
        Bench b;
        AsmWin d(Assembly);
        start(d, b, Dong, u"P"_s);
        d.clickCell(1, 3);
        QVERIFY(!d.editor()->isVisible());
        d.clickCell(1, 4);
        QVERIFY(d.editor()->isVisible());
        d.type(u"4"_s);
        d.enter(d.editor());
        QCOMPARE(d.cell(1, 5), u"40"_s);
    }

    void doubleClickAssembly()
    {
        Bench b;
        AsmWin d(Assembly);
        d.click(u"CMD新增"_s);
        // The warehouse first, whatever is clicked and with no product either.
        d.clickCell(1, 3, true);
        QCOMPARE(last(b.r), u"提示|请先选择仓库"_s);
        QCOMPARE(b.r.messages.last().icon, MsgIcon::Information);
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt仓库"_s));
        // Then the product, also on a cell that would open nothing.
        d.w.Txt仓库().setText(Dong);
        for (int col : {0, 5}) {
            b.r.clear();
            d.clickCell(1, col, true);
            QCOMPARE(last(b.r), u"提示|请先选择组装货品"_s);
            QCOMPARE(b.r.messages.last().icon, MsgIcon::Information);
        }
        QVERIFY(b.modals.shown.isEmpty());

        b.choice = u"P"_s;
        d.click(u"Command2"_s);
        b.r.clear();
        d.clickCell(1, 0, true);  // a filled cell opens nothing
        QCOMPARE(b.modals.names(), QStringList{u"frm选择组装拆卸货品"_s});
        d.click(u"Command4"_s);
        b.choice = u"G"_s;
        d.clickCell(3, 1, true);
        QCOMPARE(b.modals.names().last(), u"frm分仓货品"_s);
        QCOMPARE(b.listed, (QStringList{u"C1"_s, u"C2"_s, u"G"_s, u"P"_s}));  // those with stock in 东仓
        QCOMPARE(row(d, 3), (QStringList{u"G"_s, u"胶水"_s, u"瓶"_s, u"4"_s, QString(), QString()}));
        QVERIFY(b.r.messages.isEmpty());
    }

    // F4 in the product's boxes opens the product list as 选择货品 does; in
    // the grid typing opens the editor on a quantity, never on the cost.
    void keysChooseTheProductAndTypeQuantities()
    {
        Bench b;
        AsmWin d(Assembly);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(Dong);
        b.choice = u"P"_s;
        d.box(u"Txt货品编码"_s)->setFocus();
        press(Qt::Key_F4);
        QCOMPARE(b.modals.names(), QStringList { u"frm选择组装拆卸货品"_s });
        QCOMPARE(product(d), (QStringList { u"P"_s, u"组合柜"_s, u"套"_s, u"20"_s, u"1"_s }));
        d.box(u"txt品名规格"_s)->setFocus();
        press(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(b.modals.names().size(), 2);
        d.grid()->setFocus();
        d.grid()->setCurrentCell(0, 3);
        typeKeys(u"9"_s);
        QVERIFY(!d.editor()->isVisible());
        d.grid()->setCurrentCell(0, 4);
        typeKeys(u"3"_s);
        QVERIFY(d.editor()->isVisible());
        press(Qt::Key_Return);
        QCOMPARE(row(d, 1), (QStringList { u"C1"_s, u"门板"_s, u"块"_s, u"10"_s, u"3"_s, u"30"_s }));
        QVERIFY(b.r.messages.isEmpty());
    }

    void doubleClickDisassembly()
    {
        Bench b;
        AsmWin d(Disassembly);
        d.click(u"CMD新增"_s);
        b.choice = u"G"_s;
        d.clickCell(1, 0, true);  // no warehouse, no product: all goods
        QCOMPARE(b.modals.names(), QStringList{u"frm所有货品"_s});
        QCOMPARE(b.listed.size(), 5);
        QCOMPARE(row(d, 1), (QStringList{u"G"_s, u"胶水"_s, u"瓶"_s, u"4.00"_s, QString(), QString()}));
        QVERIFY(b.r.messages.isEmpty());
    }

    // ------------------------------------------------------------ browse

    void browseShowsTheProductRow()
    {
        Bench b;
        b.t.document(u"ZZ-2024-03-06-0001"_s, Today.addDays(-1), Dong, Assembly, u"出库"_s, QString(),
                   {{u"C1"_s, 10, 4, 40}, {u"C2"_s, 3, 1, 3}});
        b.t.productRow(u"ZZ-2024-03-06-0001"_s, u"P"_s, 21.5, 2, 43, u"入库"_s);
        b.t.document(u"ZZ-2024-03-07-0001"_s, Today, Dong, Assembly, u"出库"_s, QString(), {{u"C1"_s, 10, 2, 20}});
        b.t.productRow(u"ZZ-2024-03-07-0001"_s, u"E"_s, 3.3333, 3, 10, u"入库"_s);
        // A document without a product row (written by other means).
        b.t.document(u"ZZ-2024-03-07-0002"_s, Today, Dong, Assembly, u"出库"_s, QString(), {});
        AsmWin d(Assembly);
        QCOMPARE(d.number(), u"ZZ-2024-03-07-0002"_s);
        QCOMPARE(product(d), (QStringList{QString(), QString(), QString(), QString(), QString()}));
        d.click(u"CMD前单"_s);
        QCOMPARE(product(d), (QStringList{u"E"_s, u"空柜"_s, u"个"_s, u"3.3333"_s, u"3"_s}));
        d.click(u"CMD前单"_s);
        QCOMPARE(product(d), (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"21.5"_s, u"2"_s}));
        QCOMPARE(row(d, 1), (QStringList{u"C1"_s, u"门板"_s, u"块"_s, u"10.00"_s, u"4.00"_s, u"40.00"_s}));
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"43.00"_s);
        // The page without a product row empties the header instead of
        // keeping the product of the document shown before.
        d.click(u"CMD后单"_s);
        d.click(u"CMD后单"_s);
        QCOMPARE(product(d), (QStringList{QString(), QString(), QString(), QString(), QString()}));

        // Cancelling a new document shows the current one's product again.
        d.click(u"CMD前单"_s);
        d.click(u"CMD新增"_s);
        QCOMPARE(d.box(u"txt数量"_s)->text(), u"1"_s);
        d.click(u"CMD取消"_s);
        QCOMPARE(product(d), (QStringList{u"E"_s, u"空柜"_s, u"个"_s, u"3.3333"_s, u"3"_s}));
    }

    // A product with a name of 30 characters shows its start, picked or
    // shown, with the whole name in the box's tooltip.
    void aLongProductNameShowsItsStart()
    {
        Bench b;
        const QString name = longName(u"可调节组合式文件柜"_s, 30);
        db::exec(u"UPDATE 货品资料 SET 品名规格 = ? WHERE 货品编码 = 'P'"_s, {name});
        AsmWin d(Assembly);
        start(d, b, Dong, u"P"_s);
        QLineEdit* box = d.box(u"txt品名规格"_s);
        QCOMPARE(box->text(), name);
        QCOMPARE(box->cursorPosition(), 0);
        QCOMPARE(toolTipOf(box), name);
        screenshot(&d.w, u"frm货品组装-长名称"_s);
        d.click(u"CMD取消"_s);
    }

    // Without a document, cancel leaves the product header as typed.
    void cancelWithoutDocuments()
    {
        Bench b;
        AsmWin d(Disassembly);
        start(d, b, Dong, u"P"_s);
        d.click(u"CMD取消"_s);
        QVERIFY(d.browsing());
        QCOMPARE(d.lines(), 0);
        QCOMPARE(product(d), (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"20"_s, u"1"_s}));
    }

    // ------------------------------------------------------------ the date lock

    void dateLockWhileEditing_data()
    {
        bothKinds("locked", false, true);
    }
    void dateLockWhileEditing()
    {
        QFETCH(QString, type);
        QFETCH(bool, locked);
        Bench b;
        const BusinessKind& k = *kinds::byType(type);
        const QString n = k.prefix() + u"-2024-03-05-0001"_s;
        b.t.document(n, Today.addDays(-2), Dong, type, k.directionText(), QString(), {});
        b.t.productRow(n, u"P"_s, 20, 1, 20, BusinessKind::directionName(k.productDirection()));
        AsmWin d(type);
        d.click(u"CMD修改"_s);
        QVERIFY(d.entering());
        QCOMPARE(d.date()->isEnabled(), !locked);
        QCOMPARE(d.number(), n);
        d.click(u"CMD取消"_s);
        d.click(u"CMD新增"_s);
        QVERIFY(d.date()->isEnabled());
        QCOMPARE(d.number(), k.prefix() + u"-2024-03-07-0001"_s);
        d.date()->setDate(Today.addDays(1));
        QCOMPARE(d.number(), k.prefix() + u"-2024-03-08-0001"_s);
    }

    // ------------------------------------------------------------ saving

    // 3 组合柜 out of 6 门板 and 1.5 螺钉: the components leave 东仓, the
    // product enters it at their cost.
    void saveAssembly()
    {
        Bench b;
        AsmWin d(Assembly);
        start(d, b, Dong, u"P"_s);
        typeQuantity(d, u"3"_s);
        d.box(u"Txt备注"_s)->setText(u"装配"_s);
        d.click(u"CMD保存"_s);
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        const QString n = u"ZZ-2024-03-07-0001"_s;
        QVERIFY(d.browsing());
        QCOMPARE(d.number(), n);
        QCOMPARE(product(d), (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"21.5"_s, u"3"_s}));
        QCOMPARE(row(d, 1), (QStringList{u"C1"_s, u"门板"_s, u"块"_s, u"10.00"_s, u"6.00"_s, u"60.00"_s}));
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"64.50"_s);

        Query h(u"SELECT 仓库名称, 对方单位, 业务类型, 出入库类型, 备注 FROM 库存业务 WHERE 单号 = ?"_s, {n});
        QVERIFY(h.next());
        QCOMPARE((QStringList{h.text(0), h.text(1), h.text(2), h.text(3), h.text(4)}),
                 (QStringList{Dong, QString(), Assembly, u"出库"_s, u"装配"_s}));
        QVERIFY(h.isNull(1));
        Query p(u"SELECT 货品编码, 单价, 数量, 金额, 出入库类型 FROM 组装货品明细 WHERE 单号 = ?"_s, {n});
        QVERIFY(p.next());
        QCOMPARE((QStringList{p.text(0), fmt::plain(p.real(1)), fmt::plain(p.real(2)), fmt::plain(p.real(3)),
                              p.text(4)}),
                 (QStringList{u"P"_s, u"21.5"_s, u"3"_s, u"64.5"_s, u"入库"_s}));
        QCOMPARE(rowCount(u"库存业务货品明细"_s), 2);
        QCOMPARE(current(Dong, u"C1"_s), 14.0);
        QCOMPARE(current(Dong, u"C2"_s), 8.5);
        QCOMPARE(current(Dong, u"P"_s), 5.0);
        QCOMPARE(current(Xi, u"P"_s), 0.0);
        // The product's average takes in 3 at 21.5 beside 2 at 20; the
        // components' averages stay.
        QCOMPARE(goodsField(u"P"_s, u"库存均价"_s), 20.9);
        QCOMPARE(goodsField(u"P"_s, u"总库存量"_s), 5.0);
        QCOMPARE(goodsField(u"C1"_s, u"库存均价"_s), 10.0);
        QCOMPARE(goodsField(u"C1"_s, u"总库存量"_s), 14.0);

        // Paging shows the stored product row, its cost as stored.
        d.click(u"CMD前单"_s);
        QCOMPARE(product(d), (QStringList{u"P"_s, u"组合柜"_s, u"套"_s, u"21.5"_s, u"3"_s}));
    }

    // A quantity typed and saved at once by 保存's access key, the focus
    // still in the box: the stored lines are those of the quantity typed, as
    // after a click on 保存, which leaves the box first.
    void accessKeySavesTheLinesOfTheTypedQuantity_data() { bothKinds(); }
    void accessKeySavesTheLinesOfTheTypedQuantity()
    {
        QFETCH(QString, type);
        Bench b;
        AsmWin d(type);
        start(d, b, Dong, u"P"_s);
        QLineEdit* q = d.box(u"txt数量"_s);
        d.clickOn(q);
        q->selectAll();
        QTest::keyClicks(q, u"2"_s);
        QTest::keyClick(q, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(d.browsing());
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        QCOMPARE(db::texts(u"SELECT 货品编码 || ' ' || 数量 || ' ' || 金额 FROM 库存业务货品明细 ORDER BY 货品编码"_s),
            (QStringList { u"C1 4.0 40.0"_s, u"C2 1.0 3.0"_s }));
        QCOMPARE(db::texts(u"SELECT 数量 FROM 组装货品明细"_s), QStringList { u"2"_s });
        QCOMPARE(row(d, 1), (QStringList { u"C1"_s, u"门板"_s, u"块"_s, u"10.00"_s, u"4.00"_s, u"40.00"_s }));
    }

    // 2 组合柜 taken apart: the product leaves 东仓, its components enter it.
    void saveDisassembly()
    {
        Bench b;
        AsmWin d(Disassembly);
        start(d, b, Dong, u"P"_s);
        typeQuantity(d, u"2"_s);
        d.click(u"CMD保存"_s);
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        const QString n = u"CX-2024-03-07-0001"_s;
        QCOMPARE(d.number(), n);
        QCOMPARE(db::scalar(u"SELECT 出入库类型 FROM 库存业务 WHERE 单号 = ?"_s, {n}).toString(), u"入库"_s);
        QCOMPARE(db::scalar(u"SELECT 出入库类型 FROM 组装货品明细 WHERE 单号 = ?"_s, {n}).toString(), u"出库"_s);
        QCOMPARE(current(Dong, u"P"_s), 0.0);
        QCOMPARE(current(Dong, u"C1"_s), 24.0);
        QCOMPARE(current(Dong, u"C2"_s), 11.0);
        QCOMPARE(goodsField(u"P"_s, u"总库存量"_s), 0.0);
        QCOMPARE(d.box(u"txt成本价"_s)->text(), u"21.5"_s);

        // One more than the warehouse holds is refused; nothing is written.
        start(d, b, Dong, u"P"_s);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(b.r), u"库存不足|组合柜在东仓中的库存量不足，不能进行拆卸操作！"_s);
        QCOMPARE(b.r.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(d.entering());
        QCOMPARE(rowCount(u"库存业务"_s), 1);
    }

    // The cost the save computed, unrounded, stays in txt成本价 after the
    // save; the product row keeps it to four decimals.
    void costAfterSave_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("firstLine");  // typed over line 1's quantity; empty: as built
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("amount");
        QTest::newRow("64.50 over 3") << u"P"_s << u"3"_s << QString() << u"21.5"_s << 21.5 << 64.5;
        // Lines of 10.00 and 0.00 over 3.
        QTest::newRow("10 over 3") << u"P"_s << u"3"_s << u"1"_s << u"3.33333333333333"_s << 3.3333 << 10.0;
        QTest::newRow("2.5 products") << u"P"_s << u"2.5"_s << QString() << u"21.5"_s << 21.5 << 53.75;
        QTest::newRow("no components") << u"E"_s << u"4"_s << QString() << u"0"_s << 0.0 << 0.0;
    }
    void costAfterSave()
    {
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, firstLine);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        QFETCH(double, amount);
        Bench b;
        AsmWin d(Assembly);
        start(d, b, Dong, code);
        typeQuantity(d, quantity);
        if (!firstLine.isEmpty()) {
            d.typeInto(1, 4, firstLine);
            d.typeInto(2, 4, u"0"_s);
        }
        d.click(u"CMD保存"_s);
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        QCOMPARE(d.box(u"txt成本价"_s)->text(), shown);
        QCOMPARE(d.box(u"txt数量"_s)->text(), quantity);
        Query p(u"SELECT 单价, 金额 FROM 组装货品明细"_s);
        QVERIFY(p.next());
        QCOMPARE(p.real(0), stored);
        QCOMPARE(p.real(1), amount);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("incomplete");  // line 1's quantity emptied
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("assembly, no warehouse")
            << Assembly << QString() << u"P"_s << u"1"_s << false << u"错误提示|请输入仓库"_s << u"Txt仓库"_s;
        QTest::newRow("assembly, no product")
            << Assembly << Dong << QString() << u"1"_s << false << u"错误提示|请输入组装货品"_s << u"txt品名规格"_s;
        QTest::newRow("disassembly, no product") << Disassembly << Dong << QString() << u"1"_s << false
                                                 << u"错误提示|请输入拆卸货品"_s << u"txt品名规格"_s;
        QTest::newRow("assembly, short of 门板") << Assembly << Dong << u"P"_s << u"11"_s << false
                                                 << u"库存不足|门板在东仓中的库存量不足，不能进行组装操作！"_s
                                                 << QString();
        QTest::newRow("assembly, nothing in 西仓") << Assembly << Xi << u"P"_s << u"1"_s << false
                                                   << u"库存不足|门板在西仓中的库存量不足，不能进行组装操作！"_s
                                                   << QString();
        QTest::newRow("assembly, incomplete line")
            << Assembly << Dong << u"P"_s << u"1"_s << true << u"错误提示|货品数据未输入完整！"_s << QString();
        QTest::newRow("disassembly, short of 组合柜") << Disassembly << Dong << u"P"_s << u"3"_s << false
                                                      << u"库存不足|组合柜在东仓中的库存量不足，不能进行拆卸操作！"_s
                                                      << QString();
        // The product's stock is checked before the lines.
        QTest::newRow("disassembly, short and incomplete")
            << Disassembly << Dong << u"P"_s << u"3"_s << true
            << u"库存不足|组合柜在东仓中的库存量不足，不能进行拆卸操作！"_s << QString();
        QTest::newRow("disassembly, incomplete")
            << Disassembly << Dong << u"P"_s << u"2"_s << true << u"错误提示|货品数据未输入完整！"_s << QString();
    }
    void refusals()
    {
        QFETCH(QString, type);
        QFETCH(QString, warehouse);
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(bool, incomplete);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Bench b;
        AsmWin d(type);
        start(d, b, warehouse, code);
        typeQuantity(d, quantity);
        if (incomplete) {
            d.w.MSF().setText(1, 4, QString());
            d.w.MSF().setText(1, 5, QString());
        }
        d.click(u"CMD保存"_s);
        QCOMPARE(b.r.messages.size(), 1);
        QCOMPARE(last(b.r), message);
        QCOMPARE(b.r.messages.last().icon, MsgIcon::Exclamation);
        if (!focus.isEmpty())
            QCOMPARE(focusName(), focus);
        QVERIFY(d.entering());
        QCOMPARE(d.box(u"txt数量"_s)->text(), quantity);
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        QCOMPARE(rowCount(u"组装货品明细"_s), 0);
        QCOMPARE(current(Dong, u"C1"_s), 20.0);
        QCOMPARE(current(Dong, u"P"_s), 2.0);

        // Negative stock allowed: no stock refusal.
        if (message.startsWith(u"库存不足"_s)) {
            dbprop::set(dbprop::AllowNegativeStock, true);
            b.r.clear();
            d.click(u"CMD保存"_s);
            QCOMPARE(last(b.r), incomplete ? u"错误提示|货品数据未输入完整！"_s : QString());
        }
    }

    // An edited document is taken back first: its own stock counts as
    // available, and saved unchanged it is written again under a new number.
    void editUnchanged_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("second");  // the number it is saved under again
        QTest::newRow("assembly of all 门板, a day later")
            << Assembly << u"10"_s << u"ZZ-2024-03-08-0001"_s;
        QTest::newRow("disassembly of both 组合柜") << Disassembly << u"2"_s << u"CX-2024-03-07-0002"_s;
    }
    void editUnchanged()
    {
        QFETCH(QString, type);
        QFETCH(QString, quantity);
        QFETCH(QString, second);
        Bench b;
        AsmWin d(type);
        start(d, b, Dong, u"P"_s);
        typeQuantity(d, quantity);
        d.click(u"CMD保存"_s);
        const QList<double> after{current(Dong, u"P"_s), current(Dong, u"C1"_s), current(Dong, u"C2"_s)};

        d.click(u"CMD修改"_s);
        QVERIFY(d.entering());
        // A new date draws another number; the stored one still names what is taken back.
        if (d.date()->isEnabled())
            d.date()->setDate(Today.addDays(1));
        d.click(u"CMD保存"_s);
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        QCOMPARE(d.number(), second);
        QCOMPARE(rowCount(u"库存业务"_s), 1);
        QCOMPARE(db::scalar(u"SELECT 单号 FROM 组装货品明细"_s).toString(), second);
        QCOMPARE(db::scalar(u"SELECT count(*) FROM 库存业务货品明细 WHERE trim(单号) = ?"_s, {second}).toInt(), 2);
        QCOMPARE((QList<double>{current(Dong, u"P"_s), current(Dong, u"C1"_s), current(Dong, u"C2"_s)}), after);
        QCOMPARE(product(d).mid(0, 2), (QStringList{u"P"_s, u"组合柜"_s}));
    }

    // ------------------------------------------------------------ printing

    // Printed right after the save: the unrounded cost the save computed.
    void printRightAfterSave()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir pdfs;
        report::setPdfFolder(pdfs.path());
        Session::app().GSname = u"华东五金有限公司"_s;
        Bench b;
        AsmWin d(Assembly);
        start(d, b, Dong, u"P"_s);
        typeQuantity(d, u"3"_s);
        d.typeInto(1, 4, u"1"_s);
        d.typeInto(2, 4, u"0"_s);
        d.click(u"CMD保存"_s);
        QCOMPARE(d.box(u"txt成本价"_s)->text(), u"3.33333333333333"_s);
        d.click(u"CMD打印"_s);
        report::setPdfFolder(QString());
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        const QStringList printed = QDir(pdfs.path()).entryList({u"RP组装拆卸*.pdf"_s});
        QCOMPARE(printed.size(), 1);
        const QString pdf = pdfs.filePath(printed.first());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u"华东五金有限公司组装单"_s), qPrintable(text));
        QVERIFY2(text.contains(u"3.33333333333333"_s), qPrintable(text));
        QVERIFY2(text.contains(u"组合柜"_s) && text.contains(u"ZZ-2024-03-07-0001"_s), qPrintable(text));
        pdfPictures(pdf, u"frm组装单-print"_s, 60);
    }

    // ------------------------------------------------------------ pictures

    void screens_data() { bothKinds(); }
    void screens()
    {
        QFETCH(QString, type);
        Bench b;
        AsmWin d(type);
        const QString form = kinds::byType(type)->form();
        screenshot(&d.w, form + u"-empty"_s);
        start(d, b, Dong, u"P"_s);
        typeQuantity(d, u"2"_s);
        d.box(u"Txt备注"_s)->setText(u"月底装配"_s);
        d.box(u"Txt原始单号"_s)->setText(u"SC-0307"_s);
        screenshot(&d.w, form + u"-adding"_s);
        checkHeader(d);
        d.click(u"CMD保存"_s);
        QVERIFY2(b.r.messages.isEmpty(), qPrintable(last(b.r)));
        screenshot(&d.w, form + u"-browse"_s);
        checkHeader(d);
    }
};

QTEST_MAIN(TestAssemblyWindow)
#include "TestAssemblyWindow.moc"
