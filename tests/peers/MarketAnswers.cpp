/*
 * Builds the binary bodies that answer market data requests and subscriptions, out of a synthetic
 * market. A request's dates are turned into seconds, its sectors into stock codes by dailyCodes
 * and its range into points by seriesTimes; valueAt then picks each value as the clock allows, and
 * the records are encoded column by column. Reference lists take a shorter way, from the market's
 * own lists through referenceBody. The clock is passed in as a MarketMoment, beyond which no data
 * is given. The two push bodies, tickBody and increaseBody, return an empty array when there is
 * nothing to push.
 */
#include "peers/MarketAnswers.h"

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

#include "data/fast/DataType.h"
#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/RecordEncoder.h"
#include "data/fast/aggregate/StructValue.h"
#include "global/Compressor.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxException.h"
#include "kxlib/TimeHelpers.h"
#include "peers/MarketClock.h"

namespace kxpeer {

namespace {

using ::data::fast::StructValue;
using Records = std::vector<boost::shared_ptr<StructValue>>;

const char *const kWholeMarket = "XXXXXX";

constexpr int kTradeDates = 20003;
constexpr int kStockList = 20002;
constexpr int kLastClose = 20001;
constexpr int kSectorList = 10007;
// The client's sector tree: name, child sectors, stocks with their market,
// level below the root.
constexpr int kSectorTree = 10006;
const char *const kUserSectorNode = "B00011";

// 00:00 at UTC+8 of the day holding the time.
qint32 dayOf(qint32 seconds)
{
    return utils::dayStartSeconds(seconds);
}

// A request's start or end in seconds: a date (YYYYMMDD) reads as its day,
// from its first second or up to its last; a count of points (negative)
// and seconds stay.
qint32 requestTime(qint32 value, bool end)
{
    // 20240315 is below the threshold and reads as a date: as a start it becomes that day's 00:00,
    // as an end its last second. A converted time passes through unchanged, so converting twice
    // does no harm.
    if (value <= 0 || value >= utils::kSecondsThreshold)
        return value;
    return utils::dayStartSeconds(value) + (end ? kDay - 1 : 0);
}

// The trading minutes of a day: 09:30-11:30 and 13:00-15:00.
void appendTradingMinutes(qint32 dayStart, std::vector<qint32> &out)
{
    // Both ends are left out: 09:30 to 11:29 and 13:00 to 14:59 give 120 points each, 240 a day.
    for (qint32 minute = 9 * 60 + 30; minute < 11 * 60 + 30; ++minute)
        out.push_back(dayStart + minute * 60);
    for (qint32 minute = 13 * 60; minute < 15 * 60; ++minute)
        out.push_back(dayStart + minute * 60);
}

QByteArray bytesOf(const std::vector<unsigned char> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Position 0 of the values is field 1, so callers list them in field order and put a filler where
// a field is not used.
boost::shared_ptr<StructValue> record(int meta, int time, const std::string &market, const std::string &code,
                                      std::vector<boost::any> values)
{
    boost::shared_ptr<StructValue> value(new StructValue(meta, time, market, code));
    value->values = std::move(values);
    return value;
}

} // namespace

// The parameter has been moved from when m_values is built, so m_values is given the member
// instead. This needs m_market to be declared before it in the class.
MarketAnswers::MarketAnswers(std::shared_ptr<const SyntheticMarket> market,
                             boost::shared_ptr<const ::data::fast::XmlTemplateParser> parser)
    : m_market(std::move(market))
    , m_values(m_market, std::move(parser))
{
}

// Stops at the first definition that does not fit and describes it in problem, which is left alone
// on success.
bool MarketAnswers::usable(const std::string &dataDefText, std::string &problem)
{
    ::data::fast::XmlTemplateParser parser;
    if (!parser.parse(dataDefText.c_str())) {
        problem = "the file is not a well-formed set of data definitions";
        return false;
    }
    // One row covers fields of a meta that share a category; a meta of mixed types takes several,
    // as kSectorTree does for field 1, fields 2 and 3, and field 4.
    struct Needed
    {
        int meta;
        std::vector<int> fields;
        int category;
    };
    // What the status records and the reference answers are written with.
    const Needed needed[] = {
        {kStatusMeta, {1, 2}, ::data::fast::CategoryInt},
        {kTradeDates, {1}, ::data::fast::CategoryInt},
        {kStockList, {1, 2}, ::data::fast::CategoryString},
        {kLastClose, {1, 2, 3, 6, 7}, ::data::fast::CategoryDouble},
        {kSectorList, {1}, ::data::fast::CategoryString},
        {kSectorList, {2, 3}, ::data::fast::CategoryVectorString},
        {kSectorTree, {1}, ::data::fast::CategoryString},
        {kSectorTree, {2, 3}, ::data::fast::CategoryVectorString},
        {kSectorTree, {4}, ::data::fast::CategoryInt},
    };
    for (const Needed &need : needed) {
        for (int field : need.fields) {
            const std::string name = "meta " + std::to_string(need.meta) + " field " + std::to_string(field);
            try {
                // An undefined field shows up as an exception, which keeps it apart from a field
                // of the wrong type.
                if (parser.getFieldTypeById(need.meta, field).category != need.category) {
                    problem = name + " has another value type than the server writes";
                    return false;
                }
            } catch (const kxexception::KxException &) {
                problem = name + " is not defined";
                return false;
            }
        }
    }
    return true;
}

// Names the same metas as the cases of referenceBody. A new one needs its place in both, and its
// fields in the table of usable().
bool MarketAnswers::isReferenceMeta(int meta)
{
    return meta == kTradeDates || meta == kStockList || meta == kLastClose || meta == kSectorList
        || meta == kSectorTree;
}

// The sector list and the trade dates are given whole whatever codes are asked for; the other
// metas only when the whole-market code is among them.
bool MarketAnswers::answersWholeMarket(const MarketRequest &request)
{
    return request.meta == kSectorList || request.meta == kTradeDates
        || std::find(request.codes.begin(), request.codes.end(), kWholeMarket) != request.codes.end();
}

// A date and any second within that date give the same 00:00, so both forms of a request name one
// day.
qint32 MarketAnswers::referenceDay(const MarketRequest &request, qint32 currentDay)
{
    // The trade dates are asked for over all time, and the lists of sectors
    // with no day: both are the current day's.
    const qint32 start = requestTime(request.start, false);
    if (request.meta == kTradeDates || start <= 0)
        return currentDay;
    return dayOf(start);
}

QByteArray MarketAnswers::referenceAnswer(const MarketRequest &request, qint32 currentDay) const
{
    const qint32 day = referenceDay(request, currentDay);
    const bool wholeMarket = answersWholeMarket(request);
    std::vector<std::string> codes = wholeMarket ? std::vector<std::string>() : dailyCodes(request);
    // The previous close of a day the market has not reached is not known.
    const bool unknown = request.meta == kLastClose && day > currentDay;
    // An empty list, not a null pointer, is what yields no rows: referenceBody reads null as every
    // code. That is why the pointer below is null only when the whole market is asked for and the
    // day is known.
    if (unknown)
        codes.clear();
    return referenceBody(request.market, request.meta, request.field, day,
                         wholeMarket && !unknown ? nullptr : &codes);
}

QByteArray MarketAnswers::referenceBody(const std::string &market, int meta, int field, qint32 day,
                                        const std::vector<std::string> *codes) const
{
    // With codes, the records of those codes in their order.
    auto select = [codes](const auto &all, auto codeOf) {
        using Item = typename std::decay_t<decltype(all)>::value_type;
        // Holds pointers into the list passed in, so that list has to outlive the loop over the
        // result.
        std::vector<const Item *> chosen;
        if (!codes) {
            for (const Item &item : all)
                chosen.push_back(&item);
            return chosen;
        }
        // The order is that of the codes asked for. A code not in the list leaves no row, and one
        // asked for twice gives two.
        for (const std::string &code : *codes) {
            const auto found = std::find_if(all.begin(), all.end(),
                                            [&](const Item &item) { return codeOf(item) == code; });
            if (found != all.end())
                chosen.push_back(&*found);
        }
        return chosen;
    };
    auto stockCode = [](const SyntheticStock &stock) { return stock.code; };
    Records records;
    // Set for the trade dates, whose rows have no code and differ by time. The rows of each other
    // meta share one time and differ by code.
    bool timeFirst = false;
    switch (meta) {
    case kTradeDates:
        timeFirst = true;
        for (qint32 tradeDay : m_market->tradeDaysBefore(market, day))
            records.push_back(record(meta, tradeDay, market, "", {tradeDay}));
        break;
    case kStockList:
        for (const SyntheticStock *stock : select(m_market->stocks(market), stockCode))
            records.push_back(record(meta, day, market, stock->code, {stock->shortName, stock->name}));
        break;
    case kLastClose:
        for (const SyntheticStock *stock : select(m_market->stocks(market), stockCode)) {
            // The day's own: yesterday's close, divided by the factor on an
            // ex-rights day, and 10% either side of it.
            const PricePath &path = m_values.path(stock->code, market);
            // A day it did not trade (before its history, a weekend) has none.
            if (!path.tradesOn(day))
                continue;
            // The index is asked for only once tradesOn has confirmed the day. The path's prices
            // are divided by 100.0, so 1234 is written as 12.34.
            const int at = path.dayIndex(day);
            // Value k - 1 carries field k; fields 4 and 5 are not defined.
            records.push_back(
                record(meta, day, market, stock->code,
                       {path.prevClose(at) / 100.0, path.limitUp(at) / 100.0, path.limitDown(at) / 100.0, 0.0,
                        0.0, stock->totalShares, stock->floatShares}));
        }
        break;
    case kSectorList:
        // These rows carry time 0, unlike those of the sector tree, which carry the day.
        for (const SyntheticSector *sector :
             select(m_market->sectors(market), [](const SyntheticSector &s) { return s.code; }))
            records.push_back(
                record(meta, 0, market, sector->code, {sector->name, sector->children, sector->stocks}));
        break;
    case kSectorTree: {
        // Below the root: its groups at level 1, their sectors at 2, and the
        // node of the user's own sectors, which the server leaves empty.
        const std::vector<SyntheticSector> &tree = m_market->sectors("BK");
        const auto root = std::find_if(tree.begin(), tree.end(), [](const SyntheticSector &s) {
            return s.code == SyntheticMarket::kRootSector;
        });
        if (root == tree.end())
            break;
        // Decides the prefix of each stock below: codes in this set get SH, the rest SZ. Indices
        // are left out because an SH index can share its code with an SZ stock, as 000001 does on
        // the real exchanges.
        std::set<std::string> shStocks;
        for (const SyntheticStock &stock : m_market->stocks("SH")) {
            if (!stock.index)
                shStocks.insert(stock.code);
        }
        // Codes still to visit with their level. Sectors are taken in the order they were added,
        // so a whole level is finished before the next begins.
        std::vector<std::pair<std::string, int>> queue;
        for (const std::string &child : root->children)
            queue.emplace_back(child, 1);
        // Serves twice: it marks the sectors already placed and keeps the rows ascending by code.
        std::map<std::string, std::vector<boost::any>> rows;
        // Counts by index, because the loop body appends to the queue and may move its storage.
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const auto found = std::find_if(tree.begin(), tree.end(), [&](const SyntheticSector &s) {
                return s.code == queue[next].first;
            });
            // A sector reached by two ways keeps the first, which is its shallowest level. The
            // same test ends the walk when sectors name each other as children.
            if (found == tree.end() || rows.count(found->code) != 0)
                continue;
            std::vector<std::string> stocks;
            for (const std::string &code : found->stocks)
                stocks.push_back((shStocks.count(code) != 0 ? "SH" : "SZ") + code);
            // Name, children, stocks and level are fields 1 to 4, with the value types that
            // usable() checks for.
            rows[found->code] = {found->name, found->children, stocks, queue[next].second};
            for (const std::string &child : found->children)
                queue.emplace_back(child, queue[next].second + 1);
        }
        // Assigned after the walk, so it replaces a row the tree may have given for that code.
        rows[kUserSectorNode]
            = {utils::utf8ToGbk("自选"), std::vector<std::string>(), std::vector<std::string>(), 1};
        // Ascending by code, as the server sends sector rows.
        for (auto &row : rows)
            records.push_back(record(meta, day, market, row.first, std::move(row.second)));
        break;
    }
    // An empty array, unlike an encoded body without rows, marks a meta that is not handled here.
    default:
        return QByteArray();
    }
    try {
        return bytesOf(::data::fast::aggregate::encodeRecordColumns(records, timeFirst, meta, {field}));
    } catch (const kxexception::KxException &) {
        // A field the definitions lack: the leading column alone.
        return bytesOf(::data::fast::aggregate::encodeRecordColumns(records, timeFirst, meta, {}));
    }
}

QByteArray MarketAnswers::statusBody(const std::string &market, qint32 day, qint32 status) const
{
    StructValue value(kStatusMeta, 0, market, "");
    // boost::any keeps the exact type, so both values have to be qint32 to fit the int category
    // that usable() demands. They are fields 1 and 2.
    value.values = {day, status};
    std::vector<unsigned char> block;
    compressStructValues(0, {value}, block);
    return bytesOf(block);
}

// An empty value stands for a day the clock has not reached. The current day is read as of the
// moment's second, and past days and finished minutes as they ended.
boost::any MarketAnswers::valueAt(int meta, int field, const std::string &code, qint32 time,
                                  const MarketMoment &moment, const std::string &market) const
{
    const qint32 day = dayOf(time);
    if (day > moment.day)
        return boost::any();
    // The current day named as a day (a date, its first second), its point
    // of a daily meta and the minute in progress stand where the clock is.
    const bool realTime = ::data::fast::isRealTimeMetaId(meta);
    // With the limit at 10:15:30, a real-time point at 10:15:00 lies in the same minute and takes
    // the value at the clock, while 10:14:00 falls through to the finished minute below. A daily
    // meta takes the value at the clock for any time of the current day.
    if (day == moment.day
        && (!realTime || time < utils::kSecondsThreshold || time == day || time / 60 == moment.limit / 60))
        return m_values.dayValue(meta, field, code, moment.day, moment.second, market);
    return m_values.fieldValue(meta, field, code, time, market);
}

// Accepts a date or any second of the day. An unknown code, a day after the moment's and a day
// without trading all give false.
bool MarketAnswers::hasDay(const std::string &code, qint32 day, const MarketMoment &moment,
                           const std::string &market) const
{
    const PricePath *path = m_values.find(code, market);
    const qint32 start = dayOf(day);
    return path && start <= moment.day && path->tradesOn(start);
}

// Tells whether new data on that day concerns the subscription. A daily one has to name the day
// itself; a series counts when its end is open (negative) or not before the day.
bool MarketAnswers::movesOn(const MarketRequest &subscription, qint32 day)
{
    if (subscription.type != kStocklyRequest)
        return dayOf(requestTime(subscription.start, false)) == day;
    // Read as an end, a date becomes its last second, so a series ending on the day itself still
    // moves.
    const qint32 end = requestTime(subscription.end, true);
    return end < 0 || end >= day;
}

QByteArray MarketAnswers::dataBody(const MarketRequest &asked, const MarketMoment &moment) const
{
    MarketRequest request = asked;
    // From here on the copy holds seconds or counts, while the caller's request stays as it came.
    request.start = requestTime(asked.start, false);
    request.end = requestTime(asked.end, true);
    Records records;
    const bool intraday = request.type == kStocklyRequest;
    const int field = request.field;
    auto values = [&](const std::string &code, qint32 time) {
        // The callback is asked for values by field id. Only the requested field is worked out;
        // the others get a 0 as filler, since the encoder is told to write that one field.
        return m_values.record(request.meta, [&](int id) {
            return id == field ? valueAt(request.meta, id, code, time, moment, request.market)
                               : boost::any(0);
        });
    };
    // A code the market does not list has nothing to answer with.
    auto listed = [&](const std::string &code) { return m_values.find(code, request.market) != nullptr; };
    if (intraday) {
        // A series belongs to one security, so codes after the first are not looked at. Without
        // any code the body has no records.
        const std::string code = request.codes.empty() ? std::string() : request.codes.front();
        if (listed(code)) {
            // A security whose history starts later (IF's) has no points
            // before it.
            const qint32 first = m_values.find(code, request.market)->days().front();
            // seriesTimes knows the market's calendar but not the single security, hence the
            // second test against its first day.
            for (qint32 time : seriesTimes(request.meta, request.start, request.end, moment)) {
                if (time >= first)
                    records.push_back(record(request.meta, time, request.market, code, values(code, time)));
            }
        }
    } else {
        // The current day's bar stands where the clock is, a past day's is
        // whole; a day not traded or not reached has no bar.
        const qint32 day = dayOf(request.start);
        for (const std::string &code : dailyCodes(request)) {
            if (!listed(code) || !hasDay(code, day, moment, request.market))
                continue;
            // The row is stamped with the start that was asked for, while the value is looked up
            // by its day.
            records.push_back(record(
                request.meta, request.start, request.market, code, m_values.record(request.meta, [&](int id) {
                    return id == field ? valueAt(request.meta, id, code, day, moment, request.market)
                                       : boost::any(0);
                })));
        }
    }
    try {
        return bytesOf(
            ::data::fast::aggregate::encodeRecordColumns(records, intraday, request.meta, {request.field}));
    } catch (const std::exception &) {
    }
    // A meta or field the definitions lack: the leading column alone.
    return bytesOf(::data::fast::aggregate::encodeRecordColumns(records, intraday, request.meta, {}));
}

// Makes one row for one code, with all the fields asked for, where dataBody writes a single field
// for many rows.
QByteArray MarketAnswers::tickBody(const std::string &market, const std::string &code, int meta,
                                   const std::vector<int> &fields, int fromSecond,
                                   const MarketMoment &moment) const
{
    if (!m_values.find(code, market))
        return QByteArray();
    // A real-time push carries the clock's time, matching the last point of seriesTimes; a daily
    // one carries its day.
    const qint32 time = ::data::fast::isRealTimeMetaId(meta) ? moment.limit : moment.day;
    const Records tick = {record(meta, time, market, code, m_values.record(meta, [&](int id) {
        if (!std::count(fields.begin(), fields.end(), id))
            return boost::any(0);
        // Real-time fields depend on the stretch from fromSecond to the moment's second, so both
        // are passed on; daily fields are given as they stand at the moment.
        if (::data::fast::isRealTimeMetaId(meta))
            return m_values.tickValue(meta, id, code, moment.day, fromSecond, moment.second, market);
        return valueAt(meta, id, code, time, moment, market);
    }))};
    try {
        return bytesOf(::data::fast::aggregate::encodeRecordColumns(tick, true, meta, fields));
    } catch (const std::exception &) {
        // A value the definitions cannot carry has nothing to push.
        return QByteArray();
    }
}

// Gives one row for each listed code of the subscription, holding the change of its field between
// fromSecond and the moment's second.
QByteArray MarketAnswers::increaseBody(const MarketRequest &subscription, int fromSecond,
                                       const MarketMoment &moment) const
{
    const int meta = subscription.meta;
    const int field = subscription.field;
    // Only the current day moves.
    if (!movesOn(subscription, moment.day))
        return QByteArray();
    Records rows;
    for (const std::string &code : dailyCodes(subscription)) {
        if (!m_values.find(code, subscription.market))
            continue;
        rows.push_back(record(meta, moment.day, subscription.market, code, m_values.record(meta, [&](int id) {
            return id == field ? m_values.increase(meta, id, code, moment.day, fromSecond, moment.second,
                                                   subscription.market)
                               : boost::any(0);
        })));
    }
    // No listed code means no push at all, not a body without rows.
    if (rows.empty())
        return QByteArray();
    try {
        return bytesOf(::data::fast::aggregate::encodeRecordColumns(rows, false, meta, {field}));
    } catch (const std::exception &) {
        // A meta the definitions lack has nothing to push.
        return QByteArray();
    }
}

// Returns ascending times, at most kMaxSeriesPoints of them and none after the moment's limit. A
// negative start asks for that many last points, any other for a range. With the limit at
// 10:15:30, a last real-time point of 10:15:00 is returned as 10:15:30.
std::vector<qint32> MarketAnswers::seriesTimes(int meta, int start, int end, const MarketMoment &moment) const
{
    start = requestTime(start, false);
    end = requestTime(end, true);
    const bool realTime = ::data::fast::isRealTimeMetaId(meta);
    // Nothing lies past the moment's limit.
    const qint32 to = std::min(end < 0 ? moment.limit : end, moment.limit);
    // The market has no history before its first trade day.
    const qint32 first = m_market->pathDays()->front();
    std::vector<qint32> times;
    // The points one day can have: the trading minutes for a real-time meta, its 00:00 for a daily
    // one, none on a weekend.
    auto dayPoints = [realTime](qint32 day) {
        std::vector<qint32> points;
        if (!MarketClock::isWeekday(day))
            return points;
        if (realTime)
            appendTradingMinutes(day, points);
        else
            points.push_back(day);
        return points;
    };
    // The count is negated in 64 bits, since the smallest 32-bit value has no positive
    // counterpart.
    if (start < 0) {
        // The last -start points up to the end, newest day first.
        const std::size_t wanted = std::size_t(std::min(-qint64(start), qint64(kMaxSeriesPoints)));
        // The first trade day ends the walk back when the history has fewer points than wanted.
        for (qint32 day = dayOf(to); times.size() < wanted && day >= first; day -= kDay) {
            std::vector<qint32> points = dayPoints(day);
            // Matters on the day that holds the end, which may stop in the middle of trading;
            // earlier days pass whole.
            points.erase(std::remove_if(points.begin(), points.end(), [to](qint32 t) { return t > to; }),
                         points.end());
            times.insert(times.begin(), points.begin(), points.end());
        }
        // Days are added whole and can overshoot. For 300 minutes up to 10:00:00, the day itself
        // has 31 points and two earlier trading days make it 511, so the oldest 211 are cut.
        if (times.size() > wanted)
            times.erase(times.begin(), times.end() - std::ptrdiff_t(wanted));
    } else {
        // When the cap is reached, a range keeps its earliest points, where a count keeps its
        // latest. The cap is tested again inside, as it can be met in the middle of a day.
        for (qint32 day = std::max(dayOf(start), first); day <= to && int(times.size()) < kMaxSeriesPoints;
             day += kDay) {
            for (qint32 t : dayPoints(day)) {
                if (t >= start && t <= to && int(times.size()) < kMaxSeriesPoints)
                    times.push_back(t);
            }
        }
    }
    // The minute in progress carries the clock's time, as its pushes do.
    if (realTime && !times.empty() && times.back() < moment.limit && times.back() / 60 == moment.limit / 60)
        times.back() = moment.limit;
    return times;
}

// Codes named as stocks are returned as given, repeated or unknown ones included. Otherwise each
// code is a sector, replaced by its stocks and those of all sectors below it, without repeats and
// in the order they are first met.
std::vector<std::string> MarketAnswers::dailyCodes(const MarketRequest &request) const
{
    if (request.type == kDailyByStocks)
        return request.codes;
    std::vector<std::string> codes;
    std::set<std::string> seen;
    auto add = [&](const std::string &code) {
        if (seen.insert(code).second)
            codes.push_back(code);
    };
    // The market's own lists, then BK's tree.
    std::vector<SyntheticSector> tree = m_market->sectors(request.market);
    // A request for BK already has the boards. For the others they are appended, so a sector of
    // the market itself is found before a board with the same code.
    if (request.market != "BK") {
        const std::vector<SyntheticSector> &boards = m_market->sectors("BK");
        tree.insert(tree.end(), boards.begin(), boards.end());
    }
    for (const std::string &sector : request.codes) {
        if (sector == kWholeMarket) {
            // Takes the market's list unfiltered, so entries marked as an index are included.
            for (const SyntheticStock &stock : m_market->stocks(request.market))
                add(stock.code);
            continue;
        }
        // Walks one sector's subtree level by level. The visited set starts anew for each sector
        // asked for and stops sectors that contain each other from looping, while seen spans the
        // whole request.
        std::vector<std::string> queue {sector};
        std::set<std::string> visited {sector};
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const auto found = std::find_if(tree.begin(), tree.end(),
                                            [&](const SyntheticSector &s) { return s.code == queue[next]; });
            // A code that names no sector adds nothing, and the rest of the queue goes on.
            if (found == tree.end())
                continue;
            for (const std::string &stock : found->stocks)
                add(stock);
            for (const std::string &child : found->children) {
                if (visited.insert(child).second)
                    queue.push_back(child);
            }
        }
    }
    return codes;
}

} // namespace kxpeer
