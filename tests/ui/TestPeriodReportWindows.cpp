/*
 * Exercises the period report windows end to end through the main window: each test runs a menu
 * command or shows a child window by name, takes the active MDI child as a PeriodReportWindow and
 * reads its grid "MSF" as text rows. The clock is fixed once for the whole run, while each test
 * gets a fresh database, filled by the period report fixture, plus session names and a new main
 * window. Prints and exports go to temporary folders whose PDF text and workbook lines are then
 * compared. cleanup resets the statement hook, PDF folder and export variable before closing the
 * window, so a failing test cannot leave them set for the next one.
 */
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/FormLayout.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/ElidedText.h"
#include "core/ui/report/ReportGridModel.h"
#include "core/ui/report/ReportGridView.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/ui/ChildWindows.h"
#include "reports/ui/PeriodReportWindow.h"
#include "support/ExternalTools.h"
#include "support/PeriodReportFixture.h"
#include "support/ReportTexts.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace vrmx;
using reports::ui::PeriodReportWindow;

namespace {

// Rights handed to openDatabase for the user "tester" in init, one per report family opened below.
const QStringList kRights {QStringLiteral("采购报表"), QStringLiteral("销售报表"), QStringLiteral("物品领用报表"),
    QStringLiteral("产品入库报表"), QStringLiteral("来往单位资料")};

// The grid as the user reads it: the rows below the header, each as its
// cells' texts joined by "|".
QStringList shown(PeriodReportWindow* w)
{
    // The static_cast holds only while the MSF grid's model is a ReportGridModel; its
    // headerRowCount tells gridRows how many leading rows to skip.
    const auto* model
        = static_cast<const ui::ReportGridModel*>(w->findChild<QTableView*>(QStringLiteral("MSF"))->model());
    return test::gridRows(*model, model->headerRowCount());
}

// Reduces a cell's look to "red" or "blue" plus " bold". Any foreground other than pure red reads
// as "blue", so it tells red cells from all others rather than proving blue; a non-bold red cell
// gives "red".
QString cellLook(PeriodReportWindow* w, int row, int column)
{
    const QModelIndex i = w->findChild<QTableView*>(QStringLiteral("MSF"))->model()->index(row, column);
    const QColor colour = i.data(Qt::ForegroundRole).value<QBrush>().color();
    const bool bold = i.data(Qt::FontRole).value<QFont>().bold();
    return QStringLiteral("%1%2").arg(colour == QColor(255, 0, 0) ? QStringLiteral("red") : QStringLiteral("blue"),
        bold ? QStringLiteral(" bold") : QString());
}

} // namespace

// Inherits the fixture that supplies m_main, m_db and the open and close helpers used below.
class TestPeriodReportWindows : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUpMainWindows();
        // Fixing today at 2024-03-31 makes the windows open on 2024-03-01 to 2024-03-31, the
        // month-to-date the first test checks.
        Clock::setToday(QDate(2024, 3, 31));
    }

    void init()
    {
        openDatabase(QStringLiteral("tester"), kRights);
        test::periodReportFixture(*m_db);
        // The company name appears in the printed titles checked in printouts and annualYear.
        Session::app().GSname = QStringLiteral("星河贸易");
        Session::app().YHname = QStringLiteral("tester");
        openMainWindow(QSize(1100, 700));
    }

    void cleanup()
    {
        // Each reset undoes what a test may set; the hook goes first so no later statement can
        // still throw.
        Database::instance().setStatementHook({});
        report::setPdfFolder(QString());
        qunsetenv("VRMX_EXPORT_DIR");
        closeMainWindow();
    }

    // Each row names a menu command, the first data row and the total row as shown. Detail totals
    // keep the quantity unformatted (134.5) beside a two-decimal amount.
    void opensOnTheMonthToDate_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("total");
        QTest::newRow("supplier summary") << "menu供应商供货汇总表"
                                          << "华联商行|20.00"
                                          << "合计金额：|957.36";
        QTest::newRow("customer summary") << "menu客户销售汇总表"
                                          << "丙客户|510.00"
                                          << "合计金额：|525.00";
        QTest::newRow("department summary") << "menu部门领料汇总表"
                                            << "生产部|65.00"
                                            << "合计金额：|71.25";
        QTest::newRow("production summary") << "menu部门生产汇总表"
                                            << "生产部|840.00"
                                            << "合计金额：|840.00";
        QTest::newRow("gross profit by customer") << "menu按客户"
                                                  << "丙客户|510.00|337.50|172.50"
                                                  << "合计金额：|525.00|357.50|167.50";
        QTest::newRow("supplier detail")
            << "menu供应商供货明细表"
            << "丁供应商|采购退货|2024/3/15|CT-2024-03-15-0001|电机|台|300.00|-1.00|-300.00"
            << "||||||合计：|134.5|657.36";
        QTest::newRow("customer detail") << "menu客户销售明细表"
                                         << "丙客户|销售出货|2024/3/8|XS-2024-03-08-0001|螺丝 M6|个|4.00|20.00|80.00"
                                         << "||||||合计：|17|75.00";
        QTest::newRow("department detail") << "menu部门领料明细表"
                                           << "生产部|领用出库|2024/3/10|LL-2024-03-10-0001|螺丝 M6|个|2.50|30.00|75.00"
                                           << "||||||合计：|28.5|71.25";
        QTest::newRow("production detail") << "menu部门生产明细表"
                                           << "生产部|产品入库|2024/3/28|DY-2024-03-28-0001|电机|台|280.00|3.00|840.00"
                                           << "||||||合计：|3|840.00";
        QTest::newRow("annual") << "menu销售年度报表"
                                << "1月份|0.00|0.00|0.00"
                                << "合计金额：|575.00|362.50|212.50";
    }
    void opensOnTheMonthToDate()
    {
        QFETCH(QString, command);
        QFETCH(QString, first);
        QFETCH(QString, total);
        m_main->run(command);
        auto* w = current();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), commands::windowCaption(w->objectName()));
        // Windows without a DT1 start date skip the date check; the annual report's rows come from
        // a year label instead.
        if (auto* start = w->findChild<QDateEdit*>(QStringLiteral("DT1"))) {
            QCOMPARE(start->date(), QDate(2024, 3, 1));
            QCOMPARE(w->findChild<QDateEdit*>(QStringLiteral("DT2"))->date(), QDate(2024, 3, 31));
        }
        const QStringList rows = shown(w);
        QCOMPARE(rows.first(), first);
        QCOMPARE(rows.last(), total);
        // shown() drops the header row, so with one header row the total's model row equals the
        // shown row count: three shown rows put the total at model row 3.
        const int totalRow = rows.size();
        // The label column is the first cell matching 合计.*: "合计金额：|957.36" gives 0,
        // "||||||合计：|134.5|657.36" gives 6.
        const int label = total.split(QLatin1Char('|')).indexOf(QRegularExpression(QStringLiteral("合计.*")));
        QCOMPARE(cellLook(w, totalRow, label), QStringLiteral("blue bold"));
        // The label stands at the bottom right of its cell.
        const QModelIndex labelCell = w->findChild<QTableView*>(QStringLiteral("MSF"))->model()->index(totalRow, label);
        QCOMPARE(labelCell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignBottom));
        // Model row 1, column 1 is the first data row's second cell, an ordinary value shown in
        // blue without bold.
        QCOMPARE(cellLook(w, 1, 1), QStringLiteral("blue"));
    }

    // A purchase return's row carries negative quantity and amount; those two cells are red while
    // its price stays blue.
    void returnsShowRed()
    {
        m_main->run(QStringLiteral("menu供应商供货明细表"));
        auto* w = current();
        QCOMPARE(shown(w).at(0),
            QStringLiteral("丁供应商|采购退货|2024/3/15|CT-2024-03-15-0001|电机|台|300.00|-1.00|-300.00"));
        QCOMPARE(cellLook(w, 1, 6), QStringLiteral("blue"));
        QCOMPARE(cellLook(w, 1, 7), QStringLiteral("red"));
        QCOMPARE(cellLook(w, 1, 8), QStringLiteral("red"));
    }

    void activationRecomputesAPreviewDoesNot()
    {
        m_main->run(QStringLiteral("menu供应商供货汇总表"));
        auto* suppliers = current();
        QMdiSubWindow* sub = m_main->mdiArea()->currentSubWindow();
        QVERIFY(shown(suppliers).contains(QStringLiteral("甲供应商|825.00")));

        // Closing the preview over it is no activation.
        m_db->document(QStringLiteral("CG-2024-03-30-0001"), QDate(2024, 3, 30), QStringLiteral("总仓"),
            QStringLiteral("采购收货"), QStringLiteral("入库"), QStringLiteral("甲供应商"),
            {{QStringLiteral("G1"), 1, 25, 25}});
        bool previewed = false;
        {
            // The watch is scoped to this block so its callback, which only records that a preview
            // dialog appeared, sees just the preview Command1 opens.
            test::PreviewWatch watch([&](QPrintPreviewDialog*) { previewed = true; });
            QTest::mouseClick(suppliers->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        }
        QVERIFY(previewed);
        QVERIFY(shown(suppliers).contains(QStringLiteral("甲供应商|825.00")));
        // Nor is a message box.
        QTimer::singleShot(200, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        QMessageBox::information(suppliers, QStringLiteral("提示"), QStringLiteral("提示"));
        QVERIFY(shown(suppliers).contains(QStringLiteral("甲供应商|825.00")));

        // Coming back from another child window is.
        m_main->showWindow(QStringLiteral("frm收货明细表"), commands::Show::Child);
        QCOMPARE(current()->objectName(), QStringLiteral("frm收货明细表"));
        m_main->mdiArea()->setActiveSubWindow(sub);
        QVERIFY(shown(suppliers).contains(QStringLiteral("甲供应商|850.00")));
    }

    void datesAndDepartments()
    {
        m_main->run(QStringLiteral("menu部门领料明细表"));
        auto* w = current();
        auto* departments = w->findChild<QComboBox*>(QStringLiteral("Cmb部门"));
        // Four entries: 所有部门 first and selected, then the departments of the fixture.
        QCOMPARE(departments->count(), 4);
        QCOMPARE(departments->itemText(0), QStringLiteral("所有部门"));
        QCOMPARE(departments->currentIndex(), 0);

        // Moving the end date to April 30 adds the April rows: five shown rows in all.
        w->findChild<QDateEdit*>(QStringLiteral("DT2"))->setDate(QDate(2024, 4, 30));
        QCOMPARE(shown(w).size(), 5);
        w->findChild<QDateEdit*>(QStringLiteral("DT1"))->setDate(QDate(2024, 4, 1));
        // Names with an apostrophe, "%" and "_" come through the date filter unchanged.
        QCOMPARE(shown(w),
            (QStringList {"O'Hara部|领用出库|2024/4/1|LL-2024-04-01-0001|O'Brien 扳手 50%_|把|12.00|1.00|12.00",
                "||||||合计：|1|12.00"}));
        departments->setCurrentIndex(departments->findText(QStringLiteral("生产部")));
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so the test emits it to act as the user's choice.
        emit departments->activated(departments->currentIndex());
        // 生产部 has nothing in April: only the total row remains, with 0 and 0.00.
        QCOMPARE(shown(w), QStringList {QStringLiteral("||||||合计：|0|0.00")});
        departments->setCurrentIndex(departments->findText(QStringLiteral("O'Hara部")));
        emit departments->activated(departments->currentIndex());
        QCOMPARE(shown(w).size(), 2);
    }

    void printouts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("lines"); // lines of the printout, blanks taken out
        QTest::newRow("supplier summary")
            << "menu供应商供货汇总表"
            << "RP单位汇总表"
            << QStringList {"星河贸易", "供应商供货汇总表", "起始日期2024/3/1终止日期2024/3/31第1页共1页",
                   "供应商采购金额", "华联商行￥20.00", "甲供应商￥825.00", "乙供应商￥100.01",
                   "O'Neil100%_供应￥12.35", "合计￥957.35"};
        QTest::newRow("gross profit by customer")
            << "menu按客户"
            << "RP客户毛利汇总表"
            << QStringList {"客户销售毛利汇总表", "起始日期：2024/3/1终止日期：2024/3/31",
                   "单位名称销售金额销售成本销售毛利", "丙客户￥510.00￥337.50￥172.50",
                   "华联商行￥15.00￥20.00-￥5.00", "合计￥525.00￥357.50￥167.50", "第1页共1页"};
        QTest::newRow("department detail")
            << "menu部门领料明细表"
            << "RP单位明细表"
            << QStringList {"星河贸易部门领用明细表", "部门：生产部", "业务类型开单日期单号品名规格单位单价数量金额",
                   "领用退回2024/3/16TL-2024-03-16-0001螺丝M6个￥2.504.00￥10.00", "部门：维修部",
                   "领用出库2024/3/31LL-2024-03-31-0001螺丝M6个￥2.502.50￥6.25", "合计：数量28.5金额71.25"};
        QTest::newRow("customer detail at selling prices")
            << "menu客户销售明细表"
            << "RP单位明细表"
            << QStringList {"星河贸易客户销售明细表", "客户：丙客户",
                   "销售出货2024/3/8XS-2024-03-08-0001螺丝M6个￥4.0020.00￥80.00",
                   "销售退货2024/3/20XT-2024-03-20-0001螺丝M6个￥4.005.00￥20.00", "合计：数量17金额75.00"};
        QTest::newRow("annual") << "menu销售年度报表"
                                << "RP销售年报表"
                                << QStringList {"星河贸易2024年度销售报表", "月份销售金额销售成本销售毛利",
                                       "3月份￥75.00￥57.50￥17.50", "12月份￥0.00￥0.00￥0.00",
                                       "合计：￥575.00￥362.50￥212.50"};
    }
    void printouts()
    {
        QFETCH(QString, command);
        QFETCH(QString, layout);
        QFETCH(QStringList, lines);
        // QTemporaryDir removes the folder and the PDF when it goes out of scope at the end of the
        // test.
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        ui::MessageRecorder messages;
        m_main->run(command);
        QTest::mouseClick(current()->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        // A message would mean the print failed; the last one is printed to explain the failure.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(test::last(messages)));
        // The PDF is named after the report layout with "-1.pdf" appended, e.g. "RP单位汇总表-1.pdf".
        const QString pdf = QDir(out.path()).filePath(layout + QStringLiteral("-1.pdf"));
        QVERIFY(QFile::exists(pdf));
        const QStringList printed = test::pdfText(pdf).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            QVERIFY2(
                printed.contains(line), qPrintable(line + QStringLiteral("\n---\n") + printed.join(QLatin1Char('\n'))));
        test::pdfPictures(
            pdf, QStringLiteral("%1-%2").arg(layout, QString::fromLatin1(QTest::currentDataTag())), 80, true);
    }

    void printReadsTheWindowsOwnRun()
    {
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        m_main->run(QStringLiteral("menu供应商供货汇总表"));
        auto* suppliers = current();
        // Another summary of the family computes into the shared work table.
        m_main->showWindow(QStringLiteral("frm收货汇总表"), commands::Show::Child);
        // Command1 prints to the PDF folder and Command2 exports to VRMX_EXPORT_DIR, both set
        // above.
        suppliers->findChild<QToolButton*>(QStringLiteral("Command1"))->click();
        suppliers->findChild<QToolButton*>(QStringLiteral("Command2"))->click();
        const QString printed = test::pdfText(QDir(out.path()).filePath(QStringLiteral("RP单位汇总表-1.pdf")));
        QVERIFY(printed.contains(QStringLiteral("甲供应商￥825.00")));
        // No customer row may come from the receiving summary computed in between.
        QVERIFY(!printed.contains(QStringLiteral("丙客户")));
        // The workbook keeps unrounded amounts such as 100.005 and 12.345, where the grid and the
        // print round.
        QCOMPARE(test::workbookLines(QDir(out.path()).filePath(QStringLiteral("供应商供货汇总表.xlsx"))),
            (QStringList {"供应商供货汇总表", "供应商|采购金额", "华联商行|20", "甲供应商|825", "乙供应商|100.005",
                "O'Neil 100%_供应|12.345"}));
    }

    void detailExport()
    {
        QTemporaryDir out;
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        m_main->run(QStringLiteral("menu部门领料明细表"));
        auto* w = current();
        auto* departments = w->findChild<QComboBox*>(QStringLiteral("Cmb部门"));
        departments->setCurrentIndex(departments->findText(QStringLiteral("生产部")));
        emit departments->activated(departments->currentIndex());
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        // The export writes dates as 2024-03-10 and numbers without forced decimals (2.5, 30, 75),
        // unlike the grid's 2024/3/10 and 75.00.
        QCOMPARE(test::workbookLines(QDir(out.path()).filePath(QStringLiteral("部门领用明细表.xlsx"))),
            (QStringList {"部门领用明细表", "领用部门|业务类型|日期|单号|品名规格|计量单位|单价|数量|金额",
                "生产部|领用出库|2024-03-10|LL-2024-03-10-0001|螺丝 M6|个|2.5|30|75",
                "生产部|领用退回|2024-03-16|TL-2024-03-16-0001|螺丝 M6|个|2.5|4|10"}));
    }

    void partnerWindowOpensItsBusiness()
    {
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        ui::ModalRecorder modals;
        QString partner;
        // Each modal the recorder sees gets this handler: it is shown, the partner 华联商行 is chosen
        // in its list and Command3 is pressed.
        modals.onModal = [&](QWidget* w) {
            w->show();
            auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            const auto found = list->findItems(QStringLiteral("华联商行"), Qt::MatchExactly);
            list->setCurrentItem(found.first());
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
        };
        m_main->run(QStringLiteral("menu来往单位"));
        auto* w = current();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("frm单位业务明细查询"));
        QCOMPARE(w->windowTitle(), QStringLiteral("单位业务明细查询"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("华联商行业务明细"));
        QCOMPARE(shown(w),
            (QStringList {"华联商行|采购收货|2024/3/20|CG-2024-03-20-0001|O'Brien 扳手 50%_|把|8|2.5|20.00",
                "华联商行|销售出货|2024/3/25|XS-2024-03-25-0001|O'Brien 扳手 50%_|把|10|1|10.00",
                "华联商行|销售出货|2024/3/25|XS-2024-03-25-0001|O'Brien 扳手 50%_|把|15|1|15.00",
                "||||||合计：|4.5|45.00"}));
        // With one partner the partner column is hidden, and this window offers no Command2.
        QVERIFY(w->findChild<QTableView*>(QStringLiteral("MSF"))->isColumnHidden(0));
        QVERIFY(!w->findChild<QToolButton*>(QStringLiteral("Command2")));
        test::screenshot(m_main.get(), QStringLiteral("frm单位业务明细查询"));

        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        const QStringList printed
            = test::pdfText(QDir(out.path()).filePath(QStringLiteral("RP单位明细表-1.pdf"))).split(QLatin1Char('\n'));
        // char16_t literals keep the Chinese text independent of the source encoding when read
        // through QString::fromUtf16.
        for (const char16_t* line : {u"华联商行业务明细表", u"单位名称：华联商行",
                 u"借货入库2024/3/26JY-2024-03-26-0001螺丝M6个￥2.503.00￥7.50",
                 u"销售出货2024/3/25XS-2024-03-25-0001O'Brien扳手50%_把￥10.001.00￥10.00", u"合计：数量4.5金额45.00"})
            QVERIFY2(printed.contains(QString::fromUtf16(line)), qPrintable(printed.join(QLatin1Char('\n'))));
    }

    void onePartnerWindowForEveryPartner_data()
    {
        QTest::addColumn<QString>("current"); // the child window current when the partner window opens
        QTest::addColumn<bool>("reused");
        QTest::newRow("the navigation panel") << "frm导航" << true;
        QTest::newRow("another report window") << "frm收货汇总表" << true;
        // The opener closes the current child: the window is loaded afresh.
        QTest::newRow("the partner's own window") << "frm单位业务明细查询" << false;
    }
    void onePartnerWindowForEveryPartner()
    {
        QFETCH(QString, current);
        QFETCH(bool, reused);
        openBusinessOf(QStringLiteral("华联商行"));
        QPointer<PeriodReportWindow> first = this->current();
        QVERIFY(first);
        QCOMPARE(first->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("华联商行业务明细"));
        // A date the user set, kept only when the same window is reused for the next partner.
        first->findChild<QDateEdit*>(QStringLiteral("DT2"))->setDate(QDate(2024, 3, 24));

        QMdiArea* area = m_main->mdiArea();
        QMdiSubWindow* open = nullptr;
        // The child named in the data row is activated if already open, otherwise shown, so it is
        // current when the partner window opens again.
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget()->objectName() == current)
                open = sub;
        if (open)
            area->setActiveSubWindow(open);
        else
            m_main->showWindow(current, commands::Show::Child);
        QCOMPARE(area->currentSubWindow()->widget()->objectName(), current);

        openBusinessOf(QStringLiteral("丙客户"));
        // Pending events are handled so the window has reacted to the new partner before it is
        // read.
        QApplication::processEvents();
        PeriodReportWindow* w = this->current();
        QVERIFY(w);
        // However it was opened, exactly one partner window exists.
        QCOMPARE(test::childNames(area).count(QStringLiteral("frm单位业务明细查询")), 1);
        QCOMPARE(w == first.data(), reused);
        QCOMPARE(w->DFDW(), QStringLiteral("丙客户"));
        QCOMPARE(w->windowTitle(), QStringLiteral("单位业务明细查询"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("丙客户业务明细"));
        // Recomputed for the new partner, with the dates shown: the user's
        // in the window kept, the opening ones in a window loaded afresh.
        QCOMPARE(
            w->findChild<QDateEdit*>(QStringLiteral("DT2"))->date(), reused ? QDate(2024, 3, 24) : QDate(2024, 3, 31));
        const QStringList rows = shown(w);
        QCOMPARE(rows.size(), 4);
        for (const QString& row : rows.mid(0, 3))
            QVERIFY2(row.startsWith(QStringLiteral("丙客户|")), qPrintable(row));
        // 丙客户's rows total 16 in quantity and 510.00 in amount over the month.
        QCOMPARE(rows.last(), QStringLiteral("||||||合计：|16|510.00"));
    }

    void aNewPartnerForTheActiveWindow()
    {
        // An opener that hands the window a partner while it is the active
        // child: no activation follows, and the window recomputes of its own.
        openBusinessOf(QStringLiteral("华联商行"));
        PeriodReportWindow* w = current();
        // Opening the partner window while it is active hands it the new partner and returns that
        // same window.
        QCOMPARE(masterdata::ui::openSingleChildWindow(
                     QStringLiteral("frm单位业务明细查询"), "DFDW", QStringLiteral("丙客户")),
            w);
        QApplication::processEvents();
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("丙客户业务明细"));
        QCOMPARE(shown(w).last(), QStringLiteral("||||||合计：|16|510.00"));
    }

    void titlesStopBeforeTheStartDate_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a short name") << QStringLiteral("丙客户") << false;
        QTest::newRow("a name of 38 characters") << test::longName(QStringLiteral("某某"), 38) << true;
    }
    void titlesStopBeforeTheStartDate()
    {
        // The one-partner title grows with the name as far as the 起始日期
        // label; a longer name shows its start and "…", whole in the tooltip.
        QFETCH(QString, partner);
        QFETCH(bool, cut);
        // The long name is added when absent; 丙客户 already comes with the fixture.
        if (!db::exists(QStringLiteral("SELECT 1 FROM 来往单位资料 WHERE 单位名称 = ?"), {partner}))
            m_db->partner(partner, QStringLiteral("客户"));
        openBusinessOf(partner);
        PeriodReportWindow* w = current();
        QVERIFY(w);
        auto* title = w->findChild<ui::ElidedLabel*>(QStringLiteral("Label3"));
        QCOMPARE(title->text(), partner + QStringLiteral("业务明细"));
        // The title's right edge must stay left of Label1, the start date's label.
        QVERIFY(title->geometry().right() < w->findChild<QLabel*>(QStringLiteral("Label1"))->x());
        if (cut) {
            QVERIFY(title->shownText().endsWith(QStringLiteral("…")));
            // chopped(1) drops the "…", so what remains must be the start of the full name.
            QVERIFY(partner.startsWith(title->shownText().chopped(1)));
            QCOMPARE(test::toolTipOf(title), title->text());
        } else {
            QCOMPARE(title->shownText(), title->text());
            QVERIFY(test::toolTipOf(title).isEmpty());
        }
        test::screenshot(w, QStringLiteral("frm单位业务明细查询-%1").arg(cut ? QStringLiteral("长名称") : QStringLiteral("短名称")));
    }

    void annualYear()
    {
        QTemporaryDir out;
        report::setPdfFolder(out.path());
        m_main->run(QStringLiteral("menu销售年度报表"));
        auto* w = current();
        QMdiSubWindow* sub = m_main->mdiArea()->currentSubWindow();
        auto* year = w->findChild<QLabel*>(QStringLiteral("Label2"));
        QCOMPARE(year->text(), QStringLiteral("2024"));
        // The spin button changes the year shown and computes nothing.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("up")), Qt::LeftButton);
        QCOMPARE(year->text(), QStringLiteral("2025"));
        // Row 2 is March (January, February, March): still the 2024 figures after the year went to
        // 2025.
        QCOMPARE(shown(w).at(2), QStringLiteral("3月份|75.00|57.50|17.50"));
        // A print titles the rows with the year they were computed for.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(test::pdfText(QDir(out.path()).filePath(QStringLiteral("RP销售年报表-1.pdf")))
                    .contains(QStringLiteral("星河贸易2024年度销售报表")));
        // Command2 computes for the year shown, 2025, which holds no business, so March turns to
        // zeros.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QCOMPARE(shown(w).at(2), QStringLiteral("3月份|0.00|0.00|0.00"));
        // Activation brings the current year back and computes it.
        m_main->showWindow(QStringLiteral("frm收货汇总表"), commands::Show::Child);
        m_main->mdiArea()->setActiveSubWindow(sub);
        // Reactivation resets the label to the current year of the fixed clock and recomputes,
        // bringing March's figures back.
        QCOMPARE(year->text(), QStringLiteral("2024"));
        QCOMPARE(shown(w).at(2), QStringLiteral("3月份|75.00|57.50|17.50"));
    }

    void aFailureIsShownAndKeepsTheGrid()
    {
        m_main->run(QStringLiteral("menu供应商供货汇总表"));
        auto* w = current();
        const QStringList before = shown(w);
        ui::MessageRecorder messages;
        // The hook throws on statements starting with WITH, which the recompute triggered by the
        // new start date hits.
        Database::instance().setStatementHook([](const QString& sql) {
            if (sql.startsWith(QStringLiteral("WITH")))
                throw DbError(QStringLiteral("磁盘I/O错误"));
        });
        w->findChild<QDateEdit*>(QStringLiteral("DT1"))->setDate(QDate(2024, 2, 1));
        // The hook is removed before the checks so later statements in the test and in cleanup run
        // normally.
        Database::instance().setStatementHook({});
        QCOMPARE(test::last(messages), QStringLiteral("错误提示|磁盘I/O错误"));
        // No busy window may remain once the failure has been reported.
        QVERIFY(!BusyScope::window());
        QCOMPARE(shown(w), before);
    }

    // A database without a stored query the report reads (an older
    // release's, or one that lost it) is told so, with what to do, in the
    // user's words alone.
    void aMissingStoredQueryIsToldWithTheUpgrade()
    {
        // Dropping the view the customer summary reads makes the window's first computation fail
        // with the missing-query message.
        db::exec(QStringLiteral("DROP VIEW 销售出货金额查询"));
        ui::MessageRecorder messages;
        m_main->run(QStringLiteral("menu客户销售汇总表"));
        QCOMPARE(test::last(messages),
            QStringLiteral("错误提示|数据库文件中缺少查询“销售出货金额查询”。\n"
                           "这是旧版本的数据库，请先用维护工具的“数据升级”升级数据库。"));
        QVERIFY(!BusyScope::window());
    }

    void resizeRule()
    {
        m_main->run(QStringLiteral("menu供应商供货汇总表"));
        auto* w = current();
        auto* grid = w->findChild<QTableView*>(QStringLiteral("MSF"));
        // The grid begins at its place in the layout, or lower where the
        // buttons above it need more height for picture and caption.
        int top = ui::px(600);
        for (auto* b : w->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            top = std::max(top, b->geometry().bottom() + 1);
        // Buttons may push the grid down by at most 10 pixels.
        QVERIFY(top - ui::px(600) <= 10);
        // The grid keeps px(120) free at the right and px(500) at the bottom of the window.
        QCOMPARE(grid->geometry(), QRect(0, top, w->width() - ui::px(120), w->height() - top - ui::px(500)));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("window");
        for (const char16_t* name :
            {u"frm供货汇总表", u"frm客户毛利汇总", u"frm部门明细表", u"frm收货明细表", u"frm销售年报表"})
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name);
    }
    void screenshots()
    {
        QFETCH(QString, window);
        m_main->showWindow(window, commands::Show::Child);
        QVERIFY(current());
        test::screenshot(m_main.get(), window);
    }

private:
    // The partner window opened from the menu, the partner chosen in its
    // list and 相关业务 pressed, as the user does it.
    void openBusinessOf(const QString& partner)
    {
        // The recorder lives for this call only; first() requires the partner to be present in the
        // list.
        ui::ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            w->show();
            auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            list->setCurrentItem(list->findItems(partner, Qt::MatchExactly).first());
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
        };
        m_main->run(QStringLiteral("menu来往单位"));
    }

    // Null when no child is active or the active child is not a PeriodReportWindow.
    PeriodReportWindow* current() const
    {
        QMdiSubWindow* sub = m_main->mdiArea()->currentSubWindow();
        return sub ? dynamic_cast<PeriodReportWindow*>(sub->widget()) : nullptr;
    }
};

// QTEST_MAIN builds the QApplication the window tests need and runs every private slot in order.
QTEST_MAIN(TestPeriodReportWindows)
#include "TestPeriodReportWindows.moc"
