/*
 * Counts nanoseconds of CLOCK_MONOTONIC: 2 s and 5 ns read as 2000000005, at a fixed frequency.
 */
#include "platform/MonotonicClock.h"

#include <time.h>

namespace platform {

std::int64_t monotonicCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::int64_t monotonicFrequency()
{
    return 1000000000LL;
}

} // namespace platform
