/*
 * Starts the main program: sets up the process and conventions, registers the main program's
 * windows, then lets Startup decide whether the event loop runs.
 */
#include "app/windows/WindowCatalog.h"
#include "core/FileErrors.h"
#include "core/ui/Conventions.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    vrmx::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    vrmx::ui::setUpConventions();
    vrmx::app::registerMainProgramWindows(vrmx::ui::WindowRegistry::instance());
    vrmx::ui::Startup startup(QApplication::arguments());
    // A failed start-up ends here with Startup's exit code, and the event loop never starts.
    if (!startup.run())
        return startup.exitCode();
    return app.exec();
}
