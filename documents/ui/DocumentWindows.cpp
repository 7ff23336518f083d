#include "documents/ui/DocumentWindows.h"

#include "core/ui/WindowRegistry.h"
#include "documents/ui/DocumentDialog.h"

namespace vrmx::documents::ui {

void registerWindows(vrmx::ui::WindowRegistry& registry)
{
    for (const BusinessKind& k : kinds::all()) {
        if (k.hasProductRow())
            continue;  // the assembly and disassembly windows are members of their own
        registry.add(k.form(), [&k](QWidget* parent) { return new DocumentDialog(k, parent); });
    }
}

} // namespace vrmx::documents::ui
