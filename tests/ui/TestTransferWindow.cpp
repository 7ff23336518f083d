// The warehouse transfer window: its destination box, the checks of the two
// warehouses, the source's stock check, and both sides of a save and an edit.
#include "TestDocumentSupport.h"

#include <QApplication>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

namespace {

// A third warehouse, used as the new destination in the edit test.
const QString Third = u"丙仓"_s;

void moveOf(DocWin& d, const QString& from, const QString& to, const QString& quantity)
{
    // The destination box is read-only for the user, so both warehouses are set directly on the
    // controls.
    d.w.Txt仓库().setText(from);
    d.w.Txt仓库2()->setText(to);
    d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"8"_s);
    // The quantity is typed into column 4 of the first line.
    d.typeInto(1, 4, quantity);
}

} // namespace

class TestTransferWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    void init() { Session::app().YHname = Session::adminName(); }

    void checksAndSave()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"仓库调拨"_s);
        QCOMPARE(d.w.windowTitle(), u"仓库调拨单"_s);
        // The destination can only be set by the window itself, not typed into, and a transfer has
        // no counterparty box.
        QLineEdit* destination = d.box(u"Txt仓库2"_s);
        QVERIFY(destination && destination->isReadOnly());
        QVERIFY(!d.w.Txt对方单位());
        QCOMPARE(d.button(u"Command5"_s)->text(), u"退出&X"_s);
        d.click(u"CMD新增"_s);
        QVERIFY(d.box(u"Txt仓库"_s)->text().isEmpty() && destination->text().isEmpty());

        d.click(u"CMD保存"_s);
        // The checks come in order: source missing, then destination missing, which also moves
        // focus to the destination, then the same warehouse on both sides.
        QCOMPARE(last(r), u"错误提示|请输入调出仓库"_s);
        d.w.Txt仓库().setText(East);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"错误提示|请输入调入仓库"_s);
        QCOMPARE(QApplication::focusWidget(), destination);
        d.w.Txt仓库2()->setText(East);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"提示|调出仓与调入仓不能是同一仓库！"_s);

        moveOf(d, East, West, u"-1"_s);
        // A negative quantity is rejected as it is typed. The line then gets 11, more than the
        // source holds.
        QCOMPARE(last(r), u"输入错误|不能输入负值！"_s);
        d.type(u"11"_s);
        d.enter(d.editor());
        r.clear();
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"库存不足|螺丝在甲仓中的库存量不足，导致库存为负，调拨操作未能完成！"_s);
        // A failed stock check stores no document at all.
        QCOMPARE(rowCount(u"库存业务"_s), 0);

        r.clear();
        d.typeInto(1, 4, u"10"_s);
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        const QString n = u"JB-2024-03-07-0001"_s;
        QCOMPARE(d.number(), n);
        QCOMPARE(destination->text(), West);
        // The saved document stores the source as its warehouse, the destination as the
        // counterparty, and 出库 as its type.
        Query h(u"SELECT 仓库名称, 对方单位, 出入库类型 FROM 库存业务 WHERE 单号 = ?"_s, {n});
        QVERIFY(h.next());
        QCOMPARE((QStringList{h.text(0), h.text(1), h.text(2)}), (QStringList{East, West, u"出库"_s}));
        QCOMPARE(current(East, u"G1"_s), 0.0);
        QCOMPARE(current(West, u"G1"_s), 10.0);
        // The whole 10 moves from East to West, so the goods' total stock is unchanged at 10.
        QCOMPARE(goodsField(u"G1"_s, u"总库存量"_s), 10.0);
    }

    // A stored move of 4 from 甲仓 to 乙仓, edited to move 10 into 丙仓.
    void editedTransfer()
    {
        TestDb t;
        fixture(t);
        t.warehouse(Third);
        t.stock(Third, u"G1"_s, 0, 0, 0);
        // The source starts with 6. The saved move of 4 leaves 2 there and puts 4 into 乙仓.
        db::exec(u"UPDATE 分仓期初 SET 期初库存 = 6, 当前库存量 = 6 WHERE 仓库名称 = ? AND 货品编码 = 'G1'"_s, {East});
        MessageRecorder r;
        DocWin d(u"仓库调拨"_s);
        d.click(u"CMD新增"_s);
        moveOf(d, East, West, u"4"_s);
        d.click(u"CMD保存"_s);
        QCOMPARE(current(East, u"G1"_s), 2.0);
        QCOMPARE(current(West, u"G1"_s), 4.0);

        d.click(u"CMD修改"_s);
        d.w.Txt仓库2()->setText(Third);
        d.typeInto(1, 4, u"11"_s);
        d.click(u"CMD保存"_s);
        // The edit first puts the stored 4 back, giving 2 + 4 = 6 in the source, so 11 is too
        // many.
        QCOMPARE(last(r), u"库存不足|螺丝在甲仓中的库存量不足，导致库存为负，调拨操作未能完成！"_s);
        r.clear();
        d.typeInto(1, 4, u"6"_s);
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        // Moving 6 into 丙仓 empties the source, takes the earlier 4 back out of 乙仓, and leaves 6 in
        // 丙仓.
        QCOMPARE(current(East, u"G1"_s), 0.0);
        QCOMPARE(current(West, u"G1"_s), 0.0);
        QCOMPARE(current(Third, u"G1"_s), 6.0);
        QCOMPARE(d.box(u"Txt仓库2"_s)->text(), Third);
    }
};

QTEST_MAIN(TestTransferWindow)
#include "TestTransferWindow.moc"
