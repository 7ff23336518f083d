#pragma once

// One goods code's stock figures, read in one statement over covering
// indexes: total stock and value, and the stock of each warehouse asked for.

#include "core/Money.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct sqlite3;

namespace vrmx::engine {

// Quantities that differ by less than this count as equal: "no stock left"
// and "exactly enough" must not depend on a binary residue such as 5.55e-17.
inline constexpr double QuantityTolerance = 1e-9;

// What the opening stock and the stored documents give for one goods code:
// its total stock and stock value over all warehouses, and its stock in each
// warehouse asked for. These are the figures of the per-goods total queries
// and of the per-warehouse sums (transfers counted out of their source and
// into the warehouse named in 对方单位), read from the tables in one
// statement per goods code that reads covering indexes only: a save costs
// what its goods' own history costs, not the file's.
struct GoodsFigures {
    // Total stock: opening + goods in + assembled − goods out (transfers
    // left out) − disassembled.
    double quantity = 0;
    // The value the moving average divides, summed as the total queries sum
    // it: each of the five sums taken as a four-decimal currency value.
    Money value;

    struct Place {
        bool hasRow = false;  // the pair has its 分仓期初 row
        double stock = 0;     // its opening stock plus every movement of the pair
    };
    std::vector<Place> places;  // in the order of the warehouses asked for

    // The moving average cost: the stock value over the total stock; none
    // where there is no stock to average over (the stored one stays).
    std::optional<double> averageCost() const;
};

// The figures of `code`, leaving out the rows stored under `excludedNumber`
// (none when it is empty).
GoodsFigures goodsFigures(const QString& code, const QStringList& warehouses,
                          const QString& excludedNumber = QString());

// The total figures of each of `codes`, in their order, read through a
// connection of its own (the repair's rebuilt file) that holds the tables of
// the data model: one statement for them all.
std::vector<GoodsFigures> goodsFiguresOn(sqlite3* handle, const QStringList& codes);

// The statement goodsFigures runs for `warehouses` warehouses (for query plans).
QString goodsFiguresSql(int warehouses);

// The key under which the database considers two codes or warehouse names the
// same (their key columns compare without regard to the case of A–Z).
QString sameKey(const QString& text);

// A currency amount rounded as the "0.00" of stored amounts (Money::amount);
// Money::RangeError for a value that is not finite or beyond Money::max().
Money money2(double value);

} // namespace vrmx::engine
