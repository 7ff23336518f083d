#pragma once

// What every window gets from the application, set up once by both programs.

#include <QString>

namespace vrmx::ui {

// What every window of both programs gets from the application itself, set
// up once the QApplication exists and before the first window shows (the
// window tests set it up the same way):
// - Chinese (China) is the default locale, whatever the environment says, so
//   Qt's widgets show dates and numbers the Chinese way (the date picker's
//   month and day names);
// - Qt's own texts (standard buttons, the text boxes' context menu, the file
//   dialog) come from Qt's Chinese translation;
// - Enter on a focused push or tool button presses it, in every window, as
//   Space does; other buttons are not pressed by Enter unless a window makes
//   one its default button (QPushButton::setDefault): no button of a dialog
//   is "auto-default";
// - Enter that no control takes for its own presses the window's default
//   button where it shows one, enabled, and elsewhere moves the focus on as
//   Tab leaves the control; a list or grid keeps its Enter and the focus;
// - a list or grid is one stop of its window's tab order: Tab and Shift+Tab
//   leave it for the next or previous control, the arrow keys move within
//   it, and Ctrl+Tab is its window's (the main window's, between its child
//   windows);
// - a date box is one stop of the tab order too: Tab and Shift+Tab leave it
//   whole, from whichever of its parts; typing and the arrow keys move
//   between its parts;
// - Ctrl+F4 closes the child window of the main window, or the dialog, that
//   the focus is in, as its close box does;
// - Down in a drop-down that shows no entry (no current entry, or an edit
//   text emptied) picks its first entry; Up there picks none;
// - the mouse wheel changes a drop-down's entry, a date box's date or a
//   number box's number only while the box has the focus (a click or Tab
//   gives it); over any other such box it scrolls what holds the box, the
//   form or the list, as over a label;
// - a window's title bar offers what the window's flags name, no more
//   (TitleBar.h).
void setUpConventions();

// The folder of Qt's translations the programs load.
QString qtTranslationsFolder();

} // namespace vrmx::ui
