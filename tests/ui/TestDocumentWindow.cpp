// The document-window template in use: opening, paging, the states and
// their button bars, new, edit and cancel, the cell editor, typed partners
// and departments, the keys, and the user's warehouses.
#include "TestDocumentSupport.h"

#include "core/Login.h"
#include "core/Rights.h"
#include "core/ui/MainWindow.h"
#include "core/ui/report/ReportPreview.h"
#include "documents/DocumentForms.h"
#include "support/ExternalTools.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::Answer;
using vrmx::ui::MessageRecorder;

namespace {

// Expected recorded messages in the "title|text" form that cellEditor builds from each message:
// NotNumber for text that does not parse as a number, Negative for a value below zero.
const QString NotNumber = u"输入错误|请输入正确的数值！"_s;
const QString Negative = u"输入错误|不能输入负值！"_s;

// Three purchase receipts stored out of number order, one with no lines.
void receipts(TestDb& t)
{
    // The 0002 receipt is stored before the 0001 of the same day, so a test that pages in number
    // order proves the window sorts by number, not by insertion. The lines are code, price,
    // quantity and amount: 12.5 × 3 = 37.5 and 3 × 1.5 = 4.5, which gives the 42.00 total checked
    // later.
    t.document(u"CG-2024-03-05-0002"_s, QDate(2024, 3, 5), East, u"采购收货"_s, u"入库"_s, u"甲供应商"_s,
               {{u"G1"_s, 12.5, 3, 37.5}, {u"G2"_s, 3, 1.5, 4.5}}, u"李四"_s);
    t.document(u"CG-2024-03-05-0001"_s, QDate(2024, 3, 5), East, u"采购收货"_s, u"入库"_s, u"甲供应商"_s,
               {{u"G2"_s, 3, 2, 6}});
    // The West receipt has the highest number and no lines, so a window opened on receipts starts
    // on an empty grid with a total of "0".
    t.document(u"CG-2024-03-06-0001"_s, QDate(2024, 3, 6), West, u"采购收货"_s, u"入库"_s, u"甲供应商"_s, {});
}

// Lists, in the fixed order of the array below, the buttons that are visible, and marks disabled
// ones with "(off)". A hidden or absent button is left out, so one comparison checks both which
// buttons show and whether they work.
QStringList shownButtons(DocWin& d)
{
    QStringList names;
    for (const char* n : {"CMD前单", "CMD后单", "CMD新增", "CMD修改", "CMD打印", "cmd退出", "CMD保存", "CMD取消",
                          "Command4", "Command3"}) {
        // button() may return null for a name this form lacks; the null check below keeps such
        // names out of the list.
        QPushButton* b = d.button(QString::fromUtf8(n));
        if (b && b->isVisible())
            names << QString::fromUtf8(n) + (b->isEnabled() ? QString() : u"(off)"_s);
    }
    return names;
}

} // namespace

// Each slot builds its own TestDb and fixture, so no documents carry over. What does carry over is
// Session::app().YHname and each kind's SDH, which init() resets before every test.
class TestDocumentWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUp();
        // Settings written by the windows go to a temporary folder that lives as long as the test
        // object, so the run never touches the user's real native-format settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init()
    {
        // Reset before each test because openingOnSDH, usersSeeTheirWarehouses and editRight
        // change the user and the kept numbers. A leftover SDH would change which document the
        // next window opens on.
        Session::app().YHname = Session::adminName();
        for (const BusinessKind& k : kinds::all())
            documents::membersOf(k).SDH.clear();
    }

    // ------------------------------------------------------------ opening and paging

    void opensOnTheLastDocument()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        // This sale, dated today, is stored first and the 03-06 sale is stored last. The window
        // opens on the later-stored one, so sales follow storage order rather than number order.
        t.document(u"XS-2024-03-07-0001"_s, Today, East, u"销售出货"_s, u"出库"_s, u"乙客户"_s,
                   {{u"G1"_s, 8, 2, 16, 20, 40}});
        t.document(u"XS-2024-03-06-0001"_s, QDate(2024, 3, 6), East, u"销售出货"_s, u"出库"_s, u"乙客户"_s,
                   {{u"G1"_s, 8, 1, 8, 20.005, 20.005}});
        MessageRecorder r;
        {
            // Purchase receipts by number: the highest is shown.
            DocWin d(u"采购收货"_s);
            // The window title is not the type itself: the kind adds 单 to 采购收货.
            QCOMPARE(d.w.windowTitle(), u"采购收货单"_s);
            QCOMPARE(d.number(), u"CG-2024-03-06-0001"_s);
            QCOMPARE(d.box(u"Txt仓库"_s)->text(), West);
            QCOMPARE(d.lines(), 0);
            QCOMPARE(d.box(u"Txt金额"_s)->text(), u"0"_s);
            // MSF row 0 is the header row, so cell(1, c) is the first document line.
            QCOMPARE(d.w.MSF().text(0, 4), u"数量"_s);
            d.click(u"CMD前单"_s);
            QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
            QCOMPARE(d.date()->date(), QDate(2024, 3, 5));
            QCOMPARE(d.box(u"TXT开单人"_s)->text(), u"李四"_s);
            QCOMPARE(d.box(u"Txt对方单位"_s)->text(), u"甲供应商"_s);
            QCOMPARE(d.lines(), 2);
            // The stored 12.5, 3 and 37.5 are shown formatted to two decimals.
            QCOMPARE((QStringList{d.cell(1, 0), d.cell(1, 1), d.cell(1, 2), d.cell(1, 3), d.cell(1, 4), d.cell(1, 5)}),
                     (QStringList{u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s, u"3.00"_s, u"37.50"_s}));
            QCOMPARE(d.box(u"Txt金额"_s)->text(), u"42.00"_s);
        }
        {
            // Other kinds as stored; sales show the selling price and amount.
            DocWin d(u"销售出货"_s);
            QCOMPARE(d.w.windowTitle(), u"销售提货单"_s);
            QCOMPARE(d.number(), u"XS-2024-03-06-0001"_s);
            // 20.005 rounded to two places gives 20.01, in the price cell and in the total alike.
            QCOMPARE(d.cell(1, 3), u"20.01"_s);
            QCOMPARE(d.box(u"Txt金额"_s)->text(), u"20.01"_s);
            d.click(u"CMD前单"_s);
            QCOMPARE((QStringList{d.cell(1, 3), d.cell(1, 4), d.cell(1, 5)}),
                     (QStringList{u"20.00"_s, u"2.00"_s, u"40.00"_s}));
            QCOMPARE(d.box(u"Txt金额"_s)->text(), u"40.00"_s);
        }
        // The whole scenario must pass without a single message box.
        QVERIFY(r.messages.isEmpty());
    }

    void pagingEnds()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        // Both paging buttons start enabled even on the last document, because an end is only
        // found by trying to pass it.
        QVERIFY(d.button(u"CMD前单"_s)->isEnabled() && d.button(u"CMD后单"_s)->isEnabled());
        // Past the last: the same document, 后单 off.
        d.click(u"CMD后单"_s);
        QCOMPARE(d.number(), u"CG-2024-03-06-0001"_s);
        QVERIFY(!d.button(u"CMD后单"_s)->isEnabled());
        d.click(u"CMD前单"_s);
        // Stepping back from the end turns 后单 on again.
        QVERIFY(d.button(u"CMD后单"_s)->isEnabled());
        d.click(u"CMD前单"_s);
        QCOMPARE(d.number(), u"CG-2024-03-05-0001"_s);
        QVERIFY(d.button(u"CMD前单"_s)->isEnabled());  // an end is found only by trying to pass it
        d.click(u"CMD前单"_s);
        QCOMPARE(d.number(), u"CG-2024-03-05-0001"_s);
        // The first document was refilled, not appended to, so its single line is not doubled.
        QCOMPARE(d.lines(), 1);  // shown again, not twice
        QVERIFY(!d.button(u"CMD前单"_s)->isEnabled());
        d.click(u"CMD后单"_s);
        // Moving forward from the start turns 前单 on again.
        QVERIFY(d.button(u"CMD前单"_s)->isEnabled());
        QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
        QVERIFY(r.messages.isEmpty());
    }

    void oneDocumentAndNone()
    {
        TestDb t;
        fixture(t);
        // With only one document of this kind, paging in either direction keeps it shown.
        t.document(u"CT-2024-03-07-0001"_s, Today, East, u"采购退货"_s, u"出库"_s, u"甲供应商"_s, {});
        MessageRecorder r;
        {
            DocWin d(u"采购退货"_s);
            d.click(u"CMD后单"_s);
            QCOMPARE(d.number(), u"CT-2024-03-07-0001"_s);
            QVERIFY(!d.button(u"CMD后单"_s)->isEnabled());
        }
        {
            // No document of this kind exists, so the window opens empty with no number and no
            // lines.
            DocWin d(u"借货入库"_s);
            QVERIFY(d.number().isEmpty());
            QCOMPARE(d.lines(), 0);
            // With nothing shown, only 新增 works. Paging, edit and print are visible but off, and
            // cmd退出 does not appear while Command5 is shown and enabled.
            QCOMPARE(shownButtons(d), (QStringList{u"CMD前单(off)"_s, u"CMD后单(off)"_s, u"CMD新增"_s,
                                                   u"CMD修改(off)"_s, u"CMD打印(off)"_s}));
            QVERIFY(d.button(u"Command5"_s)->isVisible() && d.button(u"Command5"_s)->isEnabled());
            // A new entry that is cancelled returns to the empty browse state, with the paging and
            // edit buttons still off.
            d.click(u"CMD新增"_s);
            d.click(u"CMD取消"_s);
            QVERIFY(d.browsing());
            QCOMPARE(d.lines(), 0);
            QVERIFY(d.number().isEmpty());
            QVERIFY(!d.button(u"CMD前单"_s)->isEnabled() && !d.button(u"CMD修改"_s)->isEnabled());
        }
        QVERIFY(r.messages.isEmpty());
    }

    // The document search's number, kept from one opening to the next.
    void openingOnSDH()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        // This is a reference to the kind's stored SDH, so the comparison below shows the window
        // copies it in when it opens.
        QString& sdh = documents::membersOf(kinds::purchaseReceipt()).SDH;
        sdh = u"CG-2024-03-05-0002"_s;
        MessageRecorder r;
        {
            DocWin d(u"采购收货"_s);
            QCOMPARE(d.w.SDH, sdh);
            QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
            QCOMPARE(d.lines(), 2);
        }
        {
            // The kept number survives closing and reopening the window.
            DocWin d(u"采购收货"_s);  // the same again after closing
            QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
            d.w.SDH = u"CG-2099-01-01-0001"_s;  // no such document: the first
        }
        DocWin d(u"采购收货"_s);
        // The window wrote its unknown SDH back to the kind when it closed, so this opening found
        // no such document and fell back to the first by number.
        QCOMPARE(d.number(), u"CG-2024-03-05-0001"_s);
        QVERIFY(r.messages.isEmpty());
    }

    // ------------------------------------------------------------ states

    void newEditCancel()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        // The receipts of today end at 0007, while a return of the same day has 0009. A new
        // receipt numbered 0008 shows the counter runs per kind and day, not across kinds.
        t.document(u"CG-2024-03-07-0007"_s, Today, East, u"采购收货"_s, u"入库"_s, u"甲供应商"_s, {});
        t.document(u"CT-2024-03-07-0009"_s, Today, East, u"采购退货"_s, u"出库"_s, u"甲供应商"_s, {});
        Session::app().YHname = Session::adminName();
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD前单"_s);
        // From the opening document, 03-06-0001, two steps back reach 03-05-0002 with its two
        // lines.
        d.click(u"CMD前单"_s);  // CG-2024-03-05-0002, two lines
        QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
        QVERIFY(d.browsing());
        // In browse, Frame1 is disabled and the cell editor is read-only, so nothing can be typed
        // into the document.
        QVERIFY(!d.get(u"Frame1"_s)->isEnabled());
        QVERIFY(d.editor()->isReadOnly());

        d.click(u"CMD新增"_s);
        QVERIFY(d.entering());
        // Entering puts Frame3 exactly where Frame2 sits.
        QCOMPARE(d.get(u"Frame3"_s)->geometry(), d.get(u"Frame2"_s)->geometry());
        QVERIFY(d.get(u"Frame1"_s)->isEnabled());
        QVERIFY(!d.editor()->isReadOnly());
        // The entering bar is save, cancel, Command4 (add a line) and Command3 (delete a line);
        // the browse buttons are hidden.
        QCOMPARE(shownButtons(d), (QStringList{u"CMD保存"_s, u"CMD取消"_s, u"Command4"_s, u"Command3"_s}));
        QCOMPARE(d.date()->date(), Today);
        QCOMPARE(d.number(), u"CG-2024-03-07-0008"_s);  // after the 0007 of this kind and day
        // The issuer is filled with the current user's name and cannot be changed.
        QCOMPARE(d.box(u"TXT开单人"_s)->text(), u"管理员"_s);
        QVERIFY(d.box(u"TXT开单人"_s)->isReadOnly());
        QVERIFY(d.box(u"Txt仓库"_s)->text().isEmpty());
        QVERIFY(d.box(u"Txt对方单位"_s)->text().isEmpty());
        // A new document starts with one empty line, not an empty grid.
        QCOMPARE(d.lines(), 1);
        QVERIFY(d.cell(1, 0).isEmpty());
        QCOMPARE(QApplication::focusWidget(), d.date());

        // The number follows the date, and comes back with it.
        d.date()->setDate(QDate(2024, 2, 29));
        // 2024-02-29 has no receipts, so the first number of that day is 0001.
        QCOMPARE(d.number(), u"CG-2024-02-29-0001"_s);
        d.date()->setDate(Today);
        QCOMPARE(d.number(), u"CG-2024-03-07-0008"_s);

        // Cancel restores the document that was shown before 新增, with its lines and its 42.00
        // total.
        d.click(u"CMD取消"_s);
        QVERIFY(d.browsing());
        QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
        QCOMPARE(d.lines(), 2);
        QCOMPARE(d.box(u"Txt金额"_s)->text(), u"42.00"_s);

        d.click(u"CMD修改"_s);
        QVERIFY(d.entering());
        // When editing an existing document, Command3 is shown but off, unlike in a new one.
        QCOMPARE(shownButtons(d), (QStringList{u"CMD保存"_s, u"CMD取消"_s, u"Command4"_s, u"Command3(off)"_s}));
        QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
        d.typeInto(1, 4, u"9"_s);
        // Command4 first commits the 9 typed into the open editor, then adds a third line.
        d.click(u"Command4"_s);
        QCOMPARE(d.lines(), 3);
        d.date()->setDate(QDate(2024, 3, 7));  // editing: the number follows too
        QCOMPARE(d.number(), u"CG-2024-03-07-0008"_s);
        // Cancel throws away the new date, the renumbering, the typed 9 and the added line, and
        // shows the stored document again.
        d.click(u"CMD取消"_s);
        QCOMPARE(d.number(), u"CG-2024-03-05-0002"_s);
        QCOMPARE(d.date()->date(), QDate(2024, 3, 5));
        QCOMPARE(d.lines(), 2);
        QCOMPARE(d.cell(1, 4), u"3.00"_s);
        QVERIFY(r.messages.isEmpty());
    }

    void linesAddedAndDeleted()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        // Deleting the only line leaves one line behind.
        d.click(u"Command3"_s);  // the single line row stays
        QCOMPARE(d.lines(), 1);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.click(u"Command4"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.click(u"Command4"_s);
        QCOMPARE(d.lines(), 3);
        d.grid()->setCurrentCell(0, 1);  // row 1 is removed, not the last
        d.click(u"Command3"_s);
        QCOMPARE(d.lines(), 2);
        QCOMPARE(d.cell(1, 0), u"G2"_s);
        QVERIFY(r.messages.isEmpty());
    }

    void editRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<bool>("granted");
        QTest::newRow("the issuer") << u"张三"_s << u"张三"_s << true;
        QTest::newRow("the administrator") << u"管理员"_s << u"张三"_s << true;
        QTest::newRow("another user") << u"李四"_s << u"张三"_s << false;
        // The issuer and the user are compared with letter case counting, so "zhang" may not edit
        // what "Zhang" issued.
        QTest::newRow("letter case counts") << u"zhang"_s << u"Zhang"_s << false;
        // With no issuer, only the administrator may edit.
        QTest::newRow("no issuer, a user") << u"李四"_s << QString() << false;
        QTest::newRow("no issuer, the administrator") << u"管理员"_s << QString() << true;
    }

    void editRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, issuer);
        QFETCH(bool, granted);
        TestDb t;
        fixture(t);
        // The administrator comes from the fixture. Any other user is created with no rights but
        // with the East warehouse, where the document lies, so the warehouse does not decide the
        // outcome.
        if (user != Session::adminName())
            t.user(user, {}, {East});
        t.document(u"CT-2024-03-07-0001"_s, Today, East, u"采购退货"_s, u"出库"_s, u"甲供应商"_s, {}, issuer);
        // The issuer becomes NULL in the table rather than an empty string.
        if (issuer.isEmpty())
            db::exec(u"UPDATE 库存业务 SET 开单人 = NULL"_s);
        Session::app().YHname = user;
        MessageRecorder r;
        DocWin d(u"采购退货"_s);
        d.click(u"CMD修改"_s);
        QCOMPARE(d.entering(), granted);
        if (granted) {
            QVERIFY(r.messages.isEmpty());
            return;
        }
        QCOMPARE(r.messages.size(), 1);
        // The refusal names the administrator and the issuer and is shown once, as information.
        QCOMPARE(last(r), u"VelmoraTarnwick|此单据的修改权属管理员或"_s + issuer + u",您不能修改此单！"_s);
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
    }

    void editOfADocumentDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("icon");
        // The message icon differs by kind: information for receipts, none for returns.
        QTest::newRow("采购收货") << u"采购收货"_s << int(MsgIcon::Information);
        QTest::newRow("采购退货") << u"采购退货"_s << int(MsgIcon::None);
    }

    void editOfADocumentDeletedMeanwhile()
    {
        QFETCH(QString, type);
        QFETCH(int, icon);
        TestDb t;
        fixture(t);
        const BusinessKind& k = *kinds::byType(type);
        // The number is built from the kind's own prefix, so each row gets a number of its kind.
        t.document(k.prefix() + u"-2024-03-07-0001"_s, Today, East, type, k.directionText(), u"甲供应商"_s, {});
        MessageRecorder r;
        DocWin d(type);
        // The document disappears behind the open window.
        db::exec(u"DELETE FROM 库存业务"_s);  // another program
        // 修改 finds the document gone, stays in browse and shows one message under the program's
        // title.
        d.click(u"CMD修改"_s);
        QVERIFY(d.browsing());
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.last().title, vrmx::ui::appTitle());  // the program's own title
        QCOMPARE(int(r.messages.last().icon), icon);
    }

    // ------------------------------------------------------------ cell editor

    void cellEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withEnter");  // else a click on the remark box
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        // An empty list means no message is expected.
        const QStringList none;
        // An empty editor commits nothing on Enter: it stays open holding "0", and a second Enter
        // commits (see secondEnterCommitsZero).
        QTest::newRow("empty, Enter") << QString() << true << none << true << u"0"_s << u""_s << u""_s;
        // A click elsewhere commits an empty editor as 0, which gives an amount of 0.
        QTest::newRow("empty, click") << QString() << false << none << false << u""_s << u"0"_s << u"0"_s;
        QTest::newRow("abc, Enter") << u"abc"_s << true << QStringList{NotNumber} << true << u"abc"_s << u""_s << u""_s;
        QTest::newRow("abc, click") << u"abc"_s << false << QStringList{NotNumber} << true << u"abc"_s << u""_s << u""_s;
        QTest::newRow("-5, Enter") << u"-5"_s << true << QStringList{Negative} << true << u"-5"_s << u""_s << u""_s;
        QTest::newRow("-5, click") << u"-5"_s << false << QStringList{Negative} << true << u"-5"_s << u""_s << u""_s;
        QTest::newRow("-3x, Enter") << u"-3x"_s << true << QStringList{NotNumber} << true << u"-3x"_s << u""_s << u""_s;
        // Leaving "-3x" by a click shows both messages, not a number and then negative, while
        // Enter shows only the first.
        QTest::newRow("-3x, click") << u"-3x"_s << false << QStringList{NotNumber, Negative} << true << u"-3x"_s
                                    << u""_s << u""_s;
        // 5 × 12.50 = 62.5. The amount is written without two-decimal formatting.
        QTest::newRow("5, Enter") << u"5"_s << true << none << false << u""_s << u"5"_s << u"62.5"_s;
        QTest::newRow("5, click") << u"5"_s << false << none << false << u""_s << u"5"_s << u"62.5"_s;
        // 0.1 × 12.50 = 1.25.
        QTest::newRow("0.1, Enter") << u"0.1"_s << true << none << false << u""_s << u"0.1"_s << u"1.25"_s;
        QTest::newRow("0.1, click") << u"0.1"_s << false << none << false << u""_s << u"0.1"_s << u"1.25"_s;
    }

    void cellEditor()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withEnter);
        QFETCH(QStringList, messages);
        QFETCH(bool, stillOpen);
        QFETCH(QString, editorText);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.clickCell(1, 4);
        QVERIFY(d.editor()->isVisible());
        QCOMPARE(d.editor()->geometry().topLeft(),
                 d.grid()->viewport()->mapTo(&d.w, d.grid()->visualRect(d.grid()->model()->index(0, 4)).topLeft()));
        d.type(typed);
        QLineEdit* remark = d.box(u"Txt备注"_s);
        // Enter leaves by the editor itself, while a click on the remark box leaves by moving
        // focus away; the two differ in where focus ends up.
        if (withEnter)
            d.enter(d.editor());
        else
            d.clickOn(remark);
        QStringList shown;
        for (const auto& m : r.messages)
            shown << m.title + u'|' + m.text;
        QCOMPARE(shown, messages);
        QCOMPARE(d.editor()->isVisible(), stillOpen);
        if (stillOpen) {
            QCOMPARE(d.editor()->text(), editorText);
            QCOMPARE(QApplication::focusWidget(), d.editor());
        } else {
            // Once the editor closes, Enter returns focus to the grid, and a click leaves it on
            // the box that was clicked.
            QCOMPARE(QApplication::focusWidget(), withEnter ? static_cast<QWidget*>(d.grid()) : remark);
        }
        QCOMPARE(d.cell(1, 4), quantity);
        QCOMPARE(d.cell(1, 5), amount);
        // No outcome, accepted or refused, leaves the entering state.
        QVERIFY(d.entering());
    }

    void secondEnterCommitsZero()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        // Opening the editor on an empty quantity and typing nothing fills it with "0".
        d.typeInto(1, 4, QString());
        QCOMPARE(d.editor()->text(), u"0"_s);
        // This second Enter commits the 0: the editor closes and the amount becomes 0 × 12.50 = 0.
        d.enter(d.editor());
        QVERIFY(!d.editor()->isVisible());
        QCOMPARE(d.cell(1, 4), u"0"_s);
        QCOMPARE(d.cell(1, 5), u"0"_s);
        // A price with no quantity leaves the amount; a new price recomputes it.
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        // A price of 2.5 on a line with no quantity leaves the amount empty.
        d.typeInto(2, 3, u"2.5"_s);
        QCOMPARE(d.cell(2, 5), QString());
        d.typeInto(2, 4, u"3"_s);
        // A quantity of 3 at 2.5 gives 7.5.
        QCOMPARE(d.cell(2, 5), u"7.5"_s);
        // A click on another cell commits into the cell the editor was opened on.
        d.clickCell(2, 4);
        d.type(u"4"_s);
        // Clicking the price cell commits 4 into the quantity, which gives 4 × 2.5 = 10, and then
        // reopens the editor on the price.
        d.clickCell(2, 3);
        QCOMPARE(d.cell(2, 4), u"4"_s);
        QCOMPARE(d.cell(2, 5), u"10"_s);
        QVERIFY(d.editor()->isVisible());  // now over the price
        QCOMPARE(d.editor()->text(), u"2.5"_s);
        QVERIFY(r.messages.isEmpty());
        // The new document's total box stays empty: committed line edits do not update it.
        QCOMPARE(d.box(u"Txt金额"_s)->text(), QString());  // the total follows no line edit
    }

    void columnsThatOpen_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("opening");  // of columns 0..5, which open
        // Kinds with a product row are left out. For the others, the price column opens only when
        // the form allows it, while the quantity column always opens. Each character stands for
        // one column from 0 to 5.
        for (const documents::DocumentForm& f : documents::documentForms()) {
            if (f.kind->hasProductRow())
                continue;
            QTest::newRow(f.kind->type().toUtf8().constData())
                << f.kind->type() << (f.priceOpens() ? u"000110"_s : u"000010"_s);
        }
    }

    void columnsThatOpen()
    {
        QFETCH(QString, type);
        QFETCH(QString, opening);
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(type);
        d.click(u"CMD新增"_s);
        QString opened;
        // Each of columns 0..5 is clicked in turn. An opened editor needs two Enters, the first
        // turning "" into "0" and the second committing, so it is closed before the next column is
        // clicked.
        for (int c = 0; c < 6; ++c) {
            d.clickCell(1, c);
            opened += d.editor()->isVisible() ? u'1' : u'0';
            if (d.editor()->isVisible())
                d.enter(d.editor());  // "" → "0" …
            if (d.editor()->isVisible())
                d.enter(d.editor());  // … committed
        }
        QCOMPARE(opened, opening);
    }

    void browseShowsTheCellReadOnly()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD前单"_s);
        // In browse a click still opens the editor, but read-only, so the typed 77 is ignored.
        d.clickCell(1, 4);
        QVERIFY(d.editor()->isVisible());
        QVERIFY(d.editor()->isReadOnly());
        QTest::keyClicks(d.editor(), u"77"_s);
        QCOMPARE(d.editor()->text(), u"3.00"_s);
        d.enter(d.editor());
        QVERIFY(!d.editor()->isVisible());
        QCOMPARE(d.cell(1, 4), u"3.00"_s);
        QCOMPARE(d.cell(1, 5), u"37.5"_s);  // recomputed on the screen only
        QVERIFY(r.messages.isEmpty());
        // The stored amount is still 37.5, so browsing writes nothing back.
        QCOMPARE(db::scalar(u"SELECT 金额 FROM 库存业务货品明细 WHERE 货品编码 = 'G1'"_s).toDouble(), 37.5);
    }

    // A refused cell stops every button; an accepted one is committed first.
    void buttonsCommitTheOpenEditor()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.clickCell(1, 4);
        d.type(u"x"_s);
        // The editor holds "x", so 取消 is refused with NotNumber. The document stays in entering,
        // the editor stays open, and the cancel does not happen.
        d.click(u"CMD取消"_s);
        QCOMPARE(last(r), NotNumber);
        QVERIFY(d.entering());
        QVERIFY(d.editor()->isVisible());
        // Command4 is refused as well: no line is added.
        d.click(u"Command4"_s);
        QCOMPARE(d.lines(), 1);
        // Alt+S, 保存's access key, is stopped as well.
        r.clear();
        // The Alt+S access key, sent to the open editor, is stopped and shows its own single
        // message.
        QTest::keyClick(d.editor(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(d.entering());
        d.type(u"2"_s);
        // With an accepted value in the editor, Command4 commits it first and then adds a line: 2
        // × 12.50 = 25.
        d.click(u"Command4"_s);
        QCOMPARE(d.lines(), 2);
        QCOMPARE(d.cell(1, 4), u"2"_s);
        QCOMPARE(d.cell(1, 5), u"25"_s);
    }

    // ------------------------------------------------------------ keys and exits

    void enterMovesOn()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        QCOMPARE(QApplication::focusWidget(), d.date());
        // Enter walks the header boxes in turn: date, warehouse, partner, remark, then the grid.
        d.enter(d.date());
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt仓库"_s));
        d.enter(d.box(u"Txt仓库"_s));
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt对方单位"_s));
        d.enter(d.box(u"Txt对方单位"_s));  // empty: no question
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt备注"_s));
        d.enter(d.box(u"Txt备注"_s));
        QCOMPARE(QApplication::focusWidget(), d.grid());
        // Enter elsewhere presses no button behind the user's back; on the
        // empty code cell it opens the goods list, as a double click does.
        vrmx::ui::ModalRecorder modals;
        d.box(u"Txt原始单号"_s)->setFocus();
        // Enter on the original-number box presses no default button, so the only dialog recorded
        // below comes from the grid.
        d.enter(d.box(u"Txt原始单号"_s));
        // This receipt is a goods-in kind, so Enter on the empty code cell opens the full goods
        // list without asking for a warehouse.
        d.enter(d.grid());
        QCOMPARE(modals.names(), QStringList { u"frm所有货品"_s });
        QVERIFY(d.entering());
        QVERIFY(r.messages.isEmpty());
        // A focused button is pressed by Enter.
        d.button(u"Command4"_s)->setFocus();
        // Enter on a focused Command4 presses it, so the lines go from 1 to 2.
        d.enter(d.button(u"Command4"_s));
        QCOMPARE(d.lines(), 2);
    }

    // F4 or Alt+Down in a box filled from a list opens that list, as a click
    // on the list button beside it does.
    void listKeysOpenTheLists_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("choice");
        QTest::newRow("warehouse") << u"采购收货"_s << u"Txt仓库"_s << u"frm仓库列表"_s << West;
        QTest::newRow("partner") << u"采购收货"_s << u"Txt对方单位"_s << u"frm来往单位列表"_s << u"甲供应商"_s;
        QTest::newRow("destination") << u"仓库调拨"_s << u"Txt仓库2"_s << u"frm仓库列表"_s << West;
    }
    void listKeysOpenTheLists()
    {
        QFETCH(QString, type);
        QFETCH(QString, box);
        QFETCH(QString, list);
        QFETCH(QString, choice);
        TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        // Each list dialog that opens picks the row's choice, so the box it fills can be checked.
        modals.onModal = [&](QWidget* w) { pickIn(w, choice); };
        DocWin d(type);
        d.click(u"CMD新增"_s);
        d.box(box)->setFocus();
        press(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(modals.names(), QStringList { list });
        QCOMPARE(d.box(box)->text(), choice);
        // After the pick, focus returns to the box that opened the list.
        QCOMPARE(QApplication::focusWidget(), d.box(box));
        press(Qt::Key_F4);
        QCOMPARE(modals.names(), (QStringList { list, list }));
        // Plain Down and Shift+F4 open nothing, so the count stays at two.
        press(Qt::Key_Down); // Down alone opens nothing
        press(Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(modals.names().size(), 2);
        QVERIFY(r.messages.isEmpty());
    }

    // The grid's keys while a document is entered: typing on a cell that a
    // click opens opens the editor with what was typed, F2 opens it on the
    // cell's text; Enter on a committed quantity goes to the next line (its
    // quantity when it holds goods, else its code cell); Tab is not the
    // grid's, on the last line too (TestDocumentKeys: where it goes); Enter
    // or F4 on an empty code or name cell opens the goods list, after the
    // warehouse test of a goods-out kind. In browse typing opens nothing.
    void gridKeys()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        DocWin d(u"采购收货"_s);
        d.click(u"CMD新增"_s);
        d.pick(1, u"G1"_s, u"螺丝"_s, u"个"_s, u"12.50"_s);
        d.pick(2, u"G2"_s, u"螺母"_s, u"只"_s, u"3.00"_s);
        d.w.MSF().addRow();
        // at() returns the 1-based line and the column, matching the cell(line, column) numbering.
        const auto at = [&] { return QPoint(d.grid()->currentRow() + 1, d.grid()->currentColumn()); };
        d.grid()->setFocus();
        d.grid()->setCurrentCell(0, 3);
        typeKeys(u"7"_s);
        QVERIFY(d.editor()->isVisible());
        QCOMPARE(d.editor()->text(), u"7"_s);
        press(Qt::Key_Return);
        QCOMPARE(d.cell(1, 3), u"7"_s);
        QCOMPARE(QApplication::focusWidget(), d.grid());
        // Enter on a committed price does not move on; only a committed quantity does.
        press(Qt::Key_Return); // on a price: nothing
        QCOMPARE(at(), QPoint(1, 3));
        press(Qt::Key_Right);
        QCOMPARE(at(), QPoint(1, 4));
        typeKeys(u"2"_s);
        press(Qt::Key_Return); // committed
        QVERIFY(!d.editor()->isVisible());
        // A quantity of 2 at the committed price of 7 gives 14.
        QCOMPARE((QStringList { d.cell(1, 4), d.cell(1, 5) }), (QStringList { u"2"_s, u"14"_s }));
        QCOMPARE(QApplication::focusWidget(), d.grid());
        press(Qt::Key_Return); // on to the next line's quantity
        QCOMPARE(at(), QPoint(2, 4));
        typeKeys(u"x"_s); // the editor's own checks
        // Tab with "x" in the editor is stopped by the editor's own check: NotNumber is shown and
        // focus stays in the editor.
        press(Qt::Key_Tab);
        QCOMPARE(last(r), NotNumber);
        QVERIFY(d.editor()->isVisible());
        QCOMPARE(QApplication::focusWidget(), d.editor());
        d.type(u"4"_s);
        press(Qt::Key_Return);
        // 4 × 3.00 = 12.
        QCOMPARE(d.cell(2, 5), u"12"_s);
        press(Qt::Key_Return);
        QCOMPARE(at(), QPoint(3, 0)); // the empty line: the place of the next pick
        QVERIFY(modals.shown.isEmpty());
        d.grid()->setCurrentCell(0, 0);
        press(Qt::Key_Return); // a filled code cell opens nothing
        QVERIFY(modals.shown.isEmpty());
        d.grid()->setCurrentCell(2, 1);
        press(Qt::Key_F4);
        press(Qt::Key_Return);
        QCOMPARE(modals.names(), (QStringList { u"frm所有货品"_s, u"frm所有货品"_s }));
        QCOMPARE(at(), QPoint(3, 1)); // nothing picked: the keys stay where they were
        d.grid()->setCurrentCell(2, 4);
        press(Qt::Key_Tab); // the last line: Tab leaves the grid there too
        // Tab from the last line's quantity leaves the grid for the issuer box, and Backtab comes
        // back to the same cell.
        QCOMPARE(QApplication::focusWidget(), d.box(u"TXT开单人"_s));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), d.grid());
        QCOMPARE(at(), QPoint(3, 4));
        // The only message so far is the NotNumber from the refused Tab.
        QCOMPARE(r.messages.size(), 1);
        d.grid()->setCurrentCell(1, 4);
        press(Qt::Key_F2); // the editor on the cell as it is
        QVERIFY(d.editor()->isVisible());
        // F2 opens the editor on the cell's current text, 4, and Enter commits it unchanged.
        QCOMPARE(d.editor()->text(), u"4"_s);
        press(Qt::Key_Return);
        QCOMPARE(d.cell(2, 4), u"4"_s);
        QVERIFY(!d.editor()->isVisible());

        d.click(u"CMD取消"_s);
        d.grid()->setFocus();
        d.grid()->setCurrentCell(0, 4);
        // After cancel the window is browsing, so typing on the quantity opens no editor and no
        // list.
        typeKeys(u"5"_s);
        press(Qt::Key_Return);
        QVERIFY(!d.editor()->isVisible());
        QCOMPARE(modals.shown.size(), 2);

        // A goods-out kind asks for the warehouse first.
        DocWin out(u"销售出货"_s);
        out.click(u"CMD新增"_s);
        out.grid()->setFocus();
        out.grid()->setCurrentCell(0, 0);
        press(Qt::Key_Return);
        // A sale is a goods-out kind, so Enter on the empty code cell with no warehouse asks for
        // the warehouse. Focus moves to the warehouse box and no list opens.
        QCOMPARE(last(r), u"提示|请先选择仓库"_s);
        QCOMPARE(QApplication::focusWidget(), out.box(u"Txt仓库"_s));
        QCOMPARE(modals.shown.size(), 2);
    }

    // Alt+A is 新增 in browse and 增行 while entering, the two never shown together.
    void accessKeys()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        // This kind starts with no documents, so Alt+A, 新增, is the only one of the two buttons
        // shown.
        DocWin d(u"借入还出"_s);
        // An access key clicks its button as it is pressed.
        QTest::keyClick(d.grid(), Qt::Key_A, Qt::AltModifier);
        // QTRY_ waits until the state is reached, because the access key acts through its button
        // rather than directly.
        QTRY_VERIFY(d.entering());
        QCOMPARE(d.lines(), 1);
        // While entering, the same Alt+A adds a line instead.
        QTest::keyClick(d.grid(), Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(d.lines(), 2);
        // Alt+C cancels, and Alt+X then closes the browsing window.
        QTest::keyClick(d.grid(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(d.browsing());
        QTest::keyClick(d.grid(), Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY(!d.w.isVisible());
        QVERIFY(r.messages.isEmpty());
    }

    void noExitWhileEntering()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        // The window has no title-bar close button; leaving goes through the buttons.
        QVERIFY(!(d.w.windowFlags() & Qt::WindowCloseButtonHint));
        d.click(u"CMD新增"_s);
        d.box(u"Txt备注"_s)->setText(u"留着"_s);
        QTest::keyClick(d.box(u"Txt备注"_s), Qt::Key_Escape);
        QVERIFY(d.w.isVisible());
        // close() returns false while entering, so the window refuses to close.
        QVERIFY(!d.w.close());
        QVERIFY(d.w.isVisible());
        QTest::keyClick(d.grid(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(d.w.isVisible());
        QVERIFY(d.entering());
        // None of the refused exits touched the entry: the remark typed earlier is still there.
        QCOMPARE(d.box(u"Txt备注"_s)->text(), u"留着"_s);
        d.click(u"CMD取消"_s);
        d.click(u"cmd退出"_s);
        QVERIFY(!d.w.isVisible());
        QVERIFY(r.messages.isEmpty());
    }

    // ------------------------------------------------------------ typed partners and departments

    void typedPartner_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<QString>("question");  // empty: none asked
        QTest::addColumn<QString>("category");  // of the partner afterwards; empty: none
        // A name already listed under another category is accepted as it is, with no question and
        // no change to its category.
        QTest::newRow("known, other category") << u"采购收货"_s << u"乙客户"_s << true << QString() << u"客户"_s;
        // For purchase kinds an unknown name is offered as a supplier, and Ok stores it under that
        // category.
        QTest::newRow("supplier, yes") << u"采购收货"_s << u"丙厂"_s << true
                                       << u"没有找到丙厂,是否加入供货单位类别资料中？"_s << u"供应商"_s;
        // Refusing stores nothing, so the category query finds no row.
        QTest::newRow("supplier, no") << u"采购退货"_s << u"丙厂"_s << false
                                      << u"没有找到丙厂,是否加入供货单位类别资料中？"_s << QString();
        QTest::newRow("customer, yes") << u"销售出货"_s << u"丁店"_s << true
                                       << u"没有找到丁店,是否加入收货单位类别资料中？"_s << u"客户"_s;
        // A name with a single quote is stored and found back exactly as typed.
        QTest::newRow("other, yes") << u"借货出库"_s << u"O'Neil"_s << true
                                    << u"没有找到O'Neil,是否加入其它单位类别资料中？"_s << u"其它"_s;
        // The leading blank is kept, so " 甲供应商" counts as a new name and is offered under the
        // other category.
        QTest::newRow("leading blank") << u"借货入库"_s << u" 甲供应商"_s << true
                                       << u"没有找到 甲供应商,是否加入其它单位类别资料中？"_s << u"其它"_s;
    }

    void typedPartner()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(bool, consent);
        QFETCH(QString, question);
        QFETCH(QString, category);
        TestDb t;
        fixture(t);
        MessageRecorder r;
        // The answer queued for the one question Enter may ask.
        r.answers << (consent ? Answer::Ok : Answer::Cancel);
        DocWin d(type);
        d.click(u"CMD新增"_s);
        QLineEdit* partner = d.box(u"Txt对方单位"_s);
        partner->setFocus();
        partner->insert(typed);
        d.enter(partner);
        if (question.isEmpty()) {
            QVERIFY(r.messages.isEmpty());
        } else {
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(r.messages[0].text, question);
            QCOMPARE(r.messages[0].title, u"Velmora库管"_s);
            QCOMPARE(r.messages[0].icon, MsgIcon::Question);
            QCOMPARE(r.messages[0].buttons, vrmx::ui::Buttons::OkCancel);
        }
        // A missing row gives an empty string, which equals the empty category expected when
        // nothing was stored.
        QCOMPARE(db::scalar(u"SELECT 单位类别 FROM 来往单位资料 WHERE 单位名称 = ?"_s, {typed}).toString(), category);
        if (consent) {
            // Once consented, focus moves on to the remark box.
            QCOMPARE(QApplication::focusWidget(), d.box(u"Txt备注"_s));
            // Leaving again with the same name asks nothing.
            partner->setFocus();
            d.clickOn(d.box(u"Txt原始单号"_s));
            // Leaving the box again with the same name asks nothing, so the message count does not
            // grow.
            QCOMPARE(r.messages.size(), question.isEmpty() ? 0 : 1);
        } else {
            // On refusal, focus stays in the partner box with the whole typed text selected.
            QCOMPARE(QApplication::focusWidget(), partner);
            QCOMPARE(partner->selectedText(), typed);
            // A click elsewhere asks again; so does a button, which then does nothing.
            r.answers << Answer::Cancel << Answer::Cancel;
            d.clickOn(d.box(u"Txt原始单号"_s));
            QCOMPARE(QApplication::focusWidget(), partner);
            // Command4 also triggers the question. The Cancel answer stops it, so no line is added
            // and three questions have been asked in all.
            d.click(u"Command4"_s);
            QCOMPARE(d.lines(), 1);
            QCOMPARE(r.messages.size(), 3);
        }
    }

    void typedDepartment()
    {
        TestDb t;
        fixture(t);
        // A second department makes the combo list two entries, so the count check below shows a
        // new name is not appended.
        db::exec(u"INSERT INTO 部门资料 VALUES ('二车间')"_s);
        MessageRecorder r;
        DocWin d(u"领用出库"_s);
        auto* combo = d.get<QComboBox>(u"Cmb部门"_s);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), u"一车间"_s);
        d.click(u"CMD新增"_s);
        combo->setFocus();
        combo->lineEdit()->insert(u"三车间"_s);
        // Enter with an unknown name asks, stores the department and moves on to the remark box.
        d.enter(combo);
        QCOMPARE(last(r), u"Velmora库管|没有找到三车间,是否加入部门资料中？"_s);
        QVERIFY(db::exists(u"SELECT 1 FROM 部门资料 WHERE 部门名称 = '三车间'"_s));
        QCOMPARE(combo->count(), 2);  // the list is not extended
        QCOMPARE(combo->currentText(), u"三车间"_s);
        QCOMPARE(QApplication::focusWidget(), d.box(u"Txt备注"_s));
        // The box takes no longer a name than the departments hold.
        combo->setFocus();
        combo->setEditText(QString(60, u'x'));
        // The box takes at most 50 characters, so a 60-character text is cut to 50.
        QCOMPARE(combo->currentText(), QString(50, u'x'));
        // A name the table does not take: the error, and the focus stays.
        r.clear();
        // Every insert into the department table now throws. Leaving the box with the unknown
        // 50-character name asks first, then reports the error, and focus stays in the combo.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.startsWith(u"INSERT INTO 部门资料"_s))
                throw DbError(u"磁盘已满"_s);
        });
        d.clickOn(d.box(u"Txt备注"_s));
        // The hook is removed at once so later statements run normally.
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(r.messages.size(), 2);
        QCOMPARE(r.messages.last().title, u"错误提示"_s);
        QVERIFY(combo->hasFocus());
    }

    // ------------------------------------------------------------ warehouses of the user, errors

    void usersSeeTheirWarehouses()
    {
        TestDb t;
        fixture(t);
        QStringList rights;
        // The user gets every right, so only the warehouse decides what is shown and what may be
        // changed.
        for (const RightInfo& ri : kRights)
            rights << ri.name();
        t.user(u"张三"_s, rights, {East});
        t.document(u"LL-2024-03-07-0001"_s, Today, East, u"领用出库"_s, u"出库"_s, u"一车间"_s, {}, u"张三"_s);
        t.document(u"LL-2024-03-07-0002"_s, Today, West, u"领用出库"_s, u"出库"_s, u"一车间"_s, {});
        t.document(u"JB-2024-03-07-0001"_s, Today, West, u"仓库调拨"_s, u"出库"_s, East, {}, u"张三"_s);
        Session::app().YHname = u"张三"_s;
        MessageRecorder r;
        {
            // Another warehouse's document named by the search: the first of the user's.
            documents::membersOf(*kinds::byType(u"领用出库"_s)).SDH = u"LL-2024-03-07-0002"_s;
            DocWin d(u"领用出库"_s);
            QCOMPARE(d.number(), u"LL-2024-03-07-0001"_s);
            // Only one document is visible to the user, so paging forward stays on it.
            d.click(u"CMD后单"_s);
            QCOMPARE(d.number(), u"LL-2024-03-07-0001"_s);
            QVERIFY(d.button(u"CMD修改"_s)->isEnabled());
        }
        {
            // A transfer into the user's warehouse: shown, not changed.
            DocWin d(u"仓库调拨"_s);
            QCOMPARE(d.number(), u"JB-2024-03-07-0001"_s);
            QVERIFY(!d.button(u"CMD修改"_s)->isEnabled());
            QVERIFY(d.button(u"CMD打印"_s)->isEnabled());
        }
        QVERIFY(r.messages.isEmpty());
    }

    void errorsAreShown()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        MessageRecorder r;
        DocWin d(u"采购收货"_s);
        // Only the line query used when paging throws, so the header and the navigation keep
        // working.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.contains(u"FROM 库存业务货品明细 AS l"_s))
                throw DbError(u"磁盘已满"_s);
        });
        d.click(u"CMD前单"_s);
        Database::instance().setStatementHook({});
        QCOMPARE(last(r), u"错误提示|磁盘已满"_s);
        // The error is shown, and the window stays open and usable: the next 后单 reaches the last
        // receipt.
        QVERIFY(d.w.isVisible());
        d.click(u"CMD后单"_s);
        QCOMPARE(d.number(), u"CG-2024-03-06-0001"_s);
    }

    // The pick lists write into the window that opened them.
    void pickLists()
    {
        TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        QStringList listed;
        QString choice;
        // listed receives the entries of whatever list opens, and choice decides which one is
        // picked.
        modals.onModal = [&](QWidget* w) { listed = pickIn(w, choice); };
        {
            DocWin d(u"采购退货"_s);
            d.click(u"CMD新增"_s);
            // A return is a goods-out kind, so opening the goods list on the code cell first needs
            // a warehouse. With none set, a prompt appears, focus goes to the warehouse box and no
            // list opens.
            d.clickCell(1, 0, true);
            QCOMPARE(last(r), u"提示|请先选择仓库"_s);
            QCOMPARE(r.messages.last().icon, MsgIcon::Information);
            QCOMPARE(QApplication::focusWidget(), d.box(u"Txt仓库"_s));
            QVERIFY(modals.shown.isEmpty());

            choice = East;
            // Command1 lists both warehouses and fills Txt仓库.
            d.click(u"Command1"_s);
            QCOMPARE(listed, (QStringList{East, West}));
            QCOMPARE(d.box(u"Txt仓库"_s)->text(), East);
            choice = u"甲供应商"_s;
            // For a return, Command2 lists suppliers only.
            d.click(u"Command2"_s);
            QCOMPARE(listed, QStringList{u"甲供应商"_s});  // no customers
            QCOMPARE(d.box(u"Txt对方单位"_s)->text(), u"甲供应商"_s);
            choice = u"G1"_s;
            // The warehouse's goods list fills code, name, unit and price (12.5, unformatted) and
            // adds a new empty line after it.
            d.clickCell(1, 0, true);
            QCOMPARE(listed, (QStringList{u"G1"_s, u"G2"_s}));
            QCOMPARE((QStringList{d.cell(1, 0), d.cell(1, 1), d.cell(1, 2), d.cell(1, 3)}),
                     (QStringList{u"G1"_s, u"螺丝"_s, u"个"_s, u"12.5"_s}));
            QCOMPARE(d.lines(), 2);
            // The keys go to the quantity of the line picked.
            QCOMPARE(QApplication::focusWidget(), d.grid());
            QCOMPARE(d.grid()->currentRow(), 0);
            QCOMPARE(d.grid()->currentColumn(), 4);
            // A cell that holds text, and a column other than code and name, open nothing.
            const int shown = int(modals.shown.size());
            // A filled code cell and the price column open no list, so the dialog count stays the
            // same.
            d.clickCell(1, 0, true);
            d.clickCell(2, 3, true);
            QCOMPARE(int(modals.shown.size()), shown);
            QCOMPARE(modals.names(), (QStringList{u"frm仓库列表"_s, u"frm来往单位列表"_s, u"frm分仓货品"_s}));
        }
        {
            DocWin d(u"仓库调拨"_s);
            d.click(u"CMD新增"_s);
            choice = West;
            // For a transfer, Command2 fills the destination box Txt仓库2 and leaves the source box
            // empty; Command1 fills the source.
            d.click(u"Command2"_s);
            QCOMPARE(d.box(u"Txt仓库2"_s)->text(), West);
            QVERIFY(d.box(u"Txt仓库"_s)->text().isEmpty());
            choice = East;
            d.click(u"Command1"_s);
            QCOMPARE(d.box(u"Txt仓库"_s)->text(), East);
            QCOMPARE(d.box(u"Txt仓库2"_s)->text(), West);
        }
        {
            // Goods in: every goods item, no warehouse needed.
            DocWin d(u"借出还入"_s);
            d.click(u"CMD新增"_s);
            choice = u"G2"_s;
            // 借出还入 takes goods in, so the name cell opens the list of all goods without needing a
            // warehouse.
            d.clickCell(1, 1, true);
            QCOMPARE(modals.shown.last().name, u"frm所有货品"_s);
            QCOMPARE(d.cell(1, 0), u"G2"_s);
            QCOMPARE(d.cell(1, 3), u"2.00"_s);  // 库存均价, "0.00"
        }
        // The only message of the whole test is the warehouse prompt at the start.
        QCOMPARE(r.messages.size(), 1);
    }

    // A customer of 38 characters and goods with a code of 22 and a name of
    // 30: the customer box shows the start of the name, shown or picked, with
    // the whole in its tooltip; the line grid's cut cells tip their text.
    void longNamesShowTheirStart()
    {
        TestDb t;
        fixture(t);
        const QString customer = longName(u"某某"_s, 38);
        const QString code = u"GB/T5782-2016-M12X80-A"_s;
        const QString name = longName(u"六角头螺栓"_s, 30);
        t.partner(customer, u"客户"_s);
        t.goods(code, name, u"个"_s, 1, 2);
        t.stock(East, code, 10, 1, 10);
        t.document(u"XS-2024-03-05-0001"_s, QDate(2024, 3, 5), East, u"销售出货"_s, u"出库"_s, customer,
                   {{code, 1, 2, 2, 2, 4}});
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        DocWin d(u"销售出货"_s);
        QLineEdit* box = d.box(u"Txt对方单位"_s);
        QCOMPARE(box->text(), customer);
        // The cursor sits at position 0, so the box shows the start of the 38-character name
        // rather than its end.
        QCOMPARE(box->cursorPosition(), 0);
        QCOMPARE(toolTipOf(box), customer);
        for (int c : {0, 1}) {
            const QModelIndex cell = d.grid()->model()->index(0, c);
            // The code and name cells are cut, so each one's tooltip is its full text.
            QCOMPARE(toolTipAt(d.grid(), cell), cell.data().toString());
        }
        // The unit column fits, so it shows no tooltip.
        QVERIFY(toolTipAt(d.grid(), d.grid()->model()->index(0, 2)).isEmpty());
        screenshot(&d.w, u"frm销售出货-长名称"_s);

        // Picked into a new document.
        d.click(u"CMD新增"_s);
        QVERIFY(box->text().isEmpty());
        // A picked name is shown the same way as a stored one: from its start, with a tooltip.
        modals.onModal = [&](QWidget* w) { pickIn(w, customer); };
        d.click(u"Command2"_s);
        QCOMPARE(box->text(), customer);
        QCOMPARE(box->cursorPosition(), 0);
        QCOMPARE(toolTipOf(box), customer);
        d.click(u"CMD取消"_s);
        QVERIFY(r.messages.isEmpty());
    }

    void printsTheDocumentShown()
    {
        TestDb t;
        fixture(t);
        receipts(t);
        QTemporaryDir pdfs;
        // Printing writes its PDFs into the temporary folder, so the output can be found and read.
        report::setPdfFolder(pdfs.path());
        MessageRecorder r;
        {
            DocWin d(u"采购收货"_s);
            d.click(u"CMD前单"_s);
            d.click(u"CMD打印"_s);
            QVERIFY(d.browsing());
        }
        // The PDF folder is cleared so later prints write nowhere in particular.
        report::setPdfFolder(QString());
        QVERIFY(r.messages.isEmpty());
        const QStringList files = QDir(pdfs.path()).entryList({u"*.pdf"_s});
        QCOMPARE(files.size(), 1);
        // Exactly one PDF was written, and it carries the number of the document that was shown
        // when 打印 was pressed.
        QVERIFY(pdfText(pdfs.filePath(files.first())).contains(u"CG-2024-03-05-0002"_s));
    }

    // ------------------------------------------------------------ opened by the main window

    void openedByTheMainWindow()
    {
        TestDb t;
        fixture(t);
        t.user(u"无权者"_s, {}, {East});
        login::Gate gate;
        // Registers all the windows so the main window can open them from its menu commands.
        vrmx::test::registerAllWindows();
        vrmx::ui::MainWindow main(gate);
        vrmx::ui::ModalRecorder modals;
        QString seen;
        // Records the kind and title of any document dialog shown modally; a refusal leaves seen
        // empty.
        modals.onModal = [&](QWidget* w) {
            if (auto* d = dynamic_cast<DocumentDialog*>(w))
                seen = d->kind().type() + u'|' + d->windowTitle();
        };
        MessageRecorder r;
        main.run(u"menu仓库调拨"_s);
        QCOMPARE(seen, u"仓库调拨|仓库调拨单"_s);
        // A user with no rights gets the refusal message and no dialog.
        Session::app().YHname = u"无权者"_s;
        seen.clear();
        main.run(u"menu库存盘点"_s);
        QVERIFY(seen.isEmpty());
        QCOMPARE(last(r), u"Velmora软件|您没有此项权限！"_s);
    }

private:
    // Lives for the whole run, so the settings path set in initTestCase stays valid.
    QTemporaryDir m_settings;
};

// Builds the application object and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDocumentWindow)
#include "TestDocumentWindow.moc"
