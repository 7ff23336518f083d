#include "core/ui/ChildWindowSupport.h"

#include "core/ui/FormLayout.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace vrmx::ui {

void watchChildActivation(QWidget* window, std::function<void()> activated)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    // The window has just been shown, and so counts as active. The area tells
    // of no active child (nullptr) while another top-level window has the
    // focus; that changes nothing.
    // Both are held as plain objects: the child last active may be in its
    // destructor when the area activates the next, a QMdiSubWindow no more.
    const QObject* self = sub;
    auto last = std::make_shared<QPointer<QObject>>(sub);
    QObject::connect(area, &QMdiArea::subWindowActivated, window,
        [self, last, activated = std::move(activated)](QMdiSubWindow* active) {
            if (!active)
                return;
            const bool returned = active == self && *last != self;
            *last = active;
            if (returned)
                activated();
        });
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void fitGrid(QWidget* grid, const QWidget* window, int topTwips)
{
    if (window->isMinimized())
        return;
    const int w = window->width() - px(120);
    const int h = window->height() - px(topTwips) - px(500);
    if (w > 0 && h > 0)
        grid->setGeometry(0, px(topTwips), w, h);
}

} // namespace vrmx::ui
