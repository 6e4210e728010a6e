/*
 * Turns a period and a weight into the two factors of the inherited smoothing.
 */
#include "canvas/arithmetic/Sma.h"

namespace canvas {
namespace arithmetic {

Sma::Sma()
{
    setNM(0, 0);
}

void Sma::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 1))
        setNM(params[static_cast<std::size_t>(first)], params[static_cast<std::size_t>(first) + 1]);
}

void Sma::setNM(double n, double m)
{
    // Both tests together imply n > 0, so the divisions are defined.
    if (m <= n && m > 0)
        setWeights((n - m) / n, m / n);
    else
        setWeights(0, 1);
}

} // namespace arithmetic
} // namespace canvas
