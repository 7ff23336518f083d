#pragma once

class QFocusEvent;
class QWidget;

namespace vrmx::masterdata::ui {

// Input boxes of the master-data windows show their text in blue, also while
// their panel is disabled for browsing, and a record's long name from its
// start (ui::showStartOf; an editable drop-down's text too).
void styleField(QWidget* field);

// Places an input box at a rectangle in twips, keeping its width: only a
// height the font needs more of grows (about the rectangle's middle).
void placeBox(QWidget* box, int left, int top, int width, int height);

// A box losing the focus to another control of its window, not to a message
// box, another window or a popup.
bool leavesForControl(const QFocusEvent* event);

} // namespace vrmx::masterdata::ui
