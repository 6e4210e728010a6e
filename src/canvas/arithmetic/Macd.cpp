#include "canvas/arithmetic/Macd.h"

namespace canvas {
namespace arithmetic {

void Macd::setParams(const std::vector<double> &params, int first)
{
    m_short.setParams(params, first);
    m_long.setParams(params, first + 1);
    m_signal.setParams(params, first + 2);
}

void Macd::reset()
{
    resetKeys();
    m_short.reset();
    m_long.reset();
    m_signal.reset();
}

std::vector<double> Macd::results(int key, const std::vector<double> &inputs)
{
    // A period of 0 would divide by zero; such a definition gets bars of 1.
    const int period = m_period > 0 ? m_period : 1;
    const int barKey = key / period * period;
    // The lines stay within a few times the input, so an input that valid
    // lines cannot hold is refused here rather than inside a member.
    const bool valid = !inputs.empty() && isValidValue(inputs[0] * 8);
    if (enter(barKey, valid) == Bar::Missing)
        return std::vector<double>(5, kMissing);
    const double x = inputs[0];
    const double s = m_short.step(barKey, x);
    const double l = m_long.step(barKey, x);
    const double dif = s - l;
    const double dea = m_signal.step(barKey, dif);
    return {2 * (dif - dea), dif, dea, s, l};
}

int Macd::lineCount() const
{
    return 5;
}

void Macd::withdraw()
{
    m_short.withdrawNewest();
    m_long.withdrawNewest();
    m_signal.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
