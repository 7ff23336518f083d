// What the user does while a report computes, on a desktop
// (tests/x11/run-under-x.sh): a click on 显示 and the window manager's close
// of the main window (Alt+F4, which goes to the main window, as the busy
// window takes no activation) reach the program as the X server hands them
// over, during the work, and are dropped to its end, whether the busy window
// is still shown or was closed by its close box: the report runs once, and
// no question follows.
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/Busy.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/XServer.h"
#include "core/ui/report/BusyWindow.h"
#include "stock/ui/StockReportWindow.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/StockReportSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

// A connection of the test's own to the X server: what the user does, as
// the server hands it to the program.
class User {
public:
    User()
        : m_x(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_root = screen->root;
        // Never shown: openbox answers its requests for the frame's margins.
        m_window = xcb_generate_id(m_x);
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, 0, nullptr);
        xcb_flush(m_x);
    }
    ~User() { xcb_disconnect(m_x); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // A click of the first button on the middle of `w`, sent to the
    // program's window; returns once the server has passed it on.
    void click(const QWidget* w)
    {
        const QWidget* top = w->window();
        const QPoint inWindow = w->mapTo(top, w->rect().center());
        const QPoint onScreen = w->mapToGlobal(w->rect().center());
        for (const uint8_t type : { uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE) }) {
            xcb_button_press_event_t e {};
            e.response_type = type;
            e.detail = 1;
            e.time = XCB_CURRENT_TIME;
            e.root = m_root;
            e.event = xcb_window_t(top->winId());
            e.child = XCB_NONE;
            e.root_x = int16_t(onScreen.x());
            e.root_y = int16_t(onScreen.y());
            e.event_x = int16_t(inWindow.x());
            e.event_y = int16_t(inWindow.y());
            e.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1) : uint16_t(0);
            e.same_screen = 1;
            xcb_send_event(m_x, 0, e.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        }
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    }

    // Alt+F4 as openbox does it to the active window, the main window: the
    // window manager's close, which asks the window to close itself. Returns
    // once openbox has asked it: a request sent after it, which openbox
    // answers on this connection's own window, has been answered.
    void closeAsAltF4(const QWidget* window)
    {
        xcb_client_message_event_t close {};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = xcb_window_t(window->winId());
        close.type = atom("_NET_CLOSE_WINDOW");
        close.data.data32[0] = XCB_CURRENT_TIME;
        close.data.data32[1] = 2; // from a pager or the user
        toWindowManager(close);
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(m_x, m_window, extents);
        xcb_client_message_event_t margins {};
        margins.response_type = XCB_CLIENT_MESSAGE;
        margins.format = 32;
        margins.window = m_window;
        margins.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        toWindowManager(margins);
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
            if (!ui::x11::cardinals(m_x, m_window, extents, XCB_ATOM_CARDINAL, 4).isEmpty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        QFAIL("openbox did not answer");
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    void toWindowManager(const xcb_client_message_event_t& message)
    {
        xcb_send_event(m_x, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_x);
    }

    xcb_connection_t* m_x;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

// The runs of the stock summary, as its data source sees them: each ends
// by writing its rows into the work table, emptied first.
bool startsARun(const QString& sql)
{
    return sql.startsWith(u"DELETE FROM temp库存汇总表"_s);
}

} // namespace

class TestBusyWorkUnderX : public QObject, private test::MainWindowFixture {
    Q_OBJECT

    ui::MessageRecorder m_messages;

    // 显示 of the stock summary clicked, and `meanwhile` done as the run
    // writes its rows; `runs` counts the runs there were once every event
    // the server sent the program by then has been dispatched.
    void clickOn显示(const std::function<void(QWidget* summary)>& meanwhile, int& runs)
    {
        runs = 0;
        m_main->action(u"menu库存汇总表"_s)->trigger();
        stock::ui::StockReportWindow* summary = nullptr;
        QTRY_VERIFY(
            (summary = m_main->findChild<stock::ui::StockReportWindow*>(u"frm库存汇总表"_s)) && summary->isVisible());
        bool acted = false;
        Database::instance().setStatementHook([&](const QString& sql) {
            if (!startsARun(sql))
                return;
            ++runs;
            if (!std::exchange(acted, true))
                meanwhile(summary);
        });
        User().click(summary->findChild<QAbstractButton*>(u"Command4"_s));
        QTRY_VERIFY(acted);
        QTRY_VERIFY(!BusyScope::window());
        ui::x11::dispatchSentEvents(xcb_window_t(m_main->winId()));
        Database::instance().setStatementHook(nullptr);
        // The one run's result.
        QCOMPARE(test::gridRows(summary, 2).join(u'\n').count(u"G1|"_s), 1);
    }

    // The busy window closed by its close box, as the user does, while the
    // work looks at its windows now and then.
    static void closeTheBusyWindow()
    {
        BusyWindow* busy = BusyScope::window();
        QVERIFY(busy && busy->isVisible());
        test::askWindowManager(busy, test::WindowManagerAct::Close);
        for (QDeadlineTimer deadline(20000); busy->isVisible() && !deadline.hasExpired();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            busy::tick();
        }
        QVERIFY2(!busy->isVisible(), "the busy window stayed open");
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
        db::exec(u"INSERT INTO 货品类别 (类别名称) VALUES ('五金')"_s);
        m_db->goods(u"G1"_s, u"货品一"_s, u"个"_s, 1, 2, u"五金"_s);
        m_db->stock(u"甲"_s, u"G1"_s, 5, 2, 5);
        openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        m_messages.clear();
    }
    void cleanup()
    {
        Database::instance().setStatementHook(nullptr);
        closeMainWindow();
    }

    // 显示 clicked again, or Alt+F4, during the run, the busy window on the
    // screen or closed by its close box before: one run, no question, the
    // main window open. Done after the work, each does what it does.
    void whatTheUserDoesDuringTheWorkIsDropped_data()
    {
        QTest::addColumn<bool>("altF4"); // else a click on 显示
        QTest::addColumn<bool>("busyWindowClosed");
        for (const bool altF4 : { false, true })
            for (const bool closed : { false, true })
                QTest::addRow("%s, busy window %s", altF4 ? "Alt+F4" : "显示", closed ? "closed" : "shown")
                    << altF4 << closed;
    }
    void whatTheUserDoesDuringTheWorkIsDropped()
    {
        QFETCH(bool, altF4);
        QFETCH(bool, busyWindowClosed);
        const auto act = [&](QWidget* summary) {
            if (altF4)
                User().closeAsAltF4(m_main.get());
            else
                User().click(summary->findChild<QAbstractButton*>(u"Command4"_s));
        };
        int runs = 0;
        clickOn显示(
            [&](QWidget* summary) {
                if (busyWindowClosed)
                    closeTheBusyWindow();
                act(summary);
            },
            runs);
        QCOMPARE(runs, 1);
        QCOMPARE(m_messages.texts(), QStringList());
        QVERIFY(m_main->isVisible());
        if (altF4) {
            User().closeAsAltF4(m_main.get());
            QTRY_COMPARE(m_messages.texts(), QStringList { u"要退出Velmora库管吗？"_s });
        } else {
            clickOn显示([](QWidget*) {}, runs);
            QCOMPARE(runs, 1);
        }
    }
};

QTEST_MAIN(TestBusyWorkUnderX)
#include "TestBusyWorkUnderX.moc"
