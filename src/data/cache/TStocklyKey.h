#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/disk/RecordCodec.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

// The fields of an intraday key without copies of its texts, to look a
// series up; ordered as the key is.
struct TStocklyKeyView
{
    std::string_view market;
    std::string_view code;
    std::int32_t metaId;
    std::int32_t fieldId;
    std::int32_t date;
};

// Orders by meta, field, date, market, then code; -1, 0 or 1.
inline int compareKeys(const TStocklyKeyView &left, const TStocklyKeyView &right)
{
    if (left.metaId != right.metaId)
        return left.metaId < right.metaId ? -1 : 1;
    if (left.fieldId != right.fieldId)
        return left.fieldId < right.fieldId ? -1 : 1;
    if (left.date != right.date)
        return left.date < right.date ? -1 : 1;
    if (const int result = left.market.compare(right.market))
        return result < 0 ? -1 : 1;
    const int result = left.code.compare(right.code);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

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

    TStocklyKeyView view() const { return {market, code, metaId, fieldId, date}; }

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

// The order of the keys, for maps that are also searched by views.
struct TStocklyKeyOrder
{
    using is_transparent = void;
    bool operator()(const TStocklyKey &left, const TStocklyKey &right) const
    {
        return compareKeys(left.view(), right.view()) < 0;
    }
    bool operator()(const TStocklyKey &left, const TStocklyKeyView &right) const
    {
        return compareKeys(left.view(), right) < 0;
    }
    bool operator()(const TStocklyKeyView &left, const TStocklyKey &right) const
    {
        return compareKeys(left, right.view()) < 0;
    }
};

} // namespace data
} // namespace client2
