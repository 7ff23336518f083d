#pragma once

// Which window of the program was active last, and the one the activation
// goes back to when a window closes.

class QWidget;

namespace vrmx::ui {

// Follows, for the whole application, which of its windows was active last
// and which one before it. The gaps when none of them is active (the user
// in another program) count for nothing: a window the user comes back to
// from another program follows itself. Set up once with the conventions; a
// second call does nothing.
void followActivations();

// The window of the program that was active before `window`, the one being
// activated or the active one: `window` itself when the user comes back to
// it from another program, null when none was (it is the first, or the
// activations are not followed: ui::setUpConventions follows them). A window
// that has gone since (a message box, deleted once closed) stands in by the
// nearest of the windows it was opened over that is still there.
QWidget* windowActiveBefore(const QWidget* window);

} // namespace vrmx::ui
