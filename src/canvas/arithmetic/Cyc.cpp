/*
 * Keeps a running cost that each bar pulls towards its typical price. calc checks the inputs, gets
 * the bar's share from m_weights and lets advance move the cost; m_prev holds the cost before the
 * newest bar, so that bar can be replaced or withdrawn.
 */
#include "canvas/arithmetic/Cyc.h"

namespace canvas {
namespace arithmetic {

void Cyc::setParams(const std::vector<double> &params, int first)
{
    m_weights.setParams(params, first);
}

void Cyc::reset()
{
    resetKeys();
    m_weights.reset();
    m_prev = 0;
    m_cur = 0;
}

double Cyc::calc(int key, const std::vector<double> &inputs, const std::vector<double> &, int)
{
    // The factor 1000 leaves room for the growth of the exponential sum.
    const bool valid = pricesValid(inputs, 5) && isValidValue(inputs[0] * 1000);
    const Bar bar = enter(key, valid);
    if (bar == Bar::Missing)
        return kMissing;
    const double p = typicalPrice(inputs);
    const double e = m_weights.step(key, inputs[0]);
    // Weight 100 in a sum of 400 gives 0.25; on the first bar the sum equals the weight, giving 1.
    const double r = e > inputs[0] && e > 0 ? inputs[0] / e : 1;
    return advance(bar, p, r);
}

void Cyc::withdraw()
{
    m_cur = m_prev;
    m_weights.withdrawNewest();
}

double Cyc::typicalPrice(const std::vector<double> &inputs)
{
    return (inputs[2] + inputs[3] + inputs[1] + inputs[4]) / 4;
}

double Cyc::advance(Bar bar, double p, double share)
{
    // The first bar starts the cost at its own price, also when it is
    // replaced: there is no earlier cost to move from.
    if (barCount() == 1)
        m_prev = m_cur = p;
    // From cost 10, p 12 at share 0.25 gives 10.5; replacing that bar with p 14 starts from 10
    // again and gives 11.
    const double base = bar == Bar::New ? m_cur : m_prev;
    const double y = (1 - share) * base + share * p;
    if (bar == Bar::New)
        m_prev = m_cur;
    m_cur = y;
    return y;
}

bool Cyc::pricesValid(const std::vector<double> &inputs, std::size_t count)
{
    if (inputs.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!isValidValue(inputs[i]))
            return false;
    return true;
}

} // namespace arithmetic
} // namespace canvas
