#include "maint/ui/Operation.h"

#include "core/Database.h"
#include "core/ui/ChildWindowSupport.h"
#include "core/ui/Messages.h"
#include "core/ui/report/BusyWindow.h"

#include <QApplication>
#include <QWidget>

#include <exception>

namespace vrmx::maint::ui {

namespace {

// The menu that started the operation has closed, but the screen shows it
// open until the window repaints what it covered, which an operation that
// waits for another program would put off for as long as it waits.
void repaintBeforeWork()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

} // namespace

const QString& productTitle()
{
    static const QString title = QStringLiteral("Velmora库管");
    return title;
}

bool attempt(
    QWidget* parent, MsgIcon icon, const QString& busy, const std::function<void()>& operation, const QString& lead)
{
    QString failure;
    try {
        vrmx::ui::WaitCursor wait;
        repaintBeforeWork();
        // No window of the tool reads the database as it paints: the
        // engine's long statements may tick.
        const BusyScope busyWindow({ productTitle(), busy }, parent);
        const Database::OperationWithoutInput nothingTyped;
        operation();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isNull())
        return true;
    if (!lead.isEmpty())
        failure = lead + u'\n' + failure;
    vrmx::ui::show(failure, productTitle(), icon, vrmx::ui::Buttons::Ok, parent);
    return false;
}

} // namespace vrmx::maint::ui
