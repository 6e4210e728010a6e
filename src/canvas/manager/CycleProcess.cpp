/*
 * Provides the folding functions and picks one by its code; each updates the accumulated value in
 * place, which the caller must have set beforehand.
 */
#include "canvas/manager/CycleProcess.h"

namespace canvas {
namespace manager {

namespace cycle {

void keepFirst(double *, const double *, int) { }

void takeLast(double *accumulated, const double *value, int)
{
    *accumulated = *value;
}

void max(double *accumulated, const double *value, int)
{
    // A NaN value fails the comparison and leaves the accumulated value alone.
    if (*value >= *accumulated)
        *accumulated = *value;
}

void min(double *accumulated, const double *value, int)
{
    if (*value <= *accumulated)
        *accumulated = *value;
}

void sum(double *accumulated, const double *value, int)
{
    *accumulated += *value;
}

// With mean 10 over 2 values, folding in 16 gives (2 * 10 + 16) / 3 = 12.
void runningMean(double *accumulated, const double *value, int count)
{
    *accumulated = (count * *accumulated + *value) / (count + 1);
}

} // namespace cycle

CycleProcess cycleProcessOf(int code)
{
    // The position in the table is the code, so the order must stay.
    static constexpr CycleProcess table[kCycleProcessCodes] = {
        cycle::keepFirst, cycle::takeLast, cycle::max, cycle::min, cycle::sum, cycle::runningMean,
    };
    if (code < 0 || code >= kCycleProcessCodes)
        return nullptr;
    return table[code];
}

} // namespace manager
} // namespace canvas
