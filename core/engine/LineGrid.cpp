/*
 * Bodies of LineGrid's two non-virtual helpers, built only on its virtual members.
 */
#include "core/engine/LineGrid.h"

#include "core/Format.h"

#include <limits>

namespace vrmx::engine {

void LineGrid::setStoredNumber(int row, int col, double exact)
{
    setStoredValue(row, col, exact, fmt::f2(exact));
}

std::optional<double> LineGrid::value(int row, int col) const
{
    if (const auto kept = storedValue(row, col))
        return kept;
    const QString t = text(row, col);
    if (t.trimmed().isEmpty())
        return std::nullopt;
    double v = 0;
    // Unreadable text gives NaN, not nullopt, so a bad entry stays distinct from an empty cell.
    if (!fmt::parseNumber(t, &v))
        return std::numeric_limits<double>::quiet_NaN();
    return v;
}

} // namespace vrmx::engine
