// Bad input and a busy file as the windows meet them: text boxes that stop
// at their columns' size, a large amount typed into a document's grid, and
// saves that wait for another program writing to the file (with the wait
// cursor) or give up in Chinese keeping every entry.
#include "TestDocumentSupport.h"

#include "core/ui/WindowRegistry.h"
#include "maint/ui/UsersWindow.h"
#include "masterdata/ui/GoodsEditor.h"
#include "support/WriteLockHolder.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QTimer>

#include <memory>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;

namespace {

const QString TooLarge = u"超出允许的范围（最大为9999999999999.99）！"_s;

QLineEdit* textOf(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

// A purchase receipt being added with one line of G1 at 12.50 in 甲仓.
void startReceipt(DocWin& d)
{
    d.click(u"CMD新增"_s);
    d.w.Txt仓库().setText(East);
    d.box(u"Txt对方单位"_s)->insert(u"甲供应商"_s);
    d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
}

} // namespace

class TestBadInputWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUp();
        registerAllWindows();
    }
    void init() { Session::app().YHname = Session::adminName(); }
    void cleanup()
    {
        Database::instance().setBusyWait(Database::DefaultBusyWaitMs);
        Database::instance().setBusyWaitHook(ui::showBusyWait);
    }

    // Every text box takes what its column holds and no more, typed or pasted.
    void textBoxesStopAtTheirColumns_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("size");
        QTest::newRow("备注") << "frm采购收货" << "Txt备注" << 255;
        QTest::newRow("原始单号") << "frm采购收货" << "Txt原始单号" << 50;
        QTest::newRow("对方单位") << "frm采购收货" << "Txt对方单位" << 100;
        QTest::newRow("经办人") << "frm采购收货" << "TXT开单人" << 50;
        QTest::newRow("部门") << "frm领料单" << "Cmb部门" << 50;
        QTest::newRow("assembly 备注") << "frm组装单" << "Txt备注" << 255;
        QTest::newRow("transfer 原始单号") << "frm调拨单" << "Txt原始单号" << 50;
        QTest::newRow("count 经办人") << "frm盘点" << "TXT开单人" << 50;
        QTest::newRow("warehouse name") << "frm仓库资料" << "Text1" << 50;
        QTest::newRow("warehouse location") << "frm仓库资料" << "Text2" << 100;
        QTest::newRow("category") << "frm货品类别" << "Text1" << 50;
        QTest::newRow("unit") << "frm计量单位" << "Text1" << 50;
        QTest::newRow("department") << "frm部门资料" << "Text1" << 50;
        QTest::newRow("goods code") << "frm货品编辑" << "Text1_0" << 50;
        QTest::newRow("goods barcode") << "frm货品编辑" << "Text1_1" << 50;
        QTest::newRow("goods name") << "frm货品编辑" << "Text1_2" << 100;
        QTest::newRow("goods category") << "frm货品编辑" << "Combo1_0" << 50;
        QTest::newRow("goods unit") << "frm货品编辑" << "Combo1_1" << 50;
        QTest::newRow("goods warehouse") << "frm货品编辑" << "Cmb默认仓库" << 50;
        QTest::newRow("partner name") << "frm来往单位" << "Txt名称" << 100;
        QTest::newRow("partner category") << "frm来往单位" << "Cmb类别" << 10;
        QTest::newRow("partner address") << "frm来往单位" << "Text9" << 200;
        QTest::newRow("partner mobile") << "frm来往单位" << "Text7" << 50;
        QTest::newRow("partner postcode") << "frm来往单位" << "Text10" << 20;
        QTest::newRow("company") << "frm公司名称" << "Text1" << 255;
        QTest::newRow("user name") << "frm用户" << "Text1" << 50;
    }
    void textBoxesStopAtTheirColumns()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, size);
        TestDb t;
        fixture(t);
        // The goods editor and the maintenance tool's users are not opened by
        // a command of the main program.
        std::unique_ptr<QWidget> w(
            window == u"frm货品编辑"_s ? new masterdata::ui::GoodsEditor(masterdata::ui::GoodsEditor::Mode::Add, {})
            : window == u"frm用户"_s  ? new maint::ui::UsersWindow(nullptr)
                                      : ui::WindowRegistry::instance().create(window, nullptr, true));
        QLineEdit* box = textOf(w->findChild<QWidget*>(control));
        QVERIFY(box);
        QCOMPARE(box->maxLength(), size);
        box->clear();
        box->insert(QString(size + 5, QChar(u'字')));
        QCOMPARE(box->text().size(), size);
    }

    // 8 000 000 000 000 × 12.50 is refused where it is typed, naming the
    // row; the cell keeps what it held and nothing becomes 0.
    void largeAmountTypedIntoTheGrid()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        startReceipt(d);
        d.w.MSF().addRow();
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);

        d.typeInto(2, 4, u"8000000000000"_s);
        QCOMPARE(last(r), u"输入错误|第2行的金额"_s + TooLarge);
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(d.editor()->isVisible());
        QCOMPARE(QApplication::focusWidget(), d.editor());
        QCOMPARE(d.editor()->text(), u"8000000000000"_s);
        QCOMPARE(d.editor()->selectedText(), u"8000000000000"_s);
        QCOMPARE(d.cell(2, 4), QString());
        QCOMPARE(d.cell(2, 5), QString());
        screenshot(&d.w, u"large-amount-refused"_s);
        // A click elsewhere is refused the same way.
        r.clear();
        d.clickCell(1, 4);
        QCOMPARE(last(r), u"输入错误|第2行的金额"_s + TooLarge);
        QCOMPARE(QApplication::focusWidget(), d.editor());
        d.type(u"2"_s);
        d.enter(d.editor());
        QCOMPARE(d.cell(2, 5), u"6"_s);

        // A price past the limit, and a quantity that takes the amount past it.
        r.clear();
        d.typeInto(1, 3, u"1e13"_s);
        QCOMPARE(last(r), u"输入错误|第1行的单价"_s + TooLarge);
        QCOMPARE(d.cell(1, 3), u"12.50"_s);
        d.type(u"9999999999999.99"_s);
        d.enter(d.editor());
        QCOMPARE(d.cell(1, 3), u"9999999999999.99"_s);
        d.typeInto(1, 4, u"1.5"_s);
        QCOMPARE(last(r), u"输入错误|第1行的金额"_s + TooLarge);
        d.type(u"1"_s);
        d.enter(d.editor());
        QCOMPARE(d.cell(1, 5), u"9999999999999.99"_s);

        // At the limit the line is stored to the cent; one more line takes the
        // total past it, and the save refuses it with nothing written.
        r.clear();
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"输入错误|单据的合计金额"_s + TooLarge);
        QVERIFY(d.entering());
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        d.clickCell(2, 0);
        d.click(u"Command3"_s);  // 删行: the current row, the second
        r.clear();
        d.click(u"CMD保存"_s);
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        QVERIFY(d.browsing());
        QCOMPARE(db::scalar(u"SELECT printf('%.2f', 金额) FROM 库存业务货品明细"_s).toString(), u"9999999999999.99"_s);
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"9999999999999.99"_s);
    }

    // The minus "−" (U+2212) that text pasted from other programs carries,
    // typed or pasted into a purchase receipt's 数量 and left by Enter, by a
    // click or by 保存 itself: refused as "-5" is, and 保存 (after the refusal
    // too) stores nothing and leaves the stock as it was.
    void typographicMinusInTheQuantity_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("leaving"); // "Enter", "click" or "保存"
        for (const bool pasted : { false, true })
            for (const QString& leaving : { u"Enter"_s, u"click"_s, u"保存"_s })
                QTest::newRow(qPrintable((pasted ? u"pasted, "_s : u"typed, "_s) + leaving)) << pasted << leaving;
    }
    void typographicMinusInTheQuantity()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, leaving);
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        startReceipt(d);
        const QString minusFive = u"\u22125"_s;
        d.clickCell(1, 4);
        QVERIFY(d.editor()->isVisible());
        if (pasted) {
            QGuiApplication::clipboard()->setText(minusFive);
            d.editor()->selectAll();
            QTest::keyClick(d.editor(), Qt::Key_V, Qt::ControlModifier);
        } else {
            d.type(minusFive);
        }
        QCOMPARE(d.editor()->text(), minusFive);
        const QString refused = u"输入错误|不能输入负值！"_s;
        if (leaving != u"保存"_s) {
            if (leaving == u"Enter"_s)
                d.enter(d.editor());
            else
                d.clickOn(d.box(u"Txt备注"_s));
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(last(r), refused);
            QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
            QCOMPARE(QApplication::focusWidget(), d.editor());
            QCOMPARE(d.editor()->text(), minusFive);
            r.clear();
        }
        d.click(u"CMD保存"_s);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(last(r), refused);
        QVERIFY(d.entering());
        QCOMPARE(d.cell(1, 4), QString());
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        QCOMPARE(rowCount(u"库存业务货品明细"_s), 0);
        QCOMPARE(current(East, u"G1"_s), 10.0);
        QCOMPARE(goodsField(u"G1"_s, u"总库存量"_s), 10.0);
        if (pasted && leaving == u"click"_s)
            screenshot(&d.w, u"typographic-minus-refused"_s);
    }

    // An amount past the limit that reached the grid another way is refused
    // by the save, which names the row and writes nothing.
    void saveRefusesWhatTheGridHolds()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        startReceipt(d);
        d.w.MSF().setText(1, 4, u"8000000000000"_s);
        d.w.MSF().setText(1, 5, u"100000000000000"_s);
        d.click(u"CMD保存"_s);
        QCOMPARE(last(r), u"输入错误|第1行的金额"_s + TooLarge);
        QVERIFY(d.entering());
        QCOMPARE(d.cell(1, 5), u"100000000000000"_s);
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        QCOMPARE(rowCount(u"库存业务货品明细"_s), 0);
    }

    // Another program writes for a second and a half: the save waits with the
    // wait cursor and goes through.
    void busySaveWaitsWithTheWaitCursor()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        QList<Qt::CursorShape> shown;
        Database::instance().setBusyWaitHook([&](bool waiting) {
            ui::showBusyWait(waiting);
            shown << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
        });
        DocWin d(u"采购收货"_s);
        startReceipt(d);
        d.typeInto(1, 4, u"2"_s);
        {
            WriteLockHolder other(t.path(), 1500);
            d.click(u"CMD保存"_s);
        }
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        QVERIFY(d.browsing());
        QCOMPARE(shown, (QList<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor}));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(rowCount(u"库存业务"_s), 1);
    }

    // Past the wait the save gives up in Chinese; every entry stays, and the
    // next 保存 goes through.
    void busySaveGivesUpKeepingTheEntries()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        Database::instance().setBusyWait(300);
        DocWin d(u"采购收货"_s);
        startReceipt(d);
        d.box(u"Txt备注"_s)->setText(u"首批"_s);
        d.typeInto(1, 4, u"2"_s);
        {
            WriteLockHolder other(t.path(), 1500);
            d.click(u"CMD保存"_s);
        }
        QCOMPARE(last(r), u"错误提示|"_s + Database::instance().busyText());
        QVERIFY(last(r).contains(u"其他程序正在写入数据库"_s));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(d.entering());
        QCOMPARE(d.box(u"Txt备注"_s)->text(), u"首批"_s);
        QCOMPARE(d.cell(1, 4), u"2"_s);
        QCOMPARE(rowCount(u"库存业务"_s), 0);
        r.clear();
        d.click(u"CMD保存"_s);
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        QCOMPARE(rowCount(u"库存业务货品明细"_s), 1);
    }

    // The simple lists tell a busy file from a duplicate name.
    void simpleListTellsBusyFromDuplicate()
    {
        TestDb t;
        fixture(t);
        t.warehouse(u"WH"_s);
        MessageRecorder r;
        std::unique_ptr<QWidget> w(ui::WindowRegistry::instance().create(u"frm仓库资料"_s, nullptr, true));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* key = w->findChild<QLineEdit*>(u"Text1"_s);
        QTest::mouseClick(w->findChild<QPushButton*>(u"CmdAdd"_s), Qt::LeftButton);
        key->setText(u"新仓"_s);
        Database::instance().setBusyWait(300);
        {
            WriteLockHolder other(t.path(), 1000);
            QTest::mouseClick(w->findChild<QPushButton*>(u"Command5"_s), Qt::LeftButton);
        }
        QCOMPARE(last(r), u"消息|"_s + Database::instance().busyText());
        key->setText(u"wh"_s);
        QTest::mouseClick(w->findChild<QPushButton*>(u"Command5"_s), Qt::LeftButton);
        QCOMPARE(last(r), u"消息|仓库名称不能重复！"_s);
        QCOMPARE(rowCount(u"仓库资料"_s), 3);
        key->setText(u"新仓"_s);
        QTest::mouseClick(w->findChild<QPushButton*>(u"Command5"_s), Qt::LeftButton);
        QCOMPARE(rowCount(u"仓库资料"_s), 4);
    }

    // The messages as the program's message boxes show them, for a look at
    // their wording and layout (pictures with VRMX_SCREENSHOT_DIR).
    void messagesAsShown()
    {
        TestDb t;
        const Refusal messages[] = {
            {u"第2行的金额"_s + TooLarge, u"输入错误"_s, MsgIcon::Exclamation, {}},
            {Database::instance().busyText(), u"错误提示"_s, MsgIcon::Exclamation, {}},
            {u"“/home/user/仓库管理.mdb”不是本系统的数据库文件。"_s, {}, MsgIcon::Information, {}},
        };
        int n = 0;
        for (const Refusal& m : messages) {
            const QString name = u"message-%1"_s.arg(++n);
            bool seen = false;
            QTimer::singleShot(100, [&] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                screenshot(box, name);
                QVERIFY(box->width() < 1000);  // a long sentence wraps
                seen = true;
                box->close();
            });
            ui::show(m);
            QVERIFY(seen);
        }
    }

    // The goods editor's price boxes refuse what the file cannot hold.
    void goodsPriceBeyondTheLimit()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        ShownWindow<masterdata::ui::GoodsEditor> e(masterdata::ui::GoodsEditor::Mode::Add, QString());
        auto* purchase = e.get<QLineEdit>("Text1_4");
        purchase->setFocus();
        purchase->setText(u"10000000000000"_s);
        QTest::keyClick(purchase, Qt::Key_Return);
        QCOMPARE(last(r), u"输入错误|入库价"_s + TooLarge);
        QCOMPARE(QApplication::focusWidget(), purchase);
        r.clear();
        purchase->setText(u"9999999999999.99"_s);
        QTest::keyClick(purchase, Qt::Key_Return);
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
    }
};

QTEST_MAIN(TestBadInputWindows)
#include "TestBadInputWindows.moc"
