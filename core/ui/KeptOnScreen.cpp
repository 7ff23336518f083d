/*
 * Keeps a window on the screen by watching its WM_STATE from a thread of its own, over an X
 * connection of its own, and mapping the window again once it turns iconic. The constructor opens
 * the connection and an eventfd, asks for property-change events on the window, and starts
 * Watch::run on the thread. The destructor writes the eventfd to wake the poll, joins the thread
 * and closes both. When the program has no X connection, or a step of the setup fails, m_watch
 * stays empty and the destructor does nothing.
 */
#include "core/ui/KeptOnScreen.h"

#include "core/ui/XServer.h"

#include <QWidget>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vrmx::ui {

struct KeptOnScreen::Watch {
    xcb_connection_t* x = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    int stop = -1; // an eventfd: written when the watch ends
    std::thread thread;

    // ICCCM's IconicState in the window's WM_STATE.
    bool minimised() { return x11::cardinals(x, window, wmState, wmState, 1).value(0) == 3; }

    void run()
    {
        pollfd waits[2] = { { xcb_get_file_descriptor(x), POLLIN, 0 }, { stop, POLLIN, 0 } };
        for (;;) {
            // The poll has no timeout; a signal that interrupts it only starts another wait.
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                return;
            // A write to the eventfd, or a broken connection, ends the thread.
            if (waits[1].revents || xcb_connection_has_error(x))
                return;
            bool changed = false;
            // Every queued event is drained and freed before the state is read, so a burst of
            // changes costs one query.
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
                // The high bit marks an event sent by another client; masking it lets such events
                // count too.
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                    changed |= notify->window == window && notify->atom == wmState;
                }
                std::free(event);
            }
            // Mapping a minimised window is how a program asks to have it shown again.
            if (changed && minimised()) {
                xcb_map_window(x, window);
                xcb_flush(x);
            }
        }
    }
};

KeptOnScreen::KeptOnScreen(QWidget* window)
{
    if (!x11::connection())
        return;
    auto watch = std::make_unique<Watch>();
    watch->window = xcb_window_t(window->winId());
    watch->wmState = x11::atom("WM_STATE");
    watch->x = xcb_connect(nullptr, nullptr);
    watch->stop = ::eventfd(0, EFD_CLOEXEC);
    // On any failure, the connection is disconnected and the eventfd closed before giving up.
    if (xcb_connection_has_error(watch->x) || watch->stop < 0 || watch->wmState == XCB_ATOM_NONE) {
        xcb_disconnect(watch->x);
        if (watch->stop >= 0)
            ::close(watch->stop);
        return;
    }
    // This connection's own interest in the window: the program's stays as it is.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(watch->x, watch->window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watch->x);
    Watch* w = watch.get();
    // The thread is given the raw pointer; m_watch keeps the Watch alive until the destructor has
    // joined the thread.
    watch->thread = std::thread([w] { w->run(); });
    m_watch = std::move(watch);
}

KeptOnScreen::~KeptOnScreen()
{
    if (!m_watch)
        return;
    const std::uint64_t one = 1;
    (void)!::write(m_watch->stop, &one, sizeof one);
    m_watch->thread.join();
    xcb_disconnect(m_watch->x);
    ::close(m_watch->stop);
}

} // namespace vrmx::ui
