#pragma once

// The current-stock lists' printouts as layouts.

#include "core/report/Layout.h"

namespace vrmx::stock {

// The printouts of the current-stock lists, each a fresh layout.
// Goods locations, on 货位表_分组 of DE1: a group per goods item with its
// warehouses; section 7, control 1 is the user after "制表".
report::Layout RP货位表();
// Stock alarms, on 报警表 of DE1: a ruled table, no groups.
report::Layout RP报警表();
// Stock per warehouse, on 分仓库存表_分组 of DE1: a group per warehouse.
report::Layout RP分仓库存表();

} // namespace vrmx::stock
