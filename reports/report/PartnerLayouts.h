#pragma once

#include "core/report/Layout.h"

namespace vrmx::reports {

// The partner summaries' printout: the command 单位汇总表 of DE2 (the work
// table temp单位汇总表), one ruled row per partner and the sum. Section 1
// control 1 and 2 take the company name and the title, section 2 controls 1
// and 2 the dates, 16 and 17 the column headers. Preview caption "单位汇总表".
report::Layout RP单位汇总表();

// Gross profit by customer: the command 客户毛利汇总表 of DE2; section 2
// controls 1 and 2 take the dates. Preview caption "客户销售毛利汇总表".
report::Layout RP客户毛利汇总表();

// The partner details: the grouped command 单位明细表_分组 of DE1, one ruled
// table per partner. Section 1 control 1 takes the title, section 2 controls
// 1 and 2 the dates, section 3 control 21 the partner caption, section 4
// controls 6 and 8 are the price and amount fields, section 7 controls 4 and
// 5 take the quantity and amount totals. Preview caption "单位明细表".
report::Layout RP单位明细表();

// The annual sales report: the command 销售年报表 of DE2, a row per month and
// the sums; section 1 control 1 takes the title. Preview caption "销售年报表".
report::Layout RP销售年报表();

} // namespace vrmx::reports
