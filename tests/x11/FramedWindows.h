#pragma once

// Where a top-level window stands once a window manager has framed it, as
// the X server and the window manager report it (xwininfo, xprop), for the
// tests of tests/x11 that check where windows open; the window manager and
// the program given their turns (turn(), settled()), so that a test waits
// for what they do rather than for a time.

#include "core/ui/XServer.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPointF>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vrmx::test {

// The first number after `label` in a tool's output.
inline std::optional<int> numberAfter(const QString& output, const QString& label)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)")).match(output);
    return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
}

inline QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A window as reported: the place and size of its inside on the screen
// (xwininfo), and its frame, the inside grown by the margins the window
// manager gives it (_NET_FRAME_EXTENTS: left, right, top, bottom; none for a
// frameless window).
struct Reported {
    QRect inside;
    QRect frame;
    bool operator==(const Reported&) const = default;
};

// Nothing when xwininfo cannot tell.
inline std::optional<Reported> reported(const QWidget* window)
{
    const QString id = QString::number(window->winId());
    const QString info = toolOutput(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id });
    const std::optional<int> x = numberAfter(info, QStringLiteral("Absolute upper-left X:"));
    const std::optional<int> y = numberAfter(info, QStringLiteral("Absolute upper-left Y:"));
    const std::optional<int> width = numberAfter(info, QStringLiteral("Width:"));
    const std::optional<int> height = numberAfter(info, QStringLiteral("Height:"));
    if (!x || !y || !width || !height)
        return std::nullopt;
    QMargins margins;
    const QString extents
        = toolOutput(QStringLiteral("xprop"), { QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS") });
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (m.hasMatch())
        margins = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    const QRect inside(*x, *y, *width, *height);
    return Reported { inside, inside.marginsAdded(margins) };
}

// One turn of the window manager and one of the program, in that order:
// what the program posted itself runs first, so that its requests go out;
// then the window manager is asked, on the program's own connection and so
// after every request the program made, for the frame a window of the test's
// that it does not manage would get (_NET_REQUEST_FRAME_EXTENTS), which it
// answers on that window when it comes to it; the answer reaches the
// program after everything the window manager did before, and the turn ends
// once the program has handled it, with what the program posted in answer
// run too. False, with a warning, when the window manager gives no answer
// within ten seconds.
inline bool turn()
{
    QCoreApplication::sendPostedEvents();
    xcb_connection_t* x = ui::x11::connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_atom_t extents = ui::x11::atom("_NET_FRAME_EXTENTS");
    const xcb_window_t probe = xcb_generate_id(x);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_EVENT_MASK, &events);
    // The answer as the program meets it, in the order of its events.
    class Answer : public QAbstractNativeEventFilter {
    public:
        Answer(xcb_window_t window, xcb_atom_t property)
            : m_window(window)
            , m_property(property)
        {
        }
        bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
        {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                came = came || (changed->window == m_window && changed->atom == m_property);
            }
            return false;
        }
        bool came = false;

    private:
        xcb_window_t m_window;
        xcb_atom_t m_property;
    } answer(probe, extents);
    qApp->installNativeEventFilter(&answer);
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = ui::x11::atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    const bool answered = QTest::qWaitFor([&] { return answer.came; }, 10000);
    qApp->removeNativeEventFilter(&answer);
    xcb_destroy_window(x, probe);
    xcb_flush(x);
    QCoreApplication::sendPostedEvents();
    if (!answered)
        qWarning() << "the window manager did not answer";
    return answered;
}

// What `reading` gives once the window manager and the program are done
// with each other: turns until a whole turn of both leaves it as it was
// (a request the program makes in answer to the window manager is done in
// the next turn, and shows there); nothing, with a warning, when twenty
// turns do not settle it or the window manager does not answer.
template <typename Reading> auto settled(const Reading& reading) -> std::optional<decltype(reading())>
{
    auto last = reading();
    for (int i = 0; i < 20; ++i) {
        if (!turn())
            return std::nullopt;
        auto now = reading();
        if (now == last)
            return now;
        last = std::move(now);
    }
    qWarning() << "still changing after twenty turns of the window manager and the program";
    return std::nullopt;
}

// The reported frame once the window stands still: as reported after the
// window manager and the program are done with it (settled()), its inside
// where Qt has it; nothing, and a warning with the reading, if it does not
// settle.
inline std::optional<QRect> settledFrame(const QWidget* window)
{
    const auto reading = [&] { return std::make_pair(reported(window), window->geometry()); };
    const auto now = settled(reading);
    if (now && now->first && now->first->inside == now->second && window->isVisible())
        return now->first->frame;
    const auto last = reading();
    qWarning() << window->objectName() << "reported" << (last.first ? last.first->inside : QRect())
               << (last.first ? last.first->frame : QRect()) << "Qt" << last.second << "visible" << window->isVisible();
    return std::nullopt;
}

// Runs `then` on the visible top-level window named `name` once the window
// manager has framed and shown it, while `open` runs (the loop of a modal
// window it opens included); tells whether it came.
inline bool whenFramed(
    const QString& name, const std::function<void(QWidget*)>& then, const std::function<void()>& open)
{
    bool came = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != name || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
                continue;
            poll.stop();
            came = true;
            then(w);
            return;
        }
    });
    poll.start(50);
    open();
    // A modeless window is still open once `open` returns.
    // What came is told by `came`, whether or not the wait ran out.
    static_cast<void>(QTest::qWaitFor([&] { return !poll.isActive(); }, 10000));
    poll.stop();
    return came;
}

inline QString rectText(const QRect& r)
{
    return QStringLiteral("(%1, %2) %3 × %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// Where the top-level window named `name` stands as it is first drawn on the
// screen: its inside at its first exposure, as it comes to the program and
// before anything of the program sees it, for a check that a window opens
// where it stays rather than moving once shown.
class FirstExposure : public QObject {
public:
    explicit FirstExposure(QString name)
        : m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }
    ~FirstExposure() override { qApp->removeEventFilter(this); }

    // How the window moved after it was first drawn, to stand at `inside`;
    // empty when it stands where it was first drawn.
    QString moveTo(const QRect& inside) const
    {
        if (m_inside && m_inside->topLeft() == inside.topLeft())
            return QString();
        return QStringLiteral("first drawn at %1, then moved to %2")
            .arg(m_inside ? rectText(*m_inside) : QStringLiteral("?"), rectText(inside));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_inside && event->type() == QEvent::Expose)
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed())
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == window && w->objectName() == m_name)
                        m_inside = w->geometry();
        return false;
    }

private:
    QString m_name;
    std::optional<QRect> m_inside;
};

// How far the centre of `r` lies from the centre of `around`, across and down.
inline QPointF offCentre(const QRect& r, const QRect& around)
{
    return QPointF(r.left() + r.width() / 2.0 - (around.left() + around.width() / 2.0),
        r.top() + r.height() / 2.0 - (around.top() + around.height() / 2.0));
}

// A click on the window's button of that name, as the user clicks it.
inline void clickButton(QWidget* window, const QString& name)
{
    auto* b = window->findChild<QAbstractButton*>(name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// A row of the test's table for each opening of a window, by its index.
template <typename Opening> void addOpeningRows(const std::vector<Opening>& openings)
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < openings.size(); ++i)
        QTest::newRow(openings[i].row) << int(i);
}

// The whole screen with the window manager's frames, for a look at the
// windows, when VRMX_SCREENSHOT_DIR names a folder.
inline void screenshotOfScreen(const QString& name)
{
    const QString dir = qEnvironmentVariable("VRMX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// What the window asks of the window manager for its frame: the values of
// its _MOTIF_WM_HINTS (which parts the window manager takes, the functions,
// the decorations), as the X server holds them; empty where it asks none.
struct MotifHints {
    enum : quint32 { TakeFunctions = 1, TakeDecorations = 2 };
    enum : quint32 { AllFunctions = 1, CanMinimise = 8, CanMaximise = 16, CanClose = 32 };
    enum : quint32 { AllDecorations = 1, ShowTitle = 8, ShowMinimise = 32, ShowMaximise = 64 };
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
};
inline std::optional<MotifHints> motifHints(const QWidget* window)
{
    const xcb_atom_t motif = ui::x11::atom("_MOTIF_WM_HINTS");
    const QList<quint32> v = ui::x11::cardinals(xcb_window_t(window->winId()), motif, motif, 5);
    if (v.size() < 3)
        return std::nullopt;
    return MotifHints { v[0], v[1], v[2] };
}

// The state the window manager has put the window in (ICCCM WM_STATE): 1
// shown, 3 minimised, 0 withdrawn; -1 where it says none.
inline int wmState(const QWidget* window)
{
    const xcb_atom_t state = ui::x11::atom("WM_STATE");
    const QList<quint32> v = ui::x11::cardinals(xcb_window_t(window->winId()), state, state, 2);
    return v.isEmpty() ? -1 : int(v.first());
}

// Asks the window manager to do to the window what its title bar's buttons
// do, as a panel or pager asks it: minimise it (ICCCM WM_CHANGE_STATE),
// restore it from maximised (_NET_WM_STATE, both maximised states taken
// away) or close it (_NET_CLOSE_WINDOW, the window manager's close: the
// window is asked to close itself).
enum class WindowManagerAct { Minimise, Restore, Close };
inline void askWindowManager(const QWidget* window, WindowManagerAct act)
{
    xcb_connection_t* x = ui::x11::connection();
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    if (act == WindowManagerAct::Minimise) {
        message.type = ui::x11::atom("WM_CHANGE_STATE");
        message.data.data32[0] = 3; // IconicState
    } else if (act == WindowManagerAct::Restore) {
        message.type = ui::x11::atom("_NET_WM_STATE");
        message.data.data32[0] = 0; // remove
        message.data.data32[1] = ui::x11::atom("_NET_WM_STATE_MAXIMIZED_VERT");
        message.data.data32[2] = ui::x11::atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[3] = 2; // from a pager or the user
    } else {
        message.type = ui::x11::atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager or the user
    }
    xcb_send_event(x, 0, ui::x11::root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

// Asks the window manager to activate X window `id` as the user does (a
// click, Alt+Tab), on connection `x`.
inline void askToActivate(xcb_connection_t* x, xcb_window_t id)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = ui::x11::atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager or the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

// Another program's view of a window of the program under test, on a
// connection of its own to the X server, from a thread of its own, so that it
// sees while the program attends to nothing: whether the window has been
// minimised (ICCCM WM_STATE Iconic) and, after that, shown again (Normal).
class WindowStateWatch {
public:
    explicit WindowStateWatch(xcb_window_t window)
        : m_x(xcb_connect(nullptr, nullptr))
        , m_window(window)
        , m_state(ui::x11::atom("WM_STATE"))
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x, m_window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_x);
        m_thread = std::thread([this] { watch(); });
    }
    ~WindowStateWatch()
    {
        m_done = true;
        // A property change of its own wakes the thread.
        xcb_change_property(m_x, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_x);
        m_thread.join();
        xcb_disconnect(m_x);
    }
    WindowStateWatch(const WindowStateWatch&) = delete;
    WindowStateWatch& operator=(const WindowStateWatch&) = delete;

    // Asks the window manager to minimise the window, as a panel does.
    void minimise()
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = ui::x11::atom("WM_CHANGE_STATE");
        message.data.data32[0] = 3; // IconicState
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        xcb_send_event(m_x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_x);
    }
    bool minimised() const { return m_minimised; }
    bool back() const { return m_back; }

private:
    int state()
    {
        const QList<quint32> v = ui::x11::cardinals(m_x, m_window, m_state, m_state, 1);
        return v.isEmpty() ? -1 : int(v.first());
    }
    // The state read after a change can already be the next one, when the
    // window comes back before this thread asks; the unmap and map that go
    // with a minimise and its undoing are events of their own, in order.
    void watch()
    {
        while (!m_done) {
            xcb_generic_event_t* event = xcb_wait_for_event(m_x);
            if (!event)
                return;
            const int type = event->response_type & 0x7f;
            const bool unmapped = type == XCB_UNMAP_NOTIFY
                && reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == m_window;
            const bool mapped = type == XCB_MAP_NOTIFY
                && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_window;
            std::free(event);
            const int now = state();
            if (now == 3 || unmapped)
                m_minimised = true;
            else if ((now == 1 || mapped) && m_minimised)
                m_back = true;
        }
    }

    xcb_connection_t* m_x;
    xcb_window_t m_window;
    xcb_atom_t m_state;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_minimised { false };
    std::atomic<bool> m_back { false };
    std::thread m_thread;
};

// A window of another program, on a connection of its own to the X server,
// shown while it lives; the window manager activates it on request.
class OtherProgramWindow {
public:
    OtherProgramWindow()
        : m_x(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_window = xcb_generate_id(m_x);
        const quint32 white = screen->white_pixel;
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_window, screen->root, 40, 40, 300, 200, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &white);
        xcb_map_window(m_x, m_window);
        xcb_flush(m_x);
    }
    ~OtherProgramWindow() { xcb_disconnect(m_x); }
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    void activate() { askToActivate(m_x, m_window); }
    // Activates a window of the program under test, as the user does.
    void activate(const QWidget* window) { askToActivate(m_x, xcb_window_t(window->winId())); }

private:
    xcb_connection_t* m_x;
    xcb_window_t m_window;
};

} // namespace vrmx::test
