#include "canvas/arithmetic/PeriodDiff.h"

namespace canvas {
namespace arithmetic {

PeriodDiff::PeriodDiff()
{
    m_window.setCapacity(1);
}

void PeriodDiff::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 0))
        m_window.setCapacity(countParam(params[static_cast<std::size_t>(first)], 1));
}

void PeriodDiff::reset()
{
    resetKeys();
    m_window.clear();
}

double PeriodDiff::step(int key, double x)
{
    const Bar bar = enter(key, isValidValue(x));
    if (bar == Bar::Missing)
        return kMissing;
    if (bar == Bar::New)
        m_window.push(x);
    else
        m_window.replaceNewest(x);
    // Before N values the oldest is the 0 put in front of the first bar.
    return m_window.size() < m_window.capacity() ? x : x - m_window.oldest();
}

void PeriodDiff::withdraw()
{
    m_window.popNewest();
}

} // namespace arithmetic
} // namespace canvas
