#pragma once

class QStyleOptionViewItem;
class QWidget;

namespace vrmx::ui {

// A grid's selection shows where the keys go: while the view has the focus
// a selected cell stands in the highlight colours; without it, on a light
// tint of the highlight in the cell's own text colour, so that the current
// cell stays in sight while the user is at a button, and a grid with the
// focus looks different from one without.
// Sets the highlight colours of `option`, a cell of `view`, to those.
void lookByFocus(QStyleOptionViewItem* option, const QWidget* view);

} // namespace vrmx::ui
