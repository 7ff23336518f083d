#pragma once

// Our collation and SQL functions, registered on the program's connection:
// pinyin order, the "0.00" text and `vrmx_dsum`, the exact sum of report
// figures.

struct sqlite3;

namespace vrmx {

// Registers the program's collation and SQL functions on a connection. Names
// carry the prefix "vrmx_" so they never shadow one of SQLite's own (SQLite
// already has a format() that means something else). Views, indexes and CHECKs
// use none of them, so the file stays readable with the plain sqlite3 shell.
//
//   COLLATE vrmx_pinyin     Chinese text in pinyin order (ICU, locale zh)
//   vrmx_pinyin_key(text)   the same order as a sort key blob: ORDER BY on it
//                           computes one key per row instead of a callback per
//                           comparison
//   vrmx_fmt2(number)       the display text "0.00", half away from zero
//   vrmx_dsum(number)       aggregate: the exact sum of the decimals the
//                           numbers stand for (their 15-digit forms), as the
//                           nearest double; Null when every value is Null.
//                           Report sums use it, so 0.12 + 0.24 is 0.36
void registerSqlExtensions(sqlite3* db);

} // namespace vrmx
