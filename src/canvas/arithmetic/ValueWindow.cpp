/*
 * Manages the ring behind a window of recent values and its running sum. m_head marks the oldest
 * slot, and indexes wrap from there. Each change of contents must keep m_size, m_sum and m_nonZero
 * in step.
 */
#include "canvas/arithmetic/ValueWindow.h"

#include <algorithm>

namespace canvas {
namespace arithmetic {

void ValueWindow::setCapacity(int capacity)
{
    // The newest values that fit stay.
    std::vector<double> held;
    // The values are copied out in window order before the ring they sit in is replaced.
    for (std::size_t i = 0; i < m_size; ++i)
        held.push_back(at(i));
    m_capacity = capacity < 1 ? 0 : capacity;
    clear();
    m_slots.assign(
        m_capacity > 0 ? static_cast<std::size_t>(m_capacity) : std::max<std::size_t>(16, held.size()), 0.0);
    const std::size_t keep = m_capacity > 0 ? std::min(held.size(), m_slots.size()) : held.size();
    for (std::size_t i = held.size() - keep; i < held.size(); ++i)
        push(held[i]);
    m_hasDropped = false;
}

void ValueWindow::clear()
{
    m_head = 0;
    m_size = 0;
    m_sum = 0;
    m_hasDropped = false;
    m_changes = 0;
    m_nonZero = 0;
}

void ValueWindow::popNewest()
{
    // The window must hold a value, or the index wraps below zero.
    const double newest = slot(m_size - 1);
    m_sum -= newest;
    m_nonZero -= newest != 0;
    --m_size;
    // With 3 slots holding 1, 2, 3, a push of 4 overwrites the 1 and moves the head to slot 1.
    // Popping moves it back to slot 0 and restores the 1. One such step can be undone, so the flag
    // is cleared.
    if (m_hasDropped) {
        m_head = m_head > 0 ? m_head - 1 : m_slots.size() - 1;
        m_slots[m_head] = m_dropped;
        ++m_size;
        m_sum += m_dropped;
        m_nonZero += m_dropped != 0;
        m_hasDropped = false;
    }
    changed();
}

void ValueWindow::grow()
{
    std::vector<double> slots(std::max<std::size_t>(16, m_slots.size() * 2), 0.0);
    // Copying in window order unrolls the ring, so the head can restart at slot 0.
    for (std::size_t i = 0; i < m_size; ++i)
        slots[i] = at(i);
    m_slots.swap(slots);
    m_head = 0;
}

void ValueWindow::resum()
{
    m_changes = 0;
    // The ring holds the window in at most two runs of slots.
    const std::size_t firstRun = std::min(m_size, m_slots.size() - m_head);
    double sum = 0;
    for (std::size_t i = 0; i < firstRun; ++i)
        sum += m_slots[m_head + i];
    for (std::size_t i = 0; i < m_size - firstRun; ++i)
        sum += m_slots[i];
    m_sum = sum;
}

} // namespace arithmetic
} // namespace canvas
