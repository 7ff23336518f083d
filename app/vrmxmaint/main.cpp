#include "app/windows/WindowCatalog.h"
#include "core/AppPaths.h"
#include "core/FileErrors.h"
#include "core/Session.h"
#include "core/ui/Conventions.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/CreateDatabaseCommand.h"
#include "maint/ui/MaintenanceWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    vrmx::ignoreFileSizeSignal();
    // Creating the delivered database needs no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--create-database") == 0) {
            QCoreApplication app(argc, argv);
            return vrmx::maint::runCreateDatabase(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());
        }
    }
    QApplication app(argc, argv);
    vrmx::ui::applyAppearance();
    vrmx::ui::setUpConventions();
    vrmx::app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
    // Every operation opens the file for its own length (maint/Connection.h).
    vrmx::Session::app().DBpath = QFileInfo(vrmx::databasePath(app.arguments())).absoluteFilePath();
    // The tool runs as long as one of its windows is open.
    vrmx::maint::ui::showModeless(QStringLiteral("frm启动"));
    return app.exec();
}
