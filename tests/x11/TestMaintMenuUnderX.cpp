// The maintenance main window on a desktop (tests/x11/run-under-x.sh): an
// operation picked from the 系统 menu while another program writes to the
// file waits with the screen showing the menu closed, the window repainted
// where the menu was (around the busy window, which stands over it), and the
// wait cursor up; it then says that it did not complete, with no word of
// typed input, while a statement of the main program's windows still says
// that what was typed is kept.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/BusyWindow.h"
#include "maint/ui/MaintMainWindow.h"
#include "support/MaintSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <optional>

using namespace vrmx;
using namespace Qt::StringLiterals;
using vrmx::maint::ui::MaintMainWindow;

namespace {

const QString OperationBusy = u"其他程序正在写入数据库，已等候1秒仍未结束，本次操作没有完成，请稍后再试！"_s;
const QString InputKeptBusy
    = u"其他程序正在写入数据库，已等候1秒仍未结束，本次操作没有完成（输入的内容仍然保留），请稍后再试！"_s;

// What the X server shows in a rectangle of the screen.
QImage onScreen(const QRect& r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// How the screen stood when another program's lock first held an operation up.
struct AtTheWait {
    QImage shown; // where the menu was
    QRect busyWindow; // its frame, in `shown`
    bool popupOpen = false;
    std::optional<Qt::CursorShape> cursor;
};

// Whether two images of one size show the same outside `hidden`, which must
// leave rows of them to compare.
bool sameOutside(const QImage& shown, const QImage& painted, const QRect& hidden)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = painted.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return false;
    int compared = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (hidden.contains(x, y))
                continue;
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
            ++compared;
        }
    return compared >= 10 * a.width();
}

} // namespace

class TestMaintMenuUnderX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        ui::applyAppearance();
        app::registerMaintenanceWindows(ui::WindowRegistry::instance());
    }
    void cleanup() { ui::applyAppearance(); }

    // Alt+S opens the menu, the entry's access key picks it; the operation
    // then waits for the other program, and the test looks at the screen
    // the moment the wait begins.
    void theScreenShowsTheWait_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("lead"); // of the message, before the engine's words
        QTest::newRow("压缩数据库") << int(Qt::Key_C) << QString();
        QTest::newRow("业务单据清除") << int(Qt::Key_W) << u"没有清除任何数据：\n"_s;
        QTest::newRow("货品资料清除") << int(Qt::Key_H) << u"没有清除任何数据：\n"_s;
        QTest::newRow("数据升级") << int(Qt::Key_U) << u"数据升级没有完成，数据库没有改动：\n"_s;
    }
    void theScreenShowsTheWait()
    {
        QFETCH(int, key);
        QFETCH(QString, lead);
        test::TestDb t;
        test::shortBusyWait(300);
        test::OtherConnection other(t.path());
        other.holdWriteLock();
        ui::MessageRecorder r;
        MaintMainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QRect window(w.mapToGlobal(QPoint(0, 0)), w.size());
        // The window as it paints itself, once the screen shows it so.
        const QImage before = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_VERIFY(onScreen(window) == before);

        QTest::keyClick(w.windowHandle(), Qt::Key_S, Qt::AltModifier);
        auto* menu = w.findChild<QMenu*>(u"系统"_s);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QRect covered = menu->geometry().intersected(window);
        QVERIFY(covered.height() > 100);
        const QRect inWindow = covered.translated(-window.topLeft());
        QTRY_VERIFY2(onScreen(covered) != before.copy(inWindow), "the menu is not on the screen");

        std::optional<AtTheWait> seen;
        Database::instance().setBusyWaitHook([&](bool waiting) {
            ui::showBusyWait(waiting);
            if (!waiting || seen)
                return;
            seen.emplace();
            seen->shown = onScreen(covered);
            if (BusyWindow* busy = BusyScope::window())
                if (const std::optional<test::Reported> r = test::reported(busy))
                    seen->busyWindow = r->frame.translated(-covered.topLeft());
            seen->popupOpen = QApplication::activePopupWidget() != nullptr;
            if (const QCursor* c = QApplication::overrideCursor())
                seen->cursor = c->shape();
        });
        QTest::keyClick(menu->windowHandle(), Qt::Key(key));
        QVERIFY(seen);
        QVERIFY(!seen->popupOpen);
        QCOMPARE(seen->cursor, std::optional(Qt::WaitCursor));
        QVERIFY2(!seen->busyWindow.isEmpty(), "no busy window");
        QVERIFY2(
            sameOutside(seen->shown, before.copy(inWindow), seen->busyWindow), "the menu is still drawn where it was");

        // The operation has nothing typed to keep; the main program's windows have.
        QCOMPARE(test::last(r), u"Velmora库管|"_s + lead + OperationBusy);
        QCOMPARE(test::failureOf([] { db::exec(u"INSERT INTO 计量单位 VALUES ('箱')"_s); }).message, InputKeptBusy);
        other.release();
    }
};

QTEST_MAIN(TestMaintMenuUnderX)
#include "TestMaintMenuUnderX.moc"
