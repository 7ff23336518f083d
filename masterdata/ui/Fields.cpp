#include "masterdata/ui/Fields.h"

#include "core/ui/FormLayout.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace vrmx::masterdata::ui {

namespace {

// Watches one box for Enter on behalf of its window.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* window, QObject* box) : QObject(box), m_window(window) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && enterMovesOn(static_cast<QKeyEvent*>(event), m_window);
    }

private:
    QWidget* m_window;
};

} // namespace

void styleField(QWidget* field)
{
    QPalette p = field->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, QColor(0, 0, 255));
    field->setPalette(p);
}

void placeBox(QWidget* box, int left, int top, int width, int height)
{
    QRect r = vrmx::ui::px(QRect(left, top, width, height));
    const int needed = box->sizeHint().height();
    if (needed > r.height()) {
        const int centre = r.center().y();
        r.setHeight(needed);
        r.moveTop(centre - needed / 2);
    }
    box->setGeometry(r);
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

void enterMovesOn(QWidget* window, std::initializer_list<QWidget*> boxes)
{
    for (QWidget* box : boxes)
        box->installEventFilter(new EnterFilter(window, box));
}

bool leavesForControl(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace vrmx::masterdata::ui
