/*
 * Fills a window registry with the window families each program opens: seven registration calls
 * for the main program, one for the maintenance tool.
 */
#include "app/windows/WindowCatalog.h"

#include "core/ui/ShellWindows.h"
#include "core/ui/WindowRegistry.h"
#include "documents/ui/DocumentWindows.h"
#include "maint/ui/MaintenanceWindows.h"
#include "masterdata/ui/MasterDataWindows.h"
#include "masterdata/ui/picklists/PickListWindows.h"
#include "reports/ui/ReportWindows.h"
#include "stock/ui/StockQueryWindows.h"
#include "stock/ui/StockWindows.h"

namespace vrmx::app {

// Calls each family's registration in turn on the same registry.
void registerMainProgramWindows(ui::WindowRegistry& registry)
{
    ui::registerShellWindows(registry);
    masterdata::ui::registerWindows(registry);
    documents::ui::registerWindows(registry);
    masterdata::ui::registerPickLists(registry);
    stock::ui::registerWindows(registry);
    reports::ui::registerWindows(registry);
    stock::ui::registerQueryWindows(registry);
}

// Adds only the maintenance family's windows.
void registerMaintenanceWindows(ui::WindowRegistry& registry)
{
    maint::ui::registerWindows(registry);
}

} // namespace vrmx::app
