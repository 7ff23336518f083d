#include "core/ui/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vrmx::ui::Startup startup(QApplication::arguments());
    if (!startup.run())
        return startup.exitCode();
    return app.exec();
}
