// Saving through the document window: goods in and goods out checked in the
// database, refusals shown as the save service words them, edits that
// renumber and move a document, a failure that keeps every entry, and the
// saved document in its place among the others.
#include "TestDocumentSupport.h"

#include <QApplication>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

namespace {

// Reads one column of the stored header row for a document number; the column name is passed
// through db::ident before it goes into the SQL text, while the number is bound as a parameter.
QVariant headerField(const QString& number, const QString& column)
{
    return db::scalar(u"SELECT %1 FROM 库存业务 WHERE 单号 = ?"_s.arg(db::ident(column)), {number});
}

// Renders each stored line as code, cost, quantity, amount, selling price and selling amount, in
// rowid order, so the comparisons check the order of insertion as well. QString::arg(double) uses
// its default 'g' format, so 12.5 prints as "12.5" and 100 as "100": the expected strings carry no
// trailing zeros, unlike the grid's "2.50".
QStringList storedLines(const QString& number)
{
    QStringList lines;
    // The Query is declared in the loop's init part and q.next() is the condition, so the loop has
    // no step and ends when the rows run out.
    for (Query q(u"SELECT 货品编码, 单价, 数量, 金额, 售价, 销售金额 FROM 库存业务货品明细 WHERE 单号 = ? ORDER BY rowid"_s,
                 {number});
         q.next();)
        lines << u"%1 %2 %3 %4 %5 %6"_s.arg(q.text(0)).arg(q.real(1)).arg(q.real(2)).arg(q.real(3)).arg(q.real(4)).arg(
            q.real(5));
    return lines;
}

} // namespace

class TestDocumentSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    // Runs before every test: it resets the signed-in name, so a name set by one test cannot leak
    // into the header fields of the next.
    void init() { Session::app().YHname = Session::adminName(); }

    // The refusals come in the order the save checks them: warehouse first, then supplier, then
    // incomplete lines. Each refusal puts focus on the box at fault and leaves the window in
    // entry.
    void goodsIn()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);

        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"错误提示|请输入仓库"_s);
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt仓库"_s));
        d.w.Txt仓库().setText(East);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"错误提示|请输入供货单位"_s);
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt对方单位"_s));
        d.box(u"Txt对方单位"_s)->insert(u"甲供应商"_s);
        d.box(u"Txt备注"_s)->setText(u"首批"_s);
        d.box(u"Txt原始单号"_s)->setText(u"FP-1"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        // A trailing empty row is added so the save must skip it (see the stored line count below)
        // rather than refuse it.
        d.w.MSF().addRow();
        d.click(u"CMD保存"_s);
        // Both picked lines still lack a quantity, so the save is refused and no header row is
        // written.
        QCOMPARE(last(r), u"错误提示|入库货品数据未输入完整！"_s);
        QVERIFY(d.entering());
        QCOMPARE(rowCount(u"库存业务"_s), 0);

        // Column 3 is the price, column 4 the quantity and column 5 the amount, computed as price
        // × quantity: 12.50 × 4 = 50 and 2.5 × 2 = 5. While entering, the amount is shown
        // unformatted; after the save it is shown with two decimals.
        d.typeInto(1, 4, u"4"_s);
        d.typeInto(2, 3, u"2.5"_s);
        d.typeInto(2, 4, u"2"_s);
        QCOMPARE(d.cell(1, 5), u"50"_s);
        QCOMPARE(d.cell(2, 5), u"5"_s);
        r.clear();
        d.click(u"CMD保存"_s);
        // A successful save shows no message at all, so an empty recorder is the sign of success.
        QVERIFY(r.messages.isEmpty());
        QVERIFY(d.browsing());
        QVERIFY(!d.get(u"Frame1"_s)->isEnabled());
        QVERIFY(d.editor()->isReadOnly());

        // The number joins the CG prefix of this kind, the document's date and a four-digit
        // sequence for that day.
        const QString n = u"CG-2024-03-07-0001"_s;
        QCOMPARE(d.number(), n);
        QCOMPARE(d.lines(), 2);  // the empty row is not stored
        QCOMPARE((QStringList{d.cell(2, 3), d.cell(2, 4), d.cell(2, 5)}), (QStringList{u"2.50"_s, u"2.00"_s, u"5.00"_s}));
        // The header total is the sum of line amounts: 50 + 5 = 55.00.
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"55.00"_s);
        for (const char* b : {"CMD前单", "CMD后单", "CMD修改", "CMD打印"})
            QVERIFY(d.button(QString::fromUtf8(b))->isEnabled());

        QCOMPARE(headerField(n, u"日期"_s).toString(), u"2024-03-07"_s);
        QCOMPARE(headerField(n, u"仓库名称"_s).toString(), East);
        QCOMPARE(headerField(n, u"对方单位"_s).toString(), u"甲供应商"_s);
        QCOMPARE(headerField(n, u"开单人"_s).toString(), u"管理员"_s);
        QCOMPARE(headerField(n, u"业务类型"_s).toString(), u"采购收货"_s);
        QCOMPARE(headerField(n, u"出入库类型"_s).toString(), u"入库"_s);
        QCOMPARE(headerField(n, u"备注"_s).toString(), u"首批"_s);
        QCOMPARE(headerField(n, u"原始单号"_s).toString(), u"FP-1"_s);
        // A purchase stores zero for selling price and selling amount.
        QCOMPARE(storedLines(n), (QStringList{u"G1 12.5 4 50 0 0"_s, u"G2 2.5 2 5 0 0"_s}));
        // East held 10 of G1 and 5 of G2 before the save, as the undo in editMovesTheDocument
        // shows, so the receipt adds 4 and 2.
        QCOMPARE(current(East, u"G1"_s), 14.0);
        QCOMPARE(current(East, u"G2"_s), 7.0);
        QCOMPARE(goodsField(u"G1"_s, u"总库存量"_s), 14.0);
        QVERIFY(qAbs(goodsField(u"G1"_s, u"库存均价"_s) - 130.0 / 14) < 1e-9);  // (10 × 8 + 50) / 14
    }

    // A document of three lines from the keyboard alone: 新增, the warehouse
    // and the partner from their lists (F4), the goods list from the empty
    // code cell (Enter), picks with Enter, the list left with Esc, each
    // quantity typed where the keys are after the pick, Enter on to the next
    // line, the last quantity left with Tab for the issuer box, 保存.
    // Exactly the three lines meant are stored.
    void threeLinesFromTheKeyboard_data()
    {
        // Per row: the document kind, the name of the goods-list window it should open, the
        // partner the first pick yields, and the lines expected in storage.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("goodsList");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("stored");
        // Purchase lines take the goods' purchase price as cost: G1 12.5 × 8 = 100, G2 3 × 3 = 9,
        // G3 0.5 × 1 = 0.5.
        QTest::newRow("purchase receipt")
            << u"采购收货"_s << u"frm所有货品"_s << u"甲供应商"_s
            << QStringList { u"G1 12.5 8 100 0 0"_s, u"G2 3 3 9 0 0"_s, u"G3 0.5 1 0.5 0 0"_s };
        // Sales lines store the average cost beside the selling price: G1 costs 8 and sells at 20,
        // so 8 × 8 = 64 and 20 × 8 = 160; G3 costs 0.4, the average set in the test body.
        QTest::newRow("sales delivery") << u"销售出货"_s << u"frm分仓货品"_s << u"乙客户"_s
                                        << QStringList { u"G1 8 8 64 20 160"_s, u"G2 2 3 6 5 15"_s,
                                               u"G3 0.4 1 0.4 1 1"_s };
    }
    void threeLinesFromTheKeyboard()
    {
        QFETCH(QString, type);
        QFETCH(QString, goodsList);
        QFETCH(QString, partner);
        QFETCH(QStringList, stored);
        TestDb t;
        fixture(t);
        // G3 is given 4 in stock in East, so it appears in the per-warehouse list and a sale of 1
        // passes the stock check. The goods row's average and total are set to match that stock
        // row.
        t.goods(u"G3"_s, u"垫圈"_s, u"片"_s, 0.5, 1);
        t.stock(East, u"G3"_s, 4, 0.4, 4);
        db::exec(u"UPDATE 货品资料 SET 库存均价 = 0.4, 总库存量 = 4 WHERE 货品编码 = 'G3'"_s);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        using masterdata::ui::PickListWindow;
        // One handler per modal list, in the order the lists open. Each is taken from the front
        // when its window appears, so the list must be empty at the end.
        QList<std::function<void(PickListWindow&)>> users {
            [](PickListWindow&) { press(Qt::Key_Return); }, // the first warehouse, 甲仓
            [](PickListWindow& list) {
                press(Qt::Key_Return); // from the name box: the first partner
                QVERIFY(!list.isVisible());
            },
            [](PickListWindow& list) {
                press(Qt::Key_Return); // G1
                // The list stays open, active, on the row Enter picks next.
                QVERIFY(list.isVisible());
                QVERIFY(list.isActiveWindow());
                QVERIFY(list.isAncestorOf(QApplication::focusWidget()));
                QCOMPARE(keysOf(list.model()).value(list.chosenRow()), u"G2"_s);
                press(Qt::Key_Return); // G2
                press(Qt::Key_Escape);
            },
            [](PickListWindow& list) {
                // In the second goods list, two Downs move the choice from G1 to G3 before it is
                // picked.
                press(Qt::Key_Down);
                press(Qt::Key_Down);
                press(Qt::Key_Return); // G3
                QCOMPARE(keysOf(list.model()).value(list.chosenRow()), u"G2"_s);
                press(Qt::Key_Escape);
            },
        };
        // Every modal window is recorded and handed to the next handler; a fifth modal fails the
        // test.
        modals.onModal = [&](QWidget* w) {
            if (users.isEmpty())
                QFAIL("one list too many");
            workIn(w, users.takeFirst());
        };
        DocWin d(type);
        // Current cell as a 1-based line and a 0-based column, the numbering d.cell uses (cell(1,
        // 0) is the first line's code).
        const auto at = [&] { return QPoint(d.grid()->currentRow() + 1, d.grid()->currentColumn()); };

        // Alt+A reaches 新增 through the event loop, so the check waits with QTRY_VERIFY instead of
        // testing at once.
        press(Qt::Key_A, Qt::AltModifier); // 新增
        QTRY_VERIFY(d.entering());
        QCOMPARE(QApplication::focusWidget(), d.date());
        // Return leaves the date for the warehouse box, where F4 opens the warehouse list and the
        // first handler picks the first entry.
        press(Qt::Key_Return);
        press(Qt::Key_F4);
        QCOMPARE(d.box(u"Txt仓库"_s)->text(), East);
        press(Qt::Key_Return);
        press(Qt::Key_F4);
        QCOMPARE(d.box(u"Txt对方单位"_s)->text(), partner);
        press(Qt::Key_Return);
        // Text typed here ends up stored as the header's 备注.
        typeKeys(u"kb"_s);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.grid());

        press(Qt::Key_Return); // the goods list: G1 and G2
        QCOMPARE(d.cell(1, 0), u"G1"_s);
        QCOMPARE(d.cell(2, 0), u"G2"_s);
        QCOMPARE(QApplication::focusWidget(), d.grid());
        QCOMPARE(at(), QPoint(1, 4));
        typeKeys(u"8"_s);
        QVERIFY(d.editor()->isVisible());
        QCOMPARE(d.editor()->text(), u"8"_s);
        // The first Return commits the editor. The second moves down: to the quantity when the
        // next line holds goods, and to the code column on the empty line.
        press(Qt::Key_Return); // committed
        QCOMPARE(QApplication::focusWidget(), d.grid());
        press(Qt::Key_Return);
        QCOMPARE(at(), QPoint(2, 4)); // the next line holds goods: its quantity
        typeKeys(u"3"_s);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(at(), QPoint(3, 0)); // the empty line: the place of the next pick

        press(Qt::Key_Return); // the goods list again: G3
        QCOMPARE(d.cell(3, 0), u"G3"_s);
        QCOMPARE(at(), QPoint(3, 4));
        typeKeys(u"1"_s);
        // Tab commits the editor and leaves the grid, but the grid's current cell stays where it
        // was.
        press(Qt::Key_Tab); // committed, and on out of the grid
        QVERIFY(!d.editor()->isVisible());
        QCOMPARE(QApplication::focusWidget(), d.box(u"TXT开单人"_s));
        QCOMPARE(at(), QPoint(3, 4));
        // Three lines of goods plus the trailing empty one, which the save does not store.
        QCOMPARE(d.lines(), 4);

        press(Qt::Key_S, Qt::AltModifier); // 保存
        QTRY_VERIFY(d.browsing());
        QVERIFY(r.messages.isEmpty());
        QVERIFY(users.isEmpty());
        // The goods list opened twice, once for each Return on an empty code cell.
        QCOMPARE(modals.names(), (QStringList { u"frm仓库列表"_s, u"frm来往单位列表"_s, goodsList, goodsList }));
        QCOMPARE(storedLines(d.number()), stored);
        QCOMPARE(headerField(d.number(), u"对方单位"_s).toString(), partner);
        QCOMPARE(headerField(d.number(), u"备注"_s).toString(), u"kb"_s);
    }

    // For a sale the missing partner is worded as the receiving unit, not the supplier. East holds
    // 10 of G1, so asking for 11 is refused, and asking for exactly 10 is accepted and empties the
    // stock.
    void goodsOutRefusedThenAccepted()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"销售出货"_s);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(East);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"错误提示|请输入收货单位"_s);
        d.w.Txt对方单位()->setText(u"乙客户"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"20"_s);
        d.typeInto(1, 4, u"11"_s);
        r.clear();
        d.click(u"CMD保存"_s);
        // The title is the stock refusal, and the text names the goods and the warehouse.
        QCOMPARE(last(r), u"库存不足|螺丝在甲仓中的库存量不足，不能进行出库操作！"_s);
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(d.entering());
        QCOMPARE(d.cell(1, 4), u"11"_s);
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        QCOMPARE(current(East, u"G1"_s), 10.0);

        d.typeInto(1, 4, u"10"_s);
        r.clear();
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        const QString n = u"XS-2024-03-07-0001"_s;
        QCOMPARE(d.number(), n);
        QCOMPARE(headerField(n, u"出入库类型"_s).toString(), u"出库"_s);
        // The cost beside the selling price and amount.
        QCOMPARE(storedLines(n), QStringList{u"G1 8 10 80 20 200"_s});
        QCOMPARE((QStringList{d.cell(1, 3), d.cell(1, 5)}), (QStringList{u"20.00"_s, u"200.00"_s}));
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"200.00"_s);
        QCOMPARE(current(East, u"G1"_s), 0.0);
        QCOMPARE(goodsField(u"G1"_s, u"总库存量"_s), 0.0);
    }

    // For 产品入库 the partner is the production department chosen in the combo box. With none chosen,
    // the save is refused and focus goes to the combo.
    void departmentKind()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"产品入库"_s);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(West);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"错误提示|请输入生产部门名称！"_s);
        QCOMPARE(QApplication::focusWidget(), d.get(u"Cmb部门"_s));
        d.get<QComboBox>(u"Cmb部门"_s)->setCurrentIndex(0);
        d.pick(1, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.typeInto(1, 4, u"6"_s);
        r.clear();
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        // The department at index 0 is stored as the partner. West held no G2 before, so the 6
        // received is its whole stock.
        QCOMPARE(headerField(u"DY-2024-03-07-0001"_s, u"对方单位"_s).toString(), u"一车间"_s);
        QCOMPARE(current(West, u"G2"_s), 6.0);
        QCOMPARE(d.get<QComboBox>(u"Cmb部门"_s)->currentText(), u"一车间"_s);
    }

    // 保存 pressed with a quantity still in the cell editor: it is saved.
    void saveWithTheEditorOpen()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"借货入库"_s);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(East);
        d.w.Txt对方单位()->setText(u"甲供应商"_s);
        d.pick(1, u"G2"_s, u"螺母"_s, u"只"_s, u"2.00"_s);
        d.clickCell(1, 4);
        d.type(u"3"_s);
        QVERIFY(d.editor()->isVisible());
        // The pending "3" is committed before the lines are read: 2 × 3 = 6, and East's G2 goes
        // from 5 to 8.
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        QVERIFY(d.browsing());
        QCOMPARE(storedLines(u"JY-2024-03-07-0001"_s), QStringList{u"G2 2 3 6 0 0"_s});
        QCOMPARE(current(East, u"G2"_s), 8.0);
    }

    // The edit moves the document to another day and warehouse and drops a
    // line: it is stored under a new number, and the old warehouse and the
    // dropped goods are as if the old version had never been saved.
    void editMovesTheDocument()
    {
        // After the first save East holds 14 of G1 and 7 of G2.
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(East);
        d.w.Txt对方单位()->setText(u"甲供应商"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.typeInto(1, 4, u"4"_s);
        d.typeInto(2, 4, u"2"_s);
        d.click(u"CMD保存"_s);
        QCOMPARE(current(East, u"G1"_s), 14.0);
        QCOMPARE(current(East, u"G2"_s), 7.0);

        d.click(u"CMD修改"_s);
        d.date()->setDate(QDate(2024, 3, 8));
        // Changing the date renumbers the document at once, with the first sequence number of the
        // new day.
        QCOMPARE(d.number(), u"CG-2024-03-08-0001"_s);
        d.w.Txt仓库().setText(West);
        d.w.MSF().removeRow(2);
        d.typeInto(1, 4, u"5"_s);
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        const QString n = u"CG-2024-03-08-0001"_s;
        QCOMPARE(d.number(), n);
        // The old header is gone: one header and one line remain, both under the new number.
        QCOMPARE(rowCount(u"库存业务"_s), 1);
        QCOMPARE(headerField(n, u"仓库名称"_s).toString(), West);
        QCOMPARE(storedLines(n), QStringList{u"G1 12.5 5 62.5 0 0"_s});
        QCOMPARE(rowCount(u"库存业务货品明细"_s), 1);
        // East is back to 10 and 5, as before the first save, and West has the 5 of G1 received by
        // the edit.
        QCOMPARE(current(East, u"G1"_s), 10.0);
        QCOMPARE(current(East, u"G2"_s), 5.0);
        QCOMPARE(current(West, u"G1"_s), 5.0);
        QCOMPARE(goodsField(u"G2"_s, u"总库存量"_s), 5.0);
        // G2's average falls back to 2.0, its value before the first save took in 2 at 3.00.
        QCOMPARE(goodsField(u"G2"_s, u"库存均价"_s), 2.0);
        // The total stock of G1 is East 10 plus West 5.
        QCOMPARE(goodsField(u"G1"_s, u"总库存量"_s), 15.0);
    }

    // A save that fails keeps the window as it was; the next one goes through.
    void failureKeepsTheEntries()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"借货出库"_s);
        d.click(u"CMD新增"_s);
        d.w.Txt仓库().setText(East);
        d.w.Txt对方单位()->setText(u"乙客户"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"8"_s);
        d.typeInto(1, 4, u"3"_s);
        const QString shown = d.number();
        // The hook throws on any statement that inserts a line row, so the save fails partway
        // through. It is cleared right after the click so that the retry goes through.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.startsWith(u"INSERT INTO 库存业务货品明细"_s))
                throw DbError(u"database or disk is full"_s);
        });
        d.click(u"CMD保存"_s);
        Database::instance().setStatementHook({});
        // The database error's text is shown unchanged under the error title.
        QCOMPARE(last(r), u"错误提示|database or disk is full"_s);
        QVERIFY(d.entering());
        QCOMPARE(d.number(), shown);
        QCOMPARE(d.box(u"Txt仓库"_s)->text(), East);
        QCOMPARE(d.cell(1, 4), u"3"_s);
        // Nothing of the failed document remains in the header table, and stock is untouched.
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        QCOMPARE(current(East, u"G1"_s), 10.0);
        r.clear();
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        // The retry takes 3 from East's 10.
        QCOMPARE(current(East, u"G1"_s), 7.0);
    }

    // A saved document takes its place among the others: paging reaches it.
    void pagingToTheSavedDocument()
    {
        TestDb t;
        fixture(t);
        // Three purchase documents on two days, to lie either side of the one saved below.
        for (const char* n : {"CG-2024-03-05-0001", "CG-2024-03-05-0002", "CG-2024-03-06-0001"}) {
            const QString number = QString::fromUtf8(n);
            // number.mid(3, 10) skips the three characters "CG-" and takes the ten-character date,
            // for example "2024-03-05".
            t.document(number, QDate::fromString(number.mid(3, 10), u"yyyy-MM-dd"_s), East, u"采购收货"_s, u"入库"_s,
                       u"甲供应商"_s, {});
        }
        t.document(u"TL-2024-03-01-0001"_s, QDate(2024, 3, 1), East, u"领用退回"_s, u"入库"_s, u"一车间"_s, {});
        MessageRecorder r;
        {
            // A new purchase dated 2024-03-05 takes sequence 0003, after the 0001 and 0002 already
            // stored for that day. Paging then places it between 03-05-0002 and 03-06-0001.
            DocWin d(u"采购收货"_s);
            d.click(u"CMD新增"_s);
            d.date()->setDate(QDate(2024, 3, 5));
            d.w.Txt仓库().setText(East);
            d.w.Txt对方单位()->setText(u"甲供应商"_s);
            d.click(u"CMD保存"_s);
            QCOMPARE(d.number(), u"CG-2024-03-05-0003"_s);
            d.click(u"CMD后单"_s);
            QCOMPARE(d.number(), u"CG-2024-03-06-0001"_s);
            d.click(u"CMD前单"_s);
            QCOMPARE(d.number(), u"CG-2024-03-05-0003"_s);
            d.click(u"CMD前单"_s);
            QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
        }
        {
            // Kinds without an order keep the stored order: the new one comes last.
            DocWin d(u"领用退回"_s);
            d.click(u"CMD新增"_s);
            d.w.Txt仓库().setText(East);
            // The department is given as edit text rather than by index.
            d.get<QComboBox>(u"Cmb部门"_s)->setEditText(u"一车间"_s);
            d.click(u"CMD保存"_s);
            // The document keeps the test day, 2024-03-07, so it is stored after the 03-01
            // document.
            QCOMPARE(d.number(), u"TL-2024-03-07-0001"_s);
            d.click(u"CMD后单"_s);
            QCOMPARE(d.number(), u"TL-2024-03-07-0001"_s);
            // On the last document, 后单 leaves the number unchanged and the button is disabled.
            QVERIFY(!d.button(u"CMD后单"_s)->isEnabled());
            d.click(u"CMD前单"_s);
            QCOMPARE(d.number(), u"TL-2024-03-01-0001"_s);
        }
        // Neither window raised a message during any save or page step.
        QVERIFY(r.messages.isEmpty());
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestDocumentSave)
#include "TestDocumentSave.moc"
