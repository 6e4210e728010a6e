#pragma once

#include <cstdint>
#include <string>

#include "data/disk/RecordCodec.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

// Key of one intraday series. date is the day start (00:00 UTC+8, seconds)
// for real-time metas and 0 for all others. The text form is the store's
// row key.
class KXDATA_EXPORT TStocklyKey
{
public:
    TStocklyKey();
    TStocklyKey(const std::string &market, const std::string &code, int metaId, int fieldId, int date);

    // Orders by meta, field, date, market, then code.
    int compare(const TStocklyKey &other) const;
    bool operator<(const TStocklyKey &other) const { return compare(other) < 0; }
    bool operator==(const TStocklyKey &other) const { return compare(other) == 0; }

    // "market-code-meta-field-date"
    std::string toString() const;

    // Appends the five fields with the record codec. (Named encode: the
    // stock code field takes the name code.)
    void encode(RecordBytes &bytes, std::int32_t &pos) const;
    // False when the bytes do not hold a whole key.
    bool decode(const RecordBytes &bytes, std::int32_t &pos);

    std::string market;
    std::string code;
    std::int32_t metaId;
    std::int32_t fieldId;
    std::int32_t date;
};

} // namespace data
} // namespace client2
