#include "maint/ui/Operation.h"

#include "core/ui/ChildWindowSupport.h"
#include "core/ui/Messages.h"

#include <exception>

namespace vrmx::maint::ui {

const QString& productTitle()
{
    static const QString title = QStringLiteral("Velmora库管");
    return title;
}

bool attempt(QWidget* parent, MsgIcon icon, const std::function<void()>& operation, const QString& lead)
{
    QString failure;
    try {
        vrmx::ui::WaitCursor wait;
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
