#include "canvas/arithmetic/ValueWindow.h"

namespace canvas {
namespace arithmetic {

void ValueWindow::setCapacity(int capacity)
{
    m_capacity = capacity;
}

void ValueWindow::clear()
{
    m_values.clear();
    m_sum = 0;
    m_hasDropped = false;
    m_changes = 0;
    m_nonZero = 0;
}

void ValueWindow::push(double x)
{
    m_values.push_back(x);
    m_sum += x;
    m_nonZero += x != 0;
    m_hasDropped = false;
    if (m_capacity >= 1 && static_cast<int>(m_values.size()) > m_capacity) {
        m_dropped = m_values.front();
        m_hasDropped = true;
        m_values.pop_front();
        m_sum -= m_dropped;
        m_nonZero -= m_dropped != 0;
        changed();
    }
}

double ValueWindow::replaceNewest(double x)
{
    const double old = m_values.back();
    m_values.back() = x;
    m_sum += x - old;
    m_nonZero += (x != 0) - (old != 0);
    changed();
    return old;
}

void ValueWindow::popNewest()
{
    m_sum -= m_values.back();
    m_nonZero -= m_values.back() != 0;
    m_values.pop_back();
    if (m_hasDropped) {
        m_values.push_front(m_dropped);
        m_sum += m_dropped;
        m_nonZero += m_dropped != 0;
        m_hasDropped = false;
    }
    changed();
}

void ValueWindow::changed()
{
    if (++m_changes < static_cast<int>(m_values.size()))
        return;
    m_changes = 0;
    double sum = 0;
    for (double v : m_values)
        sum += v;
    m_sum = m_nonZero == 0 ? 0 : sum;
}

} // namespace arithmetic
} // namespace canvas
