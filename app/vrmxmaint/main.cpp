#include "app/windows/WindowCatalog.h"
#include "core/ui/WindowRegistry.h"
#include "maint/CreateDatabaseCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    // Creating the delivered database needs no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--create-database") == 0) {
            QCoreApplication app(argc, argv);
            return vrmx::maint::runCreateDatabase(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());
        }
    }
    QApplication app(argc, argv);
    vrmx::app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
    QLabel launcher(QStringLiteral("数据维护"));
    launcher.setObjectName(QStringLiteral("frmMain"));
    launcher.setWindowTitle(QStringLiteral("数据维护"));
    launcher.resize(400, 300);
    launcher.show();
    return app.exec();
}
