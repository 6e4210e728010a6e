/*
 * Wraps a Cyc and returns its cost together with the close's relative distance from it.
 */
#include "canvas/arithmetic/Cys.h"

namespace canvas {
namespace arithmetic {

void Cys::setParams(const std::vector<double> &params, int first)
{
    m_cost.setParams(params, first);
}

void Cys::reset()
{
    resetKeys();
    m_cost.reset();
}

std::vector<double> Cys::results(int key, const std::vector<double> &inputs)
{
    const double cost = m_cost.calc(key, inputs, inputs, 0);
    // m_cost does the key bookkeeping, so its key is copied for lastKey() to answer with.
    m_lastKey = m_cost.lastKey();
    return costBiasLines(cost, inputs);
}

int Cys::lineCount() const
{
    return 2;
}

void Cys::withdraw()
{
    m_cost.withdrawNewest();
}

std::vector<double> costBiasLines(double cost, const std::vector<double> &inputs)
{
    if (!isValidValue(cost))
        return {kMissing, kMissing};
    // Close 11 at cost 10 gives 0.1. A valid cost from Cyc means five inputs were present.
    double bias = cost > 0 ? inputs[4] / cost - 1 : 0;
    if (!isValidValue(bias))
        bias = kMissing;
    return {bias, cost};
}

} // namespace arithmetic
} // namespace canvas
