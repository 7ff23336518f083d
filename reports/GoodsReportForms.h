#pragma once

#include "reports/PeriodReportForms.h"

#include <vector>

namespace vrmx::reports {

// The members of the family that report by goods item: the five summaries
// and five details of purchases, sales, requisitions, production receipts
// and assembly, gross profit by goods and its sales lines. Each is a row of
// the tables in GoodsReportForms.cpp; `places` is the arrangement of a
// window with the category list.
std::vector<PeriodReportForm> goodsReportForms(const WindowPlaces& places);

} // namespace vrmx::reports
