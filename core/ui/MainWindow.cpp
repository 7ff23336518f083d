/*
 * Builds the main window from the command tables. The menu bar comes from commands::menuTree and
 * the toolbar from commands::toolbar; both call run, which looks the command up by id and
 * dispatches it through execute under guarded. showWindow opens a window in one of three ways:
 * modally and deleted afterwards, modeless and kept in m_topLevels, or as a maximised MDI child
 * that is found again by object name. The navigation panel is a frameless sub-window held in
 * m_panel and mirrored by the checkable menu导航 action. Every close goes through one question and
 * then closes all children and top-level windows before emitting exited.
 */
#include "core/ui/MainWindow.h"

#include "core/DesktopTools.h"
#include "core/RightsCheck.h"
#include "core/Session.h"
#include "core/ui/LedgerChoiceDialog.h"
#include "core/ui/LoginDialog.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/NavigationPanel.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSessionManager>
#include <QSettings>
#include <QToolBar>

namespace vrmx::ui {

namespace {

MainWindow*& currentMain()
{
    // A single slot that holds the last main window constructed; the destructor clears it only
    // while it still names that window.
    static MainWindow* w = nullptr;
    return w;
}

// The client area: the tooltip-background colour, or the picture of the
// setting at its top left corner.
class ClientArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    // The picture is drawn at its own size; whatever it leaves uncovered stays in the tooltip
    // colour.
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), palette().color(QPalette::ToolTipBase));
        if (!picture.isNull())
            p.drawPixmap(0, 0, picture);
    }
};

} // namespace

MainWindow::MainWindow(login::Gate& gate, QWidget* parent) : QMainWindow(parent), m_gate(gate)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(appTitle());
    setWindowIcon(pictures::appIcon(32));
    m_mdi = new ClientArea(this);
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_mdi);
    buildMenus();
    buildToolbar();
    currentMain() = this;

    // The end of the desktop session asks the same question as every other close.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // When no question may be asked, the session ends without one.
        if (!manager.allowsInteraction())
            return;
        const bool ok = confirmExit();
        // The interaction is released whatever the answer, before cancelling or closing.
        manager.release();
        if (!ok) {
            manager.cancel();
            return;
        }
        // This is set before close, so closeEvent does not ask a second time.
        m_exitConfirmed = true;
        close();
    });
}

MainWindow::~MainWindow()
{
    // The panel's sub-window outlives this object's members (the base class
    // deletes the children): its watcher must not look at them then.
    QObject::disconnect(m_panelWatch);
    if (currentMain() == this)
        currentMain() = nullptr;
}

MainWindow* MainWindow::current()
{
    return currentMain();
}

void MainWindow::buildMenus()
{
    const auto tree = commands::menuTree();
    QList<QMenu*> menus;  // the open menu at each depth
    for (size_t i = 0; i < tree.size(); ++i) {
        const commands::MenuEntry& e = tree[i];
        // Resizing to the entry's depth drops deeper menus when the tree climbs back. With depths
        // 0, 1, 2, 1, the last entry goes into the menu opened at depth 0.
        menus.resize(e.depth);
        QWidget* owner = e.depth == 0 ? static_cast<QWidget*>(menuBar()) : menus.last();
        if (e.isSeparator()) {
            menus.last()->addSeparator();
            continue;
        }
        // An entry is a menu exactly when the next entry is deeper, so the last entry is always an
        // action.
        const bool isMenu = i + 1 < tree.size() && tree[i + 1].depth > e.depth;
        if (isMenu) {
            auto* menu = new QMenu(e.caption, owner);
            menu->setObjectName(e.name);
            menu->menuAction()->setObjectName(e.name);
            if (e.depth == 0)
                menuBar()->addMenu(menu);
            else
                menus.last()->addMenu(menu);
            menus << menu;
            // Menus are registered by name as well, so action() finds their menu actions.
            m_actions.insert(e.name, menu->menuAction());
            continue;
        }
        auto* act = new QAction(e.caption, owner);
        act->setObjectName(e.name);
        owner->addAction(act);
        m_actions.insert(e.name, act);
        const QString id = e.name;
        // Only the id is captured; run looks the command up again on each trigger.
        connect(act, &QAction::triggered, this, [this, id] { run(id); });
    }
    // The tree must contain menu导航, because action() is dereferenced here.
    action(QStringLiteral("menu导航"))->setCheckable(true);
}

void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar(QString());
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setFixedHeight(53);  // 795 twips
    for (const commands::ToolbarButton& b : commands::toolbar()) {
        if (b.isSeparator()) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* act = m_toolbar->addAction(QIcon(pictures::toolbar(b.picture)), b.caption);
        // The toolbar actions are named Toolbar1. plus their caption, which is how action() falls
        // back to them.
        act->setObjectName(QStringLiteral("Toolbar1.") + b.caption);
        const QString id = b.command;
        connect(act, &QAction::triggered, this, [this, id] { run(id); });
    }
}

QAction* MainWindow::action(const QString& name) const
{
    if (QAction* a = m_actions.value(name))
        return a;
    for (QAction* a : m_toolbar->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

NavigationPanel* MainWindow::navigationPanel() const
{
    // The sub-window's widget is the NavigationPanel that showNavigation put there.
    return m_panel ? static_cast<NavigationPanel*>(m_panel->widget()) : nullptr;
}

void MainWindow::start()
{
    // Load: an unreadable picture ends it silently, without the panel.
    loadBackground();
    showMaximized();
    updateCaption();
}

void MainWindow::loadBackground()
{
    // The picture's path is the value bj in the group form of the vrmx settings.
    QSettings settings(QStringLiteral("vrmx"), QStringLiteral("vrmx"));
    settings.beginGroup(QStringLiteral("form"));
    const QString file = settings.value(QStringLiteral("bj")).toString();
    // With no path set, the area keeps its colour and the panel is still shown.
    if (!file.isEmpty()) {
        QPixmap picture(file);
        if (picture.isNull())
            return;
        static_cast<ClientArea*>(m_mdi)->picture = picture;
        m_mdi->viewport()->update();
    }
    showNavigation();
}

void MainWindow::updateCaption()
{
    const Session& s = Session::app();
    setWindowTitle(s.GSname + QStringLiteral("仓库管理系统---当前用户：") + s.YHname);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Each time the window becomes active with a user logged in, the title is rebuilt from the
    // session as it then stands.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Session::app().YHname.isEmpty())
        updateCaption();
}

void MainWindow::run(const QString& id)
{
    const commands::Command* command = commands::byId(id);
    // An unknown id does nothing.
    if (!command)
        return;
    guarded(this, [this, command] { execute(*command); });
}

void MainWindow::execute(const commands::Command& c)
{
    using commands::Action;
    switch (c.action) {
    case Action::OpenWindow:
        open(c.right, c.window, c.show, c.replaces);
        break;
    case Action::ChangeUser:
        changeUser();
        break;
    case Action::ToggleNavigation:
        toggleNavigation();
        break;
    case Action::LedgerChoice:
        ledgerChoice();
        break;
    case Action::CloseActive:
        closeActive();
        break;
    case Action::Exit:
        close();
        break;
    case Action::Help:
        desktop::openHelp();
        break;
    case Action::Calculator:
        desktop::start(desktop::Tool::Calculator);
        break;
    case Action::TextEditor:
        desktop::start(desktop::Tool::TextEditor);
        break;
    case Action::DateTime:
        desktop::start(desktop::Tool::DateTime);
        break;
    case Action::Regional:
        desktop::start(desktop::Tool::Regional);
        break;
    }
}

void MainWindow::open(const QString& right, const QString& window, commands::Show show, bool replaces)
{
    // An empty right means the command needs no check.
    if (!right.isEmpty() && !Check权限(right)) {
        ui::show(QStringLiteral("您没有此项权限！"), QStringLiteral("Velmora软件"), MsgIcon::Exclamation, Buttons::Ok,
                 this);
        return;
    }
    // A replacing command first closes the current child, never the navigation panel.
    if (replaces) {
        if (QMdiSubWindow* sub = currentChildUnlessPanel())
            sub->close();
    }
    showWindow(window, show);
}

QMdiSubWindow* MainWindow::currentChildUnlessPanel() const
{
    // The current, not the active, child: while a dialog is up no child is active.
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    // The panel is told apart by its title alone, so any child with that title is passed over too.
    return sub && sub->windowTitle() != commands::navigationCaption() ? sub : nullptr;
}

QMdiSubWindow* MainWindow::openChild(const QString& window) const
{
    // Hidden sub-windows are not counted as open.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (!sub->isHidden() && sub->widget() && sub->widget()->objectName() == window)
            return sub;
    return nullptr;
}

QWidget* MainWindow::showWindow(const QString& window, commands::Show show)
{
    WindowRegistry& registry = WindowRegistry::instance();
    // A window that stays open (the assembly window) is never opened twice,
    // whoever asks and however: it comes to the front, unchanged when its
    // command asks again; asked modally (as the document search asks, having
    // set what to show), it is told.
    if (QWidget* open = m_topLevels.value(window); open && open->isVisible()) {
        auto* reshown = dynamic_cast<ReshownWindow*>(open);
        if (reshown && show == commands::Show::Modal)
            reshown->reshown();
        open->raise();
        open->activateWindow();
        return open;
    }
    switch (show) {
    case commands::Show::Modal: {
        // The QPointer turns null if the window is destroyed during the modal run, and deleting
        // null does nothing.
        QPointer<QWidget> w = registry.create(window, this, true);
        runModal(w);
        delete w.data();
        // The caption is rebuilt after every modal window.
        updateCaption();
        return nullptr;
    }
    case commands::Show::Modeless: {
        // This is a reference into the map. The QPointer stored here turns null once
        // WA_DeleteOnClose deletes the window, and the next request builds a new one.
        QPointer<QWidget>& w = m_topLevels[window];
        if (!w) {
            w = registry.create(window, this, false);
            // The window is created with this as its parent; the flag makes it a window of its own
            // and not a child widget.
            w->setWindowFlag(Qt::Window);
            w->setAttribute(Qt::WA_DeleteOnClose);
        }
        w->show();
        w->raise();
        w->activateWindow();
        return w;
    }
    case commands::Show::Child:
        // A child that is already open is activated, not made twice.
        if (QMdiSubWindow* open = openChild(window)) {
            m_mdi->setActiveSubWindow(open);
            open->raise();
            return open->widget();
        }
        // The window is created without a parent; addSubWindow reparents it into its sub-window.
        QWidget* w = registry.create(window, nullptr, false);
        addChild(w);
        return w;
    }
    return nullptr;
}

QMdiSubWindow* MainWindow::addChild(QWidget* window)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // Because it is deleted on close, a closed child is no longer found by openChild.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

void MainWindow::toggleNavigation()
{
    if (m_panel)
        closeNavigation();
    else
        showNavigation();
}

void MainWindow::closeNavigation()
{
    QMdiSubWindow* sub = m_panel;
    // m_panel is cleared before the close, so a toggle during or after the close sees no panel.
    m_panel = nullptr;
    action(QStringLiteral("menu导航"))->setChecked(false);
    if (sub)
        sub->close();
}

void MainWindow::showNavigation()
{
    if (m_panel)
        return;
    // The panel runs its commands through run, like the menus do.
    auto* panel = new NavigationPanel([this](const QString& id) { run(id); });
    QMdiSubWindow* sub = m_mdi->addSubWindow(panel, Qt::SubWindow | Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(commands::navigationCaption());
    // The sub-window is fixed to the panel's size and placed at the area's top left corner.
    sub->setFixedSize(panel->size());
    sub->move(0, 0);
    m_panel = sub;
    // The check mark follows the panel's life, however it ends.
    QAction* mark = action(QStringLiteral("menu导航"));
    mark->setChecked(true);
    // Each panel replaces the watch, so it only ever hears the last panel
    // go, whether the pointer still holds it or a closing has cleared it.
    // It clears the pointer without reading it: ~QWidget tells of the end
    // when the sub-window is a QMdiSubWindow no more.
    QObject::disconnect(m_panelWatch);
    m_panelWatch = connect(sub, &QObject::destroyed, mark, [this, mark] {
        m_panel.clear();
        mark->setChecked(false);
    });
    // The panel asks to be closed through closeNavigation, which also clears the mark.
    connect(panel, &NavigationPanel::closeRequested, this, &MainWindow::closeNavigation);
    sub->show();
}

void MainWindow::changeUser()
{
    // A fresh login dialog over the same gate; once it is accepted, the session holds the new user
    // and the caption is rebuilt.
    LoginDialog login(m_gate, this);
    if (runModal(&login) == QDialog::Accepted) {
        updateCaption();
        activateWindow();
    }
}

void MainWindow::ledgerChoice()
{
    bool ordinary = false;
    {
        LedgerChoiceDialog choice(this);
        if (runModal(&choice) != QDialog::Accepted)
            return;
        ordinary = choice.ordinaryChosen();
    }
    // The ordinary choice opens menu库存明细表 and the other choice opens menu三栏式明细表, both through the
    // same permission check as the menus.
    run(ordinary ? QStringLiteral("menu库存明细表") : QStringLiteral("menu三栏式明细表"));
}

void MainWindow::closeActive()
{
    // When no child but the panel is open, closing the active window closes the program, with its
    // question.
    if (QMdiSubWindow* sub = currentChildUnlessPanel())
        sub->close();
    else
        close();
}

bool MainWindow::confirmExit()
{
    return ui::show(QStringLiteral("要退出Velmora库管吗？"), QStringLiteral("退出询问？"), MsgIcon::Question,
                    Buttons::OkCancel, this) == Answer::Ok;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close that was already confirmed, such as at the session's end, asks nothing; a refusal
    // keeps the window open.
    if (!m_exitConfirmed && !confirmExit()) {
        event->ignore();
        return;
    }
    m_exitConfirmed = true;
    // Children close first; top-level windows already deleted are null in m_topLevels and are
    // passed over.
    m_mdi->closeAllSubWindows();
    for (const QPointer<QWidget>& w : std::as_const(m_topLevels))
        if (w)
            w->close();
    event->accept();
    emit exited();
}

} // namespace vrmx::ui
