/*
 * Orders day-bar keys and spells them as row keys; the text puts the market first while compare()
 * puts it last, so the two sort differently.
 */
#include "data/cache/TDailyKey.h"

#include <utility>

#include "data/CompareValues.h"
#include "data/cache/KeyText.h"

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
    // The first differing number decides, so the market strings are compared only when all three
    // numbers tie.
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
    std::string text;
    // Room for three numbers and their three dashes, so appending needn't reallocate.
    text.reserve(market.size() + 3 * kKeyNumberDigits + 3);
    text += market;
    appendKeyNumber(text, metaId);
    appendKeyNumber(text, fieldId);
    appendKeyNumber(text, date);
    return text;
}

} // namespace data
} // namespace client2
