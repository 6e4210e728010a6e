/*
 * Exercises the intraday series cache from its single steps up to its store. The first group calls
 * TStocklyCache's key, search and merge functions directly on small int series. The next goes
 * through the facade m_data: onHistoryData lays down segments, requestData reads them,
 * genRequestParam names what is still missing, onRealTimeData extends the last segment and the
 * checksum calls decide whether an entry stays. The last group drives a separate TStocklyCache
 * over the same store to pin down when a row is read. In requests a positive time is a moment and
 * a negative one a number of points.
 */
#include "data/cache/TStocklyCache.h"

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "data/StoreFixture.h"
#include "data/fast/SeriesCodec.h"
#include "kxlib/TimeHelpers.h"
#include "support/CapturingAppender.h"

namespace {

using namespace client2::data;
using namespace storetest;
using ::data::fast::SeriesCodec;

using IntCache = TStocklyCache<int>;
using IntItem = TStocklyDataItem<int>;
using IntSeries = std::vector<IntItem>;

// Cached and incoming points told apart by their values.
IntItem cached(int time)
{
    return IntItem(time, time);
}

// The offset shows which side won a shared time: at 20 a cached point holds 20, an incoming one
// 1020.
IntItem incoming(int time)
{
    return IntItem(time, time + 1000);
}

IntSeries cachedSeries(const std::vector<int> &times)
{
    IntSeries series;
    for (int time : times)
        series.push_back(cached(time));
    return series;
}

IntSeries incomingSeries(const std::vector<int> &times)
{
    IntSeries series;
    for (int time : times)
        series.push_back(incoming(time));
    return series;
}

// A key carries a day only for some metas: here 20 and 9999 get one, while 20001 and 10000 get
// date 0 and so a single series for all days. A negative time is a count and cannot name a day, so
// whichever end is a real time supplies it.
TEST(TStocklyCacheAlgorithmTest, KeysDateRealTimeMetasByTheirDay)
{
    KxDataHelper helper;
    IntCache cache;
    cache.setHelper(&helper);
    struct Case
    {
        int metaId;
        int start;
        int end;
        int date;
    };
    // The start 20120104 is a calendar date written as digits, not seconds; its key gets the start
    // of that day, kYesterday.
    const Case cases[] = {
        {20, 1300000000, -100, utils::dayStartSeconds(1300000000)},
        {20, -100, 1300000000, utils::dayStartSeconds(1300000000)},
        // The later of the two times picks the day.
        {20, kYesterday + 100, kToday + 5, kToday},
        {20, 20120104, -1, kYesterday},
        {9999, kToday + 5, kToday + 6, kToday},
        {20001, 1300000000, 1300000001, 0},
        {10000, kToday + 5, kToday + 6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metaId);
        const TStocklyKey key = cache.makeKey("SH", "600000", c.metaId, 3, c.start, c.end);
        EXPECT_EQ(key.date, c.date);
        EXPECT_EQ(key.toString(), "SH-600000-" + std::to_string(c.metaId) + "-3-" + std::to_string(c.date));
    }
    RequestParam param("SZ", "000001", 20, 4, kToday + 5, kToday + 6);
    // With two codes in the request, the key is made from the last one.
    param.codes.push_back("000002");
    EXPECT_EQ(cache.keyFromRequest(param), TStocklyKey("SZ", "000002", 20, 4, kToday));
}

// Both ends of a segment are inclusive: 200..300 touches the end of the first and the start of the
// second, so it finds both. The result is a half-open iterator range. Without an overlap its two
// halves are equal and stand where such a segment would go, as 250..280 gives 1 and 1.
TEST(TStocklyCacheAlgorithmTest, FindSegmentsGivesTheOverlappingOnes)
{
    IntCache::Segments empty;
    const auto none = IntCache::findSegments(empty, 1, 2);
    EXPECT_EQ(none.first, empty.end());
    EXPECT_EQ(none.second, empty.end());

    IntCache::Segments segments {{{100, 200}, cachedSeries({100})}, {{300, 400}, cachedSeries({300})}};
    struct Case
    {
        int start;
        int end;
        long first;
        long last;
    };
    // Positions in the map; 2 is its end.
    const Case cases[] = {
        {150, 250, 0, 1}, {250, 280, 1, 1}, {50, 500, 0, 2},  {450, 500, 2, 2},
        {0, 50, 0, 0},    {200, 300, 0, 2}, {400, 400, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        const auto found = IntCache::findSegments(segments, c.start, c.end);
        EXPECT_EQ(std::distance(segments.begin(), found.first), c.first);
        EXPECT_EQ(std::distance(segments.begin(), found.second), c.last);
    }
    // A reversed range overlaps nothing rather than giving first past last.
    const auto reversed = IntCache::findSegments(segments, 450, 50);
    EXPECT_EQ(reversed.first, reversed.second);
}

// The values are deliberately out of order (9, 1, 2, 0), so a search that looked at them would
// land elsewhere. Two points share time 20: the lower bound stops at the first of them, position
// 1, and the upper bound goes past the second, to 3.
TEST(TStocklyCacheAlgorithmTest, BoundsCompareTimesOnly)
{
    const IntSeries series {IntItem(10, 9), IntItem(20, 1), IntItem(20, 2), IntItem(30, 0)};
    struct Case
    {
        int time;
        long lower;
        long upper;
    };
    const Case cases[] = {{5, 0, 0}, {10, 0, 1}, {20, 1, 3}, {25, 3, 3}, {30, 3, 4}, {31, 4, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(IntCache::lowerBoundByTime(series.begin(), series.end(), c.time) - series.begin(), c.lower);
        EXPECT_EQ(IntCache::upperBoundByTime(series.begin(), series.end(), c.time) - series.begin(), c.upper);
    }
}

// The appended series wins from its first time onward. With 25 first, the cached 30 goes although
// nothing was appended at 30. A cached point at exactly the first time goes too, so 20 is not held
// twice and the times stay ascending. A first time of 5 lies before the whole target and empties
// it.
TEST(TStocklyCacheAlgorithmTest, AppendTrimmedCutsTheTargetAtTheFirstAppendedTime)
{
    struct Case
    {
        std::vector<int> target;
        std::vector<int> appended;
        IntSeries expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, {25, 35}, {cached(10), cached(20), incoming(25), incoming(35)}},
        {{10, 20, 30}, {40}, {cached(10), cached(20), cached(30), incoming(40)}},
        {{10, 20, 30}, {20, 21}, {cached(10), incoming(20), incoming(21)}},
        {{10, 20, 30}, {5}, {incoming(5)}},
        {{}, {5}, {incoming(5)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.size());
        IntSeries target = cachedSeries(c.target);
        IntCache::appendTrimmed(incomingSeries(c.appended), target);
        EXPECT_EQ(target, c.expected);
    }
}

// Here the cached side wins, the reverse of appendTrimmed. Incoming points are taken only strictly
// before the first cached time or strictly after the last. With 10, 20, 30 cached, an incoming 15
// is dropped although no cached point has that time, while 5 and 40 are added at the two ends.
TEST(TStocklyCacheAlgorithmTest, MergeKeepsTheCachedSpanAndAddsWhatLiesOutsideIt)
{
    struct Case
    {
        std::vector<int> cached;
        std::vector<int> incoming;
        IntSeries expected;
    };
    const Case cases[] = {
        {{}, {5, 6}, {incoming(5), incoming(6)}},
        {{10, 20}, {}, {cached(10), cached(20)}},
        {{10, 20, 30}, {25, 35}, {cached(10), cached(20), cached(30), incoming(35)}},
        // Newer points past the cached end are kept, not trimmed away.
        {{10, 20, 30}, {5, 15, 40}, {incoming(5), cached(10), cached(20), cached(30), incoming(40)}},
        {{10, 20}, {10, 20, 30}, {cached(10), cached(20), incoming(30)}},
        {{10, 20}, {30, 40}, {cached(10), cached(20), incoming(30), incoming(40)}},
        // An answer inside the cached span loses none of the cached points.
        {{10, 20, 30, 40}, {15, 25}, {cached(10), cached(20), cached(30), cached(40)}},
        {{10, 20}, {1, 2}, {incoming(1), incoming(2), cached(10), cached(20)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cached " << c.cached.size() << ", incoming " << c.incoming.size()
                                        << ", expected " << c.expected.size());
        IntSeries target = cachedSeries(c.cached);
        IntCache::mergeItems(incomingSeries(c.incoming), 60, target);
        EXPECT_EQ(target, c.expected);
    }
}

// The new point is compared with the last one by time / granularity. 150 / 60 and 120 / 60 both
// give 2, so the new point takes the last one's place, its time included; 180 / 60 gives 3 and is
// appended. Granularity 0 appends even at an equal time, and -1 replaces the last point however
// far apart they are. A point older than the last changes nothing, as 100 after 120 shows.
TEST(TStocklyCacheAlgorithmTest, RealTimePointsBucketByGranularity)
{
    struct Case
    {
        std::vector<int> series;
        int granularity;
        int time;
        IntSeries expected;
    };
    const Case cases[] = {
        {{}, 60, 150, {incoming(150)}},
        {{120}, 60, 150, {incoming(150)}},
        {{120}, 60, 180, {cached(120), incoming(180)}},
        {{120}, 60, 100, {cached(120)}},
        {{125}, 60, 130, {incoming(130)}},
        {{125}, 60, 185, {cached(125), incoming(185)}},
        // Signed division: -30 and 30 both fall in bucket 0.
        {{-30}, 60, 30, {incoming(30)}},
        {{120}, 0, 120, {cached(120), incoming(120)}},
        {{120}, 0, 121, {cached(120), incoming(121)}},
        {{120}, -1, 120, {incoming(120)}},
        {{120}, -1, 500, {incoming(500)}},
        {{120}, -1, 100, {cached(120)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "g " << c.granularity << ", point " << c.time);
        IntSeries series = cachedSeries(c.series);
        IntCache::addRealTimeItem(incoming(c.time), series, c.granularity);
        EXPECT_EQ(series, c.expected);
    }
}

// Intraday behaviour through the facade: price series of meta 20 (double,
// precision 2) on the previous trade day unless stated.
class IntradayTest : public StoreTest
{
protected:
    using Item = TStocklyDataItem<double>;

    // Positive times count from the day's start; counts stay as they are.
    static int at(int time, int day = kYesterday) { return time > 0 ? day + time : time; }

    static RequestParam minute(int start, int end, const std::string &code = "600000")
    {
        return RequestParam("SH", code, kMinute, kPrice, at(start), at(end));
    }

    // The value follows from the time, so the point at 2000 holds 20.0 and a test can overwrite
    // values to mark another source. Both ends are included: 1000 to 2000 in steps of 100 makes 11
    // points.
    static std::vector<Item> prices(int from, int to, int step, int day = kYesterday)
    {
        std::vector<Item> items;
        for (int time = from; time <= to; time += step)
            items.emplace_back(day + time, time / 100.0);
        return items;
    }

    // The points reach both ends of the range they answer, so a call that touches no earlier
    // segment leaves one new segment, from..to.
    void store(int from, int to) { m_data->onHistoryData(minute(from, to), prices(from, to, 100)); }

    // Times are given back relative to the day, so that they compare directly with the plain
    // numbers in the case tables.
    std::vector<int> answerTimes(const RequestParam &param, int day = kYesterday)
    {
        std::vector<Item> answer;
        m_data->requestData(param, answer);
        std::vector<int> times;
        for (const Item &item : answer)
            times.push_back(item.time - day);
        return times;
    }

    static std::vector<int> times(int from, int to, int step = 100)
    {
        std::vector<int> result;
        for (int time = from; time <= to; time += step)
            result.push_back(time);
        return result;
    }

    static std::vector<int> joined(std::vector<int> first, const std::vector<int> &second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
};

// Reading joins whatever is held and does not report the hole between 2000 and 3000; finding holes
// is left to genRequestParam. A start of 0, or a count at both ends, fixes no position in the
// series and gives an empty answer.
TEST_F(IntradayTest, AnswersByRangeAndByCountAcrossAGap)
{
    store(1000, 2000);
    store(3000, 4000);
    struct Case
    {
        int start;
        int end;
        std::vector<int> expected;
    };
    // Counts run on across the gap. From 1500, ten points are the 6 up to 2000 and 4 more from
    // 3000 to 3300. Backward from 3500, fifteen are the 6 down to 3000 and 9 more from 2000 to
    // 1200. When fewer points are held than asked for, the answer is just shorter: 3900 with -5
    // gives two.
    const Case cases[] = {
        {1500, 3500, joined(times(1500, 2000), times(3000, 3500))},
        {2100, 2900, {}},
        {500, 1200, times(1000, 1200)},
        {1500, -10, joined(times(1500, 2000), times(3000, 3300))},
        {3900, -5, times(3900, 4000)},
        {-15, 3500, joined(times(1200, 2000), times(3000, 3500))},
        // An end in the gap takes the earlier segment's last points.
        {-3, 2500, times(1800, 2000)},
        // An end after every segment counts back from the last one.
        {-2, 9000, times(3900, 4000)},
        {0, 3000, {}},
        {-2, -2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.end);
        EXPECT_EQ(answerTimes(minute(c.start, c.end)), c.expected);
    }
    EXPECT_TRUE(answerTimes(minute(1000, 4000, "600001")).empty());
}

// A, B and C in the cases below are these three stored segments, in order of time. The gaps named
// include the edge times of the segments around them, so the answer to such a request touches both
// neighbours and can join them.
TEST_F(IntradayTest, GenRequestParamNamesExactlyTheGaps)
{
    store(1000, 2000);
    store(3000, 4000);
    store(6000, 7000);
    struct Case
    {
        int start;
        int end;
        std::vector<std::pair<int, int>> expected;
    };
    // A count is checked only against the segment that holds its fixed end. From 1500 A has 6
    // points, enough for -5, so nothing is asked for. For -10 the request goes on from A's end at
    // 2000, although B has points to offer, because the stretch between A and B may hold nearer
    // ones. If the fixed end lies in no segment, as with 2500 or 9000, the whole request comes
    // back unchanged.
    const Case cases[] = {
        {1500, 3500, {{2000, 3000}}},
        // The stretch after B is missing although C begins later.
        {1500, 4500, {{2000, 3000}, {4000, 4500}}},
        {1500, 8000, {{2000, 3000}, {4000, 6000}, {7000, 8000}}},
        {500, 1500, {{500, 1000}}},
        {1200, 1800, {}},
        {4500, 5500, {{4500, 5500}}},
        {1500, -5, {}},
        // 6 points held from 1500 in A: 5 more (and A's end again) forward.
        {1500, -10, {{2000, -5}}},
        {2500, -3, {{2500, -3}}},
        {-5, 3500, {}},
        // 6 points held up to 3500 in B: 5 more (and B's start again) backward
        // from B's start.
        {-10, 3500, {{-5, 3000}}},
        {-3, 9000, {{-3, 9000}}},
        {0, 5000, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.end);
        std::vector<RequestParam> expected;
        for (const auto &span : c.expected)
            expected.push_back(minute(span.first, span.second));
        EXPECT_EQ(m_data->genRequestParam(minute(c.start, c.end)), expected);
    }
    // A code with nothing cached gets its own request back as the only gap.
    const RequestParam unknown = minute(1000, 2000, "600001");
    EXPECT_EQ(m_data->genRequestParam(unknown), std::vector<RequestParam> {unknown});
}

// The fill's values are set to -1, which no stored price has, so each point of the joined series
// shows whether it came from a segment or from the answer.
TEST_F(IntradayTest, AnAnswerFillingAGapJoinsTheSegments)
{
    store(1000, 2000);
    store(3000, 4000);
    std::vector<Item> fill = prices(2000, 3000, 50);
    for (Item &item : fill)
        item.value = -1;
    m_data->onHistoryData(minute(2000, 3000), fill);

    std::vector<Item> answer;
    m_data->requestData(minute(1000, 4000), answer);
    const std::vector<int> expected
        = joined(joined(times(1000, 2000), times(2050, 2950, 50)), times(3000, 4000));
    EXPECT_EQ(answerTimes(minute(1000, 4000)), expected);
    EXPECT_TRUE(m_data->genRequestParam(minute(1000, 4000)).empty());
    // The first segment keeps its points; the answer adds what lies past
    // them and the last segment what lies past the answer.
    ASSERT_EQ(answer.size(), expected.size());
    // Indexes 0 to 10 are 1000 to 2000 from the first segment, 11 to 29 are the fill's 2050 to
    // 2950, and 30 is 3000. That time is held by both the answer and the last segment, and the
    // answer's -1 stays because it was merged first. From index 31, time 3100, the last segment's
    // prices follow.
    EXPECT_EQ(answer[10].value, 20.0);
    EXPECT_EQ(answer[11].value, -1);
    EXPECT_EQ(answer[30].value, -1);
    EXPECT_EQ(answer[31].value, 31.0);
}

TEST_F(IntradayTest, AnAnswerToACountSpansFromItsFirstPoint)
{
    // A count has no start time: the span begins at the first point
    // received and reaches the end asked for.
    m_data->onHistoryData(minute(-3, 5000), prices(3000, 3200, 100));
    EXPECT_EQ(answerTimes(minute(1, 86000)), times(3000, 3200));
    // Nothing is missing up to 5000 although the last point is at 3200, since the request already
    // covered that stretch. Before 3000 nothing is known, so the next request asks for 2000..3000.
    EXPECT_EQ(m_data->genRequestParam(minute(3000, 5000)), std::vector<RequestParam> {});
    EXPECT_EQ(m_data->genRequestParam(minute(2000, 5000)), std::vector<RequestParam> {minute(2000, 3000)});
}

// The three metas take the same points but differ in how a new point treats the last one, which
// matches the bucket, append and replace modes of addRealTimeItem.
TEST_F(IntradayTest, TodaysRealTimePointsExtendTheLastSegmentByGranularity)
{
    struct Case
    {
        int metaId;
        std::vector<std::pair<int, double>> expected;
    };
    // For kMinute, 34330 falls in the same minute as 34320 and replaces it, while 34380 opens the
    // next minute and its value 3 is then overwritten by 5. kTick keeps both points at 34380.
    // kSnapshot has one moving last point, so 34320, 34330 and 34380 replace each other in turn.
    // The late point at 34300 with value 4 appears in none of them.
    const Case cases[] = {
        {kMinute, {{34200, 1}, {34260, 1}, {34330, 2}, {34380, 5}}},
        {kTick, {{34200, 1}, {34260, 1}, {34320, 1}, {34330, 2}, {34380, 3}, {34380, 5}}},
        {kSnapshot, {{34200, 1}, {34260, 1}, {34380, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metaId);
        const RequestParam today("SH", "600000", c.metaId, kPrice, kToday + 34200, kToday + 86399);
        m_data->onHistoryData(
            today, std::vector<Item> {{kToday + 34200, 1}, {kToday + 34260, 1}, {kToday + 34320, 1}});
        m_data->onRealTimeData("SH", "600000", c.metaId, kPrice, Item(kToday + 34330, 2));
        m_data->onRealTimeData("SH", "600000", c.metaId, kPrice, Item(kToday + 34380, 3));
        // Older than the segment's end.
        m_data->onRealTimeData("SH", "600000", c.metaId, kPrice, Item(kToday + 34300, 4));
        m_data->onRealTimeData("SH", "600000", c.metaId, kPrice, Item(kToday + 34380, 5));

        std::vector<Item> answer;
        m_data->requestData(today, answer);
        std::vector<std::pair<int, double>> got;
        for (const Item &item : answer)
            got.emplace_back(item.time - kToday, item.value);
        EXPECT_EQ(got, c.expected);
        // The segment now ends at the latest point: nothing before it is
        // missing.
        EXPECT_EQ(m_data->genRequestParam(
                      RequestParam("SH", "600000", c.metaId, kPrice, kToday + 34200, kToday + 34380)),
                  std::vector<RequestParam> {});
    }
}

// A live point does not open an entry by itself: without an earlier request or answer for the
// stock there is no series to extend. The log line names the value type and the full key, whose
// date is the point's own day.
TEST_F(IntradayTest, APointForAStockNobodyAskedForIsLoggedAndDropped)
{
    // The capture is set up before the call so that it is in place when the event is written.
    kxtest::LogCapture log;
    m_data->onRealTimeData("SH", "600009", kMinute, kPrice, Item(kToday + 34200, 1));
    const auto events = log.matching("onRealTimeData");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().logger, "KxStdFile");
    EXPECT_EQ(events.front().message,
              "client2::data::TStocklyCache<double>::onRealTimeData double SH-600009-20-1-1325692800");
    EXPECT_TRUE(answerTimes(RequestParam("SH", "600009", kMinute, kPrice, kToday + 1, kToday + 86399), kToday)
                    .empty());
}

// The checksum of every value type against the series codec's own columns
// digested by OpenSSL. The definitions give list types precision 10.
template<typename T> struct ChecksumCase
{
    int fieldId;
    std::vector<T> values;
    // Appends the value column behind the time column already in the buffer. The digest runs over
    // both as one block of bytes, so their order matters.
    std::function<void(const SeriesCodec &, std::vector<std::uint8_t> &, const std::vector<T> &)>
        encodeValues;
};

// Stores one point per value, a minute apart, and asks the facade for the checksum of the same
// request. The expected digest is built apart from the cache: the codec writes the times, then the
// values, into one buffer, and OpenSSL hashes it. A change in either column's encoding or in their
// order therefore shows up here.
template<typename T> void expectChecksum(client2::data::KxData &data, const ChecksumCase<T> &c)
{
    SCOPED_TRACE(c.fieldId);
    std::vector<TStocklyDataItem<T>> items;
    std::vector<int> times;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        times.push_back(kYesterday + 60 * static_cast<int>(i + 1));
        items.emplace_back(times.back(), c.values[i]);
    }
    // The end stays one second short of the next day, because the later of the two times picks the
    // day of the key.
    const RequestParam param("SH", "600000", kMinute, c.fieldId, kYesterday + 1, kYesterday + 86399);
    data.onHistoryData(param, items);

    const SeriesCodec codec(0);
    std::vector<std::uint8_t> expected;
    codec.encodeIntSeries(expected, times, 1, 0);
    c.encodeValues(codec, expected, c.values);
    EXPECT_EQ(data.getChecksum(param), opensslSha1(expected));
}

// The numbers given to the codec must be the ones the cache uses for that field, or the digests
// differ: the price is encoded with 1 and 2, the volume with 100 and 0. The string and int list
// cases include an empty element, so that a point without content is still seen to take its place
// in the column.
TEST_F(IntradayTest, ChecksumsAreSha1OfTheSeriesCodecColumns)
{
    expectChecksum<double>(
        *m_data, {kPrice, {10.5, 10.25, 9.99}, [](const SeriesCodec &codec, auto &out, const auto &values) {
                      codec.encodeDoubleSeries(out, values, 1, 2);
                  }});
    expectChecksum<int>(
        *m_data, {kVolume, {1200, 300, 0}, [](const SeriesCodec &codec, auto &out, const auto &values) {
                      codec.encodeIntSeries(out, values, 100, 0);
                  }});
    expectChecksum<std::string>(
        *m_data, {kFlag, {"a", "", "bc"}, [](const SeriesCodec &codec, auto &out, const auto &values) {
                      codec.writeStringVector(out, values);
                  }});
    expectChecksum<std::vector<int>>(
        *m_data, {kLadder, {{1, 2}, {}, {3}}, [](const SeriesCodec &codec, auto &out, const auto &values) {
                      codec.encodeIntSeriesList(out, values, 1, 10);
                  }});
    expectChecksum<std::vector<double>>(
        *m_data,
        {kDepth, {{1.5}, {2.25, 3.125}}, [](const SeriesCodec &codec, auto &out, const auto &values) {
             codec.encodeDoubleSeriesList(out, values, 1, 10);
         }});
    expectChecksum<std::vector<std::string>>(
        *m_data, {kNames, {{"x", "y"}, {"z"}}, [](const SeriesCodec &codec, auto &out, const auto &values) {
                      codec.writeStringTable(out, values);
                  }});
}

TEST_F(IntradayTest, ChecksumTimesOfOtherMetasCountInDaysAndTheTimeFieldRepeatsThem)
{
    // Meta 10001 is not real-time: one series for all days, times in days.
    const std::vector<int> days {kTwoDaysAgo, kYesterday, kToday};
    // In field 0 each value equals its time, and both columns are encoded with 86400. The expected
    // bytes are therefore the same part twice.
    std::vector<TStocklyDataItem<int>> items;
    for (int day : days)
        items.emplace_back(day, day);
    const RequestParam time("SH", "600000", kDayBar, 0, kTwoDaysAgo, kToday);
    m_data->onHistoryData(time, items);

    const SeriesCodec codec(0);
    std::vector<std::uint8_t> part;
    codec.encodeIntSeries(part, days, 86400, 0);
    std::vector<std::uint8_t> expected = part;
    expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(m_data->getChecksum(time), opensslSha1(expected));

    // Nothing cached still gives the columns of two empty series.
    std::vector<std::uint8_t> empty;
    // An empty series still writes bytes, as the assertion below confirms, so the checksum of a
    // stock with no data is the digest of two empty columns and not of an empty buffer. The price
    // field supplies the double column.
    codec.encodeIntSeries(empty, {}, 1, 0);
    codec.encodeDoubleSeries(empty, {}, 1, 2);
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(m_data->getChecksum(minute(1000, 2000, "600009")), opensslSha1(empty));
}

// A mismatch has to remove both the cached entry and its row in the store; if the row stayed, the
// rejected points could be loaded again later.
TEST_F(IntradayTest, AChecksumMismatchEvictsTheEntryAndItsRecord)
{
    store(1000, 2000);
    m_data->saveToDisk();
    const std::string key = "SH-600000-20-1-" + std::to_string(kYesterday);
    ASSERT_EQ(storedKeys(storePath(), "t_stockly_double"), std::vector<std::string> {key});

    const RequestParam param = minute(1000, 2000);
    // The entry's own checksum is a match and leaves all 11 points in place.
    m_data->onChecksum(param, m_data->getChecksum(param));
    EXPECT_EQ(answerTimes(param).size(), 11u);

    // Twenty bytes is the length of a SHA-1 digest, so this one differs in content, not in size.
    // Afterwards genRequestParam asks for the whole range again.
    m_data->onChecksum(param, std::string(20, 'x'));
    EXPECT_TRUE(answerTimes(param).empty());
    EXPECT_TRUE(storedKeys(storePath(), "t_stockly_double").empty());
    EXPECT_EQ(m_data->genRequestParam(param), std::vector<RequestParam> {param});

    // The key was looked up already: a record appearing now is not read.
    std::vector<std::uint8_t> record;
    // encode writes from pos and moves it on, so it starts at 0 for a fresh buffer.
    std::int32_t pos = 0;
    TStocklyEntry<double> entry;
    entry.segments[{kYesterday + 1000, kYesterday + 2000}] = prices(1000, 2000, 100);
    entry.encode(record, pos);
    putRow(storePath(), "t_stockly_double", key, record);
    EXPECT_TRUE(answerTimes(param).empty());
}

// The store look-up rules, on a cache of its own over the facade's store.
class IntradayLoadTest : public StoreTest
{
protected:
    // The cache under test shares the facade's helper and disk, so both see the same trade days
    // and the same table, but it keeps its own entries and its own record of keys looked up. The
    // base set-up runs first because the lines after it use m_data.
    void SetUp() override
    {
        StoreTest::SetUp();
        m_cache.setHelper(m_data->getHelper());
        m_cache.setDisk(m_data->getDisk());
        m_cache.setTableName("t_stockly_double");
    }

    // Encodes an entry with one segment and two points, at day + 100 and day + 200, in the form in
    // which the cache reads its rows.
    static std::vector<std::uint8_t> recordOf(int day)
    {
        TStocklyEntry<double> entry;
        entry.segments[{day + 100, day + 200}] = {{day + 100, 1.5}, {day + 200, 2.5}};
        std::vector<std::uint8_t> bytes;
        std::int32_t pos = 0;
        entry.encode(bytes, pos);
        return bytes;
    }

    TStocklyCache<double> m_cache;
};

// A row for the current day is present and intact, yet loadFromDisk refuses it because of its date
// alone.
TEST_F(IntradayLoadTest, TodaysRealTimeSeriesIsNeverRead)
{
    const TStocklyKey key("SH", "600000", kMinute, kPrice, kToday);
    putRow(storePath(), "t_stockly_double", key.toString(), recordOf(kToday));
    EXPECT_FALSE(m_cache.loadFromDisk(key));
    // Once the day is over the same key is read: the refusal did not mark it.
    m_data->getHelper()->setInitData({{"SH", {kToday, kToday + 86400}}}, {}, {});
    // This load would fail if the refused attempt had counted as a look-up, since a key is looked
    // up only once. The request below then finds both points of the record.
    EXPECT_TRUE(m_cache.loadFromDisk(key));
    std::vector<TStocklyDataItem<double>> answer;
    m_cache.requestData(RequestParam("SH", "600000", kMinute, kPrice, kToday + 1, kToday + 300), answer);
    EXPECT_EQ(answer.size(), 2u);
}

// A miss is remembered as well as a hit: the row written after the first look-up stays unseen
// until the cache is cleared.
TEST_F(IntradayLoadTest, AKeyIsLookedUpOnceBetweenClears)
{
    const TStocklyKey key("SH", "600000", kMinute, kPrice, kYesterday);
    EXPECT_FALSE(m_cache.loadFromDisk(key));
    putRow(storePath(), "t_stockly_double", key.toString(), recordOf(kYesterday));
    EXPECT_FALSE(m_cache.loadFromDisk(key));
    // Clearing forgets which keys were looked up, and only then is the new row read.
    m_cache.clearRTData(0, std::string());
    EXPECT_TRUE(m_cache.loadFromDisk(key));
}

// Two kinds of damage are tried: a record that lost its last three bytes and one of just two
// bytes. Neither may leave part of its points in the cache.
TEST_F(IntradayLoadTest, ADamagedRecordIsNotLoadedAndIsReplacedBySaving)
{
    const RequestParam param("SH", "600000", kMinute, kPrice, kYesterday + 1, kYesterday + 300);
    // The row name comes from the cache's own key for the request, so the damaged row is the one
    // requestData looks up.
    const TStocklyKey key = m_cache.keyFromRequest(param);
    std::vector<std::uint8_t> damaged = recordOf(kYesterday);
    damaged.resize(damaged.size() - 3);
    putRow(storePath(), "t_stockly_double", key.toString(), damaged);
    putRow(storePath(), "t_stockly_double", "SH-600001-20-1-" + std::to_string(kYesterday), {0x00, 0x7F});

    std::vector<TStocklyDataItem<double>> answer;
    m_cache.requestData(param, answer);
    EXPECT_TRUE(answer.empty());
    EXPECT_FALSE(m_cache.loadFromDisk(TStocklyKey("SH", "600001", kMinute, kPrice, kYesterday)));

    m_cache.onHistoryData(param, std::vector<TStocklyDataItem<double>> {{kYesterday + 100, 7}});
    m_cache.saveToDisk();
    // Clearing lets the key be looked up again, so the request after it can read the row just
    // saved. Getting the single new point back shows that the damaged row was replaced under the
    // same key.
    m_cache.clearRTData(0, std::string());
    m_cache.requestData(param, answer);
    EXPECT_EQ(answer, (std::vector<TStocklyDataItem<double>> {{kYesterday + 100, 7}}));
}

} // namespace
