#pragma once

namespace vrmx::ui {
class WindowRegistry;
}

namespace vrmx::masterdata::ui {

// The master-data windows that commands open by name: the four simple lists
// (frm仓库资料, frm货品类别, frm计量单位, frm部门资料), the goods list
// frm货品列表 and the trading partners frm来往单位.
void registerWindows(vrmx::ui::WindowRegistry& registry);

} // namespace vrmx::masterdata::ui
