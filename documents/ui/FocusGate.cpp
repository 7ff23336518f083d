/*
 * Holds back focus changes in one window until the focused guarded control's check passes. An
 * application-wide filter catches mouse presses at the window, Tab presses and shortcuts, and a
 * refused check swallows the event, and for a press its release too. pass() runs the same check
 * for button handlers, then the guard's leave action.
 */
#include "documents/ui/FocusGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QScrollBar>
#include <QWidget>

namespace vrmx::documents::ui {

namespace {

bool within(const QWidget* w, const QWidget* ancestor)
{
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

FocusGate::FocusGate(QWidget* window) : QObject(window), m_window(window)
{
    // Filtering the whole application lets the gate see mouse events at the QWindow, before Qt
    // delivers them to a widget and moves the focus.
    qApp->installEventFilter(this);
}

FocusGate::~FocusGate()
{
    qApp->removeEventFilter(this);
}

void FocusGate::guard(QWidget* control, Check check, std::function<void()> leave)
{
    m_guards.push_back({control, std::move(check), std::move(leave)});
}

const FocusGate::Guard* FocusGate::focusedGuard() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    // The first registered guard that is visible and contains the focused widget is the one
    // checked.
    for (const Guard& g : m_guards)
        if (g.control && g.control->isVisible() && within(focus, g.control))
            return &g;
    return nullptr;
}

bool FocusGate::runCheck(const Guard& guard)
{
    // A check that shows a message box can bring further events here; a nested check counts as
    // passed instead of running again.
    if (m_checking)
        return true;
    m_checking = true;
    const bool ok = guard.check();
    m_checking = false;
    return ok;
}

bool FocusGate::pass()
{
    const Guard* g = focusedGuard();
    if (!g)
        return true;
    if (!runCheck(*g))
        return false;
    if (g->leave)
        g->leave();
    return true;
}

// Whether a press on `target` would move the focus to a control of the
// window: labels, frames and scroll bars take none.
bool FocusGate::takesFocus(QWidget* target) const
{
    for (QWidget* w = target; w && w != m_window; w = w->parentWidget()) {
        // Disabled widgets and scroll bars end the walk with no focus change; the first ancestor
        // below the window that accepts click focus counts.
        if (qobject_cast<QScrollBar*>(w) || !w->isEnabled())
            return false;
        if (w->focusPolicy() & Qt::ClickFocus)
            return true;
    }
    return false;
}

bool FocusGate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // Qt gives the focus to the pressed control before the press reaches
        // it, so the press is stopped where it enters the window.
        if (watched != m_window->windowHandle())
            return false;
        break;
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        break;
    default:
        return false;
    }
    // A release is stopped exactly when its press was stopped, and the flag is cleared either way.
    if (type == QEvent::MouseButtonRelease) {
        const bool swallow = m_swallowPress;
        m_swallowPress = false;
        return swallow;
    }
    if (m_checking)
        return false;
    const Guard* g = focusedGuard();
    if (!g)
        return false;
    QWidget* target = nullptr;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        target = m_window->childAt(at);
        // A press on nothing, inside the guarded control, or on a widget that takes no focus
        // leaves the focus where it is and passes.
        if (!target || within(target, g->control) || !takesFocus(target))
            return false;
    } else {
        target = static_cast<QWidget*>(watched);
        const bool inside = within(target, g->control);
        if (type == QEvent::Shortcut && inside)
            return false;
        if (type == QEvent::KeyPress) {
            // A Tab sent to the window moves on from its focused control, as
            // Enter does (ui::moveFocusOn).
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!(inside || target == m_window) || (key != Qt::Key_Tab && key != Qt::Key_Backtab))
                return false;
        }
    }
    if (runCheck(*g))
        return false;
    // Only mouse presses arm the release swallow, since key releases are never filtered.
    if (type != QEvent::KeyPress && type != QEvent::Shortcut)
        m_swallowPress = true;
    return true;
}

} // namespace vrmx::documents::ui
