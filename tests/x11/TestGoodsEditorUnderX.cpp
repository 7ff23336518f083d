// The goods editor on a desktop with a window manager
// (tests/x11/run-under-x.sh), which places a window where the program asks:
// opened by the goods list's 添加 or 修改 over the maximised main window, its
// frame stands centred across the screen and 1000 twips below its top.
#include "core/Commands.h"
#include "core/Session.h"
#include "core/ui/FormLayout.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

// Where a modal window `open` shows stands on the screen, its frame drawn
// by the window manager, and its caption; the window is closed by `close`.
struct Placed {
    QRect frame;
    QString caption;
};
Placed placedBy(const std::function<void()>& open, const std::function<void(QWidget*)>& close)
{
    Placed placed;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isActiveWindow())
            return;
        poll.stop();
        placed = { w->frameGeometry(), w->windowTitle() };
        close(w);
    });
    poll.start(50);
    open();
    return placed;
}

} // namespace

class TestGoodsEditorUnderX : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        startUpMainWindows();
    }
    void cleanup() { closeMainWindow(); }

    void opensCentredAcrossTheScreen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("添加") << u"CmdADD"_s << u"货品资料添加"_s;
        QTest::newRow("修改") << u"CmdEdit"_s << u"货品资料修改"_s;
    }
    void opensCentredAcrossTheScreen()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        openDatabase(u"tester"_s);
        Session::app().YHname = Session::adminName(); // who sees every goods item
        m_db->warehouse(u"甲"_s);
        m_db->goods(u"A1"_s, u"螺丝"_s, u"个"_s, 1, 2);
        openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QVERIFY(m_main->isMaximized());
        QWidget* list = m_main->showWindow(u"frm货品列表"_s, commands::Show::Child);
        QVERIFY(list);

        const Placed editor
            = placedBy([&] { QTest::mouseClick(list->findChild<QToolButton*>(button), Qt::LeftButton); },
                [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>(u"CMDCancel"_s), Qt::LeftButton); });
        QCOMPARE(editor.caption, caption);
        const QRect screen = m_main->screen()->availableGeometry();
        QVERIFY2(std::abs(editor.frame.center().x() - screen.center().x()) <= 3,
            qPrintable(u"frame %1 to %2 on a screen %3 to %4"_s.arg(editor.frame.left())
                           .arg(editor.frame.right())
                           .arg(screen.left())
                           .arg(screen.right())));
        QCOMPARE(editor.frame.top(), m_main->screen()->geometry().top() + ui::px(1000));
    }
};

QTEST_MAIN(TestGoodsEditorUnderX)
#include "TestGoodsEditorUnderX.moc"
