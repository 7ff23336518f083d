#pragma once

namespace vrmx::ui {
class WindowRegistry;
}

namespace vrmx::documents::ui {

// The document windows that commands and the document search open by name
// (frm采购收货 … frm产品入库单, frm盘点, frm调拨单, frm组装单, frm拆卸单): one
// DocumentDialog per business kind (an AssemblyDialog for the two with a
// product), made afresh at every opening; its public SDH and EditMode live
// on with the kind (membersOf).
void registerWindows(vrmx::ui::WindowRegistry& registry);

} // namespace vrmx::documents::ui
