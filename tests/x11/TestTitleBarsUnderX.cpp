// Title bars on a desktop with a window manager (tests/x11/run-under-x.sh).
// What each window asks of the window manager for its title bar, read from
// the X server (_MOTIF_WM_HINTS), is the buttons it has: none on a
// document, the close button alone on the login, the simple lists, the
// dialogs, the goods editor, the busy window and the tool's main window,
// all three on the main program's main window. What a window manager that
// draws every button (openbox) does at a button a window has not comes to
// nothing: a modal window minimised, with the program under it, is back on
// the screen, the main window minimised under a modal window too, while the
// main window alone stays minimised, and so does the main window with the
// assembly window beside it, which goes and comes back with it; a document
// closed by the window manager stays open, while a simple list asks its
// question and closes.
#include "core/Session.h"
#include "core/report/Busy.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/BusyWindow.h"
#include "maint/ui/MaintMainWindow.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

struct Buttons {
    bool minimise = false;
    bool maximise = false;
    bool close = false;
};
constexpr Buttons NoButton {};
constexpr Buttons CloseOnly { false, false, true };
constexpr Buttons AllThree { true, true, true };

struct Opening {
    const char* row;
    QString window;
    Buttons buttons; // as the window's description has them
    std::function<void()> open; // over the maximised main window
};

// Closes a window as its own close does; its questions are answered yes.
void closeWindow(QWidget* w)
{
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    if (w->isVisible())
        w->close();
}

// What the title bar of `window` asks of the window manager, against the
// buttons it should have; empty when they agree.
QString titleBarAgainst(const QWidget* window, Buttons buttons)
{
    using H = test::MotifHints;
    const std::optional<H> h = test::motifHints(window);
    if (!h)
        return u"no _MOTIF_WM_HINTS"_s;
    const auto has = [](quint32 bits, quint32 bit) { return (bits & H::AllDecorations) || (bits & bit); };
    QStringList wrong;
    if (!(h->flags & H::TakeDecorations))
        wrong << u"the decorations are left to the window manager"_s;
    else if (!has(h->decorations, H::ShowTitle))
        wrong << u"no title"_s;
    else {
        if (has(h->decorations, H::ShowMinimise) != buttons.minimise)
            wrong << u"minimise button %1"_s.arg(buttons.minimise ? u"missing"_s : u"shown"_s);
        if (has(h->decorations, H::ShowMaximise) != buttons.maximise)
            wrong << u"maximise button %1"_s.arg(buttons.maximise ? u"missing"_s : u"shown"_s);
    }
    if (!(h->flags & H::TakeFunctions))
        wrong << u"the functions are left to the window manager"_s;
    else {
        const auto can = [&](quint32 bit) { return has(h->functions, bit); };
        if (can(H::CanMinimise) != buttons.minimise)
            wrong << u"minimising %1"_s.arg(buttons.minimise ? u"refused"_s : u"offered"_s);
        if (can(H::CanMaximise) != buttons.maximise)
            wrong << u"maximising %1"_s.arg(buttons.maximise ? u"refused"_s : u"offered"_s);
        if (can(H::CanClose) != buttons.close)
            wrong << u"closing %1"_s.arg(buttons.close ? u"refused"_s : u"offered"_s);
    }
    return wrong.isEmpty() ? QString()
                           : u"flags %1, functions %2, decorations %3: %4"_s.arg(h->flags)
                                 .arg(h->functions)
                                 .arg(h->decorations)
                                 .arg(wrong.join(u", "_s));
}

// What the window system reports of the program's windows, before anything
// of the program sees it: the window manager's requests to close a window
// (the close events it sends), and the windows it minimised.
class Reports : public QObject {
public:
    Reports() { qApp->installEventFilter(this); }
    ~Reports() override { qApp->removeEventFilter(this); }
    int closeRequests = 0;
    QList<QObject*> minimised;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous())
            ++closeRequests;
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && w->isMinimized())
                minimised << w;
        }
        return false;
    }
};

} // namespace

class TestTitleBarsUnderX : public QObject, private test::MainWindowFixture {
    Q_OBJECT

    ui::MessageRecorder m_messages; // the questions of a closing window, answered yes
    bool m_measured = false;

    std::function<void()> command(const char16_t* name)
    {
        return [this, name] { m_main->action(QString::fromUtf16(name))->trigger(); };
    }

    std::vector<Opening> openings()
    {
        return {
            { "frm采购收货", u"frm采购收货"_s, NoButton, command(u"menu采购收货入库") },
            { "frm组装单 modeless", u"frm组装单"_s, NoButton, command(u"menu产品组装") },
            { "frm登录 更换操作员", u"frm登录"_s, CloseOnly, command(u"menu更换操作员") },
            { "frm仓库资料", u"frm仓库资料"_s, CloseOnly, command(u"menu仓库") },
            { "frm部门资料", u"frm部门资料"_s, CloseOnly, command(u"menu部门资料") },
            { "frm修改密码", u"frm修改密码"_s, CloseOnly, command(u"menu修改密码") },
            { "frm公司名称", u"frm公司名称"_s, CloseOnly, command(u"menu公司名称") },
            { "frm汇总数据", u"frm汇总数据"_s, CloseOnly,
                [this] {
                    BusyScope busy;
                    static_cast<void>(QTest::qWaitFor([this] { return m_measured; }, 20000));
                } },
            { "frm货品编辑", u"frm货品编辑"_s, CloseOnly, [this] { test::clickButton(openGoodsList(), u"CmdADD"_s); } },
        };
    }

    void openOverMainWindow()
    {
        openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QVERIFY(m_main->isMaximized());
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
        m_measured = false;
    }
    void cleanup() { closeMainWindow(); }

    void asksForItsButtons_data() { test::addOpeningRows(openings()); }
    void asksForItsButtons()
    {
        QFETCH(int, index);
        const Opening opening = openings().at(size_t(index));
        openOverMainWindow();
        QString wrong = u"did not open"_s;
        test::whenFramed(
            opening.window,
            [&](QWidget* w) {
                wrong = titleBarAgainst(w, opening.buttons);
                m_measured = true;
                closeWindow(w);
            },
            opening.open);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void mainWindowsAskForTheirButtons()
    {
        openOverMainWindow();
        const QString main = titleBarAgainst(m_main.get(), AllThree);
        QVERIFY2(main.isEmpty(), qPrintable(u"the main program's main window: "_s + main));
        maint::ui::MaintMainWindow tool;
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        const QString toolMain = titleBarAgainst(&tool, CloseOnly);
        QVERIFY2(toolMain.isEmpty(), qPrintable(u"the tool's main window: "_s + toolMain));
    }

    // The window manager minimises a window, a modal one with every window
    // under it; the program is back on the screen at once, its main window
    // and the modal window above it shown, the modal window active.
    void aModalWindowIsNotMinimised_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("theMainWindow"); // minimised instead of the modal window
        QTest::newRow("frm采购收货") << u"frm采购收货"_s << false;
        QTest::newRow("frm仓库资料") << u"frm仓库资料"_s << false;
        QTest::newRow("the main window under frm采购收货") << u"frm采购收货"_s << true;
    }
    void aModalWindowIsNotMinimised()
    {
        QFETCH(QString, window);
        QFETCH(bool, theMainWindow);
        openOverMainWindow();
        const QHash<QString, const char16_t*> commands {
            { u"frm采购收货"_s, u"menu采购收货入库" },
            { u"frm仓库资料"_s, u"menu仓库" },
        };
        bool wentOff = false;
        QString states;
        const bool came = test::whenFramed(
            window,
            [&](QWidget* w) {
                QWidget* minimised = theMainWindow ? static_cast<QWidget*>(m_main.get()) : w;
                // As the user sees it: framed, still and active.
                QVERIFY(test::settledFrame(w));
                QTRY_VERIFY(w->isActiveWindow());
                const Reports reports;
                test::askWindowManager(minimised, test::WindowManagerAct::Minimise);
                // The window manager takes it off the screen first.
                wentOff = QTest::qWaitFor([&] { return reports.minimised.contains(minimised); }, 5000);
                // Then the program has it back on the screen, active.
                // The states are read and compared below, as they came.
                static_cast<void>(QTest::qWaitFor(
                    [&] { return test::wmState(w) == 1 && test::wmState(m_main.get()) == 1 && w->isActiveWindow(); },
                    10000));
                states = u"%1 %2, the main window %3, %4"_s.arg(window)
                             .arg(test::wmState(w))
                             .arg(test::wmState(m_main.get()))
                             .arg(w->isActiveWindow() ? u"active"_s : u"not active"_s);
                test::screenshotOfScreen(u"after minimising "_s + QString::fromUtf8(QTest::currentDataTag()));
                closeWindow(w);
            },
            command(commands.value(window)));
        QVERIFY(came);
        QVERIFY2(wentOff, "the window manager did not minimise it");
        QCOMPARE(states, u"%1 1, the main window 1, active"_s.arg(window));
    }

    // Without a modal window, the main window minimises as its button says.
    void theMainWindowAloneIsMinimised()
    {
        openOverMainWindow();
        QVERIFY(test::settledFrame(m_main.get()));
        test::askWindowManager(m_main.get(), test::WindowManagerAct::Minimise);
        QTRY_COMPARE(test::wmState(m_main.get()), 3);
        QTRY_VERIFY(m_main->isMinimized());
        // Still so once the program and the window manager are done with it.
        QCOMPARE(test::settled([&] { return test::wmState(m_main.get()); }), std::optional<int>(3));
        QVERIFY(m_main->isMinimized());
        m_main->showNormal();
    }

    // The main window minimised while the assembly window, a window of its
    // own beside it without a minimise button, is open: the assembly goes
    // off the screen with it and stays off; brought back as the user does
    // (its task bar entry), the main window brings the assembly with it.
    void theMainWindowMinimisesWithTheAssembly()
    {
        openOverMainWindow();
        QString off;
        QString back;
        const bool came = test::whenFramed(
            u"frm组装单"_s,
            [&](QWidget* assembly) {
                QVERIFY(test::settledFrame(assembly));
                QTRY_VERIFY(assembly->isActiveWindow());
                test::askWindowManager(m_main.get(), test::WindowManagerAct::Minimise);
                QTRY_COMPARE(test::wmState(m_main.get()), 3);
                QTRY_COMPARE(test::wmState(assembly), 3);
                const auto states = [&] {
                    return u"the main window %1, the assembly %2"_s.arg(test::wmState(m_main.get()))
                        .arg(test::wmState(assembly));
                };
                // Still so once the program and the window manager are done with it.
                off = test::settled(states).value_or(u"unsettled: "_s + states());
                test::screenshotOfScreen(u"minimised with the assembly"_s);
                test::askToActivate(ui::x11::connection(), xcb_window_t(m_main->winId()));
                QTRY_COMPARE(test::wmState(m_main.get()), 1);
                QTRY_COMPARE(test::wmState(assembly), 1);
                back = test::settled(states).value_or(u"unsettled: "_s + states());
                test::screenshotOfScreen(u"back with the assembly"_s);
                closeWindow(assembly);
            },
            command(u"menu产品组装"));
        QVERIFY(came);
        QCOMPARE(off, u"the main window 3, the assembly 3"_s);
        QCOMPARE(back, u"the main window 1, the assembly 1"_s);
    }

    // The busy window minimised by the window manager while the work
    // attends to no window (one long statement): it is back on the screen
    // before the work ends. Another program watches it and asks for the
    // minimise, as a panel does.
    void theBusyWindowIsBackAtOnceDuringTheWork()
    {
        BusyScope busy;
        BusyWindow* w = BusyScope::window();
        QVERIFY(w && test::settledFrame(w));
        test::WindowStateWatch watch(xcb_window_t(w->winId()));
        watch.minimise();
        // The work, until the watch has seen the window minimised and back.
        for (QDeadlineTimer deadline(20000); !watch.back() && !deadline.hasExpired();)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool backDuringTheWork = watch.back();
        QVERIFY2(watch.minimised(), "the window manager did not minimise it");
        QVERIFY(backDuringTheWork);
    }

    // The busy window's close box while the work runs and looks at its
    // windows now and then: the window closes and the work goes on.
    void theBusyWindowsCloseBoxClosesItDuringTheWork()
    {
        bool closedDuringTheWork = false;
        int stepsAfter = 0;
        {
            BusyScope busy;
            BusyWindow* w = BusyScope::window();
            QVERIFY(w && test::settledFrame(w));
            const Reports reports;
            test::askWindowManager(w, test::WindowManagerAct::Close);
            for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && stepsAfter < 10;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                busy::tick();
                if (!w->isVisible())
                    closedDuringTheWork = true;
                if (closedDuringTheWork)
                    ++stepsAfter;
            }
            QVERIFY(reports.closeRequests > 0);
            QCOMPARE(BusyScope::window(), w);
        }
        QVERIFY(closedDuringTheWork);
        QCOMPARE(stepsAfter, 10);
        QVERIFY(!BusyScope::window());
    }

    // The window manager's close: a document, which has no close button, is
    // left by its own exit button alone; a simple list asks its question and
    // closes.
    void theWindowManagersClose_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("closes");
        QTest::newRow("frm采购收货") << u"frm采购收货"_s << u"menu采购收货入库"_s << false;
        QTest::newRow("frm组装单 modeless") << u"frm组装单"_s << u"menu产品组装"_s << false;
        QTest::newRow("frm仓库资料") << u"frm仓库资料"_s << u"menu仓库"_s << true;
    }
    void theWindowManagersClose()
    {
        QFETCH(QString, window);
        QFETCH(QString, command);
        QFETCH(bool, closes);
        openOverMainWindow();
        m_messages.clear();
        std::optional<bool> open;
        const bool came = test::whenFramed(
            window,
            [&](QWidget* w) {
                QVERIFY(test::settledFrame(w));
                QTRY_VERIFY(w->isActiveWindow());
                const Reports reports;
                test::askWindowManager(w, test::WindowManagerAct::Close);
                QTRY_VERIFY(reports.closeRequests > 0);
                // As it stands once the window has answered the request.
                const QPointer<QWidget> window(w);
                open = test::settled([&] { return window && window->isVisible(); });
                QVERIFY(open);
                if (window && window->isVisible())
                    closeWindow(w);
            },
            [&] { m_main->action(command)->trigger(); });
        QVERIFY(came);
        QVERIFY(open.has_value());
        QCOMPARE(!*open, closes);
        QCOMPARE(m_messages.messages.size(), closes ? 1 : 0); // the close question
    }
};

QTEST_MAIN(TestTitleBarsUnderX)
#include "TestTitleBarsUnderX.moc"
