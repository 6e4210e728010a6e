#pragma once

#include <cstdint>

namespace platform {

// Stand-in for the Windows performance counter: a monotonic tick count and
// its frequency in ticks per second.
std::int64_t monotonicCounter();
std::int64_t monotonicFrequency();

} // namespace platform
