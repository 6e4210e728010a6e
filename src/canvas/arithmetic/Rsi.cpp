#include "canvas/arithmetic/Rsi.h"

#include <algorithm>
#include <cmath>

namespace canvas {
namespace arithmetic {

void Rsi::setParams(const std::vector<double> &params, int first)
{
    m_up.setParams(params, first);
    m_moves.setParams(params, first);
}

void Rsi::reset()
{
    resetKeys();
    m_up.reset();
    m_moves.reset();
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
        m_prevClose = m_lastClose;
    } else if (barCount() > 1) {
        move = x - m_prevClose;
    }
    m_lastClose = x;
    const double up = m_up.step(key, std::max(move, 0.0));
    double moves = m_moves.step(key, std::fabs(move));
    if (moves == 0)
        moves = 1;
    return up / moves * 100;
}

void Rsi::withdraw()
{
    m_up.withdrawNewest();
    m_moves.withdrawNewest();
    m_lastClose = m_prevClose;
}

} // namespace arithmetic
} // namespace canvas
