#include "core/ui/WindowPlacement.h"

#include "core/ui/XServer.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace vrmx::ui {

namespace {

enum class Anchor { Screen, Owner };

struct Rule {
    Anchor anchor = Anchor::Screen;
    std::optional<int> top; // below the screen's top; centred down without one
};

// Frames of one kind get the same margins from a window manager: a window's
// flags decide its decorations, and a window of fixed size has no handles.
quint64 frameKind(const QWidget* window)
{
    const bool fixed = window->minimumSize() == window->maximumSize();
    return (quint64(window->windowFlags().toInt()) << 1) | quint64(fixed);
}

// The margins window managers gave the windows placed so far, by kind, and
// the last ones of any kind: the nearest guess for a kind not seen yet.
struct SeenMargins {
    QHash<quint64, QMargins> byKind;
    std::optional<QMargins> last;
};
SeenMargins& seenMargins()
{
    static SeenMargins seen;
    return seen;
}

// The margins the window manager says it will give `window`, not shown yet,
// asked as the window manager standard has a program ask them before its
// window is mapped (_NET_REQUEST_FRAME_EXTENTS); none on another platform,
// without a window manager that answers such a request, or when the answer
// does not come within a moment.
std::optional<QMargins> askedMargins(QWidget* window)
{
    xcb_connection_t* x = x11::connection();
    if (!x)
        return std::nullopt;
    const xcb_window_t root = x11::root();
    // Looked up once: the names, and whether the window manager takes the request.
    struct Request {
        xcb_atom_t request = XCB_ATOM_NONE;
        xcb_atom_t extents = XCB_ATOM_NONE;
        bool taken = false;
    };
    static const Request asked = [&] {
        Request r { x11::atom("_NET_REQUEST_FRAME_EXTENTS"), x11::atom("_NET_FRAME_EXTENTS") };
        r.taken = r.request != XCB_ATOM_NONE && r.extents != XCB_ATOM_NONE
            && x11::cardinals(root, x11::atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024).contains(r.request);
        return r;
    }();
    if (!asked.taken)
        return std::nullopt;
    const xcb_atom_t request = asked.request;
    const xcb_atom_t extents = asked.extents;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    for (QDeadlineTimer answered(250); !answered.hasExpired(); QThread::msleep(2)) {
        // Left, right, top, bottom.
        const QList<quint32> sides = x11::cardinals(id, extents, XCB_ATOM_CARDINAL, 4);
        if (sides.size() == 4)
            return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    }
    return std::nullopt;
}

QMargins expectedMargins(QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    // Known at once offscreen, and for a window framed before; under a window
    // manager that has not framed the window yet, Qt knows none.
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const SeenMargins& seen = seenMargins();
    if (const auto known = seen.byKind.constFind(frameKind(window)); known != seen.byKind.constEnd())
        return *known;
    if (const std::optional<QMargins> asked = askedMargins(window))
        return *asked;
    return seen.last.value_or(QMargins());
}

// A window's frame from its inside and the margins the window manager
// reports: QWidget::frameGeometry() may keep margins from before the window
// was framed.
QRect frameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? window->geometry().marginsAdded(handle->frameMargins()) : window->frameGeometry();
}

bool onScreen(const QWidget* window)
{
    return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

QScreen* screenOf(const QWidget* window)
{
    QScreen* screen = window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Where the frame of `frameSize` stands by the rule, inside the screen's
// available area.
QRect frameTarget(const QWidget* window, const Rule& rule, QSize frameSize)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return QRect(frameOf(window).topLeft(), frameSize);
    const QRect area = screen->availableGeometry();
    const QWidget* owner = rule.anchor == Anchor::Owner ? windowOnScreen(window->parentWidget()) : nullptr;
    const QRect around = owner ? frameOf(owner) : area;
    QRect frame(QPoint(), frameSize);
    frame.moveCenter(around.center());
    if (rule.top)
        frame.moveTop(screen->geometry().top() + *rule.top);
    // A title bar outside the screen could not be reached to move the window.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    return frame;
}

// Places its window by the rule as the window is first shown, and again once
// the window manager has framed it, where its margins differ from those
// expected; then it goes. A window that changes its size as it shows is
// placed again by its new size, with the margins expected of it.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget* window, Rule rule)
        : QObject(window)
        , m_window(window)
        , m_rule(rule)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            m_expected = expectedMargins(m_window);
            place(m_expected, true);
            // The window exists now: its first exposure comes once a window
            // manager has framed it.
            if (QWindow* handle = m_window->windowHandle())
                handle->installEventFilter(this);
            else
                deleteLater();
        } else if (watched == m_window && event->type() == QEvent::Resize && m_shown) {
            // Sized again by its own show handling, before it reaches the
            // screen (a message box wraps its text).
            place(m_expected, false);
        } else if (watched == m_window->windowHandle() && event->type() == QEvent::Expose
            && m_window->windowHandle()->isExposed()) {
            const QMargins margins = m_window->windowHandle()->frameMargins();
            if (!(m_window->windowFlags() & Qt::FramelessWindowHint) && !margins.isNull()) {
                SeenMargins& seen = seenMargins();
                seen.byKind.insert(frameKind(m_window), margins);
                seen.last = margins;
            }
            place(margins, false);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    // By its inside, always as it is shown: a position Qt takes for the
    // frame's (QDialog's own centring, a move before the window exists) would
    // let the window manager place the frame there, but a later change of
    // size, asked before the window manager has told Qt where the inside
    // went, would move the inside to that place instead.
    void place(const QMargins& margins, bool always)
    {
        const QRect frame = frameTarget(m_window, m_rule, m_window->size().grownBy(margins));
        const QRect inside(frame.topLeft() + QPoint(margins.left(), margins.top()), m_window->size());
        if (always || inside != m_window->geometry())
            m_window->setGeometry(inside);
    }

    QWidget* m_window;
    Rule m_rule;
    bool m_shown = false;
    QMargins m_expected;
};

void placeWhenShown(QWidget* window, Rule rule)
{
    new FramePlacer(window, rule);
}

} // namespace

QWidget* windowOnScreen(QWidget* widget)
{
    for (QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (onScreen(w))
            return w;
    return nullptr;
}

void centreFrameOnScreen(QWidget* window)
{
    placeWhenShown(window, { Anchor::Screen, std::nullopt });
}

void centreFrameOnOwner(QWidget* window)
{
    placeWhenShown(window, { Anchor::Owner, std::nullopt });
}

void centreFrameAcrossScreen(QWidget* window, int top)
{
    placeWhenShown(window, { Anchor::Screen, top });
}

} // namespace vrmx::ui
