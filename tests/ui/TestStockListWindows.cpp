// The current-stock lists as the main window opens them (their grids, the
// warehouse choice, the list afresh on each return to the window and not
// after a preview, users' warehouses, printouts read back, exports read
// back) and the per-warehouse stock query with the list it fills.
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/ReportSource.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Modal.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ReportGridModel.h"
#include "core/ui/report/ReportPreview.h"
#include "stock/ui/StockListWindow.h"
#include "stock/ui/StockQueryWindows.h"
#include "support/ExternalTools.h"
#include "support/StockListFixture.h"
#include "support/Workbook.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vrmx;
using namespace Qt::StringLiterals;
using stock::ui::StockListWindow;
using stock::ui::StockQueryResultWindow;

namespace {

// Rights of the non-admin user that init opens the database with; the tests that switch YHname to
// that user depend on them to open the lists and the query.
const QStringList Rights{u"货品货位报表"_s, u"库存报警明细报表"_s, u"分仓库存表"_s};

// The stock of the lists' tests; A1 and C1 at a stock limit, B1 with neither.
void fixture(test::TestDb& t)
{
    // The shared stock is loaded first; the three updates then set the goods totals and limits
    // that the alarm list and its printout read.
    test::stockListFixture(t);
    // A1 ends up with a total of 7.5 and an upper limit of 7.5, which is exactly at the limit. The
    // alarm rows expect it as "A1|螺丝 M3|个|2|7.5|7.5", so stock equal to a limit counts as an
    // alarm.
    db::exec(u"UPDATE 货品资料 SET 总库存量 = 7.5, 库存下限 = 2, 库存上限 = 7.5 WHERE 货品编码 = 'A1'"_s);
    // B1 gets a negative total and no limits. Neither the alarm grid nor its printout may show B1.
    db::exec(u"UPDATE 货品资料 SET 总库存量 = -1 WHERE 货品编码 = 'B1'"_s);
    // C1 sits exactly on its lower limit of 7 and has no upper limit. Its alarm row therefore ends
    // with an empty cell: "C1|纸箱|只|7|7|".
    db::exec(u"UPDATE 货品资料 SET 总库存量 = 7, 库存下限 = 7 WHERE 货品编码 = 'C1'"_s);
}

// Joins each data row's cell texts with '|' so whole rows compare as strings. Starting at
// headerRowCount leaves the header out, so a grid holding only its header gives an empty list.
QStringList dataRows(StockListWindow* w)
{
    QStringList rows;
    const report::ReportGrid& g = w->model()->grid();
    for (int r = g.headerRowCount(); r < g.rowCount(); ++r)
        rows << g.rowTexts(r).join(u'|');
    return rows;
}

} // namespace

// The main-window helpers used below (m_main, m_db, openDatabase, openMainWindow) come from
// test::MainWindowFixture.
class TestStockListWindows : public QObject, test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { startUpMainWindows(); }
    void init()
    {
        // The database is opened as the non-admin user with Rights, so that user exists for the
        // tests that switch to it later.
        openDatabase(u"张三"_s, Rights);
        // Limits the non-admin user to the single warehouse 乙库. Every per-user expectation below
        // shows only 乙库 rows and choices.
        db::exec(u"INSERT INTO 用户仓库 VALUES ('张三', '乙库')"_s);
        fixture(*m_db);
        // Each test runs as the admin, who sees all warehouses, unless it switches YHname itself.
        Session::app().YHname = Session::adminName();
        Session::app().GSname = u"星河贸易"_s;
        openMainWindow(QSize(1100, 760));
        // Later list reloads follow window activation, so the main window must be active before
        // any command runs.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }
    void cleanup()
    {
        closeMainWindow();
        // Both output settings are cleared so a later test cannot write into a temporary directory
        // that has already been deleted.
        report::setPdfFolder(QString());
        qunsetenv("VRMX_EXPORT_DIR");
    }

    void eachListAsItsCommandOpensIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("rows");
        // The locations list keeps every stock row, including B1 with 0 in 甲库 and -1 in 乙库.
        QTest::newRow("goods locations") << u"menu商品货位表"_s << u"frm商品货位表"_s << u"库存货品货位表"_s
                                         << QStringList{u"A1|螺丝 M3|个|甲库|5"_s, u"A1|螺丝 M3|个|乙库|2.5"_s,
                                                u"B1|扳手|把|甲库|0"_s, u"B1|扳手|把|乙库|-1"_s,
                                                u"C1|纸箱|只|乙库|7"_s};
        // C1 is listed before A1, and B1 is absent because it has no limits.
        QTest::newRow("stock alarms") << u"menu报警明细表"_s << u"frm库存报警表"_s << u"库存报警明细表"_s
                                      << QStringList{u"C1|纸箱|只|7|7|"_s, u"A1|螺丝 M3|个|2|7.5|7.5"_s};
        // Unlike the locations list, rows with zero or negative stock are absent here: B1 appears
        // in neither warehouse.
        QTest::newRow("stock per warehouse")
            << u"menu分仓库存表"_s << u"frm分仓库存表"_s << u"分仓库存状况表"_s
            << QStringList{u"甲库|A1|螺丝 M3|个|5"_s, u"乙库|A1|螺丝 M3|个|2.5"_s, u"乙库|C1|纸箱|只|7"_s};
    }
    void eachListAsItsCommandOpensIt()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, rows);
        StockListWindow* w = open(command);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->findChild<QLabel*>(u"Label3"_s)->text(), caption);
        QCOMPARE(dataRows(w), rows);
        // Loading data must leave the header row exactly as the list's empty grid has it.
        QCOMPARE(w->model()->grid().rowTexts(0), w->list().emptyGrid().rowTexts(0));
        test::screenshot(m_main.get(), window);
    }

    void listsAfreshOnReturnOnly()
    {
        StockListWindow* w = open(u"menu商品货位表"_s);
        QCOMPARE(dataRows(w).first(), u"A1|螺丝 M3|个|甲库|5"_s);
        // The stock changes behind the open window, so only a reload can show 6 instead of 5.
        db::exec(u"UPDATE 分仓期初 SET 当前库存量 = 6 WHERE 货品编码 = 'A1' AND 仓库名称 = '甲库'"_s);

        // A preview opened from the window and closed: no new list.
        bool previewed = false;
        {
            // The watch lives only in this block, so the preview opened by Command1 is seen and
            // closed before the grid is checked.
            test::PreviewWatch watch([&previewed](QPrintPreviewDialog*) { previewed = true; });
            click(w, u"Command1"_s);
        }
        QVERIFY(previewed);
        // Still 5: closing the preview gave the window focus back without a new list.
        QCOMPARE(dataRows(w).first(), u"A1|螺丝 M3|个|甲库|5"_s);

        // Back from another child window: the stock as it stands.
        QMdiArea* area = m_main->mdiArea();
        QMdiSubWindow* list = area->activeSubWindow();
        // Activating the first sub-window takes activation away from the list. The next check
        // makes sure it really was another window.
        area->setActiveSubWindow(area->subWindowList().first());
        QVERIFY(area->activeSubWindow() != list);
        area->setActiveSubWindow(list);
        // Becoming active again reloads, and the changed stock of 6 shows.
        QCOMPARE(dataRows(w).first(), u"A1|螺丝 M3|个|甲库|6"_s);
    }

    void theWarehouseChoice()
    {
        StockListWindow* w = open(u"menu分仓库存表"_s);
        auto* choice = w->findChild<QComboBox*>(u"Cmb部门"_s);
        QCOMPARE(w->findChild<QLabel*>(u"Label1"_s)->text(), u"查询仓库："_s);
        // The all-warehouses entry comes first and is the default. The warehouses follow it.
        QCOMPARE(items(choice), (QStringList{u"所有仓库"_s, u"乙库"_s, u"甲库"_s}));
        QCOMPARE(choice->currentText(), u"所有仓库"_s);
        // Choosing 乙库 keeps only that warehouse's two rows.
        choose(choice, u"乙库"_s);
        QCOMPARE(dataRows(w), (QStringList{u"乙库|A1|螺丝 M3|个|2.5"_s, u"乙库|C1|纸箱|只|7"_s}));
        // The warehouse column merges repeated values, so the two 乙库 rows share one cell starting
        // at the first data row.
        QVERIFY(w->model()->grid().column(0).merge);
        QCOMPARE(w->model()->grid().span(1, 0), (report::CellSpan{1, 0, 2, 0}));
    }

    void usersSeeTheirWarehouses()
    {
        // Switching YHname to the user limited to 乙库 in init.
        Session::app().YHname = u"张三"_s;
        StockListWindow* w = open(u"menu商品货位表"_s);
        QCOMPARE(
            dataRows(w), (QStringList{u"A1|螺丝 M3|个|乙库|2.5"_s, u"B1|扳手|把|乙库|-1"_s, u"C1|纸箱|只|乙库|7"_s}));
        w = open(u"menu报警明细表"_s);
        // The user's alarm list shows only C1.
        QCOMPARE(dataRows(w), QStringList{u"C1|纸箱|只|7|7|"_s});
        w = open(u"menu分仓库存表"_s);
        // The user gets no all-warehouses entry, just their own warehouse.
        QCOMPARE(items(w->findChild<QComboBox*>(u"Cmb部门"_s)), QStringList{u"乙库"_s});
        QCOMPARE(dataRows(w), (QStringList{u"乙库|A1|螺丝 M3|个|2.5"_s, u"乙库|C1|纸箱|只|7"_s}));
    }

    void printsAndExportsWhatTheGridShows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("notPrinted");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("columns");
        // The printed fragments are written without spaces because they are matched against the
        // text read back from the PDF. "制表" is followed by the printing user's name.
        QTest::newRow("goods locations") << u"menu商品货位表"_s << Session::adminName() << u"RP货位表"_s
                                         << QStringList{u"货品货位表"_s, u"货品编码A1品名规格螺丝M3单位个"_s,
                                                u"仓库名称甲库库存量5"_s, u"仓库名称乙库库存量2.5"_s,
                                                u"货品编码C1品名规格纸箱单位只"_s, u"制表管理员"_s, u"第1页共1页"_s}
                                         << QStringList() << u"货品货位表"_s
                                         << u"货品编码|品名规格|计量单位|仓库名称|当前库存量"_s;
        // The user's printout names the user after "制表" and must show nothing of 甲库.
        QTest::newRow("goods locations of a user")
            << u"menu商品货位表"_s << u"张三"_s << u"RP货位表"_s
            << QStringList{u"仓库名称乙库库存量2.5"_s, u"制表张三"_s} << QStringList{u"甲库"_s} << u"货品货位表"_s
            << u"货品编码|品名规格|计量单位|仓库名称|当前库存量"_s;
        QTest::newRow("stock alarms") << u"menu报警明细表"_s << Session::adminName() << u"RP报警表"_s
                                      << QStringList{u"库存报警表"_s, u"货品编码品名规格单位库存下限当前库存库存上限"_s,
                                             u"C1纸箱只77"_s, u"A1螺丝M3个27.57.5"_s}
                                      << QStringList{u"B1"_s} << u"库存报警明细表"_s
                                      << u"货品编码|品名规格|计量单位|库存下限|总库存量|库存上限"_s;
        // The per-warehouse printout groups by warehouse, with a "仓库名称：" heading before each
        // group's rows.
        QTest::newRow("stock per warehouse")
            << u"menu分仓库存表"_s << Session::adminName() << u"RP分仓库存表"_s
            << QStringList{u"分仓库存表"_s, u"仓库名称：甲库"_s, u"A1螺丝M3个5"_s, u"仓库名称：乙库"_s,
                   u"A1螺丝M3个2.5"_s, u"C1纸箱只7"_s}
            << QStringList{u"B1"_s} << u"分仓库存表"_s << u"仓库名称|货品编码|品名规格|计量单位|当前库存量"_s;
    }
    void printsAndExportsWhatTheGridShows()
    {
        QFETCH(QString, command);
        QFETCH(QString, user);
        QFETCH(QString, layout);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, notPrinted);
        QFETCH(QString, sheet);
        QFETCH(QString, columns);
        // The PDF and the workbook both go to one temporary directory, which is removed when out
        // goes out of scope.
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        // Any message box raised by printing or exporting is caught here. A non-empty list fails
        // the test and shows its last message.
        ui::MessageRecorder r;
        Session::app().YHname = user;
        StockListWindow* w = open(command);
        click(w, u"Command1"_s);
        // The export is a tool button, so the click helper, which looks only for push buttons,
        // cannot press it.
        QTest::mouseClick(w->findChild<QToolButton*>(u"Command2"_s), Qt::LeftButton);
        QVERIFY2(r.messages.isEmpty(), qPrintable(test::last(r)));
        // After both print and export, the list's data source must be closed again.
        QVERIFY(!report::DE1().isOpen(w->list().command()));

        // The PDF is named after the print layout, followed by "-1".
        const QString pdf = QDir(out.path()).filePath(layout + u"-1.pdf"_s);
        QVERIFY(QFile::exists(pdf));
        const QString text = test::pdfText(pdf);
        for (const QString& t : printed)
            QVERIFY2(text.contains(t), qPrintable(t + u"\n"_s + text));
        for (const QString& t : notPrinted)
            QVERIFY2(!text.contains(t), qPrintable(t + u"\n"_s + text));
        // Pictures are compared only for the admin rows.
        if (user == Session::adminName())
            test::pdfPictures(pdf, layout, 90, true);

        // The workbook: the select's columns, then the grid's rows.
        const QJsonObject book = test::readWorkbook(QDir(out.path()).filePath(sheet + u".xlsx"_s));
        QCOMPARE(book[u"sheets"_s].toArray(), QJsonArray{sheet});
        // The expected workbook is the column names first, then every grid data row as the grid
        // shows it.
        QList<QStringList> expected{columns.split(u'|')};
        const report::ReportGrid& g = w->model()->grid();
        for (int r = g.headerRowCount(); r < g.rowCount(); ++r)
            expected << g.rowTexts(r);
        QCOMPARE(test::workbookTexts(book), expected);
    }

    void failuresAreShown()
    {
        StockListWindow* w = open(u"menu分仓库存表"_s);
        ui::MessageRecorder r;
        // Any statement that names 分仓期初查询 now throws, so reloading and printing both fail.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.contains(u"分仓期初查询"_s))
                throw DbError(u"磁盘已满"_s);
        });
        // Choosing a warehouse reloads the list, which gives the first failure. Printing with
        // Command1 gives the second one, hence two messages.
        choose(w->findChild<QComboBox*>(u"Cmb部门"_s), u"甲库"_s);
        click(w, u"Command1"_s);
        // The hook is removed before the checks so later statements run normally.
        Database::instance().setStatementHook(nullptr);
        QCOMPARE(r.texts(), (QStringList{u"磁盘已满"_s, u"磁盘已满"_s}));
        QCOMPARE(r.messages.first().title, u"错误提示"_s);
        // No busy window may be left behind after a failure, and the grid is left empty.
        QVERIFY(!BusyScope::window());
        QCOMPARE(dataRows(w), QStringList());
        QVERIFY(!report::DE1().isOpen(w->list().command()));
    }

    void theStockQueryFillsItsList_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows"); // warehouse|code
        QTest::newRow("no criterion") << QString() << QString() << QString()
                                      << QStringList{
                                             u"甲库|A1"_s, u"甲库|B1"_s, u"乙库|A1"_s, u"乙库|B1"_s, u"乙库|C1"_s};
        QTest::newRow("a warehouse") << u"甲库"_s << QString() << QString() << QStringList{u"甲库|A1"_s, u"甲库|B1"_s};
        // All three criteria together leave only C1 in 乙库.
        QTest::newRow("all three") << u"乙库"_s << u"1"_s << u"箱"_s << QStringList{u"乙库|C1"_s};
    }
    void theStockQueryFillsItsList()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        ui::ModalRecorder modals;
        QStringList offered;
        // Runs in place of the modal loop. It fills the dialog with this row's criteria, then
        // presses Command1, which must hide the dialog.
        modals.onModal = [&](QWidget* d) {
            d->show();
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto* choice = d->findChild<QComboBox*>(u"Cmb仓库"_s);
            offered = items(choice);
            // The warehouse box opens empty, so with no text typed the query covers every offered
            // warehouse.
            QVERIFY(choice->currentText().isEmpty());
            choice->setEditText(warehouse);
            d->findChild<QLineEdit*>(u"txt编号"_s)->setText(code);
            d->findChild<QLineEdit*>(u"txt名称"_s)->setText(name);
            click(d, u"Command1"_s);
            QVERIFY(!d->isVisible());
        };
        m_main->showWindow(u"frm分仓库存查询"_s, commands::Show::Modal);
        QCOMPARE(modals.names(), QStringList{u"frm分仓库存查询"_s});
        QCOMPARE(modals.shown.first().caption, u"分仓库存查询"_s);
        // The query offers only warehouses, without an all-warehouses entry.
        QCOMPARE(offered, (QStringList{u"乙库"_s, u"甲库"_s}));

        auto* sub = m_main->mdiArea()->activeSubWindow();
        QVERIFY(sub);
        // The query result opens as the active child window of the main window.
        auto* list = dynamic_cast<StockQueryResultWindow*>(sub->widget());
        QVERIFY(list);
        const report::ReportGrid& g = list->model()->grid();
        QCOMPARE(g.text(0, 0), u"仓库名称"_s);
        QVERIFY(g.rowTexts(0).contains(u"当前库存量"_s));
        QStringList shown;
        // The data is read from row 1 on, after the single header row whose first cell is 仓库名称.
        for (int r = 1; r < g.rowCount(); ++r)
            shown << g.text(r, 0) + u'|' + g.text(r, 1);
        QCOMPARE(shown, rows);
        test::screenshot(m_main.get(), u"frm分仓库存查询结果"_s);
    }

    void enterMovesOnInTheStockQuery()
    {
        test::ShownWindow<stock::ui::StockQueryDialog> d;
        d.get("Cmb仓库")->setFocus();
        QStringList order;
        for (int i = 0; i < 2; ++i) {
            // Each Return moves focus from the warehouse box to the code box, then to the name
            // box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{u"txt编号"_s, u"txt名称"_s}));
        QVERIFY(d.w.isVisible());  // Enter in the last box runs nothing
        // Return in the name box neither runs the query nor closes the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d.w.isVisible());
    }

    void theStockQueryForAUser()
    {
        Session::app().YHname = u"张三"_s;
        ui::ModalRecorder modals;
        QStringList offered;
        modals.onModal = [&](QWidget* d) {
            // The dialog is not shown here. Command1 is pressed with every box left empty.
            offered = items(d->findChild<QComboBox*>(u"Cmb仓库"_s));
            test::screenshot(d, u"frm分仓库存查询"_s);
            click(d, u"Command1"_s);
        };
        m_main->showWindow(u"frm分仓库存查询"_s, commands::Show::Modal);
        QCOMPARE(offered, QStringList{u"乙库"_s});
        auto* list = dynamic_cast<StockQueryResultWindow*>(m_main->mdiArea()->activeSubWindow()->widget());
        QVERIFY(list);
        // With no criteria, the user sees all three 乙库 rows.
        QCOMPARE(list->model()->grid().dataRowCount(), 3);
    }

private:
    StockListWindow* open(const QString& command)
    {
        // The command opens its window as the active child of the MDI area.
        m_main->run(command);
        QMdiSubWindow* sub = m_main->mdiArea()->activeSubWindow();
        auto* w = sub ? dynamic_cast<StockListWindow*>(sub->widget()) : nullptr;
        // QVERIFY only works in a function returning void, hence the lambda. A failure is
        // recorded, but open still returns the null pointer.
        [&] { QVERIFY(w); }();
        return w;
    }
    static QStringList items(QComboBox* c)
    {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    }
    static void choose(QComboBox* c, const QString& text)
    {
        // If the text is missing, findText gives -1 and the choice is cleared.
        c->setCurrentIndex(c->findText(text));
        // setCurrentIndex does not emit activated, which only a user's choice does. The window
        // reacts to activated, so the signal is sent here by hand.
        emit c->activated(c->currentIndex());
    }
    static void click(QWidget* w, const QString& name)
    {
        auto* b = w->findChild<QPushButton*>(name);
        // A failed check returns from click only; the test itself goes on.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

QTEST_MAIN(TestStockListWindows)
#include "TestStockListWindows.moc"
