#pragma once

// Stock histories for the tests of the stock reports: a small one whose
// every figure a test can name, and a seeded one of every kind of document.

#include "support/TestDb.h"

#include <QStringList>

namespace vrmx::test {

// 主仓库 and 分仓库; categories 五金 and 电器. Goods of 五金 in 主仓库: A01
// "螺丝 M4" (100 at 0.5, and 7 at 0.5 in 分仓库) bought 50 on 20 February, 200
// on 4 March (CG-1), sold 30 on 10 March (XS-1) and 20 moved to 分仓库 on 12
// March (DB-1); A02 "螺母 M4" (10 at 1.25) sold 2.5 for 3.125 in XS-1; A03
// "垫圈" without stock or movements. E01 "插座" of 电器 (5 at 20).
void smallStockHistory(TestDb& t);

// A seeded history of 2024's first 120 days over three warehouses (主仓库,
// 分仓库, 三号仓): `goods` goods items G000 … (two in three of 五金, the rest
// of 电器) with a stock row in most warehouses, and `documents` documents of
// every kind (assembly and disassembly with a product row), one to four
// lines each, now and then a line twice, a partner now and then named like a
// warehouse. Quantities in halves, amounts with four decimals.
struct SeededHistory {
    QStringList warehouses;
    QStringList codes;
};
SeededHistory seededStockHistory(TestDb& t, quint32 seed, int goods, int documents);

} // namespace vrmx::test
