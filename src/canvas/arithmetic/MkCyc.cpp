/*
 * Turns each bar's turnover into a weight and moves the average cost by that weight's share of the
 * exponential weight sum. The bar is entered here once, and m_weights follows with the same key.
 */
#include "canvas/arithmetic/MkCyc.h"

#include <cmath>

namespace canvas {
namespace arithmetic {

void MkCyc::setParams(const std::vector<double> &params, int first)
{
    m_weights.setParams(params, first);
}

void MkCyc::reset()
{
    Cyc::reset();
    m_weights.reset();
}

double MkCyc::calc(int key, const std::vector<double> &inputs, const std::vector<double> &, int)
{
    static const double k = -std::log(0.42);
    const Bar bar = enter(key, pricesValid(inputs, 6));
    if (bar == Bar::Missing)
        return kMissing;
    const double p = typicalPrice(inputs);
    const double r = inputs[5] > inputs[0] && inputs[5] > 0 ? inputs[0] / inputs[5] : 1;
    // exp(-k * r) equals 0.42^r, so r = 1 gives w = 0.58.
    double w = 1 - std::exp(-k * r);
    double s = m_weights.step(key, w);
    // Without turnover the quotient would be 0 / 0; the share becomes 1 instead.
    if (s == 0)
        w = s = 1;
    return advance(bar, p, w / s);
}

void MkCyc::withdraw()
{
    Cyc::withdraw();
    m_weights.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
