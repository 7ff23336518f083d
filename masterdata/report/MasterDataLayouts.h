#pragma once

// The goods list and trading-partner printouts as layouts.

#include "core/report/Layout.h"

namespace vrmx::masterdata {

// The goods list printout: the command 货品类别分组 of DE1, one group per
// goods category with its goods, the group's total stock and value, and
// "第 n 页 共 m 页" at the foot of every page. Preview caption "货品清单".
report::Layout RP货品清单();

// The trading-partner printout: the command CMB来往单位_分组 of DE1, one group
// per partner category, one card per partner. Preview caption "来往单位资料".
report::Layout RP来往单位();

} // namespace vrmx::masterdata
