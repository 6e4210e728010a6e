/*
 * Measures which share of the recent price movement went up. Each bar puts its rise into m_up and
 * its absolute move into m_moves, and both windows are pushed, replaced and popped together. Two
 * remembered closes let a bar be updated or taken back.
 */
#include "canvas/arithmetic/Rsi.h"

#include <algorithm>
#include <cmath>

namespace canvas {
namespace arithmetic {

Rsi::Rsi()
{
    m_up.setCapacity(0);
    m_moves.setCapacity(0);
}

void Rsi::setParams(const std::vector<double> &params, int first)
{
    if (!hasParam(params, first, 0))
        return;
    const int n = windowParam(params[static_cast<std::size_t>(first)]);
    m_up.setCapacity(n);
    m_moves.setCapacity(n);
}

void Rsi::reset()
{
    resetKeys();
    m_up.clear();
    m_moves.clear();
    m_lastClose = 0;
    m_prevClose = 0;
}

double Rsi::step(int key, double x)
{
    // Moves between closes of half the valid bound stay valid.
    const Bar bar = enter(key, isValidValue(2 * x));
    if (bar == Bar::Missing)
        return kMissing;
    double move = 0;
    if (bar == Bar::New) {
        if (barCount() > 1)
            move = x - m_lastClose;
        // The close before this bar is kept because an update must measure from it, not from the
        // bar's own earlier value. After 10 and 12, a bar at 11 moves -1; updated to 13 it moves
        // 1.
        m_prevClose = m_lastClose;
    } else if (barCount() > 1) {
        move = x - m_prevClose;
    }
    m_lastClose = x;
    if (bar == Bar::New) {
        m_up.push(std::max(move, 0.0));
        m_moves.push(std::fabs(move));
    } else {
        m_up.replaceNewest(std::max(move, 0.0));
        m_moves.replaceNewest(std::fabs(move));
    }
    const double up = m_up.sum();
    double moves = m_moves.sum();
    if (moves == 0)
        moves = 1;
    return up / moves * 100;
}

void Rsi::withdraw()
{
    m_up.popNewest();
    m_moves.popNewest();
    // The next new bar then measures its move from the bar before the withdrawn one.
    m_lastClose = m_prevClose;
}

} // namespace arithmetic
} // namespace canvas
