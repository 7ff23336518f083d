/*
 * Registers one window factory per business kind under its form name, choosing AssemblyDialog for
 * kinds that have a product row and DocumentDialog otherwise.
 */
#include "documents/ui/DocumentWindows.h"

#include "core/ui/WindowRegistry.h"
#include "documents/ui/AssemblyDialog.h"

namespace vrmx::documents::ui {

void registerWindows(vrmx::ui::WindowRegistry& registry)
{
    for (const BusinessKind& k : kinds::all()) {
        if (k.hasProductRow())
            registry.add(k.form(), [&k](QWidget* parent) { return new AssemblyDialog(k, parent); });
        else
            registry.add(k.form(), [&k](QWidget* parent) { return new DocumentDialog(k, parent); });
    }
}

} // namespace vrmx::documents::ui
