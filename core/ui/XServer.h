#pragma once

// What the windows ask of an X server themselves, beside what Qt asks: the
// window manager's standards that Qt leaves out. Every function answers
// nothing (a null connection, XCB_ATOM_NONE, no values) on another platform,
// so that the windows stay the same under Qt's offscreen platform.

#include <QList>

#include <xcb/xcb.h>

namespace vrmx::ui::x11 {

// The program's connection to its X server; nullptr on another platform.
xcb_connection_t* connection();

// The root window of the connection's first screen; 0 without a connection.
xcb_window_t root();

// An atom of the X server, by its name; XCB_ATOM_NONE when the server cannot
// say.
xcb_atom_t atom(const char* name);

// The 32-bit values of property `property` of X window `id`, at most `most`;
// asked on the connection `x` (one of a thread of its own), or the program's.
QList<quint32> cardinals(xcb_connection_t* x, xcb_window_t id, xcb_atom_t property, xcb_atom_t type, quint32 most);
QList<quint32> cardinals(xcb_window_t id, xcb_atom_t property, xcb_atom_t type, quint32 most);

// Dispatches every event the window system has sent the program by now:
// on an X server, a property change asked of the program's own window `id`
// comes back behind them all, and events are dispatched until it has (a
// second at most); elsewhere, those that have come.
void dispatchSentEvents(xcb_window_t id);

} // namespace vrmx::ui::x11
