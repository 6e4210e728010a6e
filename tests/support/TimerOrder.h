#pragma once

#include <QTimer>

#include "support/SignalWaiter.h"

namespace kxtest {

// How late Qt may fire a timer of its default, coarse kind after it is due:
// one of an interval from 20 ms up to 20 s is put on a nearby boundary up to
// a twentieth of its interval late (a few milliseconds under 100 ms), a
// longer one on a whole second, up to a second late.
inline int coarseTimerSlackMs(int ms)
{
    if (ms >= 20000)
        return 1000;
    return ms > 20 ? ms / 20 + 5 : 0;
}

// Runs the event loop until a timer of the given span, started now, has
// fired. The loop fires due timers in the order they are due, so every timer
// of this thread started before and due no later has fired before it, and
// every event posted before has been delivered, however late the loop runs;
// a wait of that long by the clock would not know (a loaded machine may end
// it before the loop has looked at its timers). Where a fault would show as
// such a timer's or event's work, that work is done by then. The program's
// timers are mostly coarse, so the span is stretched by their slack: one of
// the span started before has fired too.
inline bool runTimersDueWithin(int ms)
{
    bool fired = false;
    QTimer after;
    after.setSingleShot(true);
    after.setTimerType(Qt::PreciseTimer);
    QObject::connect(&after, &QTimer::timeout, [&fired] { fired = true; });
    after.start(ms + coarseTimerSlackMs(ms));
    return waitUntil([&fired] { return fired; });
}

} // namespace kxtest
