/*
 * Runs modal windows and gives the activation back afterwards. runModal either hands the window to
 * an installed ModalRecorder, which records it and lets a test handler act instead of showing it,
 * or shows it: a QDialog through exec(), any other window application-modal in a local QEventLoop
 * that a HideWatcher ends when the window hides. An ActivationReturn made on the showing path
 * saves the active window and focus widget in guarded pointers and reactivates them when it is
 * destroyed. The recorder is one static slot, set by the newest ModalRecorder and cleared only by
 * the one it holds.
 */
#include "core/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace vrmx::ui {

namespace {

ModalRecorder*& recorder()
{
    static ModalRecorder* r = nullptr;
    return r;
}

// Ends the local loop of a modal window that is not a dialog when it hides.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : m_loop(loop) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        // Returning false lets the Hide event reach the window as usual.
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

struct ActivationReturn::Saved {
    QPointer<QWidget> window = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
};

ActivationReturn::ActivationReturn() : m_saved(new Saved) {}

ActivationReturn::~ActivationReturn()
{
    QWidget* window = m_saved->window;
    QWidget* focus = m_saved->focus;
    delete m_saved;
    // Nothing to return to when the saved window was destroyed (the QPointer is null) or is
    // hidden.
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    // The window gives the focus back to its own focus control when it is
    // activated; the control that had it stands in when it has none.
    if (focus && focus->window() == window && !window->focusWidget() && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

int runModal(QWidget* window)
{
    QPointer<QWidget> guard(window);
    auto* dialog = qobject_cast<QDialog*>(window);
    if (ModalRecorder* r = recorder()) {
        r->shown.append({window->objectName(), window->windowTitle()});
        // Preset to Rejected, so a handler that never calls accept() yields Rejected.
        if (dialog)
            dialog->setResult(QDialog::Rejected);
        if (r->onModal)
            r->onModal(window);
        // A window the handler destroyed counts as Rejected.
        return guard && dialog ? dialog->result() : int(QDialog::Rejected);
    }
    // Made before the show, so its destructor runs after the window has closed on either return
    // path.
    const ActivationReturn activation;
    if (dialog)
        return dialog->exec();
    QEventLoop loop;
    HideWatcher watcher(loop);
    window->installEventFilter(&watcher);
    // A window deleted while shown ends the loop as well.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    // The filter is removed only from a window that still exists.
    if (guard)
        window->removeEventFilter(&watcher);
    return QDialog::Rejected;
}

ModalRecorder::ModalRecorder()
{
    recorder() = this;
}

ModalRecorder::~ModalRecorder()
{
    if (recorder() == this)
        recorder() = nullptr;
}

QStringList ModalRecorder::names() const
{
    QStringList n;
    for (const Shown& s : shown)
        n << s.name;
    return n;
}

} // namespace vrmx::ui
