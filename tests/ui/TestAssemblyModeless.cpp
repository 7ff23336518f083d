// The assembly window as the main window opens it: beside the main window,
// working on while other document windows open and close, and brought to
// the front (on the searched document, in browse only) when it is asked for
// again while it is open.
#include "TestAssemblySupport.h"

#include "core/Format.h"
#include "core/Login.h"
#include "core/ui/MainWindow.h"

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;
using vrmx::ui::MessageRecorder;
using vrmx::ui::ModalRecorder;

namespace {

void press(QWidget* window, const QString& button)
{
    auto* b = window->findChild<QPushButton*>(button);
    QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(button));
    b->click();
}

QString text(QWidget* window, const QString& box)
{
    return window->findChild<QLineEdit*>(box)->text();
}

} // namespace

class TestAssemblyModeless : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startUp(); }
    void init()
    {
        Session::app().YHname = Session::adminName();
        documents::membersOf(kinds::assembly()).SDH.clear();
    }

    // An assembly entered while a purchase receipt is opened, filled from its
    // own pick lists and closed: each window gets only what was picked in it.
    void keepsItsLinesBesideAnotherWindow()
    {
        TestDb t;
        products(t);
        MessageRecorder r;
        login::Gate gate;
        vrmx::test::registerAllWindows();
        vrmx::ui::MainWindow main(gate);
        ModalRecorder modals;
        QString choice;
        QStringList other;  // what the purchase receipt showed
        modals.onModal = [&](QWidget* w) {
            if (!dynamic_cast<DocumentDialog*>(w)) {
                pickIn(w, choice);
                return;
            }
            w->show();
            QVERIFY(QTest::qWaitForWindowActive(w));
            press(w, u"CMD新增"_s);
            choice = Xi;
            press(w, u"Command1"_s);
            choice = u"甲供应商"_s;
            press(w, u"Command2"_s);
            other = QStringList{text(w, u"Txt仓库"_s), text(w, u"Txt对方单位"_s)};
            press(w, u"CMD取消"_s);
            press(w, u"cmd退出"_s);
        };

        main.run(u"menu产品组装"_s);
        auto* a = main.findChild<AssemblyDialog*>(u"frm组装单"_s);
        QVERIFY(a && a->isVisible() && a->isWindow());
        QVERIFY(!a->isModal());
        QVERIFY(modals.shown.isEmpty());
        QVERIFY(QTest::qWaitForWindowActive(a));
        press(a, u"CMD新增"_s);
        choice = Dong;
        press(a, u"Command1"_s);
        choice = u"P"_s;
        press(a, u"Command2"_s);
        a->findChild<QLineEdit*>(u"txt数量"_s)->setText(u"3"_s);
        QCOMPARE(a->MSF().rows(), 3);

        main.run(u"menu采购收货入库"_s);
        QCOMPARE(modals.names().mid(2), (QStringList{u"frm采购收货"_s, u"frm仓库列表"_s, u"frm来往单位列表"_s}));
        QCOMPARE(other, (QStringList{Xi, u"甲供应商"_s}));
        QVERIFY(!main.findChild<QWidget*>(u"frm采购收货"_s));

        // The assembly window is as it was left, still being entered.
        QVERIFY(a->isVisible());
        QCOMPARE(a->state(), DocumentDialog::State::Adding);
        QCOMPARE(text(a, u"Txt仓库"_s), Dong);
        QCOMPARE(text(a, u"Txt货品编码"_s), u"P"_s);
        QCOMPARE(a->MSF().rows(), 3);
        QCOMPARE(a->MSF().text(1, 0), u"C1"_s);

        // It goes on working: the quantity rebuilds its lines, and it saves.
        a->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(a));
        auto* quantity = a->findChild<QLineEdit*>(u"txt数量"_s);
        quantity->setFocus();
        QTest::keyClick(quantity, Qt::Key_Tab);
        QCOMPARE(a->MSF().text(1, 4), u"6"_s);
        press(a, u"CMD保存"_s);
        QVERIFY2(r.messages.isEmpty(), qPrintable(last(r)));
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-07-0001"_s);
        QCOMPARE(current(Dong, u"C1"_s), 14.0);
        QCOMPARE(current(Dong, u"P"_s), 5.0);
        QCOMPARE(rowCount(u"库存业务"_s), 1);
        a->close();
    }

    // Asked for again while it is open, the one window comes to the front:
    // unchanged when its command asks; asked modally, as the document search
    // asks, in browse on the document SDH names, while a document is entered
    // as it is.
    void askedForAgain()
    {
        TestDb t;
        products(t);
        for (const char* n : {"ZZ-2024-03-05-0001", "ZZ-2024-03-06-0001", "ZZ-2024-03-07-0001"}) {
            const QString number = QString::fromUtf8(n);
            t.document(number, fmt::parseIsoDate(number.mid(3, 10)), Dong, u"货品组装"_s, u"出库"_s, QString(),
                       {{u"C1"_s, 10, 2, 20}});
            t.productRow(number, u"P"_s, 20, 1, 20, u"入库"_s);
        }
        MessageRecorder r;
        login::Gate gate;
        vrmx::test::registerAllWindows();
        vrmx::ui::MainWindow main(gate);
        ModalRecorder modals;
        QString& sdh = documents::membersOf(kinds::assembly()).SDH;

        main.run(u"menu产品组装"_s);
        auto* a = main.findChild<AssemblyDialog*>(u"frm组装单"_s);
        QVERIFY(a);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-07-0001"_s);
        sdh = u"ZZ-2024-03-05-0001"_s;
        main.run(u"menu产品组装"_s);
        QCOMPARE(main.findChildren<AssemblyDialog*>().size(), 1);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-07-0001"_s);

        QCOMPARE(main.showWindow(u"frm组装单"_s, commands::Show::Modal), a);
        QVERIFY(modals.shown.isEmpty());
        QCOMPARE(main.findChildren<AssemblyDialog*>().size(), 1);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-05-0001"_s);
        QCOMPARE(text(a, u"Txt货品编码"_s), u"P"_s);
        press(a, u"CMD后单"_s);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-06-0001"_s);

        press(a, u"CMD新增"_s);
        sdh = u"ZZ-2024-03-07-0001"_s;
        main.showWindow(u"frm组装单"_s, commands::Show::Modal);
        QCOMPARE(a->state(), DocumentDialog::State::Adding);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-07-0002"_s);
        QCOMPARE(a->MSF().rows(), 2);
        press(a, u"CMD取消"_s);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-06-0001"_s);
        main.showWindow(u"frm组装单"_s, commands::Show::Modal);
        QCOMPARE(text(a, u"Txt单号"_s), u"ZZ-2024-03-07-0001"_s);
        QVERIFY(r.messages.isEmpty());
        a->close();
    }
};

QTEST_MAIN(TestAssemblyModeless)
#include "TestAssemblyModeless.moc"
