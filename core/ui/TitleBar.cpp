#include "core/ui/TitleBar.h"

#include "core/ui/XServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vrmx::ui {

namespace {

// The hints of the Motif window manager, which every X window manager
// reads: which of them it takes, what may be done with the window and what
// its frame shows.
struct MotifHints {
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
    qint32 inputMode = 0;
    quint32 status = 0;
};
enum : quint32 { TakeFunctions = 1, TakeDecorations = 2 };
enum : quint32 { CanResize = 2, CanMove = 4, CanMinimise = 8, CanMaximise = 16, CanClose = 32 };
enum : quint32 {
    ShowBorder = 2,
    ShowResizeHandles = 4,
    ShowTitle = 8,
    ShowMenu = 16,
    ShowMinimise = 32,
    ShowMaximise = 64
};

// A window of the program's own with a title bar the window manager draws.
bool hasTitleBar(const QWidget* w)
{
    const Qt::WindowFlags flags = w->windowFlags();
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && (flags & Qt::WindowTitleHint)
        && !(flags & Qt::FramelessWindowHint);
}

MotifHints hintsOf(const QWidget* w)
{
    const Qt::WindowFlags flags = w->windowFlags();
    MotifHints h;
    h.flags = TakeFunctions | TakeDecorations;
    h.functions = CanMove;
    h.decorations = ShowBorder | ShowTitle;
    if (w->minimumSize() != w->maximumSize()) {
        h.functions |= CanResize;
        h.decorations |= ShowResizeHandles;
    }
    if (flags & Qt::WindowSystemMenuHint)
        h.decorations |= ShowMenu;
    if (flags & Qt::WindowMinimizeButtonHint) {
        h.functions |= CanMinimise;
        h.decorations |= ShowMinimise;
    }
    if (flags & Qt::WindowMaximizeButtonHint) {
        h.functions |= CanMaximise;
        h.decorations |= ShowMaximise;
    }
    if (flags & Qt::WindowCloseButtonHint)
        h.functions |= CanClose;
    return h;
}

// Tells the window manager what the title bar of `w`, about to show, offers.
void tellWindowManager(QWidget* w)
{
    xcb_connection_t* x = x11::connection();
    if (!x)
        return;
    // Looked up once, with the connection there: an atom stays for its life.
    static const xcb_atom_t motif = x11::atom("_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE)
        return;
    const MotifHints hints = hintsOf(w);
    xcb_change_property(
        x, XCB_PROP_MODE_REPLACE, xcb_window_t(w->winId()), motif, motif, 32, sizeof(MotifHints) / 4, &hints);
}

bool mayMinimise(const QWidget* w)
{
    return (w->windowFlags() & Qt::WindowMinimizeButtonHint) && !w->isModal();
}

// A modeless window of an owner that is minimised: the window manager took
// it off the screen with its owner (a window stands over its owner) and
// brings it back with it.
bool goesWithItsOwner(const QWidget* w)
{
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return owner && owner->isMinimized() && !w->isModal();
}

class TitleBarRules : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowStateChange && type != QEvent::Close)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || !hasTitleBar(w))
            return false;
        if (type == QEvent::Show) {
            tellWindowManager(w);
            return false;
        }
        // The program's own changes come unprompted by the window system.
        if (!event->spontaneous())
            return false;
        if (type == QEvent::Close && !(w->windowFlags() & Qt::WindowCloseButtonHint)) {
            event->ignore();
            return true;
        }
        // Once the window system has finished the change it reports.
        if (type == QEvent::WindowStateChange && w->isMinimized() && !mayMinimise(w))
            QTimer::singleShot(0, w, [w = QPointer<QWidget>(w)] {
                if (w && w->isVisible() && w->isMinimized() && !goesWithItsOwner(w))
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            });
        return false;
    }
};

} // namespace

void followTitleBars()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new TitleBarRules(app));
}

} // namespace vrmx::ui
