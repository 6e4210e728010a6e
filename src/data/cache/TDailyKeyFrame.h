#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace client2 {
namespace data {

// A snapshot of the current day's values at one time; the values the server
// sends for that time are increases on top of it.
template<typename T> struct TDailyKeyFrame
{
    std::int32_t time = 0;
    std::map<std::string, T> values;
};

} // namespace data
} // namespace client2
