// The document search as the main window opens it: the types of the user's
// rights, the list of a type, 查找 and 清空, the list again on each return
// to the window, the hand-off to the document windows (also to the assembly
// window that is open beside the main window), Enter, users' warehouses.
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/report/ReportGridView.h"
#include "documents/DocumentForms.h"
#include "stock/ui/DocumentSearchWindow.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace vrmx;
using namespace Qt::StringLiterals;
using stock::ui::DocumentSearchWindow;

namespace {

const QDate Today(2024, 3, 7);
const QString Old = u"XS-2024-03-01-0001"_s;
const QString New1 = u"XS-2024-03-07-0001"_s;
const QString New2 = u"XS-2024-03-07-0002"_s;
const QString Receipt = u"CG-2024-03-02-0001"_s;
const QString Assembly1 = u"ZZ-2024-03-03-0001"_s;
const QString Assembly2 = u"ZZ-2024-03-04-0001"_s;

// Sales documents differ so each criterion can single one out: Old (3-1, 甲仓, 客户甲, G1, 张三), New1
// (today, 乙仓, 客户乙, G2, 李四) and New2 (today, 甲仓, 客户乙, G1 and G2, 张三, remark 月结).
void fixture(test::TestDb& t)
{
    t.warehouse(u"甲仓"_s);
    t.warehouse(u"乙仓"_s);
    t.goods(u"G1"_s, u"螺丝"_s);
    t.goods(u"G2"_s, u"螺母"_s);
    t.partner(u"客户甲"_s, u"客户"_s);
    t.partner(u"客户乙"_s, u"客户"_s);
    t.document(
        Old, QDate(2024, 3, 1), u"甲仓"_s, u"销售出货"_s, u"出库"_s, u"客户甲"_s, {{u"G1"_s, 1, 1, 1}}, u"张三"_s);
    t.document(New1, Today, u"乙仓"_s, u"销售出货"_s, u"出库"_s, u"客户乙"_s, {{u"G2"_s, 1, 2, 2}}, u"李四"_s);
    t.document(New2, Today, u"甲仓"_s, u"销售出货"_s, u"出库"_s, u"客户乙"_s, {{u"G1"_s, 1, 1, 1}, {u"G2"_s, 1, 1, 1}},
        u"张三"_s);
    // Only New2 gets a remark, so the 月结 criterion in findAndClear leaves it alone among the sales
    // documents.
    db::exec(u"UPDATE 库存业务 SET 备注 = '月结' WHERE 单号 = ?"_s, {New2});
    t.document(Receipt, QDate(2024, 3, 2), u"甲仓"_s, u"采购收货"_s, u"入库"_s, u"供应商"_s, {{u"G1"_s, 1, 5, 5}});
    // Two assembly documents on consecutive days, each with a G2 product row; the assembly window
    // opened from the menu shows the later one, Assembly2.
    for (const QString& n : {Assembly1, Assembly2}) {
        t.document(n, QDate(2024, 3, n == Assembly1 ? 3 : 4), u"甲仓"_s, u"货品组装"_s, u"出库"_s, QString(),
            {{u"G1"_s, 1, 2, 2}});
        t.productRow(n, u"G2"_s, 2, 1, 2, u"入库"_s);
    }
}

} // namespace

class TestDocumentSearchWindow : public QObject, test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUpMainWindows();
        // The clock stays at Today for the whole program, so the search's date boxes start on it
        // and New1 and New2 fall inside them.
        Clock::setToday(Today);
    }
    void init()
    {
        openDatabase(u"tester"_s);
        fixture(*m_db);
        Session::app().YHname = Session::adminName();
        // Clears the number each kind keeps in SDH, so what opensTheChosenDocument reads there
        // comes only from its own test.
        for (const BusinessKind& k : kinds::all())
            documents::membersOf(k).SDH.clear();
        openMainWindow(QSize(1100, 760));
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }
    void cleanup() { closeMainWindow(); }

    void opensOnTheFirstTypeOfTheRights()
    {
        DocumentSearchWindow* w = open();
        QCOMPARE(w->windowTitle(), u"单据查找"_s);
        QCOMPARE(test::childNames(m_main->mdiArea()).last(), u"frm查找单据"_s);
        auto* types = w->findChild<QComboBox*>(u"CMB业务类型"_s);
        // The administrator sees all fifteen kinds, from 采购收货 at index 0 to 产品入库 at index 14; the
        // first kind is listed on opening.
        QCOMPARE(types->count(), 15);
        QCOMPARE(types->itemText(0), u"采购收货"_s);
        QCOMPARE(types->itemText(14), u"产品入库"_s);
        QCOMPARE(listed(w), QStringList{Receipt});
        // Row 0 of the grid is its header (checked next), so the first document is row 1; the date
        // shows as 2024/3/2.
        QCOMPARE(rowTexts(w, 1), (QStringList{Receipt, u"2024/3/2"_s, u"管理员"_s, u"甲仓"_s, u"供应商"_s, QString()}));
        QCOMPARE(w->model()->grid().rowTexts(0),
            (QStringList{u"单号"_s, u"开单日期"_s, u"经办人"_s, u"相关仓库"_s, u"对方单位"_s, u"备注"_s}));
        QCOMPARE(date(w, 0), Today);
        QCOMPARE(date(w, 1), Today);

        // Choosing a type lists all its documents, whatever their date.
        choose(w, u"销售出货"_s);
        QCOMPARE(listed(w), (QStringList{Old, New1, New2}));
        // Row 3 is New2, and its last column, the remark, shows 月结.
        QCOMPARE(rowTexts(w, 3).last(), u"月结"_s);
        test::screenshot(m_main.get(), u"frm查找单据"_s);
    }

    void findAndClear()
    {
        ui::MessageRecorder r;
        DocumentSearchWindow* w = open();
        choose(w, u"销售出货"_s);
        // With the dates of today: today's documents that have a line of G2.
        type(w, 2, u"G2"_s);
        click(w, u"Command1"_s);
        QCOMPARE(listed(w), (QStringList{New1, New2}));
        // The range includes both ends; the criteria combine.
        w->findChild<QDateEdit*>(u"DT(0)"_s)->setDate(QDate(2024, 3, 1));
        type(w, 2, u"G1"_s);
        click(w, u"Command1"_s);
        QCOMPARE(listed(w), (QStringList{Old, New2}));
        type(w, 1, u"张三"_s);
        type(w, 6, u"月结"_s);
        click(w, u"Command1"_s);
        QCOMPARE(listed(w), QStringList{New2});
        // A quote is a character of the number: nothing found, nothing said.
        type(w, 0, u"x' or '1'='1"_s);
        click(w, u"Command1"_s);
        // The quoted text is matched as a number like any other: no rows and, checked next, no
        // message.
        QCOMPARE(listed(w), QStringList());
        QVERIFY(r.messages.isEmpty());

        // 清空 empties the boxes and sets today; the list stays.
        type(w, 0, New1);
        type(w, 1, QString());
        type(w, 2, QString());
        type(w, 6, QString());
        click(w, u"Command1"_s);
        QCOMPARE(listed(w), QStringList{New1});
        click(w, u"Command2"_s);
        // All eight boxes, Text1(0) to Text1(7), are empty after 清空; the start date is back on
        // today.
        for (int i = 0; i < 8; ++i)
            QVERIFY(box(w, i)->text().isEmpty());
        QCOMPARE(date(w, 0), Today);
        QCOMPARE(listed(w), QStringList{New1});

        // Another type clears the boxes too.
        type(w, 5, u"客户乙"_s);
        choose(w, u"采购收货"_s);
        QVERIFY(box(w, 5)->text().isEmpty());
        QCOMPARE(listed(w), QStringList{Receipt});
    }

    void aFailedSearchIsShown()
    {
        DocumentSearchWindow* w = open();
        ui::MessageRecorder r;
        // Every statement that reads from 库存业务 with a WHERE throws, so the search fails as a
        // locked database would.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.contains(u"FROM 库存业务 WHERE"_s))
                throw DbError(u"数据库已锁定"_s);
        });
        click(w, u"Command1"_s);
        // The hook is removed before any check, because a failing QCOMPARE returns from the test
        // and would leave the hook throwing in later tests.
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(r.texts(), QStringList{u"数据库已锁定"_s});
        // The error reaches the user as one message titled 错误提示, and the list is left empty.
        QCOMPARE(r.messages.first().title, u"错误提示"_s);
        QCOMPARE(listed(w), QStringList());
    }

    void returningListsEveryDocumentAgain()
    {
        DocumentSearchWindow* w = open();
        choose(w, u"销售出货"_s);
        // Box 3 holds the goods name; 螺母 is G2, so New1 and New2 are found.
        type(w, 3, u"螺母"_s);
        click(w, u"Command1"_s);
        QCOMPARE(listed(w), (QStringList{New1, New2}));

        // A document window opened from the search and closed: the list stays.
        ui::ModalRecorder modals;
        // Each modal document window is shown, made active and closed at once, as a user opening
        // and closing it would.
        modals.onModal = [](QWidget* d) {
            d->show();
            QVERIFY(QTest::qWaitForWindowActive(d));
            d->close();
        };
        click(w, u"Command3"_s);
        QCOMPARE(modals.names(), QStringList{u"frm销售出货"_s});
        QCOMPARE(listed(w), (QStringList{New1, New2}));

        // Another child window, then back: every document of the type, the
        // criteria as they were.
        QMdiArea* area = m_main->mdiArea();
        QMdiSubWindow* search = area->activeSubWindow();
        area->setActiveSubWindow(area->subWindowList().first()); // the navigation panel
        QVERIFY(area->activeSubWindow() != search);
        area->setActiveSubWindow(search);
        // Returning to the search lists every sales document again, including Old, while box 3
        // still holds the earlier criterion.
        QCOMPARE(listed(w), (QStringList{Old, New1, New2}));
        QCOMPARE(box(w, 3)->text(), u"螺母"_s);
    }

    void opensTheChosenDocument_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("number");
        // Rows count from 1 below the header row, as in the grid: row 1 is Old, row 2 New1, row 3
        // New2.
        QTest::newRow("the first") << u"销售出货"_s << 1 << false << u"frm销售出货"_s << Old;
        QTest::newRow("a row clicked") << u"销售出货"_s << 3 << false << u"frm销售出货"_s << New2;
        QTest::newRow("a double click") << u"销售出货"_s << 2 << true << u"frm销售出货"_s << New1;
        QTest::newRow("another kind") << u"采购收货"_s << 1 << true << u"frm采购收货"_s << Receipt;
    }
    void opensTheChosenDocument()
    {
        QFETCH(QString, type);
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(QString, window);
        QFETCH(QString, number);
        DocumentSearchWindow* w = open();
        choose(w, type);
        ui::ModalRecorder modals;
        QString shown;
        // The number is read while the window is shown, before the recorder goes on.
        modals.onModal = [&shown](QWidget* d) {
            d->show();
            shown = d->findChild<QLineEdit*>(u"Txt单号"_s)->text();
        };
        auto* grid = w->findChild<ui::ReportGridView*>(u"MSF"_s);
        // Column 2 is the handler column; the click on it makes the row current before Command3 or
        // the double click opens it.
        const QRect cell = grid->visualRect(w->model()->index(row, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        if (doubleClick)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        else
            click(w, u"Command3"_s);
        QCOMPARE(modals.names(), QStringList{window});
        QCOMPARE(shown, number);
        // The kind also keeps the opened number in SDH, which init emptied.
        QCOMPARE(documents::membersOf(*kinds::byForm(window)).SDH, number);
    }

    void raisesTheOpenAssemblyWindowOnTheDocument()
    {
        m_main->run(u"menu产品组装"_s);
        auto* assembly = m_main->findChild<QWidget*>(u"frm组装单"_s);
        QVERIFY(assembly && assembly->isVisible());
        auto* number = assembly->findChild<QLineEdit*>(u"Txt单号"_s);
        QCOMPARE(number->text(), Assembly2); // the last one

        // The main window is made active again so the search opens as a child of its area, not
        // beside the assembly window.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        DocumentSearchWindow* w = open();
        choose(w, u"货品组装"_s);
        QCOMPARE(listed(w), (QStringList{Assembly1, Assembly2}));
        ui::ModalRecorder modals;
        click(w, u"Command3"_s);
        QVERIFY(modals.names().isEmpty()); // the open window, not a second one
        // The open assembly window switches to the chosen document, Assembly1, and stays visible.
        QCOMPARE(number->text(), Assembly1);
        QVERIFY(assembly->isVisible());
        assembly->close();
    }

    void enterMovesOn()
    {
        DocumentSearchWindow* w = open();
        box(w, 0)->setFocus();
        QStringList order;
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            order << QApplication::focusWidget()->objectName();
        }
        // Enter moves from box to box in order, except that Text1(7) comes before Text1(6); after
        // the two dates it reaches Command1.
        QCOMPARE(order,
            (QStringList{u"Text1(1)"_s, u"Text1(2)"_s, u"Text1(3)"_s, u"Text1(4)"_s, u"Text1(5)"_s, u"Text1(7)"_s,
                u"Text1(6)"_s, u"DT(0)"_s, u"DT(1)"_s, u"Command1"_s}));
    }

    void usersFindTheirOwn()
    {
        // 王五 has the rights of two kinds and only the warehouse 乙仓, so of the sales documents only
        // New1, kept in 乙仓, is listed.
        m_db->user(u"王五"_s, {u"销售出货"_s, u"货品组装"_s}, {u"乙仓"_s});
        Session::app().YHname = u"王五"_s;
        DocumentSearchWindow* w = open();
        auto* types = w->findChild<QComboBox*>(u"CMB业务类型"_s);
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), u"销售出货"_s);
        QCOMPARE(listed(w), QStringList{New1});
        w->close();

        // A user without any of the fifteen rights: nothing to list or open.
        Session::app().YHname = u"tester"_s;
        w = open();
        QCOMPARE(w->findChild<QComboBox*>(u"CMB业务类型"_s)->count(), 0);
        QCOMPARE(listed(w), QStringList());
        ui::ModalRecorder modals;
        click(w, u"Command1"_s);
        click(w, u"Command3"_s);
        QVERIFY(modals.names().isEmpty());
        QCOMPARE(listed(w), QStringList());
    }

private:
    DocumentSearchWindow* open()
    {
        m_main->run(u"menu查找单据"_s);
        // The search opens as the active child window of the main window's area; anything else
        // makes open return null.
        auto* w = qobject_cast<QMdiSubWindow*>(m_main->mdiArea()->activeSubWindow());
        auto* search = w ? dynamic_cast<DocumentSearchWindow*>(w->widget()) : nullptr;
        // QVERIFY returns from the function it sits in; inside the lambda it records the failure
        // without needing open to return a value.
        [&] { QVERIFY(search); }();
        return search;
    }
    static QStringList listed(DocumentSearchWindow* w)
    {
        QStringList numbers;
        const report::ReportGrid& g = w->model()->grid();
        // Header rows are skipped and each document row gives its number from column 0.
        for (int r = g.headerRowCount(); r < g.rowCount(); ++r)
            numbers << g.text(r, 0);
        return numbers;
    }
    static QStringList rowTexts(DocumentSearchWindow* w, int row) { return w->model()->grid().rowTexts(row); }
    static QLineEdit* box(DocumentSearchWindow* w, int i) { return w->findChild<QLineEdit*>(u"Text1(%1)"_s.arg(i)); }
    static QDate date(DocumentSearchWindow* w, int i) { return w->findChild<QDateEdit*>(u"DT(%1)"_s.arg(i))->date(); }
    // Sets the box's text directly, without key presses, so no Enter reaches the window.
    static void type(DocumentSearchWindow* w, int i, const QString& text) { box(w, i)->setText(text); }
    static void choose(DocumentSearchWindow* w, const QString& type)
    {
        auto* types = w->findChild<QComboBox*>(u"CMB业务类型"_s);
        // A type the box does not list gives index -1, which leaves no type chosen.
        types->setCurrentIndex(types->findText(type));
    }
    static void click(QWidget* w, const QString& name)
    {
        auto* b = w->findChild<QPushButton*>(name);
        // A failed QVERIFY here returns only from click; the caller goes on after the failure is
        // recorded.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

QTEST_MAIN(TestDocumentSearchWindow)
#include "TestDocumentSearchWindow.moc"
