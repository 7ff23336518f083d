#pragma once

// What the main window's child windows share: refresh on activation, the
// grid rule and the wait cursor.

#include <functional>

class QWidget;

namespace vrmx::ui {

// Calls `activated` each time `window`, a child window of the main window,
// becomes the active child window again after another child was — not when
// the main window gets the focus back from a dialog or a preview the window
// opened. Call it when the window is first shown in its sub-window (it then
// counts as active); outside a main window's MDI area it does nothing.
void watchChildActivation(QWidget* window, std::function<void()> activated);

// Puts the hourglass up for its lifetime (a list that loads).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The grid rule of the report and list windows: the grid at the left edge,
// 120 twips narrower than the window and ending 500 twips above its foot,
// its top at `topTwips`; nothing while the window is minimised or too small.
void fitGrid(QWidget* grid, const QWidget* window, int topTwips);

} // namespace vrmx::ui
