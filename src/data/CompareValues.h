#pragma once

namespace client2 {
namespace data {

// Three-way comparison: -1, 0 or 1. Never a subtraction, which overflows for
// times against negative counts.
template<typename T> int compareValues(const T &left, const T &right)
{
    if (left < right)
        return -1;
    if (right < left)
        return 1;
    return 0;
}

} // namespace data
} // namespace client2
