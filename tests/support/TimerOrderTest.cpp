// The wait for the timers due within a span, against the coarse timers Qt
// starts by default.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QTimer>

#include "support/TimerOrder.h"

namespace {

// Qt puts each coarse timer on a boundary near its due time, often a little
// after it: among a hundred intervals started at once, the one put latest
// must have fired once the wait for its interval has run.
TEST(TimerOrderTest, ACoarseTimerOfTheSpanStartedBeforeHasFiredWhenTheWaitEnds)
{
    constexpr int kFirstMs = 1000;
    constexpr int kIntervals = 100;
    std::vector<std::unique_ptr<QTimer>> timers;
    for (int i = 0; i < kIntervals; ++i) {
        timers.push_back(std::make_unique<QTimer>());
        timers.back()->setSingleShot(true);
        timers.back()->setTimerType(Qt::CoarseTimer);
        timers.back()->start(kFirstMs + i);
    }
    QTimer *latest = nullptr;
    int latestBy = 0;
    for (const auto &timer : timers) {
        const int late = timer->remainingTime() - timer->interval();
        if (late > latestBy) {
            latest = timer.get();
            latestBy = late;
        }
    }
    ASSERT_NE(latest, nullptr) << "Qt put none of the coarse timers after its due time";
    bool fired = false;
    QObject::connect(latest, &QTimer::timeout, [&fired] { fired = true; });
    const int span = latest->interval();
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [latest](const auto &t) { return t.get() != latest; }),
        timers.end());

    ASSERT_TRUE(kxtest::runTimersDueWithin(span));
    EXPECT_TRUE(fired) << "a coarse timer of " << span << " ms put " << latestBy << " ms late had not fired";
}

} // namespace
