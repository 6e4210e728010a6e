/*
 * Turns N into the two weights of Em_Base.
 */
#include "canvas/arithmetic/Ema.h"

namespace canvas {
namespace arithmetic {

Ema::Ema()
{
    setN(0);
}

void Ema::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 0))
        setN(params[static_cast<std::size_t>(first)]);
    reset();
}

void Ema::setN(double n)
{
    n = exponentialN(n);
    // N = 3 gives 0.5 and 0.5; the weights add up to 1.
    setWeights((n - 1) / (n + 1), 2 / (n + 1));
}

} // namespace arithmetic
} // namespace canvas
