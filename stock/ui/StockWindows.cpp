/*
 * Registers one factory per stock report form with the window registry; each factory builds a
 * StockReportWindow for that form under the given parent.
 */
#include "stock/ui/StockWindows.h"

#include "core/ui/WindowRegistry.h"
#include "stock/ui/StockReportWindow.h"

namespace vrmx::stock::ui {

void registerWindows(vrmx::ui::WindowRegistry& registry)
{
    for (const StockReportForm& form : stockReportForms())
        registry.add(form.window, [&form](QWidget* parent) { return new StockReportWindow(form, parent); });
}

} // namespace vrmx::stock::ui
