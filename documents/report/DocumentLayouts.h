#pragma once

// The three printouts of a stock document as layouts: RP出入库单, RP销售单,
// RP组装拆卸.

#include "core/report/Layout.h"

namespace vrmx::documents {

// The three printouts of a stock document, each a fresh layout as designed:
// print handlers write their captions by section and control number, counted
// as the layouts' control tables count them (rules included).

// Thirteen kinds: the command 入库单_分组 of DE1, width 10785, preview "单据".
// (1, 1) company name, (1, 2) title, (3, 21) partner caption, (5, 14) the
// caption before the warehouse.
report::Layout RP出入库单();

// The two sales kinds: the command 销售单_分组 of DE1, width 10218, preview
// "销售单"; the columns headed 单价 and 金额 show 售价 and 销售金额.
// (1, 1) company name, (1, 2) title; "收货单位：" is (3, 20).
report::Layout RP销售单();

// Assembly and disassembly: the command 入库单_分组 of DE1, width 9075,
// preview "组装拆卸"; the lines are the components. (1, 1) company name and
// title, (3, 1) to (3, 5) the product's name, quantity, unit, unit cost and
// amount, (3, 6) and (3, 7) the product and quantity captions.
report::Layout RP组装拆卸();

} // namespace vrmx::documents
