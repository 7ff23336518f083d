#include "core/ui/ShellWindows.h"

#include "core/ui/AboutBox.h"
#include "core/ui/CompanyNameDialog.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/WindowRegistry.h"

namespace vrmx::ui {

void registerShellWindows(WindowRegistry& registry)
{
    // From the menu the about box has its timer off: it stays until clicked.
    registry.add(QStringLiteral("frm关于"), [](QWidget* parent) { return new AboutBox(parent); });
    registry.add(QStringLiteral("frm修改密码"), [](QWidget* parent) { return new PasswordDialog(parent); });
    registry.add(QStringLiteral("frm公司名称"), [](QWidget* parent) { return new CompanyNameDialog(parent); });
}

} // namespace vrmx::ui
