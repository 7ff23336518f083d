#pragma once

// Where a top-level window opens: placed by its frame, as the window manager
// draws it, inside its screen.

class QWidget;

namespace vrmx::ui {

// Where a top-level window opens: its frame, the title bar and borders a
// window manager draws, stands where asked as the window is first shown,
// inside the available area of its screen. Qt guesses a frame before the
// window manager has drawn it, so the window is placed by its inside, with
// the margins the window manager gave a window of the same kind before (for
// the first of its kind, those an X window manager says it will give), and
// placed again once its own frame is known, should they differ; placed by
// its inside, it keeps its top as it changes its size later.

// The frame centred on the available area of the window's screen.
void centreFrameOnScreen(QWidget* window);

// The frame centred on the frame of the window's owner: its parent's window,
// or where that is not on the screen (not shown yet, minimised), the nearest
// window on the screen up the line of owners (the window the user acted in);
// on the screen where there is none.
void centreFrameOnOwner(QWidget* window);

// The window of `widget`, or the nearest of its owners, that stands on the
// screen; nullptr where none does.
QWidget* windowOnScreen(QWidget* widget);

// The frame centred across the available area of the window's screen, its top
// `top` pixels below the top of the screen.
void centreFrameAcrossScreen(QWidget* window, int top);

} // namespace vrmx::ui
