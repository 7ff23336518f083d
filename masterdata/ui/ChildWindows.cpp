/*
 * Opens and closes the main window's child windows by window name. A window is created through the
 * window registry, and a value is stored on it as a Qt property before it appears. It is then
 * handed to the main window as a child, or shown on its own when there is no main window. The
 * single-instance variant first looks for an open child with the same object name and reuses it.
 */
#include "masterdata/ui/ChildWindows.h"

#include "core/ui/MainWindow.h"
#include "core/ui/WindowRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace vrmx::masterdata::ui {

QWidget* openChildWindow(const QString& name, const char* variable, const QVariant& value, const QString& caption)
{
    QWidget* w = vrmx::ui::WindowRegistry::instance().create(name, nullptr, false);
    // The property is set before addChild or show, so it is already there when the window first
    // shows.
    w->setProperty(variable, value);
    if (!caption.isEmpty())
        w->setWindowTitle(caption);
    if (vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current()) {
        main->addChild(w);
    } else {
        // Without a main window nothing else owns the window, so it deletes itself when closed.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
    return w;
}

QWidget* openSingleChildWindow(const QString& name, const char* variable, const QVariant& value, const QString& caption)
{
    if (vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current()) {
        // The first visible child whose widget carries the object name `name` is reused. Only when
        // none matches does a new window open.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            // A child that is closing is hidden and no longer counts.
            if (sub->isHidden() || !sub->widget() || sub->widget()->objectName() != name)
                continue;
            sub->widget()->setProperty(variable, value);
            if (!caption.isEmpty())
                sub->widget()->setWindowTitle(caption);
            main->mdiArea()->setActiveSubWindow(sub);
            sub->raise();
            return sub->widget();
        }
    }
    return openChildWindow(name, variable, value, caption);
}

void closeCurrentChildUnlessPanel()
{
    vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current();
    // Nothing is closed when there is no main window, or when currentChildUnlessPanel gives none.
    if (QMdiSubWindow* sub = main ? main->currentChildUnlessPanel() : nullptr)
        sub->close();
}

void closeChildOf(QWidget* widget)
{
    QWidget* frame = widget;
    // Walks up the parents to the enclosing QMdiSubWindow. Without one it stops at the top-level
    // widget, so that widget closes.
    while (frame->parentWidget() && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    frame->close();
}

} // namespace vrmx::masterdata::ui
