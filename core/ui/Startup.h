#pragma once

// The main program's start with its windows: database, splash, login, then
// the main window, and the exit code when it ends before.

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
    // A database that cannot be opened, is not this system's, or lacks
    // 公司资料, gives one message with its description, no window opens and
    // the exit code is 1; a login that ends gives 0.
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

// The program-wide look: the user-interface font, the window icon, and the
// wait cursor while a statement waits for another program writing to the
// file (Database::setBusyWaitHook). Both programs call it first.
void applyAppearance();

// What the wait cursor hook does: true shows the wait cursor, false takes it back.
void showBusyWait(bool waiting);

} // namespace vrmx::ui
