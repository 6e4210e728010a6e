// A benchmark's ratio meets its goal only when it measured something.
#include "support/GoalVerdict.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using kxbench::Goal;

TEST(GoalVerdictTest, ARatioThatMeasuredNothingMeetsNoGoal)
{
    struct Case
    {
        const char *name;
        double ratio;
        Goal direction;
        bool met;
    };
    // An infinite ratio is above any lower bound, so the at-least rows include one to show that
    // infinity is refused too.
    const double inf = std::numeric_limits<double>::infinity();
    // Goals of at most 1.2 and at least 2.
    const Case cases[] = {
        {"at most: below", 1.1, Goal::AtMost, true},
        {"at most: at", 1.2, Goal::AtMost, true},
        {"at most: above", 1.3, Goal::AtMost, false},
        {"at most: zero", 0, Goal::AtMost, false},
        {"at most: below zero", -0.5, Goal::AtMost, false},
        {"at most: not a number", NAN, Goal::AtMost, false},
        {"at least: above", 2.5, Goal::AtLeast, true},
        {"at least: at", 2, Goal::AtLeast, true},
        {"at least: below", 1.5, Goal::AtLeast, false},
        {"at least: infinite", inf, Goal::AtLeast, false},
        {"at least: not a number", NAN, Goal::AtLeast, false},
    };
    for (const Case &c : cases) {
        // A failed comparison prints just two bools; the trace tells which row they came from.
        SCOPED_TRACE(c.name);
        // The goal follows from the direction: 1.2 for AtMost, 2 for AtLeast. Both bounds are
        // inclusive, so exactly 1.2 and exactly 2 pass, while 0 and -0.5 fail although they lie
        // below 1.2.
        EXPECT_EQ(kxbench::goalMet(c.ratio, c.direction, c.direction == Goal::AtMost ? 1.2 : 2), c.met);
    }
}

} // namespace
