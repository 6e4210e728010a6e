#pragma once

#include <benchmark/benchmark.h>

#include "support/GoalVerdict.h"

namespace kxbench {

// Prints a benchmark's figure beside the goal it is held to: "ratio" as the
// benchmark defines it, "goal" and "goal_met" (1 or 0).
inline void reportGoal(benchmark::State &state, double ratio, Goal direction, double goal)
{
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    state.counters["goal_met"] = goalMet(ratio, direction, goal) ? 1 : 0;
}

} // namespace kxbench
