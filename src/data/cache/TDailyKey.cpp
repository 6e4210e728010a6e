#include "data/cache/TDailyKey.h"

#include <utility>

#include <boost/format.hpp>

#include "data/CompareValues.h"

namespace client2 {
namespace data {

TDailyKey::TDailyKey(std::string market, int metaId, int fieldId, int date)
    : market(std::move(market))
    , metaId(metaId)
    , fieldId(fieldId)
    , date(date)
{
}

int TDailyKey::compare(const TDailyKey &other) const
{
    if (const int result = compareValues(metaId, other.metaId))
        return result;
    if (const int result = compareValues(fieldId, other.fieldId))
        return result;
    if (const int result = compareValues(date, other.date))
        return result;
    return compareValues(market.compare(other.market), 0);
}

std::string TDailyKey::toString() const
{
    return (boost::format("%1%-%2%-%3%-%4%") % market % metaId % fieldId % date).str();
}

} // namespace data
} // namespace client2
