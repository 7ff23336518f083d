// Where message boxes stand on a desktop with a window manager
// (tests/x11/run-under-x.sh), read as the window manager reports the frames:
// a box has its frame's centre on the centre of its owner's frame (the
// window the user acted in, also where the window that has something to
// say is not on the screen yet), or of the screen's available area where
// there is no owner; and it is first drawn where it stays.
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/ui/MaintMainWindow.h"
#include "support/MaintSupport.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

const QString Box = u"MsgBox"_s;

// The top-level window of that name that is shown.
QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Where the message box that `open` shows stands against the frame of the
// window `owner` names when the box shows (the screen's available area
// where it names none); the box is then answered by Enter, its default
// button.
struct Standing {
    QString text;
    QString where; // the frames, for a failure's message
    QPointF off; // of the box's frame's centre from the owner's
    QString moved; // how it moved after it was first drawn; empty when it did not
};
std::optional<Standing> boxOver(const std::function<QWidget*()>& owner, const std::function<void()>& open)
{
    std::optional<Standing> standing;
    const test::FirstExposure first(Box);
    test::whenFramed(
        Box,
        [&](QWidget* box) {
            const std::optional<QRect> frame = test::settledFrame(box);
            QWidget* by = owner();
            const std::optional<QRect> around
                = by ? test::settledFrame(by) : QGuiApplication::primaryScreen()->availableGeometry();
            if (frame && around) {
                const QLabel* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
                standing = Standing { label ? label->text() : QString(),
                    u"frame %1, centred on %2"_s.arg(test::rectText(*frame), test::rectText(*around)),
                    test::offCentre(*frame, *around), first.moveTo(box->geometry()) };
            }
            test::screenshotOfScreen(u"box "_s + (standing ? standing->text.left(12) : QString()));
            QTest::keyClick(box, Qt::Key_Return);
        },
        open);
    return standing;
}

} // namespace

class TestMessageBoxesUnderX : public QObject, private test::MainWindowFixture {
    Q_OBJECT

    void openOverMainWindow()
    {
        openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QVERIFY(m_main->isMaximized());
    }

    static void check(const std::optional<Standing>& standing, const QString& text)
    {
        QVERIFY2(standing, "no message box stood still");
        QVERIFY2(std::abs(standing->off.x()) <= 4 && std::abs(standing->off.y()) <= 4, qPrintable(standing->where));
        QVERIFY2(standing->moved.isEmpty(), qPrintable(standing->moved));
        QCOMPARE(standing->text, text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        startUpMainWindows();
        test::registerAllWindows();
    }
    void init()
    {
        openDatabase(u"tester"_s);
        Session::app().YHname = Session::adminName(); // who may use every command
        m_db->warehouse(u"甲"_s);
    }
    void cleanup() { closeMainWindow(); }

    // 关闭 on 仓库资料 asks over 仓库资料.
    void aQuestionStandsOverItsWindow()
    {
        openOverMainWindow();
        std::optional<Standing> standing;
        const bool came = test::whenFramed(
            u"frm仓库资料"_s,
            [&](QWidget* warehouses) {
                standing = boxOver([] { return shownWindow(u"frm仓库资料"_s); },
                    [&] { test::clickButton(warehouses, u"Command4"_s); });
            },
            [this] { m_main->action(u"menu仓库"_s)->trigger(); });
        QVERIFY(came);
        check(standing, u"要关闭仓库资料吗？"_s);
        QVERIFY(!shownWindow(u"frm仓库资料"_s)); // answered OK
    }

    // 修改 on an item another user edits: the editor refuses before it
    // shows, and its refusal stands over the main window that holds the
    // goods list the user acted in.
    void aRefusalOfAWindowNotShownStandsOverTheWindowActedIn()
    {
        m_db->goods(u"A1"_s, u"螺丝"_s);
        db::exec(u"INSERT INTO 记录锁 VALUES ('货品资料', 'A1', '张三', 'another-host', 7, ?)"_s,
            { QDateTime::currentDateTimeUtc().toString(Qt::ISODate) });
        openOverMainWindow();
        QWidget* list = openGoodsList(u"A1"_s);
        QVERIFY(list);
        const std::optional<Standing> standing
            = boxOver([this] { return m_main.get(); }, [&] { test::clickButton(list, u"CmdEdit"_s); });
        check(standing, u"该记录正由用户张三编辑，请稍后再试！"_s);
    }

    // The tool's operation held up by another program's writing says so over
    // the tool's main window.
    void theToolsWaitStandsOverItsWindow()
    {
        test::shortBusyWait(300);
        test::OtherConnection other(m_db->path());
        other.holdWriteLock();
        maint::ui::MaintMainWindow tool;
        tool.show();
        QVERIFY(QTest::qWaitForWindowActive(&tool));
        QVERIFY(test::settledFrame(&tool));
        const std::optional<Standing> standing = boxOver([&tool] { return static_cast<QWidget*>(&tool); },
            [&tool] { tool.findChild<QAction*>(u"压缩数据库"_s)->trigger(); });
        other.release();
        check(standing, u"其他程序正在写入数据库，已等候1秒仍未结束，本次操作没有完成，请稍后再试！"_s);
    }

    // A database of the older release at the start: no window is open yet,
    // the refusal stands on the screen.
    void aRefusalWithoutAWindowStandsOnTheScreen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"仓库管理.mdb"_s);
        test::createOlderDatabase(path);
        Database::instance().close();
        const std::optional<Standing> standing = boxOver([] { return nullptr; },
            [&path] {
                ui::Startup startup({ u"vrmx6.4"_s, u"--database"_s, path });
                QVERIFY(!startup.run());
            });
        check(
            standing, u"数据库文件中缺少表“用户仓库”。\n这是旧版本的数据库，请先用维护工具的“数据升级”升级数据库。"_s);
    }
};

QTEST_MAIN(TestMessageBoxesUnderX)
#include "TestMessageBoxesUnderX.moc"
