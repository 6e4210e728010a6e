#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace canvas {

// A repeating timer that also tells how long ago it was restarted: the
// canvas host's hold and hover timers.
class ElapsedTimer
{
public:
    ElapsedTimer();

    // Stops the timer, starts it with the interval and restarts the clock.
    void restart(int intervalMs);
    // Stops the timer and restarts the clock.
    void stop();
    qint64 elapsed() const { return m_clock.elapsed(); }
    bool isActive() const { return m_timer.isActive(); }
    QTimer &timer() { return m_timer; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace canvas
