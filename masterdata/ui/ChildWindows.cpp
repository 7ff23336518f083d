#include "masterdata/ui/ChildWindows.h"

#include "core/ui/MainWindow.h"
#include "core/ui/WindowRegistry.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace vrmx::masterdata::ui {

QWidget* openChildWindow(const QString& name, const char* variable, const QVariant& value, const QString& caption)
{
    QWidget* w = vrmx::ui::WindowRegistry::instance().create(name, nullptr, false);
    w->setProperty(variable, value);
    if (!caption.isEmpty())
        w->setWindowTitle(caption);
    if (vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current()) {
        main->addChild(w);
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
    return w;
}

void closeCurrentChildUnlessPanel()
{
    vrmx::ui::MainWindow* main = vrmx::ui::MainWindow::current();
    if (QMdiSubWindow* sub = main ? main->currentChildUnlessPanel() : nullptr)
        sub->close();
}

void closeChildOf(QWidget* widget)
{
    QWidget* frame = widget;
    while (frame->parentWidget() && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    frame->close();
}

} // namespace vrmx::masterdata::ui
