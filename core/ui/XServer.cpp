#include "core/ui/XServer.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

namespace vrmx::ui::x11 {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root()
{
    xcb_connection_t* x = connection();
    return x ? xcb_setup_roots_iterator(xcb_get_setup(x)).data->root : 0;
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* x = connection();
    if (!x)
        return XCB_ATOM_NONE;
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
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

QList<quint32> cardinals(xcb_window_t id, xcb_atom_t property, xcb_atom_t type, quint32 most)
{
    return cardinals(connection(), id, property, type, most);
}

} // namespace vrmx::ui::x11
