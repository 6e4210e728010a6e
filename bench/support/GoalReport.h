#pragma once

#include <benchmark/benchmark.h>

namespace kxbench {

// Which side of its goal a figure must stay on.
enum class Goal { AtLeast, AtMost };

// Prints a benchmark's figure beside the goal it is held to: "ratio" as the
// benchmark defines it, "goal" and "goal_met" (1 or 0).
inline void reportGoal(benchmark::State &state, double ratio, Goal direction, double goal)
{
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    state.counters["goal_met"] = (direction == Goal::AtLeast ? ratio >= goal : ratio <= goal) ? 1 : 0;
}

} // namespace kxbench
