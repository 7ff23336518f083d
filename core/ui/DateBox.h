#pragma once

// Date boxes: what is typed taken as shown before anything acts on it, and
// the calendar dropped by the keys or the arrow.

class QAbstractSpinBox;
class QDateTimeEdit;
class QPoint;
class QWidget;

namespace vrmx::ui {

// Takes what is typed in a date or number box as leaving the box takes it:
// a part still open ("2026-11-1", the day waiting for a second digit) is
// finished and the box's value set to what it shows, announced as a change.
// Nothing happens to a box whose value is already what it shows.
void finishTyping(QAbstractSpinBox* box);

// The same for the box that has the focus, if it is one; a button, a menu or
// a click elsewhere asks this first (ui::setUpConventions), so whatever acts
// on a box's value takes it as the box shows it, also where the button does
// not take the focus (an access key, a menu's command).
void finishTypingInFocus();

// Whether `at` (in the box's coordinates) is on the arrow of a date box that
// drops a calendar down.
bool onCalendarArrow(const QDateTimeEdit* box, const QPoint& at);

// Opens the drop-down calendar of a date box below it (above where the
// screen has no room below), on the box's date. The arrow keys, PageUp and
// PageDown move in it without changing the box; Enter or a click on a day
// picks that day and closes it; Esc or a click outside closes it with the
// box's date unchanged. The focus then is the box's again.
void openCalendar(QDateTimeEdit* box);

} // namespace vrmx::ui
