#pragma once

namespace kxbench {

// The verdict on what many rows add to a push against what they add to the
// plain structure. Two medians of differences of short timings can come out
// at or below zero (timer resolution, a round disturbed by the system); a
// ratio of such figures says nothing, so it is no measurement and never
// meets the goal.
struct AddedTimeVerdict
{
    bool measured = false;
    // added / floor when measured, else 0.
    double ratio = 0;
    bool goalMet = false;
};

// added: the grid's added seconds per push; floor: the plain structure's;
// goal: the largest ratio that meets it.
inline AddedTimeVerdict addedTimeVerdict(double added, double floor, double goal)
{
    AddedTimeVerdict verdict;
    // Written so that a NaN is no measurement either.
    if (!(added > 0) || !(floor > 0))
        return verdict;
    verdict.measured = true;
    verdict.ratio = added / floor;
    verdict.goalMet = verdict.ratio <= goal;
    return verdict;
}

} // namespace kxbench
