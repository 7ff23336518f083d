#pragma once

// A report timed beside its floor: the bare SQL that returns the same rows
// and figures on the same file, in the same process and with the same
// connection (the same libsqlite3, cache size and SQL functions).

#include "core/report/ReportSource.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <vector>

namespace vrmx::bench {

// A statement with its bound values.
struct Statement {
    QString sql;
    report::Params params;
};

// Steps each statement to its end, reading every column of every row once
// in the type the engine holds it in (text as its bytes, numbers as numbers):
// what a report costs at the least. Returns the rows read.
qint64 stepRows(const std::vector<Statement>& statements);

struct Timing {
    double productMs = 0;
    double floorMs = 0;
    qint64 rows = 0; // what the product showed (grid rows)
    double ratio() const { return floorMs > 0 ? productMs / floorMs : 0; }
};

// Runs the product and the floor alternately, `rounds` times each after one
// warm-up of each (pages in the cache, statements prepared), and takes the
// medians. `product` returns the rows it showed.
Timing compareWithFloor(int rounds, const std::function<qint64()>& product, const std::vector<Statement>& floor);

// "name: 820.1 ms, floor 396.0 ms, 2.07× (8678 rows)"; the goal is printed
// after it: "ok" when the ratio is within `goal` or the product within 25 ms.
void printTiming(QTextStream& out, const QString& name, const Timing& t, double goal);

// The key=value pairs of the last line: name_ms, name_floor_ms, name_ratio.
QString keyValues(const QString& key, const Timing& t);

} // namespace vrmx::bench
