#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <QtGlobal>

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace kxpeer {

class PricePath;
class SyntheticMarket;
struct TapeReading;

// The quote values of the synthetic market, read from each security's price
// path (PricePath), so whatever the peer sends can be computed again by a
// test and every meta tells the same story.
//
// A real-time meta's point is the quote at the end of its minute (or at the
// clock for the minute in progress): the last price, volume and amount since
// the open, their average, the day's open, high and low; the minute bar (3)
// has, after the first four, the minute's own open, high, low, volume and
// amount (so far, for the minute in progress); a trade tick (84) is the last
// price and the volume traded since the tick before it (a series' ticks are
// its minutes, a push's the time since the push before); the books (5 bids,
// 6 asks) lie five ticks below and above the last price, empty before the
// open; the money flow (99) is the change of the float market value since
// the previous close in yuan, an index's or a sector's the sum of its
// members', so it moves with the basket's line. A day-bar meta's point is
// the day folded from its minutes; the factor record (10002) holds the
// day's previous close, close, open, high, low, close times the factor,
// turnover (volume / float shares), volume and its cumulative ex-rights
// factor. Fields these metas do not name, and other metas, get a value of
// their category from the same quote.
// Before the open a day has its previous close as every price and nothing
// traded. During the current day a day's value moves with the session, and
// the increase between two moments is the difference of the two values, so
// an answer plus the increases after it always lands on the value at the
// later moment.
//
// A code the market does not list has no values, as on a real server.
class MarketValues
{
public:
    static constexpr int kMinuteBar = 3;
    static constexpr int kBidBook = 5;
    static constexpr int kAskBook = 6;
    static constexpr int kTradeTicks = 84;
    static constexpr int kMoneyFlow = 99;
    static constexpr int kDayFactor = 10002;
    static constexpr int kPreClose = 20001;

    MarketValues(std::shared_ptr<const SyntheticMarket> market,
                 boost::shared_ptr<const ::data::fast::XmlTemplateParser> parser);
    ~MarketValues();

    // Field ids of a meta in definition order; empty for an unknown meta.
    const std::vector<int> &fieldIds(int meta) const;
    bool hasField(int meta, int field) const;

    // The path a code's values come from: the market's own; with no market
    // the code is looked for in every market (a stock before an index), and
    // BK, whose sectors hold bare codes, lends its members' markets. Null
    // for a code that is not listed there.
    const PricePath *find(const std::string &code, const std::string &market = std::string()) const;
    // The same for a code known to be listed; throws std::out_of_range
    // otherwise.
    const PricePath &path(const std::string &code, const std::string &market = std::string()) const;

    // int, double, std::string or a vector of one of them, by the field's
    // category; empty for an unknown field and for a day the security did
    // not trade. A real-time meta's value at a time on the minute is that
    // minute's, whole (minutes are stamped at their start), at any other
    // time the quote at that second (before the open the previous close,
    // nothing traded); a day named by a date or by its first second, and any
    // other meta's value, is the day's, whole.
    boost::any fieldValue(int meta, int field, const std::string &code, qint32 time,
                          const std::string &market = std::string()) const;
    // The value once the session of a day has run to sessionSecond.
    boost::any dayValue(int meta, int field, const std::string &code, qint32 day, int sessionSecond,
                        const std::string &market = std::string()) const;
    // dayValue(to) - dayValue(from) for int and double fields; any other
    // field sends its value at to, which replaces the old one.
    boost::any increase(int meta, int field, const std::string &code, qint32 day, int fromSecond,
                        int toSecond, const std::string &market = std::string()) const;
    // A pushed tick at toSecond whose client's tick before was at
    // fromSecond of the same day: the quote at toSecond, but a trade tick's
    // volume is what traded in between.
    boost::any tickValue(int meta, int field, const std::string &code, qint32 day, int fromSecond,
                         int toSecond, const std::string &market = std::string()) const;

    // One value per field id 1 .. the meta's largest, each from valueOf(id);
    // ids the meta lacks hold 0.
    template<typename ValueOf> std::vector<boost::any> record(int meta, ValueOf valueOf) const
    {
        const std::vector<int> &ids = fieldIds(meta);
        int count = 0;
        for (int id : ids)
            count = std::max(count, id);
        std::vector<boost::any> values(std::size_t(count), boost::any(0));
        for (int id : ids) {
            if (id > 0)
                values[std::size_t(id - 1)] = valueOf(id);
        }
        return values;
    }

    // The money flow of a path on a day as at a session second, in whole
    // yuan: a basket's is the sum of its members'.
    static double moneyFlow(const PricePath &path, int day, int second);

private:
    boost::any valueOf(int meta, int field, const PricePath &path, int day, int second) const;
    // The minute bar's own fields (5 to 9) of the minute holding second, as
    // far as second: inside a minute the path is a straight line, so its
    // open and the price at second are the ends, high and low the larger
    // and the smaller; volume and amount what the minute has traded.
    static double minuteOwnValue(int field, const PricePath &path, int day, int second,
                                 const TapeReading &quote);

    std::shared_ptr<const SyntheticMarket> m_market;
    boost::shared_ptr<const ::data::fast::XmlTemplateParser> m_parser;
    std::map<int, std::vector<int>> m_fieldIds;
    std::vector<int> m_none;
};

} // namespace kxpeer
