/*
 * Keeps one process-wide table of window factories by name. create runs the named factory, or
 * builds an empty window with the command's caption for a name that has none.
 */
#include "core/ui/WindowRegistry.h"

#include "core/Commands.h"

#include <QDialog>
#include <QWidget>

namespace vrmx::ui {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString& name, WindowFactory factory)
{
    // A second add under the same name replaces the earlier factory.
    m_factories.insert(name, std::move(factory));
}

QWidget* WindowRegistry::create(const QString& name, QWidget* parent, bool dialog) const
{
    if (const auto it = m_factories.constFind(name); it != m_factories.constEnd()) {
        QWidget* window = (*it)(parent);
        // A name the factory set itself is kept; only an empty one takes the registered name.
        if (window->objectName().isEmpty())
            window->setObjectName(name);
        return window;
    }
    // A window whose family is not built yet: empty, with its caption.
    QWidget* standIn = dialog ? new QDialog(parent) : new QWidget(parent, parent ? Qt::Window : Qt::Widget);
    standIn->setObjectName(name);
    standIn->setWindowTitle(commands::windowCaption(name));
    // A fixed size, since an empty window has no layout to size it.
    standIn->resize(480, 320);
    return standIn;
}

} // namespace vrmx::ui
