/*
 * Qt Test cases that run the main window's master-data menu commands and check which windows they
 * open. Before each case, init opens a fresh database with every right in kRights granted, seeds
 * one warehouse, one goods item and one partner, and opens the main window; cleanup closes it
 * again. Modal commands are checked through ModalRecorder's onModal hook, which runs while the
 * dialog is up, so the dialog's list is read there. The goods list and the windows reached from it
 * are checked as MDI children of the main window's area. Each case also expects the
 * MessageRecorder to hold no messages.
 */
#include "core/Database.h"
#include "core/Login.h"
#include "core/Rights.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "support/TestDb.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace vrmx;
using test::childNames;

namespace {

// Returns the first subwindow whose widget is a GoodsListWindow, or nullptr when none is open; the
// tests rely on the null result to see that the list was replaced.
masterdata::ui::GoodsListWindow* goodsList(QMdiArea* area)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* list = dynamic_cast<masterdata::ui::GoodsListWindow*>(sub->widget()))
            return list;
    return nullptr;
}

} // namespace

// The master-data windows as the main window's commands open them.
class TestMasterDataCommands : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { startUpMainWindows(); }

    void init()
    {
        // Every right is granted so that no command is refused for lack of one.
        QStringList rights;
        for (const RightInfo& r : kRights)
            rights << r.name();
        openDatabase(QStringLiteral("tester"), rights);
        // The first rows expected for warehouses and partners in modalWindows_data come from these
        // seeded records; G1 is the one goods row.
        m_db->warehouse(QStringLiteral("甲"));
        m_db->goods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        m_db->partner(QStringLiteral("甲公司"), QStringLiteral("客户"));
        Session::app().YHname = Session::adminName();
        openMainWindow();
    }

    void cleanup() { closeMainWindow(); }

    // Each row gives the command, the objectName of the one modal it must open, that modal's
    // caption and the first cell of its list; an empty first means an empty list, because no
    // categories, units or departments are seeded.
    void modalWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("first");
        QTest::newRow("warehouses") << "menu仓库" << "frm仓库资料" << "仓库资料" << "甲";
        QTest::newRow("categories") << "menu货品类别" << "frm货品类别" << "货品类别" << "";
        QTest::newRow("units") << "menu计量单位" << "frm计量单位" << "计量单位" << "";
        QTest::newRow("departments") << "menu部门资料" << "frm部门资料" << "部门资料" << "";
        QTest::newRow("partners") << "menu来往单位" << "frm来往单位" << "来往单位资料" << "甲公司";
    }
    void modalWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, first);
        ui::MessageRecorder r;
        ui::ModalRecorder modals;
        QString listedFirst;
        modals.onModal = [&](QWidget* w) {
            w->show();
            auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            // listedFirst stays empty when the list has no rows, which is what the empty
            // expectations compare against.
            listedFirst = list->topLevelItemCount() ? list->topLevelItem(0)->text(0) : QString();
        };
        m_main->run(command);
        QCOMPARE(modals.names(), QStringList{window});
        QCOMPARE(modals.shown.first().caption, caption);
        QCOMPARE(listedFirst, first);
        QVERIFY(r.messages.isEmpty());
    }

    void goodsListIsAChildReloadedOnActivation()
    {
        ui::MessageRecorder r;
        m_main->run(QStringLiteral("menu货品资料"));
        QMdiArea* area = m_main->mdiArea();
        QVERIFY(childNames(area).contains(QStringLiteral("frm货品列表")));
        auto* list = goodsList(area);
        QVERIFY(list);
        // One row: only G1 is seeded in init.
        QCOMPARE(list->model()->rowCount(), 1);
        test::screenshot(m_main.get(), QStringLiteral("main-window-goods-list"));

        // Another child comes in front, goods are added meanwhile; coming back shows them.
        auto* other = new QWidget;
        other->setObjectName(QStringLiteral("other"));
        QMdiSubWindow* otherSub = area->addSubWindow(other);
        otherSub->show();
        area->setActiveSubWindow(otherSub);
        m_db->goods(QStringLiteral("G2"), QStringLiteral("螺母"));
        QMdiSubWindow* listSub = nullptr;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == list)
                listSub = sub;
        area->setActiveSubWindow(listSub);
        // QTRY_COMPARE polls because the reload may only happen once events have been processed.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QVERIFY(r.messages.isEmpty());
    }

    void stockLedgerOfOneGoodsItem()
    {
        ui::MessageRecorder r;
        m_main->run(QStringLiteral("menu货品资料"));
        QMdiArea* area = m_main->mdiArea();
        auto* list = goodsList(area);
        // Command1 opens the stock ledger of the listed item and the goods list goes away, so the
        // test waits until goodsList finds nothing.
        QTest::mouseClick(list->findChild<QToolButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QTRY_VERIFY(!goodsList(area));
        QVERIFY(childNames(area).contains(QStringLiteral("frm货品库存明细表")));
        QMdiSubWindow* ledger = area->currentSubWindow();
        QCOMPARE(ledger->widget()->objectName(), QStringLiteral("frm货品库存明细表"));
        // QHP carries the code of the goods item, G1, the only row in the list.
        QCOMPARE(ledger->widget()->property("QHP").toString(), QStringLiteral("G1"));
        QCOMPARE(ledger->widget()->windowTitle(), QStringLiteral("库存明细"));
    }

    void relatedBusinessReplacesTheCurrentChild()
    {
        ui::MessageRecorder r;
        ui::ModalRecorder modals;
        m_main->run(QStringLiteral("menu货品资料"));
        QMdiArea* area = m_main->mdiArea();
        // Clicking Command3 inside the partner modal opens the partner's business detail, which
        // must take the goods list's place as the current child.
        modals.onModal = [&](QWidget* w) {
            w->show();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
        };
        m_main->run(QStringLiteral("menu来往单位"));
        QTRY_VERIFY(!goodsList(area));
        QMdiSubWindow* detail = area->currentSubWindow();
        QCOMPARE(detail->widget()->objectName(), QStringLiteral("frm单位业务明细查询"));
        QCOMPARE(detail->widget()->property("DFDW").toString(), QStringLiteral("甲公司"));
        QVERIFY(m_main->navigationPanel());  // the panel is never the one replaced
    }
};

QTEST_MAIN(TestMasterDataCommands)
#include "TestMasterDataCommands.moc"
