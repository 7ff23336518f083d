/*
 * Registers each master-data window's factory with the window registry under its form name, so
 * commands can open these windows by that name.
 */
#include "masterdata/ui/MasterDataWindows.h"

#include "core/ui/WindowRegistry.h"
#include "masterdata/SimpleLists.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "masterdata/ui/PartnerWindow.h"
#include "masterdata/ui/SimpleListWindow.h"

namespace vrmx::masterdata::ui {

void registerWindows(vrmx::ui::WindowRegistry& registry)
{
    // Each factory captures its own kind entry, so every simple list form builds a
    // SimpleListWindow for that kind.
    for (const SimpleListKind& kind : simpleListKinds())
        registry.add(kind.formName(), [&kind](QWidget* parent) { return new SimpleListWindow(kind, parent); });
    registry.add(QStringLiteral("frm货品列表"), [](QWidget* parent) { return new GoodsListWindow(parent); });
    registry.add(QStringLiteral("frm来往单位"), [](QWidget* parent) { return new PartnerWindow(parent); });
}

} // namespace vrmx::masterdata::ui
