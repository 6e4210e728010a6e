/*
 * Keeps a windowed sum and, for derived classes that call stepExtreme, the window's highest or
 * lowest value. Both paths push for a new bar and replace for an update. The extreme is cached and
 * found again by rescan when the value that held it may be gone.
 */
#include "canvas/arithmetic/Sum.h"

#include <cmath>

namespace canvas {
namespace arithmetic {

namespace {

bool beyond(double x, double extreme, bool highest)
{
    return highest ? x > extreme : x < extreme;
}

} // namespace

Sum::Sum()
{
    setN(0);
}

Sum::Sum(int n)
{
    setN(n);
}

void Sum::setParams(const std::vector<double> &params, int first)
{
    if (!hasParam(params, first, 0))
        return;
    // The values held are not reset here; those that fit the new window stay.
    setN(windowParam(params[static_cast<std::size_t>(first)]));
}

void Sum::reset()
{
    resetKeys();
    m_window.clear();
    m_extreme = 0;
}

double Sum::step(int key, double x)
{
    const Bar bar = enter(key, isValidValue(x));
    if (bar == Bar::Missing)
        return kMissing;
    if (bar == Bar::New)
        m_window.push(x);
    else
        m_window.replaceNewest(x);
    return m_window.sum();
}

void Sum::setN(int n)
{
    m_window.setCapacity(n < 1 ? 0 : n);
}

void Sum::withdraw()
{
    m_window.popNewest();
    // Popping can remove the extreme or bring back a dropped value that was the extreme.
    if (m_tracksExtreme)
        rescan(m_highest);
}

double Sum::stepExtreme(int key, double x, bool highest)
{
    m_tracksExtreme = true;
    m_highest = highest;
    const Bar bar = enter(key, isValidValue(x));
    if (bar == Bar::Missing)
        return kMissing;
    if (bar == Bar::New) {
        m_window.push(x);
        // With the highest of 3 tracked, 5, 3, 4 followed by 2 drops the 5, and the scan finds 4.
        // The first value needs a scan too, since m_extreme does not come from the window yet.
        if (m_window.size() == 1 || (m_window.dropped() && m_window.droppedValue() == m_extreme))
            rescan(highest);
        else if (beyond(x, m_extreme, highest))
            m_extreme = x;
    } else {
        const double old = m_window.replaceNewest(x);
        if (m_window.size() == 1)
            rescan(highest);
        else if (beyond(x, m_extreme, highest))
            m_extreme = x;
        else if (old == m_extreme && x != old)
            rescan(highest);
    }
    return m_extreme;
}

void Sum::rescan(bool highest)
{
    if (m_window.empty()) {
        m_extreme = 0;
        return;
    }
    double extreme = m_window.oldest();
    for (int i = 1; i < m_window.size(); ++i) {
        const double v = m_window.at(static_cast<std::size_t>(i));
        if (beyond(v, extreme, highest))
            extreme = v;
    }
    m_extreme = extreme;
}

} // namespace arithmetic
} // namespace canvas
