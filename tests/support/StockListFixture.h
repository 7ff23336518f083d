#pragma once

// The stock the current-stock list tests read: two warehouses in non-pinyin
// table order (乙库 yǐ before 甲库 jiǎ), goods in two categories, stock rows
// zero, negative and positive; A1 and B1 kept in 甲库 by default, C1 in 乙库.
//   甲库: A1 5, B1 0        乙库: A1 2.5, B1 -1, C1 7

namespace vrmx::test {

class TestDb;

void stockListFixture(TestDb& t);

} // namespace vrmx::test
