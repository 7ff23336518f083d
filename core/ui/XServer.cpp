/*
 * Thin helpers over the X connection Qt already holds: the connection, the root window, atom
 * lookup and reading 32-bit properties. Each helper answers empty, 0 or XCB_ATOM_NONE when the
 * program is not on X. dispatchSentEvents changes a marker property on a window and watches native
 * events for its PropertyNotify. The server sends replies and events on one connection in order,
 * so by the time that notify arrives, the events sent before the change have reached the program
 * and been dispatched.
 */
#include "core/ui/XServer.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

namespace vrmx::ui::x11 {

xcb_connection_t* connection()
{
    // qGuiApp is null before the QGuiApplication exists, and nativeInterface is null on a platform
    // other than X.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root()
{
    xcb_connection_t* x = connection();
    // The root of the first screen the server lists.
    return x ? xcb_setup_roots_iterator(xcb_get_setup(x)).data->root : 0;
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* x = connection();
    if (!x)
        return XCB_ATOM_NONE;
    // This is a blocking round trip. With only_if_exists 0 the server creates an unknown name; an
    // error gives a null reply, and so XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

QList<quint32> cardinals(xcb_connection_t* x, xcb_window_t id, xcb_atom_t property, xcb_atom_t type, quint32 most)
{
    if (!x)
        return {};
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(x, xcb_get_property(x, 0, id, property, type, 0, most), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The value length is in bytes, four for each 32-bit item. `most` counts 32-bit units, so
        // a longer property comes back cut at that many items.
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

QList<quint32> cardinals(xcb_window_t id, xcb_atom_t property, xcb_atom_t type, quint32 most)
{
    return cardinals(connection(), id, property, type, most);
}

namespace {

// Whether a property change of one window has come back to the program.
class PropertyComesBack : public QAbstractNativeEventFilter {
public:
    PropertyComesBack(xcb_window_t window, xcb_atom_t property)
        : m_window(window)
        , m_property(property)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyComesBack() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    PropertyComesBack(const PropertyComesBack&) = delete;
    PropertyComesBack& operator=(const PropertyComesBack&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit only marks an event sent by a client, so it is masked off before the type
        // is compared.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            m_back |= notify->window == m_window && notify->atom == m_property;
        }
        return false;
    }
    bool back() const { return m_back; }

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    bool m_back = false;
};

} // namespace

void dispatchSentEvents(xcb_window_t id)
{
    xcb_connection_t* x = connection();
    const xcb_atom_t marker = x ? atom("_VRMX_EVENTS_SENT") : xcb_atom_t(XCB_ATOM_NONE);
    // Without X, or without a marker, a single pass over the events already queued is all that can
    // be done.
    if (!x || marker == XCB_ATOM_NONE || !id) {
        QCoreApplication::processEvents();
        return;
    }
    const PropertyComesBack change(id, marker);
    // Nothing appended: the property changes only in that the server says so.
    xcb_change_property(x, XCB_PROP_MODE_APPEND, id, marker, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(x);
    // The wait for more events ends at least this often.
    QTimer wake;
    // The timer wakes the WaitForMoreEvents wait, so the deadline is checked even when no event
    // comes.
    wake.start(20);
    // The wait gives up after a second whether or not the notify came back.
    for (const QDeadlineTimer deadline(1000); !change.back() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace vrmx::ui::x11
