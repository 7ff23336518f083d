#pragma once

#include "core/Login.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace vrmx::ui {

class MainWindow;

// The start of the main program: the database and company name, the splash
// for a second, the login, then the main window.
class Startup {
public:
    explicit Startup(QStringList arguments);
    ~Startup();

    // Runs up to the end of the first login. True when the main window is
    // open and the program runs on; false when it ends (see exitCode()).
    // A database that cannot be opened, or lacks 公司资料, gives one message
    // with the engine's description, and no window opens.
    bool run();
    int exitCode() const { return m_exitCode; }
    MainWindow* mainWindow() const { return m_main.get(); }

    // Called once the splash has been painted (the start-up benchmark).
    std::function<void()> onSplashShown;

private:
    QStringList m_arguments;
    login::Gate m_gate;
    std::unique_ptr<MainWindow> m_main;
    int m_exitCode = 0;
};

// The program-wide look: the user-interface font and the window icon.
void applyAppearance();

} // namespace vrmx::ui
