/*
 * Collects the bounds of a run of values and then shapes them by range type. Values go in first
 * and applyRangeType() comes last, as it works on the gathered bounds.
 */
#include "canvas/index/ValueRange.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

ValueRange::ValueRange()
{
    clear();
}

// Inverted bounds let the first value set both: after extendValue(5), max and min are 5.
void ValueRange::clear()
{
    max = -DBL_MAX;
    min = DBL_MAX;
}

void ValueRange::reset()
{
    clear();
    fixed = false;
    rangeType = None;
}

void ValueRange::resetUnlessFixed()
{
    if (!fixed)
        clear();
}

// The first fixing call wins until reset(); with fix false the bounds stay open to change.
void ValueRange::setFixed(double lower, double upper, bool fix)
{
    if (fixed)
        return;
    min = lower;
    max = upper;
    fixed = fix;
}

void ValueRange::extendValue(double value)
{
    if (fixed || !utils::isValidNumber(value))
        return;
    max = std::max(max, value);
    min = std::min(min, value);
}

void ValueRange::extend(double upper, double lower)
{
    if (utils::isValidNumber(max)) {
        max = std::max(max, upper);
        min = std::min(min, lower);
    } else {
        max = upper;
        min = lower;
    }
}

void ValueRange::makeSymmetric()
{
    if (fixed)
        return;
    const double m = std::max(std::fabs(min), std::fabs(max));
    if (utils::isValidNumber(m)) {
        min = -m;
        max = m;
    } else {
        min = 0;
        max = 0;
    }
}

void ValueRange::setRangeType(int type)
{
    rangeType = type;
    if (type == Percent)
        setFixed(0, 100, true);
    else if (type == Unit)
        setFixed(0, 1, true);
}

// From -3 to 8, Symmetric gives -8 to 8 and FromZero 0 to 8; from -12 to 8, FromZeroAbs gives 0 to
// 12. Percent and Unit were already handled in setRangeType().
void ValueRange::applyRangeType()
{
    if (!utils::isValidNumber(max))
        return;
    switch (rangeType) {
    case Symmetric:
        makeSymmetric();
        break;
    case FromZero:
        setFixed(0, max, false);
        break;
    case FromZeroAbs:
        setFixed(0, std::max(max, std::fabs(min)), false);
        break;
    default:
        break;
    }
}

} // namespace index
} // namespace canvas
