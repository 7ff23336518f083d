#pragma once

namespace vrmx::ui {
class WindowRegistry;
}

namespace vrmx::app {

// The one place that knows every window family. Each program registers the
// windows it opens before its first window shows; a family adds its windows
// with one line here. No static self-registration: the libraries are static
// and the linker would drop it.

// Everything the main program opens.
void registerMainProgramWindows(ui::WindowRegistry& registry);

// What the maintenance tool opens.
void registerMaintenanceWindows(ui::WindowRegistry& registry);

} // namespace vrmx::app
