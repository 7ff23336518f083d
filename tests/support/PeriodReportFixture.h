#pragma once

#include "support/TestDb.h"

namespace vrmx::test {

// The period reports' fixture: three goods, partners and departments (names
// with ' % _ among them) and documents of every kind the partner reports
// read, in February, March and April 2024, the period's first and last day
// included. The figures every report shows over it are worked out by hand in
// the tests.
//
//   goods       G1 螺丝 M6 个 (五金), G2 电机 台 (机电), G3 O'Brien 扳手 50%_ 把 (五金)
//   2024-02-29  CG 甲供应商 G1 1 × 2.5
//   2024-03-01  CG 乙供应商 G1 40 × 2.5 = 100.005
//   2024-03-05  CG 甲供应商 G1 100 × 2.5 = 250, G2 2 × 300 = 600
//   2024-03-08  XS 丙客户   G1 20 cost 50 sold 80, G2 1 cost 300 sold 450
//   2024-03-10  LL 生产部   G1 30 × 2.5 = 75
//   2024-03-12  CT 甲供应商 G1 10 × 2.5 = 25
//   2024-03-15  CT 丁供应商 G2 1 × 300 (returns only)
//   2024-03-16  TL 生产部   G1 4 × 2.5 = 10
//   2024-03-18  CG O'Neil 100%_供应 G3 1 × 12.345
//   2024-03-20  CG 华联商行 G3 2.5 × 8 = 20
//   2024-03-20  XT 丙客户   G1 5 cost 12.5 sold 20
//   2024-03-22  XT 丁客户   G2 1 cost 300 sold 450 (returns only)
//   2024-03-25  XS 华联商行 G3 1 cost 10 sold at 0, G3 1 cost 10 sold 15
//   2024-03-26  JY 华联商行 G1 3 × 2.5 = 7.5 (borrowed)
//   2024-03-28  DY 生产部   G2 3 × 280 = 840
//   2024-03-31  LL 维修部   G1 2.5 × 2.5 = 6.25
//   2024-04-01  LL O'Hara部 G3 1 × 12
//   2024-04-02  CG 甲供应商 G2 1 × 310
//   2024-04-03  XS 丙客户   G2 1 cost 305 sold 500
//   2024-04-10  DY 维修部   G2 1 × 290
void periodReportFixture(TestDb& t);

// A department of 部门资料.
void department(const QString& name);

} // namespace vrmx::test
