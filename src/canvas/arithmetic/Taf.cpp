/*
 * Relates a value to its 250-bar exponential sum.
 */
#include "canvas/arithmetic/Taf.h"

namespace canvas {
namespace arithmetic {

Taf::Taf()
    : m_sum(250)
{
}

void Taf::reset()
{
    resetKeys();
    m_sum.reset();
}

double Taf::step(int key, double x)
{
    // The factor of 1000 refuses large inputs here, leaving room for the sum to grow.
    if (enter(key, isValidValue(x * 1000)) == Bar::Missing)
        return kMissing;
    const double e = m_sum.step(key, x);
    // A value of 2 with a sum of 8 gives 0.25.
    return e > x && e > 0 ? x / e : 1;
}

void Taf::withdraw()
{
    m_sum.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
