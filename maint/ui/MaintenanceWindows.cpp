/*
 * Registers the tool's windows under their names, gives the tool's own title, and opens a window
 * modeless by name, reusing a visible one of that name. registerWindows must run before
 * showModeless, which creates windows through the registry instance. endTool runs the hook stored
 * by setToolEnd or, when none is stored, exits the event loop.
 */
#include "maint/ui/MaintenanceWindows.h"

#include "core/Session.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/WindowRegistry.h"
#include "maint/AdminLogin.h"
#include "maint/ui/AdminLoginDialog.h"
#include "maint/ui/FolderWindow.h"
#include "maint/ui/MaintMainWindow.h"
#include "maint/ui/PictureMenuWindow.h"
#include "maint/ui/UsersWindow.h"

#include <QApplication>
#include <QWidget>

namespace vrmx::maint::ui {

namespace {

// Function-local static holding the end hook; it is empty until setToolEnd stores one, and endTool
// tests it on each call.
std::function<void()>& toolEnd()
{
    static std::function<void()> end;
    return end;
}

// frm修改密码 of the tool: the shell's password window for 管理员, storing
// through the tool's own connection.
class AdminPasswordDialog : public vrmx::ui::PasswordDialog {
public:
    explicit AdminPasswordDialog(QWidget* parent)
        : PasswordDialog(Session::adminName(), Mode::Change, parent)
    {
        setWindowTitle(QStringLiteral("修改管理员密码"));
    }

protected:
    // The user-name argument is ignored; only the new plain-text password is passed to
    // setAdminPassword.
    void store(const QString&, const QString& plain) override { setAdminPassword(plain); }
};

} // namespace

void registerWindows(vrmx::ui::WindowRegistry& registry)
{
    // Each lambda keeps a reference to its row of the static table returned by pictureMenuForms(),
    // so the reference stays valid after this loop ends.
    for (const PictureMenuForm& form : pictureMenuForms())
        registry.add(form.formName(), [&form](QWidget* parent) { return new PictureMenuWindow(form, parent); });
    registry.add(QStringLiteral("frm登录系统"), [](QWidget* parent) { return new AdminLoginDialog(parent); });
    registry.add(QStringLiteral("frm修改密码"), [](QWidget* parent) { return new AdminPasswordDialog(parent); });
    registry.add(QStringLiteral("frm用户"), [](QWidget* parent) { return new UsersWindow(parent); });
    // frmMain ignores the parent it is given and is always created top-level.
    registry.add(QStringLiteral("frmMain"), [](QWidget*) { return new MaintMainWindow; });
    for (const FolderWindowForm& form : folderWindowForms())
        registry.add(form.name, [&form](QWidget* parent) { return new FolderWindow(form, parent); });
}

const QString& toolTitle()
{
    static const QString title = QStringLiteral("vrmxmaint");
    return title;
}

QWidget* showModeless(const QString& name)
{
    // Only a visible window with this object name counts; a hidden one of the same name does not
    // stop a new one from being created.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return w;
        }
    }
    QWidget* w = vrmx::ui::WindowRegistry::instance().create(name, nullptr, false);
    // Deleted on close, so the next call after closing creates a fresh window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void endTool()
{
    // An empty hook falls back to QCoreApplication::exit(0), which ends the event loop with code
    // 0.
    if (toolEnd())
        toolEnd()();
    else
        QCoreApplication::exit(0);
}

void setToolEnd(std::function<void()> end)
{
    toolEnd() = std::move(end);
}

} // namespace vrmx::maint::ui
