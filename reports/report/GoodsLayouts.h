#pragma once

#include "core/report/Layout.h"

namespace vrmx::reports {

// The goods summaries' printout: the command 货品汇总表 of DE2 (the work table
// temp货品汇总表), one ruled row per goods item and the sums of quantity and
// amount. Section 1 control 1 takes the title, section 2 controls 1 and 2 the
// dates. Preview caption "货品汇总表".
report::Layout RP货品汇总表();

// The goods details: the grouped command 货品明细表_分组 of DE1, one ruled
// table per goods item. Section 1 control 1 takes the title, section 2
// controls 1 and 2 the dates, section 3 control 26 the counterpart's column
// title, section 4 controls 4 and 6 are the price and amount fields, section
// 7 controls 4 and 5 take the quantity and amount totals. Preview caption
// "货品明细表".
report::Layout RP货品明细表();

// Gross profit by goods: the command 商品毛利汇总表 of DE2 (the work table
// temp商品毛利汇总表) and the sums; section 2 controls 1 and 2 take the dates.
// Preview caption "商品毛利汇总表".
report::Layout RP商品毛利汇总表();

// The sales lines by goods: the grouped command 商品销售毛利明细表_分组 of DE1,
// one ruled table per goods item, no totals; section 2 controls 1 and 2 take
// the dates. Preview caption "商品销售毛利明细表".
report::Layout RP商品销售毛利明细表();

} // namespace vrmx::reports
