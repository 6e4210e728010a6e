/*
 * Builds request descriptions, orders them and prints them. RequestSubParam reuses the base
 * comparison and text and adds its flag last to both.
 */
#include "data/RequestParam.h"

#include <boost/format.hpp>

#include "data/CompareValues.h"

namespace client2 {
namespace data {

namespace {

const char *typeText(REQUEST_TYPE type)
{
    switch (type) {
    case STOCKLY:
        return "stockly";
    case DAILY_STOCKLIST:
        return "daily_stocklist";
    case DAILY_SECTORLIST:
        return "daily_sectorlist";
    }
    // Reached by a value outside the enumerators, such as one cast from an integer; it prints as
    // empty text.
    return "";
}

} // namespace

RequestParam::RequestParam()
    : type(static_cast<REQUEST_TYPE>(0))
    , metaId(0)
    , fieldId(0)
    , start(0)
    , end(0)
{
}

RequestParam::RequestParam(const std::string &market, const std::string &code, int metaId, int fieldId,
                           int start, int end)
    : type(STOCKLY)
    , market(market)
    , codes(1, code)
    , metaId(metaId)
    , fieldId(fieldId)
    , start(start)
    , end(end)
{
}

// The one date becomes both bounds, so start and end are equal.
RequestParam::RequestParam(REQUEST_TYPE type, const std::string &market,
                           const std::vector<std::string> &codes, int metaId, int fieldId, int date)
    : type(type)
    , market(market)
    , codes(codes)
    , metaId(metaId)
    , fieldId(fieldId)
    , start(date)
    , end(date)
{
}

int RequestParam::compare(const RequestParam &other) const
{
    // A number added to the order must go into both arrays at the same position, and the loop's
    // count of five must grow with them.
    const std::int32_t numbers[] = {type, metaId, fieldId, start, end};
    const std::int32_t otherNumbers[] = {other.type, other.metaId, other.fieldId, other.start, other.end};
    for (int i = 0; i < 5; ++i) {
        if (const int result = compareValues(numbers[i], otherNumbers[i]))
            return result;
    }
    if (const int result = compareValues(market.compare(other.market), 0))
        return result;
    // Length comes before content, so the list B sorts before the list A, C. Equal lengths also
    // keep the index below inside both lists.
    if (const int result = compareValues(codes.size(), other.codes.size()))
        return result;
    // Position matters: A, B and B, A are different requests.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (const int result = compareValues(codes[i].compare(other.codes[i]), 0))
            return result;
    }
    return 0;
}

std::string RequestParam::toString() const
{
    // Each code is followed by a comma, the last one too: A and B print as "A,B,".
    std::string codeText;
    for (const std::string &code : codes)
        codeText += code + ",";
    return (boost::format("type(%1%), market(%2%), code(%3%), meta(%4%),field(%5%), start(%6%), end(%7%)")
            % typeText(type) % market % codeText % metaId % fieldId % start % end)
        .str();
}

RequestSubParam::RequestSubParam()
    : issub(false)
{
}

// A request converted without a flag starts unsubscribed.
RequestSubParam::RequestSubParam(const RequestParam &param)
    : RequestParam(param)
    , issub(false)
{
}

RequestSubParam::RequestSubParam(const RequestParam &param, bool issub)
    : RequestParam(param)
    , issub(issub)
{
}

int RequestSubParam::compare(const RequestSubParam &other) const
{
    // The flag only separates requests that are otherwise equal.
    if (const int result = RequestParam::compare(other))
        return result;
    return compareValues(issub, other.issub);
}

std::string RequestSubParam::toString() const
{
    return (boost::format("%1% issub(%2%)") % RequestParam::toString() % (issub ? "1" : "0")).str();
}

} // namespace data
} // namespace client2
