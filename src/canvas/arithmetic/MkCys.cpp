/*
 * Delegates the average cost to m_cost and derives the bias lines from it. Bars are tracked by
 * m_cost, not entered here.
 */
#include "canvas/arithmetic/MkCys.h"

#include "canvas/arithmetic/Cys.h"

namespace canvas {
namespace arithmetic {

void MkCys::setParams(const std::vector<double> &params, int first)
{
    m_cost.setParams(params, first);
}

void MkCys::reset()
{
    resetKeys();
    m_cost.reset();
}

std::vector<double> MkCys::results(int key, const std::vector<double> &inputs)
{
    const double cost = m_cost.calc(key, inputs, inputs, 0);
    // The key is copied from m_cost so that both objects agree on the last bar.
    m_lastKey = m_cost.lastKey();
    return costBiasLines(cost, inputs);
}

int MkCys::lineCount() const
{
    return 2;
}

void MkCys::withdraw()
{
    m_cost.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
