/*
 * Feeds each value to a short and a long exponential sum and returns their ratio. Both sums must
 * see the same bars, so they are stepped and withdrawn together.
 */
#include "canvas/arithmetic/Cyf.h"

namespace canvas {
namespace arithmetic {

Cyf::Cyf()
    : m_long(250)
    , m_short(1)
{
}

void Cyf::setParams(const std::vector<double> &params, int first)
{
    m_short.setN(hasParam(params, first, 0) ? params[static_cast<std::size_t>(first)] : 1);
    m_short.reset();
}

void Cyf::reset()
{
    resetKeys();
    m_long.reset();
    m_short.reset();
}

double Cyf::step(int key, double x)
{
    // Exponential sums grow to a few hundred times their input.
    if (enter(key, isValidValue(x * 1000)) == Bar::Missing)
        return kMissing;
    const double b = m_short.step(key, x);
    const double a = m_long.step(key, x);
    // On the first bar both sums equal x, so the result is 1.
    return a > b && a > 0 ? b / a : 1;
}

void Cyf::withdraw()
{
    m_long.withdrawNewest();
    m_short.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
