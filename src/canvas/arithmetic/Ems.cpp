/*
 * Sets Em_Base up as a decaying sum with input weight 1.
 */
#include "canvas/arithmetic/Ems.h"

namespace canvas {
namespace arithmetic {

Ems::Ems()
{
    setN(0);
}

Ems::Ems(double n)
{
    setN(n);
}

void Ems::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 0))
        setN(params[static_cast<std::size_t>(first)]);
    reset();
}

void Ems::setN(double n)
{
    n = exponentialN(n);
    // N = 3 gives 0.5, so inputs 4 and 4 yield 4, then 6.
    setWeights(1 - 2 / (n + 1), 1);
}

} // namespace arithmetic
} // namespace canvas
