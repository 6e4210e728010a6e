#pragma once

#include <cmath>

namespace kxbench {

// Which side of its goal a figure must stay on.
enum class Goal { AtLeast, AtMost };

// Whether a ratio meets its goal. A ratio that is not above zero (a time
// that measured nothing, a reference of zero) or not a number says nothing,
// and meets no goal, "at most" ones included.
inline bool goalMet(double ratio, Goal direction, double goal)
{
    if (!(ratio > 0) || !std::isfinite(ratio))
        return false;
    return direction == Goal::AtLeast ? ratio >= goal : ratio <= goal;
}

} // namespace kxbench
