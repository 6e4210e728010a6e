#pragma once

#include <vector>

namespace canvas {
namespace arithmetic {

// The last N values of a series, newest last, with their sum, in a ring of
// N slots (a growing one when the window keeps every value). The sum is
// added to and subtracted from as values come and go, and summed again from
// the window once as many changes as the window holds have passed since it
// was last summed, so rounding never builds up over a long series (at
// constant cost per change, on average). The newest push can be taken
// back, the value it pushed out returning.
class ValueWindow
{
public:
    // capacity below 1: the window keeps every value.
    void setCapacity(int capacity);
    int capacity() const { return m_capacity; }

    void clear();
    // Appends; drops the oldest beyond the capacity.
    void push(double x);
    // Overwrites the newest value; returns the old one.
    double replaceNewest(double x);
    // Removes the newest value and brings back what its push dropped.
    void popNewest();

    bool empty() const { return m_size == 0; }
    int size() const { return static_cast<int>(m_size); }
    // A sum of zeros is exactly 0, whatever its running rounding says.
    double sum() const { return m_nonZero == 0 ? 0 : m_sum; }
    double newest() const { return at(m_size - 1); }
    double oldest() const { return at(0); }
    // The i-th value held, the oldest first.
    double at(std::size_t i) const
    {
        const std::size_t slot = m_head + i;
        return m_slots[slot < m_slots.size() ? slot : slot - m_slots.size()];
    }
    // Whether the last push dropped a value, and which.
    bool dropped() const { return m_hasDropped; }
    double droppedValue() const { return m_dropped; }
    int nonZeroCount() const { return m_nonZero; }

private:
    double &slot(std::size_t i)
    {
        const std::size_t s = m_head + i;
        return m_slots[s < m_slots.size() ? s : s - m_slots.size()];
    }
    void grow();
    void changed()
    {
        if (++m_changes >= static_cast<int>(m_size))
            resum();
    }
    void resum();

    std::vector<double> m_slots;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    int m_capacity = 0;
    double m_sum = 0;
    double m_dropped = 0;
    bool m_hasDropped = false;
    int m_changes = 0;
    int m_nonZero = 0;
};

inline void ValueWindow::push(double x)
{
    if (m_capacity > 0 && m_size == static_cast<std::size_t>(m_capacity)) {
        // A full ring: the new value takes the slot of the oldest.
        const double old = m_slots[m_head];
        m_slots[m_head] = x;
        m_head = m_head + 1 < m_slots.size() ? m_head + 1 : 0;
        m_dropped = old;
        m_hasDropped = true;
        m_sum += x - old;
        m_nonZero += (x != 0) - (old != 0);
        changed();
        return;
    }
    m_hasDropped = false;
    if (m_size == m_slots.size())
        grow();
    slot(m_size) = x;
    ++m_size;
    m_sum += x;
    m_nonZero += x != 0;
}

inline double ValueWindow::replaceNewest(double x)
{
    double &newest = slot(m_size - 1);
    const double old = newest;
    newest = x;
    m_sum += x - old;
    m_nonZero += (x != 0) - (old != 0);
    changed();
    return old;
}

} // namespace arithmetic
} // namespace canvas
