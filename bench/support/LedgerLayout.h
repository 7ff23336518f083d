#pragma once

// The stock ledger's printout as the benchmarks print it: on DE2's grouped
// command 库存明细表_分组, or on rows of the same columns handed over.

#include "core/report/Layout.h"

namespace vrmx::bench {

// Goods line and column titles per group, one ruled row per movement (业务类型,
// 开单日期, 单号, 对方单位, 单价, 数量, 金额), the group's sums, page numbers in
// the page footer.
report::Layout stockLedgerLayout();

} // namespace vrmx::bench
