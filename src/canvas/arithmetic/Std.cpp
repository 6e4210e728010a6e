#include "canvas/arithmetic/Std.h"

#include <cmath>

namespace canvas {
namespace arithmetic {

void Std::setParams(const std::vector<double> &params, int first)
{
    m_mean.setParams(params, first);
    m_meanOfSquares.setParams(params, first);
}

void Std::reset()
{
    resetKeys();
    m_mean.reset();
    m_meanOfSquares.reset();
}

double Std::step(int key, double x)
{
    if (enter(key, accepts(x)) == Bar::Missing)
        return kMissing;
    const double mean = m_mean.step(key, x);
    const double meanOfSquares = m_meanOfSquares.step(key, x * x);
    const double variance = meanOfSquares - mean * mean;
    return variance > 0 ? std::sqrt(variance) : 0;
}

void Std::setN(int n)
{
    m_mean.setN(n);
    m_meanOfSquares.setN(n);
}

bool Std::accepts(double x)
{
    return isValidValue(x) && isValidValue(x * x);
}

void Std::withdraw()
{
    m_mean.withdrawNewest();
    m_meanOfSquares.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
