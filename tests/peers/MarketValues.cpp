/*
 * Turns a price path's reading at a session second into the boost::any value a given meta and
 * field should hold. Public lookups resolve the code to a PricePath and the time to a day index
 * and second, then meet in valueOf, which picks the number by meta and lets typed or roundTo fit
 * it to the parser's field type. Prices stay in whole ticks until yuan divides them by 100. The
 * object holds only the shared market, the parser and a field id table filled in the constructor,
 * and its lookups are const, so the same question gets its answer from the same path data.
 */
#include "peers/MarketValues.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include "data/fast/DataType.h"
#include "data/fast/StructDef.h"
#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"
#include "kxlib/TimeHelpers.h"
#include "peers/MarketClock.h"
#include "peers/PricePath.h"
#include "peers/SyntheticMarket.h"

namespace kxpeer {

namespace {

constexpr int kBookLevels = 5;

// Unsigned arithmetic wraps by definition, so a code has the same hash on every run and platform.
// std::hash promises that only within one run, and the books must come out the same when a test
// computes them again.
quint32 codeHash(const std::string &code)
{
    quint32 hash = 2166136261u;
    for (unsigned char c : code)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Scales, rounds and scales back: 3.14159 at precision 2 becomes 314.159, then 314, then 3.14.
// Halves round away from zero.
double roundTo(double value, int precision)
{
    const double scale = std::pow(10.0, precision);
    return std::round(value * scale) / scale;
}

double yuan(double ticks)
{
    return ticks / 100.0;
}

// Turns the parser's exception for an unknown meta or field into false. type is then left as it
// was, so callers must not read it.
bool fieldType(const ::data::fast::XmlTemplateParser &parser, int meta, int field,
               ::data::fast::DataType &type)
{
    try {
        type = parser.getFieldTypeById(meta, field);
        return true;
    } catch (const kxexception::KxException &) {
        return false;
    }
}

// A number in the field's own type.
boost::any typed(const ::data::fast::DataType &type, double number)
{
    // The number is rounded first, then held to the int range: 3e9 gives 2147483647 instead of an
    // overflowing cast. The any must hold exactly an int here and a double below, since increase
    // casts it back by category.
    if (type.category == ::data::fast::CategoryInt)
        return int(std::clamp<double>(std::llround(number), INT_MIN, INT_MAX));
    return roundTo(number, std::max(type.precision, 0));
}

// A book side: five levels a tick apart from the last price, none past the
// day's limits; the lots change every second. Before the open it is empty.
template<typename T>
std::vector<T> book(const PricePath &path, int day, int second, const TapeReading &quote, bool asks,
                    bool prices)
{
    std::vector<T> ladder;
    for (int level = 1; level <= kBookLevels; ++level) {
        // With a last price of 1000 ticks, level 1 is 1001 for the asks and 999 for the bids.
        const int price = asks ? quote.price + level : quote.price - level;
        const bool inside = second >= 0 && price >= path.limitDown(day) && price <= path.limitUp(day);
        // The remainder is 0 to 199, so lots run from 1 to 200 and the volume pushed below from
        // 100 to 20000 in whole hundreds. Level and side enter the mix so that the ten entries of
        // a moment draw separately.
        const quint32 lots = 1
            + (codeHash(path.code()) ^ (quint32(second) * 2654435761u) ^ quint32(level * 7 + asks)) % 200u;
        // A level outside the limits is pushed as zero and not skipped, so the ladder keeps five
        // entries and the price and volume ladders stay aligned by index.
        if (prices)
            ladder.push_back(T(inside ? yuan(price) : 0.0));
        else
            ladder.push_back(T(inside ? int(lots) * 100 : 0));
    }
    return ladder;
}

} // namespace

MarketValues::MarketValues(std::shared_ptr<const SyntheticMarket> market,
                           boost::shared_ptr<const ::data::fast::XmlTemplateParser> parser)
    : m_market(std::move(market))
    , m_parser(std::move(parser))
{
    // Reads through m_parser because the parameter has already been moved from.
    for (const ::data::fast::StructDef &def : m_parser->getStructs())
        m_fieldIds[def.getId()] = def.getFieldIds();
}

MarketValues::~MarketValues() = default;

// Returns a reference into this object, with m_none standing for an unknown meta, so it stays
// valid only as long as the object does.
const std::vector<int> &MarketValues::fieldIds(int meta) const
{
    const auto found = m_fieldIds.find(meta);
    return found == m_fieldIds.end() ? m_none : found->second;
}

bool MarketValues::hasField(int meta, int field) const
{
    const std::vector<int> &ids = fieldIds(meta);
    return std::find(ids.begin(), ids.end(), field) != ids.end();
}

const PricePath *MarketValues::find(const std::string &code, const std::string &market) const
{
    if (const PricePath *known = m_market->path(market, code))
        return known;
    // A named market other than BK gets no second lookup: a code can exist in two markets, and the
    // wrong security's path would pass for an answer.
    if (market.empty() || market == "BK")
        return m_market->path(std::string(), code);
    return nullptr;
}

const PricePath &MarketValues::path(const std::string &code, const std::string &market) const
{
    if (const PricePath *known = find(code, market))
        return *known;
    throw std::out_of_range("the market does not list " + market + " " + code);
}

double MarketValues::moneyFlow(const PricePath &path, int day, int second)
{
    if (path.isBasket()) {
        // Each member's flow is rounded to whole yuan before it is added, so the basket equals the
        // sum of its members' own figures exactly.
        double sum = 0;
        for (const PricePath *member : path.members())
            sum += moneyFlow(*member, day, second);
        return sum;
    }
    // Float shares are counted at the start: an ex-rights day multiplies
    // them by its factor as it divides the price.
    const TapeReading quote = path.reading(day, second);
    // Dividing by 100 turns ticks into yuan: 1000000 shares at factor 1, up from 1000 to 1010
    // ticks, give 100000 yuan.
    return std::round(path.floatShares() * path.factor(day) * (quote.price - quote.prevClose) / 100.0);
}

// Works from special to general: unknown fields, non-numeric fields and books, the metas with a
// layout of their own, then the shared day bar and snapshot layouts. The order matters, since the
// shared layouts would also accept the low field numbers of the special metas.
boost::any MarketValues::valueOf(int meta, int field, const PricePath &path, int day, int second) const
{
    ::data::fast::DataType type;
    if (!fieldType(*m_parser, meta, field, type))
        return boost::any();
    const TapeReading quote = path.reading(day, second);
    const bool realTime = ::data::fast::isRealTimeMetaId(meta);
    const double price = yuan(quote.price);
    const double volume = double(quote.volume);
    const double amount = double(quote.amount);
    // A field of a category the meta does not describe: the quote's value of
    // that kind.
    auto generic = [&]() -> boost::any {
        switch (type.category) {
        case ::data::fast::CategoryInt:
            return typed(type, volume);
        case ::data::fast::CategoryDouble:
            // Precision tells the doubles apart: one without decimals gets the amount, one with
            // decimals the price.
            return typed(type, type.precision == 0 ? amount : price);
        case ::data::fast::CategoryString:
            return path.code() + "-" + std::to_string(field);
        case ::data::fast::CategoryVectorInt:
            return book<int>(path, day, second, quote, meta == kAskBook, false);
        case ::data::fast::CategoryVectorDouble:
            return book<double>(path, day, second, quote, meta == kAskBook, true);
        case ::data::fast::CategoryVectorString:
            return std::vector<std::string> {path.code(), "L" + std::to_string(field)};
        default:
            return boost::any();
        }
    };
    const bool number
        = type.category == ::data::fast::CategoryInt || type.category == ::data::fast::CategoryDouble;
    // Past this point the type is int or double, which typed relies on.
    if (!number || meta == kBidBook || meta == kAskBook)
        return generic();
    if (meta == kTradeTicks) {
        switch (field) {
        case 1:
            return typed(type, price);
        case 2:
            return typed(type, double(quote.minuteVolume));
        case 3:
            // 1 a trade at or above the minute's start, 2 below it.
            return typed(type, quote.price >= quote.minuteStart ? 1 : 2);
        }
        return generic();
    }
    if (meta == kMoneyFlow)
        return field == 1 ? typed(type, moneyFlow(path, day, second)) : generic();
    if (meta == kPreClose) {
        // Field 6, the total shares, is the stock's and not the path's: it
        // takes the generic value.
        switch (field) {
        case 1:
            return typed(type, yuan(path.prevClose(day)));
        case 2:
            return typed(type, yuan(path.limitUp(day)));
        case 3:
            return typed(type, yuan(path.limitDown(day)));
        case 7:
            return typed(type, path.floatShares());
        }
        return generic();
    }
    if (meta == kDayFactor) {
        switch (field) {
        case 1:
            return typed(type, yuan(quote.prevClose));
        case 2:
            return typed(type, price);
        case 3:
            return typed(type, yuan(quote.open));
        case 4:
            return typed(type, yuan(quote.high));
        case 5:
            return typed(type, yuan(quote.low));
        case 6:
            return typed(type, price * path.factor(day));
        case 7:
            // Without float shares the turnover is 0, which avoids a division by zero.
            return typed(type, path.floatShares() > 0 ? volume / path.floatShares() : 0.0);
        case 8:
            return typed(type, volume);
        case 9:
            return typed(type, path.factor(day));
        }
        return generic();
    }
    // Fields 1 to 4 of the minute bar fall through to the snapshot below; 5 to 7 must be caught
    // here, or they would get the day's open, high and low.
    if (meta == kMinuteBar && field >= 5 && field <= 9)
        return typed(type, minuteOwnValue(field, path, day, second, quote));
    if (!realTime) {
        const double bar[] = {yuan(quote.open), yuan(quote.high), yuan(quote.low), price, volume, amount};
        // Field numbers start at 1 and array indexes at 0, so field 4 reads bar[3], the close. The
        // range test comes first and keeps the index inside the array.
        return field >= 1 && field <= 6 ? typed(type, bar[field - 1]) : generic();
    }
    const double snapshot[]
        = {price, volume, amount, yuan(quote.average), yuan(quote.open), yuan(quote.high), yuan(quote.low)};
    return field >= 1 && field <= 7 ? typed(type, snapshot[field - 1]) : generic();
}

double MarketValues::minuteOwnValue(int field, const PricePath &path, int day, int second,
                                    const TapeReading &quote)
{
    switch (field) {
    case 5:
        return yuan(quote.minuteStart);
    case 6:
        return yuan(std::max(quote.minuteStart, quote.price));
    case 7:
        return yuan(std::min(quote.minuteStart, quote.price));
    default:
        break;
    }
    // What the day had traded when the minute began.
    const int minuteFirst = std::clamp(second, 0, PricePath::kLastSecond) / 60 * 60;
    TapeReading before;
    if (minuteFirst > 0)
        before = path.reading(day, minuteFirst - 1);
    return field == 8 ? double(quote.volume - before.volume) : double(quote.amount - before.amount);
}

boost::any MarketValues::fieldValue(int meta, int field, const std::string &code, qint32 time,
                                    const std::string &market) const
{
    const PricePath *values = find(code, market);
    // A date (YYYYMMDD) names its day as its first second does.
    const qint32 dayStart = utils::dayStartSeconds(time);
    // A day the path did not trade (before its history, a weekend) has no
    // values of its own.
    if (!values || !values->tradesOn(dayStart))
        return boost::any();
    const int day = values->dayIndex(dayStart);
    // A value below the threshold is a date, not a time, so it asks for the whole day, as a
    // non-real-time meta does.
    if (!::data::fast::isRealTimeMetaId(meta) || time < utils::kSecondsThreshold || time == dayStart)
        return valueOf(meta, field, *values, day, PricePath::kLastSecond);
    // On the minute: the minute stamped there, whole; otherwise the quote at
    // that second, before the open the previous close.
    const int second = MarketClock::sessionSecondAt(dayStart, time);
    if (second < 0)
        return valueOf(meta, field, *values, day, MarketClock::kBeforeOpen);
    // On the minute the reading moves to the minute's last second: session second 120 becomes 179.
    // Off the minute, 125 stays 125.
    return valueOf(meta, field, *values, day, time % 60 == 0 ? second / 60 * 60 + 59 : second);
}

// Does not ask tradesOn as fieldValue does, so day must be one the path trades.
boost::any MarketValues::dayValue(int meta, int field, const std::string &code, qint32 day, int sessionSecond,
                                  const std::string &market) const
{
    const PricePath *values = find(code, market);
    if (!values)
        return boost::any();
    return valueOf(meta, field, *values, values->dayIndex(utils::dayStartSeconds(day)), sessionSecond);
}

boost::any MarketValues::tickValue(int meta, int field, const std::string &code, qint32 day, int fromSecond,
                                   int toSecond, const std::string &market) const
{
    // Without a forward interval the tick falls back to dayValue, where field 2 is the volume of
    // the minute so far.
    if (meta != kTradeTicks || field != 2 || fromSecond < 0 || fromSecond >= toSecond)
        return dayValue(meta, field, code, day, toSecond, market);
    const PricePath *values = find(code, market);
    ::data::fast::DataType type;
    if (!values || !fieldType(*m_parser, meta, field, type))
        return boost::any();
    const int at = values->dayIndex(utils::dayStartSeconds(day));
    // Readings count volume from the open, so the difference is what traded in between: 5000 at
    // the later second less 4200 at the earlier gives 800.
    return typed(type, double(values->reading(at, toSecond).volume - values->reading(at, fromSecond).volume));
}

boost::any MarketValues::increase(int meta, int field, const std::string &code, qint32 day, int fromSecond,
                                  int toSecond, const std::string &market) const
{
    const boost::any to = dayValue(meta, field, code, day, toSecond, market);
    ::data::fast::DataType type;
    // An empty value has nothing to subtract from and goes back as it is.
    if (to.empty() || !fieldType(*m_parser, meta, field, type))
        return to;
    const boost::any from = dayValue(meta, field, code, day, fromSecond, market);
    if (type.category == ::data::fast::CategoryInt)
        return boost::any_cast<int>(to) - boost::any_cast<int>(from);
    // Both values are already rounded, but their binary difference need not be: 12.34 less 12.30
    // is only near 0.04. Rounding again gives the increase the field's own precision.
    if (type.category == ::data::fast::CategoryDouble)
        return roundTo(boost::any_cast<double>(to) - boost::any_cast<double>(from),
                       std::max(type.precision, 0));
    return to;
}

} // namespace kxpeer
