#pragma once

// The shell's dialogs that commands open by name: about, password, company
// name.

namespace vrmx::ui {

class WindowRegistry;

// The dialogs of the application shell that commands open by name:
// frm关于, frm修改密码, frm公司名称.
void registerShellWindows(WindowRegistry& registry);

} // namespace vrmx::ui
