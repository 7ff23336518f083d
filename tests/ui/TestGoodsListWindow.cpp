/*
 * Qt Test suite that drives the goods list window only through its widgets. Each test builds a
 * fresh database, either a `TestDb` or the main window fixture's `openDatabase`, and fills it with
 * `fixture`. It sets the session user and only then creates the window, because the listed codes
 * are checked straight after construction. Commands are triggered by clicking buttons found by
 * object name. `MessageRecorder` captures message boxes and their answers, and `ModalRecorder`
 * captures modal dialogs and can replace how they run. The expected row order in every comparison
 * is by goods code: A1, A2, B1.
 */
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Startup.h"
#include "core/ui/ElidedText.h"
#include "core/ui/Modal.h"
#include "core/ui/report/ReportGridView.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/RecordLock.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "support/ExternalTools.h"
#include "support/TestDb.h"
#include "support/Workbook.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vrmx;
using namespace vrmx::masterdata;
using vrmx::ui::Answer;
using vrmx::test::last;
using vrmx::ui::MessageRecorder;

namespace {

// Goods in two categories in two warehouses; 张三 may see 甲. The categories
// sort alike by code point and by pinyin (五金, 线材).
void fixture(test::TestDb& t)
{
    t.warehouse(QStringLiteral("甲"));
    t.warehouse(QStringLiteral("乙"));
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金'), ('线材')"));
    t.goods(QStringLiteral("A1"), QStringLiteral("螺丝_M3"), QStringLiteral("个"), 1, 2, QStringLiteral("五金"));
    t.goods(QStringLiteral("A2"), QStringLiteral("100%棉"), QStringLiteral("米"), 1, 2, QStringLiteral("线材"));
    t.goods(QStringLiteral("B1"), QStringLiteral("O'Neil 线"), QStringLiteral("卷"), 1, 2, QStringLiteral("线材"));
    // Sets every item's default warehouse to 甲, with an average price of 2.5 and total stock of 4.
    // The export test expects 2.50 × 4 = 10.00 from these values. This must run before the next
    // line, or B1 would end up back in 甲.
    db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = '甲', 库存均价 = 2.5, 总库存量 = 4"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 默认仓库 = '乙' WHERE 货品编码 = 'B1'"));
    // Each of the three items gets an opening stock row in 甲, B1 included, so 分仓期初 starts with
    // three rows. Even so, 张三 is expected to see only A1 and A2, whose default warehouse is 甲.
    for (const char* g : {"A1", "A2", "B1"})
        t.stock(QStringLiteral("甲"), QString::fromUtf8(g), 4, 2.5, 4);
}

// Wraps a goods list window sized 1000×500 and waits until it is exposed, so that clicks,
// double-clicks and cell rectangles hit real on-screen geometry.
struct ListWindow {
    ListWindow()
    {
        w.resize(1000, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // `QCOMPARE` on string lists is order-sensitive, so the tests check the displayed row order as
    // well as the set of codes.
    QStringList codes() { return test::keysOf(w.model()); }
    void click(const char* name) { QTest::mouseClick(w.findChild<QToolButton*>(QString::fromUtf8(name)), Qt::LeftButton); }
    QTableView* grid() { return w.findChild<QTableView*>(QStringLiteral("MSF")); }
    // `setCurrentText` changes the selection without emitting `activated`, which Qt only sends on
    // user interaction. The signal is emitted by hand so the window reacts as if the user picked
    // the category.
    void chooseCategory(const QString& text)
    {
        auto* box = w.findChild<QComboBox*>(QStringLiteral("Cmb货品类别"));
        box->setCurrentText(text);
        emit box->activated(box->currentIndex());
    }
    masterdata::ui::GoodsListWindow w;
};

} // namespace

// The private fixture base supplies `startUpMainWindows`, `openDatabase`, `openMainWindow`, `m_db`
// and `m_main`, which the main window tests use.
class TestGoodsListWindow : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { startUpMainWindows(); }
    // Runs before every test and resets the session user to the administrator, so a test that
    // switches user cannot affect the next one.
    void init() { Session::app().YHname = Session::adminName(); }

    // The administrator sees all three items. 张三, granted warehouse 甲, sees only the two items
    // defaulting to 甲. 李四, granted no warehouse, sees an empty list.
    void listsWhatTheUserMaySee_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("administrator") << QStringLiteral("管理员") << QStringList{"A1", "A2", "B1"};
        QTest::newRow("user of 甲") << QStringLiteral("张三") << QStringList{"A1", "A2"};
        QTest::newRow("user without warehouses") << QStringLiteral("李四") << QStringList{};
    }
    void listsWhatTheUserMaySee()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, codes);
        test::TestDb t;
        fixture(t);
        // The third argument grants 张三 warehouse 甲. Both users are created before the session user
        // is set and the window opens.
        t.user(QStringLiteral("张三"), {}, {QStringLiteral("甲")});
        t.user(QStringLiteral("李四"));
        Session::app().YHname = user;
        MessageRecorder r;
        ListWindow win;
        QCOMPARE(win.codes(), codes);
        // Whichever user is listing, the category box starts on its first entry.
        QCOMPARE(win.w.findChild<QComboBox*>(QStringLiteral("Cmb货品类别"))->currentText(), QStringLiteral("所有类别"));
        // Only the administrator row takes a screenshot, so the data-driven run produces one
        // picture.
        if (user == QStringLiteral("管理员"))
            test::screenshot(&win.w, QStringLiteral("frm货品列表"));
    }

    // With a warehouse but no goods, the grid has no rows but still has its seven columns. Edit,
    // delete, ledger and a double-click on the empty viewport must each do nothing: no message, no
    // dialog, and the list stays open.
    void emptyListDoesNothing()
    {
        test::TestDb t;
        t.warehouse(QStringLiteral("甲"));
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        ListWindow win;
        QCOMPARE(win.w.model()->rowCount(), 0);
        QCOMPARE(win.w.model()->columnCount(), 7);
        for (const char* b : {"CmdEdit", "CMDdel", "Command1"})
            win.click(b);
        QTest::mouseDClick(win.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(r.messages.isEmpty());
        QVERIFY(modals.shown.isEmpty());
        QVERIFY(win.w.isVisible());
    }

    // The warehouse check runs at each click, not when the window opens. Adding a warehouse to the
    // database while the window is already open is enough for the second click to open the editor.
    void addNeedsAWarehouse()
    {
        test::TestDb t;
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        ListWindow win;
        win.click("CmdADD");
        // `last(r)` gives the caption and text of the latest message joined by "|".
        QCOMPARE(last(r), QStringLiteral("Velmora库管6.4|请先录入仓库资料，然后再录入货品资料！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        QVERIFY(modals.shown.isEmpty());
        t.warehouse(QStringLiteral("甲"));
        win.click("CmdADD");
        QCOMPARE(modals.names(), QStringList{"frm货品编辑"});
        QCOMPARE(modals.shown.first().caption, QStringLiteral("货品资料添加"));
    }

    // `onModal` replaces running the dialog modally. It shows the editor, reads the code in its
    // first text box and closes it, so the test can see which row the editor loaded.
    void editOpensTheEditorOnTheCurrentRow()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        QString code;
        modals.onModal = [&](QWidget* w) {
            w->show();
            code = w->findChild<QLineEdit*>(QStringLiteral("Text1_0"))->text();
            w->close();
        };
        ListWindow win;
        // Row 1 in code order is A2, which the editor is expected to show.
        win.grid()->setCurrentIndex(win.w.model()->index(1, 0));
        win.click("CmdEdit");
        QCOMPARE(modals.shown.size(), 1);
        QCOMPARE(modals.shown.first().caption, QStringLiteral("货品资料修改"));
        QCOMPARE(code, QStringLiteral("A2"));
        // Row 2 is B1. The single click makes it current, and the double-click must open the
        // editor for that row, giving a second dialog.
        const QRect cell = win.grid()->visualRect(win.w.model()->index(2, 1));
        QTest::mouseClick(win.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(win.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(modals.shown.size(), 2);
        QCOMPARE(code, QStringLiteral("B1"));
    }

    // Choosing 线材 narrows the list to A2 and B1. Searches then run within that category.
    void categoryFilterAndSearch()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        ListWindow win;
        win.chooseCategory(QStringLiteral("线材"));
        QCOMPARE(win.codes(), (QStringList{"A2", "B1"}));

        // The search adds the list's category to what is typed; ' % _ are taken literally.
        QString name;
        modals.onModal = [&](QWidget* w) {
            // The search dialog is checked by name and title. The typed name goes into `Text1_3`,
            // and `Command1` confirms the search.
            QCOMPARE(w->objectName(), QStringLiteral("frm货品查找"));
            QCOMPARE(w->windowTitle(), QStringLiteral("查找货品"));
            w->findChild<QLineEdit*>(QStringLiteral("Text1_3"))->setText(name);
            test::screenshot(w, QStringLiteral("frm货品查找"));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        };
        // Each pair is the typed name and the codes expected within 线材. "O'N" finds B1 and "0%"
        // finds A2. "_M" finds nothing, because 螺丝_M3 is in 五金. An empty name lists the whole
        // category.
        for (const auto& [text, expected] : std::vector<std::pair<QString, QStringList>>{
                 {QStringLiteral("O'N"), {"B1"}}, {QStringLiteral("0%"), {"A2"}}, {QStringLiteral("_M"), {}},
                 {QString(), {"A2", "B1"}}}) {
            name = text;
            win.click("CMDquery");
            QCOMPARE(win.codes(), expected);
        }
        // Back on the first entry, the same "_M" search spans every category and finds only A1.
        win.chooseCategory(QStringLiteral("所有类别"));
        name = QStringLiteral("_M");
        win.click("CMDquery");
        QCOMPARE(win.codes(), QStringList{"A1"});
        QVERIFY(r.messages.isEmpty());
    }

    // A category really named "所有类别" lists its own goods; the box's first
    // entry, of the same text, lists every category.
    void aCategoryNamedAllCategories()
    {
        test::TestDb t;
        fixture(t);
        db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('所有类别')"));
        db::exec(QStringLiteral("UPDATE 货品资料 SET 货品类别 = '所有类别' WHERE 货品编码 = 'A2'"));
        ListWindow win;
        auto* box = win.w.findChild<QComboBox*>(QStringLiteral("Cmb货品类别"));
        QCOMPARE(box->itemText(0), QStringLiteral("所有类别"));
        // The scan starts at 1 to skip the first entry, which has the same text. `real` stays -1
        // if no category entry carries that name.
        int real = -1;
        for (int i = 1; i < box->count(); ++i)
            if (box->itemText(i) == QStringLiteral("所有类别"))
                real = i;
        QVERIFY(real > 0);
        box->setCurrentIndex(real);
        emit box->activated(real);
        QCOMPARE(win.codes(), QStringList { "A2" });
        box->setCurrentIndex(0);
        emit box->activated(0);
        // Picking the first entry again must widen the list beyond A2 alone.
        QVERIFY(win.codes().size() > 1);
    }

    void deleting()
    {
        test::TestDb t;
        fixture(t);
        // A document line for A1 gives that item a business record, so A1 cannot be deleted later
        // in this test.
        t.document(QStringLiteral("CG-1"), QDate(2024, 1, 2), QStringLiteral("甲"), QStringLiteral("采购收货"),
                   QStringLiteral("入库"), QString(), {{QStringLiteral("A1"), 1, 1, 1, 0, 0}});
        MessageRecorder r;
        ListWindow win;
        win.chooseCategory(QStringLiteral("线材"));

        // With 线材 chosen, the current row is A2. The Cancel answer must leave both 线材 items in
        // place.
        r.answers = {Answer::Cancel};
        win.click("CMDdel");
        QCOMPARE(last(r), QStringLiteral("删除询问|真的要删除A2吗？\n如果货品已有业务记录则不能在此删除，请启动vrmxmaint然后清除货品！"));
        QCOMPARE(win.codes(), (QStringList{"A2", "B1"}));

        // With no answer queued for this second question, the delete goes ahead. Two messages in
        // total means the two questions and nothing else.
        win.click("CMDdel");
        QCOMPARE(r.messages.size(), 2);  // the question only: no refusal after a delete that worked
        // After the delete the list shows A1 again, so the category filter no longer applies. A1
        // becomes the current row for the next delete.
        QCOMPARE(win.codes(), (QStringList{"A1", "B1"}));
        QCOMPARE(win.w.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("库存均价"));
        // Three opening stock rows minus A2's leaves 2, so the delete also removes the item's
        // warehouse stock rows.
        QCOMPARE(test::rowCount(QStringLiteral("分仓期初")), 2);

        win.click("CMDdel");  // A1 has a document line
        QCOMPARE(last(r), QStringLiteral("提示|该货品已有相关业务记录！不能删除！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QCOMPARE(win.codes(), (QStringList{"A1", "B1"}));
    }

    void deleteOfAnItemBeingEdited()
    {
        test::TestDb t;
        fixture(t);
        // A lock on A1 held by 张三 on another host, stamped with the current UTC time. The window
        // is expected to treat it as held.
        db::exec(QStringLiteral("INSERT INTO 记录锁 VALUES ('货品资料', 'A1', '张三', 'another-host', 7, ?)"),
                 {QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        MessageRecorder r;
        ListWindow win;
        // The current row is A1. The delete must stop with an information message naming the lock
        // holder and keep all three items.
        win.click("CMDdel");
        QCOMPARE(r.texts().last(), QStringLiteral("该记录正由用户张三编辑，请稍后再试！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        QCOMPARE(win.codes().size(), 3);
    }

    void stockLedgerReplacesTheList()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        // Built on the heap with `WA_DeleteOnClose`, so the `QPointer` below becomes null once the
        // list closes and is deleted.
        auto* win = new masterdata::ui::GoodsListWindow;
        win->setAttribute(Qt::WA_DeleteOnClose);
        win->show();
        QPointer<QWidget> list(win);
        // Row 2 is B1, which the ledger must show through its `QHP` property.
        win->findChild<QTableView*>(QStringLiteral("MSF"))->setCurrentIndex(win->model()->index(2, 0));
        QTest::mouseClick(win->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QWidget* ledger = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm货品库存明细表") && w->isVisible())
                ledger = w;
        QVERIFY(ledger);
        QCOMPARE(ledger->windowTitle(), QStringLiteral("库存明细"));
        QCOMPARE(ledger->property("QHP").toString(), QStringLiteral("B1"));
        // `QTRY_VERIFY` keeps processing events until the deletion has run, showing that opening
        // the ledger closed the list.
        QTRY_VERIFY(!list);
        ledger->close();
    }

    // A goods item with a code of 22 characters and a name of 30: cut in
    // the list, the whole in the cell's tooltip.
    void longCodeAndNameTipTheirWholeText()
    {
        test::TestDb t;
        fixture(t);
        const QString code = QStringLiteral("GB/T5782-2016-M12X80-A");
        // Longer than the name column with the room the list has beyond its columns.
        const QString name = test::longName(QStringLiteral("六角头螺栓"), 60);
        t.goods(code, name, QStringLiteral("个"), 1, 2, QStringLiteral("五金"));
        MessageRecorder r;
        ListWindow list;
        // The long code's position in the grid depends on how it sorts against A1, A2 and B1, so
        // the row is looked up rather than assumed.
        const int row = int(list.codes().indexOf(code));
        QVERIFY(row >= 0);
        QTableView* grid = list.grid();
        QCOMPARE(test::toolTipAt(grid, grid->model()->index(row, 0)), code);
        QCOMPARE(test::toolTipAt(grid, grid->model()->index(row, 1)), name);
        // Column 3, the unit, carries no tooltip. Neither does the name of another, short row,
        // picked as row 1 when the long item is row 0.
        QVERIFY(test::toolTipAt(grid, grid->model()->index(row, 3)).isEmpty());
        QVERIFY(test::toolTipAt(grid, grid->model()->index(row == 0 ? 1 : 0, 1)).isEmpty());
        test::screenshot(&list.w, QStringLiteral("frm货品列表-长名称"));
        QVERIFY(r.messages.isEmpty());
    }

    // A list wider than its columns gives the room beyond them to the name
    // column: maximised on a large screen, a long name shows whole, and the
    // columns reach the list's right edge however the window is sized.
    void maximisedListGivesTheRoomToNames()
    {
        openDatabase(QStringLiteral("tester"));
        fixture(*m_db);
        const QString name = test::longName(QStringLiteral("六角头螺栓"), 40);
        db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = ? WHERE 货品编码 = 'B1'"), {name});
        openMainWindow();
        MessageRecorder r;
        // Opened as a child window of the main window's MDI area, unlike the stand-alone
        // `ListWindow`.
        QWidget* list = m_main->showWindow(QStringLiteral("frm货品列表"), commands::Show::Child);
        auto* grid = list->findChild<QTableView*>(QStringLiteral("MSF"));
        // The right edge of the last column is its viewport position plus its width. It must equal
        // the viewport width, so the columns fill the grid exactly.
        const auto rightEdge = [&] {
            const int last = grid->model()->columnCount() - 1;
            return grid->columnViewportPosition(last) + grid->columnWidth(last);
        };
        // Child windows open maximised in the main window.
        m_main->showNormal();
        // A 1280×1024 main window gives the list more than 1200 pixels, enough for B1's long name
        // to show whole, so the name cell has no tooltip.
        m_main->setGeometry(QRect(0, 0, 1280, 1024));
        QTRY_VERIFY(list->width() > 1200);
        QTRY_COMPARE(rightEdge(), grid->viewport()->width());
        const int row = int(test::keysOf(dynamic_cast<masterdata::ui::GoodsListWindow*>(list)->model())
                                .indexOf(QStringLiteral("B1")));
        QVERIFY(row >= 0);
        QVERIFY(test::toolTipAt(grid, grid->model()->index(row, 1)).isEmpty());
        test::screenshot(m_main.get(), QStringLiteral("frm货品列表-最大化"));
        // On a small screen: less room, the name cut again, whole in its tooltip.
        m_main->setGeometry(QRect(0, 0, 1024, 768));
        QTRY_VERIFY(list->width() <= 1024);
        QTRY_COMPARE(rightEdge(), grid->viewport()->width());
        QCOMPARE(test::toolTipAt(grid, grid->model()->index(row, 1)), name);
        QVERIFY(r.messages.isEmpty());
        closeMainWindow();
    }

    // 库存明细 while a goods ledger is open beside the list: that window
    // shows the new goods item, with the warehouse and dates it shows.
    void oneGoodsLedger()
    {
        openDatabase(QStringLiteral("tester"));
        fixture(*m_db);
        const QString name = test::longName(QStringLiteral("六角头螺栓"), 30);
        db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = ? WHERE 货品编码 = 'B1'"), {name});
        openMainWindow(QSize(1280, 1024));
        MessageRecorder r;
        QMdiArea* area = m_main->mdiArea();
        // Opens the list as an MDI child, selects the given row and clicks the ledger button. It
        // then returns the widget of whatever subwindow is active afterwards. The event processing
        // lets the window changes take effect first.
        const auto ledgerOf = [&](int row) {
            auto* list = dynamic_cast<masterdata::ui::GoodsListWindow*>(
                m_main->showWindow(QStringLiteral("frm货品列表"), commands::Show::Child));
            QApplication::processEvents();
            list->findChild<QTableView*>(QStringLiteral("MSF"))->setCurrentIndex(list->model()->index(row, 0));
            QTest::mouseClick(list->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            QApplication::processEvents();
            return area->currentSubWindow()->widget();
        };
        QPointer<QWidget> ledger = ledgerOf(0);
        QCOMPARE(ledger->objectName(), QStringLiteral("frm货品库存明细表"));
        auto* title = ledger->findChild<vrmx::ui::ElidedLabel*>(QStringLiteral("Label3"));
        // Row 0 is A1, so the first ledger's title is A1's name followed by 库存明细表.
        QCOMPARE(title->text(), QStringLiteral("螺丝_M3库存明细表"));
        auto* from = ledger->findChild<QDateEdit*>(QStringLiteral("DT1"));
        // A changed start date and title mark this ledger, so the test can see which settings
        // survive when it is reused.
        from->setDate(QDate(2000, 1, 1));
        ledger->setWindowTitle(QStringLiteral("改过的标题"));
        // The navigation panel active, the list opens beside the ledger.
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget()->objectName() == QStringLiteral("frm导航"))
                area->setActiveSubWindow(sub);
        // Asking for B1's ledger must bring back the same widget, not a second one. The list must
        // not be left open in the area.
        QCOMPARE(ledgerOf(2), ledger.data());
        QCOMPARE(test::childNames(area).count(QStringLiteral("frm货品库存明细表")), 1);
        QVERIFY(!test::childNames(area).contains(QStringLiteral("frm货品列表")));
        QCOMPARE(ledger->property("QHP").toString(), QStringLiteral("B1"));
        // The title is reset for the new item, while the chosen start date is kept.
        QCOMPARE(ledger->windowTitle(), QStringLiteral("库存明细"));
        QCOMPARE(from->date(), QDate(2000, 1, 1));
        // The name of 30 characters shows its start in the title.
        QCOMPARE(title->text(), name + QStringLiteral("库存明细表"));
        // The 30-character name does not fit, so the shown text ends in an ellipsis. What remains
        // before it is the start of the name, and the tooltip holds the full title.
        QVERIFY(title->shownText().endsWith(QStringLiteral("…")));
        QVERIFY(name.startsWith(title->shownText().chopped(1)));
        QCOMPARE(test::toolTipOf(title), title->text());
        const auto* grid = ledger->findChild<vrmx::ui::ReportGridView*>(QStringLiteral("MSF"));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("B1"));
        test::screenshot(m_main.get(), QStringLiteral("frm货品库存明细表-长名称"));
        QVERIFY2(r.messages.isEmpty(), qPrintable(test::last(r)));
        closeMainWindow();
    }

    void printAndExport()
    {
        test::TestDb t;
        fixture(t);
        t.user(QStringLiteral("张三"), {}, {QStringLiteral("甲")});
        QTemporaryDir out;
        // The PDF folder and the `VRMX_EXPORT_DIR` variable both point at the temporary directory
        // so the outputs can be found. Both are cleared again after the clicks.
        report::setPdfFolder(out.path());
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        MessageRecorder r;
        Session::app().YHname = QStringLiteral("张三");
        ListWindow win;
        // With 五金 chosen the grid shows only A1. The printout and the export are compared against
        // this narrower view below.
        win.chooseCategory(QStringLiteral("五金"));
        win.click("CMDPrint");
        win.click("Command2");
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));
        report::setPdfFolder(QString());
        qunsetenv("VRMX_EXPORT_DIR");

        // The printout holds every goods item the user may see, grouped by category.
        const QString pdf = QDir(out.path()).filePath(QStringLiteral("RP货品清单-1.pdf"));
        QVERIFY(QFile::exists(pdf));
        const QString printed = test::pdfText(pdf);
        QVERIFY(printed.contains(QStringLiteral("货品清单")));
        // The printout ignores the category filter but not the user's warehouses: A1 and A2
        // appear, and B1, defaulting to 乙, does not.
        QVERIFY(printed.contains(QStringLiteral("A1")) && printed.contains(QStringLiteral("A2")));
        QVERIFY(!printed.contains(QStringLiteral("B1")));
        test::pdfPictures(pdf, QStringLiteral("RP货品清单"), 60);

        // The export holds what the grid shows.
        const QStringList books = QDir(out.path()).entryList({QStringLiteral("*.xlsx")});
        QCOMPARE(books.size(), 1);
        const QJsonObject book = test::readWorkbook(QDir(out.path()).filePath(books.first()));
        QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("货品资料")});
        // The export follows the grid: a header row and A1 only. Its total value is 2.50 × 4 =
        // 10.00.
        QCOMPARE(test::workbookTexts(book),
                 (QList<QStringList>{{"货品编码", "品名规格", "货品类别", "计量单位", "库存平均价", "总库存量", "库存总金额"},
                                     {"A1", "螺丝_M3", "五金", "个", "2.50", "4", "10.00"}}));
    }
};

// `QTEST_MAIN` creates the application object and runs every private slot as a test. The moc
// include is needed because the `Q_OBJECT` class is defined in this source file.
QTEST_MAIN(TestGoodsListWindow)
#include "TestGoodsListWindow.moc"
