// The stock count window: its signed differences under "盈亏数量", its
// refusal of a count that would leave a warehouse negative, and its saves.
#include "TestDocumentSupport.h"

#include "core/Schema.h"

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

namespace {

// The refusal, in the "title|text" form last() returns, shown when a count would take stock below
// zero.
const QString Short = u"库存不足|此次盘点操作导致库存为负，盘点操作未能完成！"_s;

QString heading(DocWin& d)
{
    // Row 0 of the line grid holds the headings, and column 4 is the column typeInto writes the
    // difference into.
    return d.w.MSF().text(0, 4);
}

// A new count of `difference` of G1 in 甲仓, saved.
void count(DocWin& d, const QString& difference)
{
    d.click(u"CMD新增"_s);
    d.w.Txt仓库().setText(East);
    d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"8.00"_s);
    d.typeInto(1, 4, difference);
    d.click(u"CMD保存"_s);
}

} // namespace

class TestCountWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    // Every test runs as the administrator, so no right check stands in the way of 新增, 修改 or 保存.
    void init() { Session::app().YHname = Session::adminName(); }

    void differencesAreSigned()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"库存盘点"_s);
        QCOMPARE(d.w.windowTitle(), u"库存货品盘点单"_s);
        QCOMPARE(heading(d), u"盈亏数量"_s);  // with no document
        QVERIFY(!d.get(u"Txt对方单位"_s) && !d.get(u"Cmb部门"_s) && !d.get(u"Txt仓库2"_s));
        QCOMPARE(d.button(u"Command2"_s)->text(), u"退出&X"_s);
        d.click(u"CMD新增"_s);
        QCOMPARE(heading(d), u"盈亏数量"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"8.00"_s);
        d.clickCell(1, 3);
        QVERIFY(!d.editor()->isVisible());  // the price stays as the list wrote it
        d.typeInto(1, 4, u"-2.5"_s);
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(d.cell(1, 4), u"-2.5"_s);
        // The amount is the difference times the price: -2.5 × 8.00 = -20.
        QCOMPARE(d.cell(1, 5), u"-20"_s);
        d.typeInto(1, 4, u"abc"_s);
        QCOMPARE(last(r), u"输入错误|请输入正确的数值！"_s);
        QVERIFY(d.editor()->isVisible());
        // Emptying the editor and pressing Enter is accepted and turns the text into 0, not a
        // refusal.
        d.type(QString());
        d.enter(d.editor());
        QCOMPARE(d.editor()->text(), u"0"_s);
        d.click(u"CMD取消"_s);
        QCOMPARE(heading(d), u"盈亏数量"_s);

        r.clear();
        d.click(u"CMD保存"_s);  // hidden in browse: nothing happens
        d.click(u"CMD新增"_s);
        d.click(u"CMD保存"_s);
        // 新增 with no warehouse filled in is refused on 保存 before any line is checked.
        QCOMPARE(last(r), u"错误提示|请输入仓库"_s);
    }

    void countBelowZeroIsRefused()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"库存盘点"_s);
        // A difference of -10 later leaves G1 at 0, so the fixture holds 10 in 甲仓, and -11 would
        // leave -1.
        count(d, u"-11"_s);
        QCOMPARE(last(r), Short);
        // The refused count stays in entry and writes no row, so the user can correct the line.
        QVERIFY(d.entering());
        QCOMPARE(rowCount(u"库存业务"_s), 0);

        r.clear();
        d.typeInto(1, 4, u"-10"_s);
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        const QString n = u"PD-2024-03-07-0001"_s;
        QCOMPARE(d.number(), n);
        QCOMPARE(heading(d), u"盈亏数量"_s);
        QCOMPARE(d.cell(1, 4), u"-10.00"_s);
        // -10 × 8.00 = -80.00, the total amount of the saved count.
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"-80.00"_s);
        QCOMPARE(current(East, u"G1"_s), 0.0);
        QVERIFY(db::scalar(u"SELECT 对方单位 FROM 库存业务 WHERE 单号 = ?"_s, {n}).isNull());
        // Even a negative difference is stored under 入库, with no 对方单位.
        QCOMPARE(db::scalar(u"SELECT 出入库类型 FROM 库存业务 WHERE 单号 = ?"_s, {n}).toString(), u"入库"_s);
        // The average cost is left as it was.
        QCOMPARE(goodsField(u"G1"_s, u"库存均价"_s), 8.0);

        d.click(u"CMD前单"_s);
        QCOMPARE(heading(d), u"盈亏数量"_s);
    }

    void negativeStockAllowed()
    {
        TestDb t;
        fixture(t);
        // With 允许负库存 on, the same -11 count saves without a message and leaves -1.
        dbprop::set(u"允许负库存"_s, true);
        MessageRecorder r;
        DocWin d(u"库存盘点"_s);
        count(d, u"-11"_s);
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(current(East, u"G1"_s), -1.0);
    }

    // A stored +4 counts as available again when the count is edited.
    void editedCount()
    {
        TestDb t;
        fixture(t);
        // Sets G1's stock in 甲仓 to 6, so the +4 count brings it to 10.
        db::exec(u"UPDATE 分仓期初 SET 期初库存 = 6, 当前库存量 = 6 WHERE 仓库名称 = ? AND 货品编码 = 'G1'"_s, {East});
        MessageRecorder r;
        DocWin d(u"库存盘点"_s);
        count(d, u"4"_s);
        QCOMPARE(current(East, u"G1"_s), 10.0);
        d.click(u"CMD修改"_s);
        // On edit the stored +4 is taken back first: 6 - 7 = -1 is refused, while 6 - 6 = 0 saves.
        d.typeInto(1, 4, u"-7"_s);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), Short);
        r.clear();
        d.typeInto(1, 4, u"-6"_s);
        d.click(u"CMD保存"_s);
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(current(East, u"G1"_s), 0.0);
        // The edit replaces the stored count rather than adding a second document.
        QCOMPARE(rowCount(u"库存业务"_s), 1);
    }
};

QTEST_MAIN(TestCountWindow)
#include "TestCountWindow.moc"
