// When a modal window closes (by Esc or its close button, after its close
// question too), the window that opened it is the active window again, with
// the focus in the control that had it.
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowRegistry.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace vrmx;

class TestModalFocus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::registerAllWindows(); }
    void init() { Session::app().YHname = Session::adminName(); }

    void openerIsActiveAgain_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("closeButton"); // "": Esc
        QTest::newRow("categories, Esc") << "frm货品类别"
                                         << "";
        QTest::newRow("categories, 关闭") << "frm货品类别"
                                          << "Command4";
        QTest::newRow("warehouses, Esc") << "frm仓库资料"
                                         << "";
        QTest::newRow("warehouses, 关闭") << "frm仓库资料"
                                          << "Command4";
        QTest::newRow("units, 关闭") << "frm计量单位"
                                     << "Command4";
        QTest::newRow("partners, 退出") << "frm来往单位"
                                        << "Cmdexit";
        QTest::newRow("password, 取消") << "frm修改密码"
                                        << "Command2";
        QTest::newRow("company name, Esc") << "frm公司名称"
                                           << "";
    }
    void openerIsActiveAgain()
    {
        QFETCH(QString, window);
        QFETCH(QString, closeButton);
        test::TestDb t;
        ui::MessageRecorder messages; // OK to the close question

        QWidget opener;
        opener.setWindowTitle(QStringLiteral("opener"));
        auto* layout = new QVBoxLayout(&opener);
        auto* first = new QLineEdit(&opener);
        auto* second = new QLineEdit(&opener);
        layout->addWidget(first);
        layout->addWidget(second);
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        second->setFocus();
        QCOMPARE(QApplication::focusWidget(), second);

        QPointer<QWidget> modal = ui::WindowRegistry::instance().create(window, &opener, true);
        bool closedByTheUser = false;
        // Acts in the user's place once the window is up; never returns early,
        // so the window always closes.
        QTimer::singleShot(0, modal, [&] {
            (void)QTest::qWaitForWindowActive(modal);
            // A window of its own takes the activation meanwhile, as its
            // close question does, and goes.
            {
                QWidget other(modal, Qt::Window);
                other.show();
                (void)QTest::qWaitForWindowActive(&other);
            }
            modal->activateWindow();
            (void)QTest::qWaitForWindowActive(modal);
            if (closeButton.isEmpty())
                QTest::keyClick(modal, Qt::Key_Escape);
            else if (auto* button = modal->findChild<QPushButton*>(closeButton))
                QTest::mouseClick(button, Qt::LeftButton);
            closedByTheUser = true;
        });
        // A window the user's keys left open is closed, and the test fails.
        bool forced = false;
        QTimer::singleShot(10000, modal, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible()) {
                forced = true;
                dialog->done(QDialog::Rejected);
            }
        });
        ui::runModal(modal);
        QVERIFY(closedByTheUser);
        QVERIFY(!forced);
        QTRY_COMPARE(QApplication::activeWindow(), &opener);
        QCOMPARE(QApplication::focusWidget(), second);
        delete modal.data();
    }
};

QTEST_MAIN(TestModalFocus)
#include "TestModalFocus.moc"
