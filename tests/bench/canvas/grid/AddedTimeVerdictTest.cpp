// The push benchmark's verdict: a ratio of the grid's added time to the
// plain structure's meets the goal only when both were measured above zero.
#include "canvas/grid/AddedTimeVerdict.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(AddedTimeVerdictTest, OnlyTimesAboveZeroMeasureAndMeetTheGoal)
{
    const double goal = 1.2;
    struct Case
    {
        const char *name;
        double added;
        double floor;
        bool measured;
        double ratio;
        bool met;
    };
    // Nanoseconds per push.
    const Case cases[] = {
        {"below the goal", 110, 100, true, 1.1, true},
        {"at the goal", 60, 50, true, 1.2, true},
        {"above the goal", 130, 100, true, 1.3, false},
        {"floor of zero", 50, 0, false, 0, false},
        {"floor below zero", 50, -20, false, 0, false},
        {"added time of zero", 0, 100, false, 0, false},
        {"added time below zero", -30, 100, false, 0, false},
        {"both below zero", -30, -20, false, 0, false},
        {"floor not a number", 50, NAN, false, 0, false},
        {"added time not a number", NAN, 100, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const kxbench::AddedTimeVerdict verdict = kxbench::addedTimeVerdict(c.added, c.floor, goal);
        EXPECT_EQ(verdict.measured, c.measured);
        EXPECT_DOUBLE_EQ(verdict.ratio, c.ratio);
        EXPECT_EQ(verdict.goalMet, c.met);
    }
}

} // namespace
