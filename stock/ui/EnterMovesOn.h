#pragma once

#include <initializer_list>

class QWidget;

namespace vrmx::stock::ui {

// Enter in each of `controls` moves the focus to the next control of
// `window` in tab order, as Tab does — also out of a date box or an editable
// list, where Tab itself first walks the box's own parts.
void enterMovesOn(QWidget* window, std::initializer_list<QWidget*> controls);

} // namespace vrmx::stock::ui
