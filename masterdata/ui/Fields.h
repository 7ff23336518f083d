#pragma once

#include <initializer_list>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace vrmx::masterdata::ui {

// Input boxes of the master-data windows show their text in blue, also while
// their panel is disabled for browsing.
void styleField(QWidget* field);

// Places an input box at a rectangle in twips, keeping its width: only a
// height the font needs more of grows (about the rectangle's middle).
void placeBox(QWidget* box, int left, int top, int width, int height);

// Enter in a box moves the focus on, as Tab does. True when the key was Enter
// and the Tab keystroke was sent to the focused control.
bool enterMovesOn(QKeyEvent* event, QWidget* window);
// Makes Enter in each of `boxes` move the focus on in `window`.
void enterMovesOn(QWidget* window, std::initializer_list<QWidget*> boxes);

// A box losing the focus to another control of its window, not to a message
// box, another window or a popup.
bool leavesForControl(const QFocusEvent* event);

} // namespace vrmx::masterdata::ui
