#include "canvas/ElapsedTimer.h"

namespace canvas {

ElapsedTimer::ElapsedTimer()
{
    // Ticks that come early would be passed over as too soon.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_clock.start();
}

void ElapsedTimer::restart(int intervalMs)
{
    m_timer.stop();
    m_timer.start(intervalMs);
    m_clock.restart();
}

void ElapsedTimer::stop()
{
    m_timer.stop();
    m_clock.restart();
}

} // namespace canvas
