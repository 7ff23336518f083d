#pragma once

namespace vrmx::ui {
class WindowRegistry;
}

namespace vrmx::stock::ui {

// Registers the stock report windows, one per row of stockReportForms().
void registerWindows(vrmx::ui::WindowRegistry& registry);

} // namespace vrmx::stock::ui
