#pragma once

#include <cstdint>

namespace data {
namespace fast {

// Value categories of quote fields; the same numbers are the value type ids
// used throughout the system. Bit 0x10 marks the vector categories.
enum DataCategory : std::int32_t {
    CategoryInt = 1,
    CategoryDouble = 2,
    CategoryString = 3,
    CategoryVectorInt = 17,
    CategoryVectorDouble = 18,
    CategoryVectorString = 19
};

constexpr std::int32_t kVectorCategoryBit = 0x10;

// The value type of a field: a plain value of four 32-bit ints in this order.
struct DataType
{
    std::int32_t id = 0;
    std::int32_t category = 0;
    std::int32_t precision = 0;
    std::int32_t unit = 0;
};

inline bool operator==(const DataType &a, const DataType &b)
{
    return a.id == b.id && a.category == b.category && a.precision == b.precision && a.unit == b.unit;
}

inline bool operator!=(const DataType &a, const DataType &b)
{
    return !(a == b);
}

// The metas of the reference data that the quote commander loads after
// login; the store keeps the lists among them out of its saved history.
enum ReferenceMetaId : std::int32_t {
    kLastCloseMeta = 20001,
    kStockListMeta = 20002,
    kTradeDateMeta = 20003,
    kSectorListMeta = 10007
};

// Ids below 10000 name real-time metas.
inline bool isRealTimeMetaId(int metaId)
{
    return metaId < 10000;
}

} // namespace fast
} // namespace data
