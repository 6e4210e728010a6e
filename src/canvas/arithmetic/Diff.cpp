/*
 * Returns each value's change from the bar before.
 */
#include "canvas/arithmetic/Diff.h"

namespace canvas {
namespace arithmetic {

void Diff::reset()
{
    resetKeys();
    m_prev = 0;
    m_latest = 0;
}

double Diff::step(int key, double x)
{
    const Bar bar = enter(key, isValidValue(x));
    if (bar == Bar::Missing)
        return kMissing;
    // A replaced bar keeps m_prev: after 5, 8 gives 3, and 9 in its place gives 4.
    if (bar == Bar::New)
        m_prev = m_latest;
    m_latest = x;
    return x - m_prev;
}

void Diff::withdraw()
{
    m_latest = m_prev;
}

} // namespace arithmetic
} // namespace canvas
