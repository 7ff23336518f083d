#pragma once

// FrmMain, the main window: commands run, windows opened and shown.

#include "core/Commands.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace vrmx::login {
class Gate;
}

namespace vrmx::ui {

class NavigationPanel;

// FrmMain: the main window. Its menus, toolbar and navigation panel run the
// commands of commands::all(); the windows they open come from the window
// registry.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(login::Gate& gate, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The main window of the running program (nullptr before the login).
    static MainWindow* current();

    // The first showing after the login: the background picture of the
    // setting "bj", the navigation panel, maximised.
    void start();
    // GSname & "仓库管理系统---当前用户：" & YHname.
    void updateCaption();

    // Runs a command by its id (a menu item's name, or "tool库存明细", "tool关闭").
    void run(const QString& command);
    // The open-a-window pattern: the right, the replace rule, then the show.
    void open(const QString& right, const QString& window, commands::Show show, bool replaces);
    // Shows a window by name without any check: a child window or the
    // assembly window that is open already comes to the front instead (the
    // assembly window also when asked modally, and then hears of it through
    // ReshownWindow). Returns the window (nullptr after a modal show, which
    // has ended).
    QWidget* showWindow(const QString& window, commands::Show show);
    // Adopts a window as a maximised child window (for windows that other
    // windows open, such as the ledger of one goods item).
    QMdiSubWindow* addChild(QWidget* window);

    // The current child window, unless it is the navigation panel (the one a
    // command that replaces the current child closes).
    QMdiSubWindow* currentChildUnlessPanel() const;

    QMdiArea* mdiArea() const { return m_mdi; }
    NavigationPanel* navigationPanel() const;
    QToolBar* toolbar() const { return m_toolbar; }
    // A menu item or toolbar button's action by its name.
    QAction* action(const QString& name) const;

    // Asks "要退出Velmora库管吗？"; true for OK.
    bool confirmExit();

signals:
    // The main window has closed: the program ends.
    void exited();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void loadBackground();
    void execute(const commands::Command& command);
    void toggleNavigation();
    void showNavigation();
    void closeNavigation();
    void changeUser();
    void ledgerChoice();
    void closeActive();
    QMdiSubWindow* openChild(const QString& window) const;

    login::Gate& m_gate;
    QMdiArea* m_mdi;
    QToolBar* m_toolbar;
    QHash<QString, QAction*> m_actions;
    QPointer<QMdiSubWindow> m_panel;
    QMetaObject::Connection m_panelWatch;
    QHash<QString, QPointer<QWidget>> m_topLevels;
    bool m_exitConfirmed = false;
};

} // namespace vrmx::ui
