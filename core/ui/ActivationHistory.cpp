#include "core/ui/ActivationHistory.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace vrmx::ui {

namespace {

// A window and the windows it was opened over, the nearest first.
using WindowChain = QList<QPointer<QWidget>>;

WindowChain chainOf(QWidget* window)
{
    WindowChain chain;
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        chain << w;
    return chain;
}

QWidget* firstLeft(const WindowChain& chain)
{
    for (const QPointer<QWidget>& w : chain)
        if (w)
            return w;
    return nullptr;
}

// Watches the activations of the application's windows. Qt tells each
// window the application's activation passes to before the window itself
// hears of it, so the window finds its predecessor already in place.
class ActivationHistory : public QObject {
public:
    explicit ActivationHistory(QObject* parent)
        : QObject(parent)
        , m_active(chainOf(QApplication::activeWindow()))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt passes the activation on to the window's controls too.
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
            && watched == QApplication::activeWindow()) {
            m_before = m_active;
            m_active = chainOf(static_cast<QWidget*>(watched));
        }
        return false;
    }

    QWidget* before(const QWidget* window) const
    {
        return firstLeft(!m_active.isEmpty() && m_active.first().data() == window ? m_before : m_active);
    }

private:
    WindowChain m_before;
    WindowChain m_active;
};

ActivationHistory* history = nullptr;

} // namespace

void followActivations()
{
    // A window-less program (a test's) has no windows to follow.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (history || !app)
        return;
    history = new ActivationHistory(app);
    QObject::connect(history, &QObject::destroyed, [] { history = nullptr; });
    app->installEventFilter(history);
}

QWidget* windowActiveBefore(const QWidget* window)
{
    return history ? history->before(window) : nullptr;
}

} // namespace vrmx::ui
