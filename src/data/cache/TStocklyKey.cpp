#include "data/cache/TStocklyKey.h"

#include <boost/format.hpp>

#include "data/CompareValues.h"

namespace client2 {
namespace data {

TStocklyKey::TStocklyKey()
    : metaId(0)
    , fieldId(0)
    , date(0)
{
}

TStocklyKey::TStocklyKey(const std::string &market, const std::string &code, int metaId, int fieldId,
                         int date)
    : market(market)
    , code(code)
    , metaId(metaId)
    , fieldId(fieldId)
    , date(date)
{
}

int TStocklyKey::compare(const TStocklyKey &other) const
{
    if (const int result = compareValues(metaId, other.metaId))
        return result;
    if (const int result = compareValues(fieldId, other.fieldId))
        return result;
    if (const int result = compareValues(date, other.date))
        return result;
    if (const int result = compareValues(market.compare(other.market), 0))
        return result;
    return compareValues(code.compare(other.code), 0);
}

std::string TStocklyKey::toString() const
{
    return (boost::format("%1%-%2%-%3%-%4%-%5%") % market % code % metaId % fieldId % date).str();
}

void TStocklyKey::encode(RecordBytes &bytes, std::int32_t &pos) const
{
    encodeRecord(market, bytes, pos);
    encodeRecord(code, bytes, pos);
    encodeRecord(metaId, bytes, pos);
    encodeRecord(fieldId, bytes, pos);
    encodeRecord(date, bytes, pos);
}

bool TStocklyKey::decode(const RecordBytes &bytes, std::int32_t &pos)
{
    return decodeRecord(bytes, pos, market) && decodeRecord(bytes, pos, code)
        && decodeRecord(bytes, pos, metaId) && decodeRecord(bytes, pos, fieldId)
        && decodeRecord(bytes, pos, date);
}

} // namespace data
} // namespace client2
