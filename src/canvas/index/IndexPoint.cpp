/*
 * Reads one point's values by column and finds the extremes over chosen columns. Both searches go
 * through at(), so a line id outside the point yields the missing marker instead of reading past
 * the vector.
 */
#include "canvas/index/IndexPoint.h"

#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

double IndexPoint::maxOf(const std::vector<int> &lines) const
{
    // Holding kMissing also means that nothing was found yet, so the first valid value is taken
    // whatever its size.
    double best = kMissing;
    for (int line : lines) {
        const double v = at(line);
        if (utils::isValidNumber(v) && (best == kMissing || v > best))
            best = v;
    }
    return best;
}

double IndexPoint::minOf(const std::vector<int> &lines) const
{
    double best = kMissing;
    for (int line : lines) {
        const double v = at(line);
        if (utils::isValidNumber(v) && (best == kMissing || v < best))
            best = v;
    }
    return best;
}

double IndexPoint::at(int column) const
{
    if (column < 0 || column >= static_cast<int>(values.size()))
        return kMissing;
    return values[column];
}

} // namespace index
} // namespace canvas
