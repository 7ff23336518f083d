#pragma once

// The stock summary and ledger printouts as layouts.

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

// The ledger printout: the command 库存明细表_分组 of DE2 (the rows of
// temp库存明细表 grouped by 货品编码, 品名规格 and 单位): per goods item a head
// with its code, name and unit over the column captions, then its rows
// (业务类型, 开单日期, 单号, 对方单位, 单价, 数量, 金额) ruled as a table, and
// "第 n 页 共 m 页" at the foot of every page. In the report header Label1
// (the company name) and Label24 ("库存明细表"), in the page header Label2 and
// Label3 (the first and last day) are for the print handler to set.
report::Layout RP库存明细表();

// The three-column ledger printout: the command 三栏明细表_分组 of DE2 (the
// rows of temp三栏明细表 grouped alike): per goods item a head with code,
// name and unit over the captions 单号, 摘要 and 收入, 发出, 结存 with 单价,
// 数量, 金额 each, then its rows, and "共 m 页 第 n 页" at the foot. In the page
// header Label20 and Label21 (the first and last day), Label1 (the company
// name) and Label29 ("库存明细表") are for the print handler to set.
report::Layout RP三栏明细表();

} // namespace vrmx::stock
