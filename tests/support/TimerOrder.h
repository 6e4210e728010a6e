#pragma once

#include <QTimer>

#include "support/SignalWaiter.h"

namespace kxtest {

// Runs the event loop until a timer of the given span, started now, has
// fired. The loop fires due timers in the order they are due, so every timer
// of this thread started before and due no later has fired before it, and
// every event posted before has been delivered, however late the loop runs;
// a wait of that long by the clock would not know (a loaded machine may end
// it before the loop has looked at its timers). Where a fault would show as
// such a timer's or event's work, that work is done by then.
inline bool runTimersDueWithin(int ms)
{
    bool fired = false;
    QTimer after;
    after.setSingleShot(true);
    after.setTimerType(Qt::PreciseTimer);
    QObject::connect(&after, &QTimer::timeout, [&fired] { fired = true; });
    after.start(ms);
    return waitUntil([&fired] { return fired; });
}

} // namespace kxtest
