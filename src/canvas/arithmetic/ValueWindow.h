#pragma once

#include <deque>

namespace canvas {
namespace arithmetic {

// The last N values of a series, newest last, with their sum. The sum is
// added to and subtracted from as values come and go, and summed again
// from the window once as many changes as the window holds have passed
// since it was last summed, so rounding never builds up over a long series
// (at constant cost per change, on average). The newest push can be taken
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

    bool empty() const { return m_values.empty(); }
    int size() const { return static_cast<int>(m_values.size()); }
    double sum() const { return m_nonZero == 0 ? 0 : m_sum; }
    double newest() const { return m_values.back(); }
    double oldest() const { return m_values.front(); }
    // Whether the last push dropped a value, and which.
    bool dropped() const { return m_hasDropped; }
    double droppedValue() const { return m_dropped; }
    const std::deque<double> &values() const { return m_values; }
    // Values other than 0 held: a sum of zeros is exactly 0, whatever its
    // running rounding says.
    int nonZeroCount() const { return m_nonZero; }

private:
    void changed();

    std::deque<double> m_values;
    int m_capacity = 0;
    double m_sum = 0;
    double m_dropped = 0;
    bool m_hasDropped = false;
    int m_changes = 0;
    int m_nonZero = 0;
};

} // namespace arithmetic
} // namespace canvas
