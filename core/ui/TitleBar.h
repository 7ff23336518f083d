#pragma once

// A title bar offers the buttons its window's flags name, under any window
// manager.

namespace vrmx::ui {

// What a top-level window's title bar offers is what the window's flags name
// (Qt::WindowMinimizeButtonHint, …MaximizeButtonHint, …CloseButtonHint), under
// any window manager. Set up once for the whole application, before the
// first window shows:
// - as a window with a title bar shows, the window manager is told the
//   decorations and the functions of its flags (_MOTIF_WM_HINTS), resizing
//   only where the window's size may change: Qt tells it only what may be
//   done with a window that has a title and no button, not what the title bar
//   shows, and window managers that draw the buttons by the decorations drew
//   all three;
// - a window manager that draws its buttons whatever a window asks (openbox
//   draws all three on every window with a title, and offers maximising
//   only where the size may change) still does what they are pressed for,
//   so what the window does not have is undone as the window manager
//   reports it: a window without a minimise button, and every modal window,
//   is shown again at once when it was minimised (a window manager
//   minimises a modal window's owners with it, which would take the whole
//   program off the screen), but for a modeless window whose owner is
//   minimised too: it went with its owner (the main window minimised with
//   the assembly window open) and comes back with it; the window manager's
//   close (its button, its window menu, its key) of a window without a
//   close button is refused, and the window is left by its own buttons.
// Only what the window manager does is undone: the program's own changes of
// a window's state stand.
void followTitleBars();

} // namespace vrmx::ui
