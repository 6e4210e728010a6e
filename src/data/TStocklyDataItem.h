#pragma once

#include <cstdint>
#include <utility>

namespace client2 {
namespace data {

// One point of an intraday series: a time tag and a value. For number
// values the type is trivial, so series of points copy as blocks of memory;
// a value-initialised point, TStocklyDataItem<T>(), is still time 0 and
// value 0.
template<typename T> struct TStocklyDataItem
{
    TStocklyDataItem() = default;
    TStocklyDataItem(std::int32_t time, T value)
        : time(time)
        , value(std::move(value))
    {
    }

    bool operator==(const TStocklyDataItem &other) const
    {
        return time == other.time && value == other.value;
    }
    bool operator!=(const TStocklyDataItem &other) const { return !(*this == other); }

    std::int32_t time;
    T value;
};

} // namespace data
} // namespace client2
