/*
 * Times a product call against its floor, the bare SQL of the same rows, on the same connection.
 * compareWithFloor runs each once to warm up, then alternates timed rounds and keeps the median of
 * each. stepRows reads every column of every row of each statement, summing numbers and counting
 * text bytes, and returns the row count. printTiming and keyValues format a Timing as a report
 * line or as key=value pairs.
 */
#include "FloorTiming.h"

#include "BenchSupport.h"
#include "core/Database.h"

#include <QElapsedTimer>

#include <sqlite3.h>

namespace vrmx::bench {

qint64 stepRows(const std::vector<Statement>& statements)
{
    qint64 rows = 0;
    double sink = 0;
    qsizetype bytes = 0;
    for (const Statement& s : statements) {
        Query q(s.sql);
        // Values are bound by position, starting at 1.
        for (int i = 0; i < int(s.params.size()); ++i)
            q.bind(i + 1, s.params[size_t(i)]);
        const int n = q.columnCount();
        while (q.next()) {
            for (int c = 0; c < n; ++c) {
                // Each value is fetched by its type, so the floor reads every value the rows hold.
                switch (q.columnType(c)) {
                case SQLITE_INTEGER:
                    sink += double(q.integer(c));
                    break;
                case SQLITE_FLOAT:
                    sink += q.real(c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    bytes += q.utf8(c).size();
                }
            }
            ++rows;
        }
    }
    // Keep the reads from being optimised away.
    if (sink == 0.5 && bytes == -1)
        std::printf(" ");
    return rows;
}

Timing compareWithFloor(int rounds, const std::function<qint64()>& product, const std::vector<Statement>& floor)
{
    Timing t;
    // The warm-up run of each side is not timed.
    t.rows = product();
    stepRows(floor);
    std::vector<double> productTimes, floorTimes;
    // Alternating the two sides in every round exposes both to the same cache state and load.
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The reported row count is the one from the last round.
        t.rows = product();
        productTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        stepRows(floor);
        floorTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    t.productMs = median(productTimes);
    t.floorMs = median(floorTimes);
    return t;
}

void printTiming(QTextStream& out, const QString& name, const Timing& t, double goal)
{
    // A product under 25 ms counts as met whatever its ratio. For example, 20 ms against a 5 ms
    // floor is 4x and still "ok".
    const bool met = t.ratio() <= goal || t.productMs < 25;
    out << "  " << name << ": " << QString::number(t.productMs, 'f', 1) << " ms, floor "
        << QString::number(t.floorMs, 'f', 1) << " ms, " << QString::number(t.ratio(), 'f', 2) << "x (goal "
        << QString::number(goal, 'f', 1) << "x: " << (met ? "ok" : "MISSED") << "), " << t.rows << " rows\n";
    out.flush();
}

QString keyValues(const QString& key, const Timing& t)
{
    // For the key "search" this gives search_ms=…, search_floor_ms=… and search_ratio=….
    return QStringLiteral("%1_ms=%2 %1_floor_ms=%3 %1_ratio=%4")
        .arg(key, QString::number(t.productMs, 'f', 1), QString::number(t.floorMs, 'f', 1),
            QString::number(t.ratio(), 'f', 2));
}

} // namespace vrmx::bench
