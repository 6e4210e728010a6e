#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/fast/DataType.h"

namespace client2 {
namespace data {

// What differs between the six value types of the caches: the type id (the
// field category of the data definitions), a slot 0 to 5 in the facade's
// table, the name that forms the store's table names, and the element type
// as the cache's log texts spell it.
template<typename T> struct CacheValueTraits;

template<> struct CacheValueTraits<int>
{
    static constexpr int slot = 0;
    static constexpr std::int32_t typeId = ::data::fast::CategoryInt;
    static const char *typeName() { return "int"; }
    static const char *elementName() { return "int"; }
};

template<> struct CacheValueTraits<double>
{
    static constexpr int slot = 1;
    static constexpr std::int32_t typeId = ::data::fast::CategoryDouble;
    static const char *typeName() { return "double"; }
    static const char *elementName() { return "double"; }
};

template<> struct CacheValueTraits<std::string>
{
    static constexpr int slot = 2;
    static constexpr std::int32_t typeId = ::data::fast::CategoryString;
    static const char *typeName() { return "string"; }
    static const char *elementName() { return "std::string"; }
};

template<> struct CacheValueTraits<std::vector<int>>
{
    static constexpr int slot = 3;
    static constexpr std::int32_t typeId = ::data::fast::CategoryVectorInt;
    static const char *typeName() { return "vint"; }
    static const char *elementName() { return "std::vector<int>"; }
};

template<> struct CacheValueTraits<std::vector<double>>
{
    static constexpr int slot = 4;
    static constexpr std::int32_t typeId = ::data::fast::CategoryVectorDouble;
    static const char *typeName() { return "vdouble"; }
    static const char *elementName() { return "std::vector<double>"; }
};

template<> struct CacheValueTraits<std::vector<std::string>>
{
    static constexpr int slot = 5;
    static constexpr std::int32_t typeId = ::data::fast::CategoryVectorString;
    static const char *typeName() { return "vstring"; }
    static const char *elementName() { return "std::vector<std::string>"; }
};

constexpr int kCacheValueTypes = 6;

// How a day's value takes a real-time increase: numbers add up, anything
// else is replaced by the later value.
inline int combineValues(const int &value, const int &increase)
{
    // Wraps like the 32-bit counters it adds instead of overflowing.
    return static_cast<int>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(increase));
}

inline double combineValues(const double &value, const double &increase)
{
    return value + increase;
}

template<typename T> T combineValues(const T &, const T &increase)
{
    return increase;
}

} // namespace data
} // namespace client2
