/*
 * Moves the focus to a given widget when the focused widget is one of the panels or lies inside
 * one.
 */
#include "core/ui/PanelFocus.h"

#include <QApplication>
#include <QWidget>

namespace vrmx::ui {

void moveFocusOutOf(const QList<QWidget*>& panels, QWidget* to)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    for (QWidget* panel : panels)
        if (panel == focus || panel->isAncestorOf(focus)) {
            to->setFocus(Qt::TabFocusReason);
            return;
        }
}

} // namespace vrmx::ui
