#pragma once

// The keys every window reads alike: Enter, F4 and Alt+Down, a grid cell's
// editor opened by typing, Ctrl+V or F2, and moving on.

#include <QString>

#include <optional>

class QEvent;
class QWidget;

namespace vrmx::ui {

// A key press of Return or of the keypad's Enter.
bool isEnter(const QEvent* event);

// A key press of F4 or Alt+Down, the keys that open a drop-down's list: in a
// box filled from a list they open that list.
bool opensList(const QEvent* event);

// A key press on a grid cell that has an editor, as it opens that editor:
// the typed text for a printable character typed without Ctrl, Alt or Meta
// (the editor opens with it in place of the cell's text), the clipboard's
// text for a paste (Ctrl+V), as if it were typed, unless it holds nothing but
// blanks; an empty text for F2 (the editor opens on the cell's text); nothing
// for any other key.
std::optional<QString> opensCellEditor(const QEvent* event);

// Moves the focus from a control to the next control of its window's tab
// order (with `forward` false, the previous one), as Tab and Shift+Tab leave
// a text box: a date box is left whole, not stepped through its day, month
// and year. A child window of the main window keeps the focus among its own
// controls, as Tab does there. Enter does it wherever the window has no
// default button and the control no Enter of its own, and Tab and Shift+Tab
// on a date box do it (ui::setUpConventions).
void moveFocusOn(QWidget* from, bool forward = true);

} // namespace vrmx::ui
