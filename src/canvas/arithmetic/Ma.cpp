/*
 * Averages a sliding window of values: a new bar pushes its value, a further value for the same
 * bar replaces the newest.
 */
#include "canvas/arithmetic/Ma.h"

namespace canvas {
namespace arithmetic {

Ma::Ma()
{
    setN(0);
}

Ma::Ma(int n)
{
    setN(n);
}

void Ma::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 0))
        setN(countParam(params[static_cast<std::size_t>(first)], 0));
    // The window is emptied even when the list holds no period at this place.
    reset();
}

void Ma::reset()
{
    resetKeys();
    m_window.clear();
}

double Ma::step(int key, double x)
{
    const Bar bar = enter(key, isValidValue(x));
    if (bar == Bar::Missing)
        return kMissing;
    if (bar == Bar::New)
        m_window.push(x);
    else
        m_window.replaceNewest(x);
    // Dividing by the number held rather than N gives 3 for 2 and 4 while a window of 10 fills.
    return m_window.sum() / m_window.size();
}

void Ma::setN(int n)
{
    m_window.setCapacity(n < 1 ? 0 : n);
}

void Ma::withdraw()
{
    m_window.popNewest();
}

} // namespace arithmetic
} // namespace canvas
