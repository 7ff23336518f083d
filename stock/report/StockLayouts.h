#pragma once

#include "core/report/Layout.h"

namespace vrmx::stock {

// The stock summary printout: the command 库存汇总表 of DE2 (the rows of
// temp库存汇总表), one line per goods item with opening, received, issued and
// closing quantity and amount, "合计：" with the column sums at the end and
// "第 n 页 共 m 页" at the foot of every page. In the page header Label1 (the
// company name), Label21 (warehouse + "库存汇总表"), Label2 and Label3 (the
// first and last day) are for the print handler to set. Preview caption
// "库存汇总表".
report::Layout RP库存汇总表();

} // namespace vrmx::stock
