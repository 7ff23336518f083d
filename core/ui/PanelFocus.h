#pragma once

#include <QList>

class QWidget;

namespace vrmx::ui {

// Gives `to` the focus when a control inside one of `panels` has it, before
// those panels are disabled or hidden. Qt moves the focus on from a control
// that is hidden or disabled itself, but drops it, moving it nowhere, from a
// control whose panel is disabled: a button pressed by its access key leaves
// the focus in a field, so a button whose work disables the field's panel
// takes the focus out first.
void moveFocusOutOf(const QList<QWidget*>& panels, QWidget* to);

} // namespace vrmx::ui
