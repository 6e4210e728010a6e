/*
 * Computes a windowed standard deviation from two running sums, one of the values and one of their
 * squares. Both windows change together in step and withdraw, since a mismatch would pair means of
 * different bars.
 */
#include "canvas/arithmetic/Std.h"

#include <cmath>

namespace canvas {
namespace arithmetic {

Std::Std()
{
    setN(0);
}

void Std::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 0))
        setN(countParam(params[static_cast<std::size_t>(first)], 0));
    reset();
}

void Std::reset()
{
    resetKeys();
    m_values.clear();
    m_squares.clear();
}

double Std::step(int key, double x)
{
    // The square is tested too, because a valid x can have a square beyond the valid range.
    const Bar bar = enter(key, accepts(x));
    if (bar == Bar::Missing)
        return kMissing;
    if (bar == Bar::New) {
        m_values.push(x);
        m_squares.push(x * x);
    } else {
        m_values.replaceNewest(x);
        m_squares.replaceNewest(x * x);
    }
    const double n = m_values.size();
    const double mean = m_values.sum() / n;
    m_lastMean = mean;
    const double meanOfSquares = m_squares.sum() / n;
    // The values 2 and 4 have mean 3 and mean square 10, so the variance is 1. Rounding can leave
    // a slightly negative rest for equal values, which gives 0 below.
    const double variance = meanOfSquares - mean * mean;
    return variance > 0 ? std::sqrt(variance) : 0;
}

void Std::setN(int n)
{
    m_values.setCapacity(n);
    m_squares.setCapacity(n);
}

bool Std::accepts(double x)
{
    return isValidValue(x) && isValidValue(x * x);
}

void Std::withdraw()
{
    m_values.popNewest();
    m_squares.popNewest();
}

} // namespace arithmetic
} // namespace canvas
