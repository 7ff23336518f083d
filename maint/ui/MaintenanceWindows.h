#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vrmx::ui {
class WindowRegistry;
}

namespace vrmx::maint::ui {

// The maintenance tool's windows that are opened by name: the launcher
// frm启动, the administrator login frm登录系统, the administrator's password
// change frm修改密码, the data-path window frm网络设置 and the users window
// frm用户. The tool's main window frmMain, registered here too with its
// backup and restore windows frm备份 and frm恢复, opens them by these names.
void registerWindows(vrmx::ui::WindowRegistry& registry);

// The tool's own title, on every message box given none of its own.
const QString& toolTitle(); // "vrmxmaint"

// Shows a window of the tool by name, modeless, deleted when closed; one
// already open comes to the front instead.
QWidget* showModeless(const QString& name);

// Ends the tool at once: every window goes without its close handlers.
void endTool();
// Test seam: replaces what endTool() does (nullptr restores it).
void setToolEnd(std::function<void()> end);

} // namespace vrmx::maint::ui
