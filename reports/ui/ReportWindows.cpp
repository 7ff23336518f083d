/*
 * Gives the registry, under each form's window name, a factory that builds a PeriodReportWindow
 * for that form.
 */
#include "reports/ui/ReportWindows.h"

#include "core/ui/WindowRegistry.h"
#include "reports/ui/PeriodReportWindow.h"

namespace vrmx::reports::ui {

void registerWindows(vrmx::ui::WindowRegistry& registry)
{
    for (const PeriodReportForm& form : periodReportForms())
        registry.add(form.window, [&form](QWidget* parent) { return new PeriodReportWindow(form, parent); });
}

} // namespace vrmx::reports::ui
