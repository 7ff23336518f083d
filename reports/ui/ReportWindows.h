#pragma once

namespace vrmx::ui {
class WindowRegistry;
}

namespace vrmx::reports::ui {

// Registers a period report window for every member of periodReportForms().
void registerWindows(vrmx::ui::WindowRegistry& registry);

} // namespace vrmx::reports::ui
