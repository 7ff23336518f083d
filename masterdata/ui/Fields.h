#pragma once

class QKeyEvent;
class QWidget;

namespace vrmx::masterdata::ui {

// Input boxes of the master-data windows show their text in blue, also while
// their panel is disabled for browsing.
void styleField(QWidget* field);

// Enter in a box moves the focus on, as Tab does. True when the key was Enter
// and the Tab keystroke was sent to the focused control.
bool enterMovesOn(QKeyEvent* event, QWidget* window);

} // namespace vrmx::masterdata::ui
