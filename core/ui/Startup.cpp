/*
 * Starts the main program one stage at a time: the program-wide look, the database from the
 * arguments, the splash, the login, then the main window. Each stage that fails sets the exit code
 * and stops before the next one. The login and the main window get the same m_gate. The destructor
 * takes the main window down before it closes the database.
 */
#include "core/ui/Startup.h"

#include "core/Database.h"
#include "core/Startup.h"
#include "core/ui/AboutBox.h"
#include "core/ui/FormLayout.h"
#include "core/ui/LoginDialog.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/Pictures.h"

#include <QApplication>

namespace vrmx::ui {

void showBusyWait(bool waiting)
{
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void applyAppearance()
{
    QApplication::setFont(uiFont());
    QApplication::setWindowIcon(QIcon(pictures::appIcon(32)));
    // From here the database turns the wait cursor on and off. restoreOverrideCursor undoes one
    // setOverrideCursor, so each true must be followed by a false.
    Database::instance().setBusyWaitHook(showBusyWait);
}

Startup::Startup(QStringList arguments) : m_arguments(std::move(arguments)) {}

Startup::~Startup()
{
    // The main window is destroyed first, while the database is still open.
    m_main.reset();
    Database::instance().close();
}

bool Startup::run()
{
    applyAppearance();
    // The program ends when its main window closes, not when the splash does.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        startup::openDatabase(m_arguments);
    } catch (const std::exception& e) {
        // On a failed open the message is the only window, and run() reports exit code 1.
        show(QString::fromUtf8(e.what()), QString(), MsgIcon::Information);
        m_exitCode = 1;
        return false;
    }

    {
        AboutBox splash;
        splash.setTimerEnabled(true);
        // The connection belongs to the splash, so it goes when the splash goes at the end of this
        // block.
        if (onSplashShown)
            QObject::connect(&splash, &AboutBox::shown, &splash, [this] { onSplashShown(); });
        runModal(&splash);
    }

    {
        LoginDialog login(m_gate);
        if (runModal(&login) != QDialog::Accepted) {
            m_exitCode = 0;
            return false;
        }
    }
    m_main = std::make_unique<MainWindow>(m_gate);
    // Queued, so quit runs from the event loop after the emitter of exited has returned.
    QObject::connect(m_main.get(), &MainWindow::exited, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_main->start();
    return true;
}

} // namespace vrmx::ui
