#include "core/ui/ShellWindows.h"
#include "core/ui/WindowRegistry.h"
#include "documents/ui/DocumentWindows.h"
#include "masterdata/ui/MasterDataWindows.h"
#include "masterdata/ui/picklists/PickListWindows.h"

namespace vrmx::ui {

// One line per window family. A family registers all its windows by name in
// a function of its own (e.g. documents::registerWindows(registry)); the
// libraries are static, so nothing may register itself.
void registerWindows(WindowRegistry& registry)
{
    registerShellWindows(registry);
    masterdata::ui::registerWindows(registry);
    documents::ui::registerWindows(registry);
    masterdata::ui::registerPickLists(registry);
}

} // namespace vrmx::ui
