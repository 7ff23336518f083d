#pragma once

// The stock ledger windows' members of the stock report family: what their
// frame computes, prints and exports.
//   frm库存明细表       the ordinary ledger of a warehouse and category
//   frm库存明细表三栏式  the same in the three-column form
//   frm货品库存明细表    the ledger of one goods item (the window's QHP) in a
//                       warehouse or, for 管理员, "全部仓库"
// Each run computes in one deferred transaction and copies its grid into its
// work table; a user other than 管理员 gets no rows for a warehouse not theirs.

#include "stock/StockReports.h"

namespace vrmx::stock::ledger {

StockReportForm ordinaryForm();
StockReportForm threeColumnForm();
StockReportForm goodsForm();

} // namespace vrmx::stock::ledger
