#include "masterdata/ui/Fields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace vrmx::masterdata::ui {

void styleField(QWidget* field)
{
    QPalette p = field->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, QColor(0, 0, 255));
    field->setPalette(p);
}

bool enterMovesOn(QKeyEvent* event, QWidget* window)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* focused = window->focusWidget();
    if (!focused)
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(focused, &tab);
    return true;
}

} // namespace vrmx::masterdata::ui
