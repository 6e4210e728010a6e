/*
 * Runs the weighted recurrence whose weights the derived classes set, with one earlier value kept
 * for undoing a bar.
 */
#include "canvas/arithmetic/Em_Base.h"

#include <climits>

namespace canvas {
namespace arithmetic {

void Em_Base::reset()
{
    resetKeys();
    m_prev = 0;
    m_cur = 0;
}

double Em_Base::step(int key, double x)
{
    const Bar bar = enter(key, isValidValue(x));
    if (bar == Bar::Missing)
        return kMissing;
    // Only a new bar moves m_prev on; a replaced one is computed again from the same start.
    if (bar == Bar::New)
        m_prev = m_cur;
    m_cur = barCount() > 1 ? m_a * m_prev + m_b * x : x;
    return m_cur;
}

void Em_Base::setWeights(double a, double b)
{
    m_a = a;
    m_b = b;
}

void Em_Base::withdraw()
{
    m_cur = m_prev;
}

double exponentialN(double n)
{
    // -1 would divide by zero in (N - 1)/(N + 1).
    return n == 0 || n == -1 ? static_cast<double>(INT_MAX) : n;
}

} // namespace arithmetic
} // namespace canvas
