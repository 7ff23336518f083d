#pragma once

#include "support/PeriodReportFixture.h"

namespace vrmx::test {

// The goods reports' fixture: the period reports' fixture (see there) plus
// the categories 五金 and 机电 in 货品类别, a second warehouse, and assemblies
// and disassemblies, each with its product row and component lines:
//
//   2024-03-06  ZZ 总仓 G2 2 × 280 = 560       (components G1 20 × 2.5)
//   2024-03-14  ZZ 分仓 G3 2.5 × 8 = 20
//   2024-03-21  CX 总仓 G2 1 × 280 = 280       (components G1 10 × 2.5)
//   2024-03-23  CX 分仓 G1 3 × 2.5 = 7.5        (disassembled only)
//   2024-04-05  ZZ 总仓 G2 1 × 290 = 290
void goodsReportFixture(TestDb& t);

// A category of 货品类别.
void goodsCategory(const QString& name);

} // namespace vrmx::test
