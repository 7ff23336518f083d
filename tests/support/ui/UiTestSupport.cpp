#include "support/ui/UiTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace vrmx::test {

void screenshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VRMX_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace vrmx::test
