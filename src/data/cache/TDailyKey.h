#pragma once

#include <cstdint>
#include <string>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

// Key of the day-bar values of one market, meta, field and day. The text
// form is the store's row key.
class KXDATA_EXPORT TDailyKey
{
public:
    TDailyKey(std::string market, int metaId, int fieldId, int date);

    // Orders by meta, field, date, then market.
    int compare(const TDailyKey &other) const;
    bool operator<(const TDailyKey &other) const { return compare(other) < 0; }
    bool operator==(const TDailyKey &other) const { return compare(other) == 0; }

    // "market-meta-field-date"
    std::string toString() const;

    std::string market;
    std::int32_t metaId;
    std::int32_t fieldId;
    std::int32_t date;
};

} // namespace data
} // namespace client2
