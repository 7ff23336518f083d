/*
 * Makes Enter act as Tab: each control gets its own EnterFilter, owned by that control. The filter
 * takes Return and Enter key presses and asks the window to move to its next child in tab order.
 * Other events pass on.
 */
#include "stock/ui/EnterMovesOn.h"

#include <QKeyEvent>
#include <QWidget>

namespace vrmx::stock::ui {

namespace {

// The window's own step to the next control in tab order (protected in QWidget).
struct FocusStep : QWidget {
    using QWidget::focusNextPrevChild;
};

class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* window, QObject* control)
        : QObject(control)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        (m_window->*&FocusStep::focusNextPrevChild)(true);
        // Returning true keeps the key from the control itself.
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void enterMovesOn(QWidget* window, std::initializer_list<QWidget*> controls)
{
    for (QWidget* c : controls)
        c->installEventFilter(new EnterFilter(window, c));
}

} // namespace vrmx::stock::ui
