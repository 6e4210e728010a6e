// The market's days as a client meets them over the wire: on the wall clock
// a new day has traded nothing before its open and runs from it, and a past
// day is answered with its own values, a day not traded or not reached with
// none.
#include "peers/MarketPeer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "kxlib/TimeHelpers.h"
#include "peers/BodyColumns.h"
#include "peers/MarketTestSession.h"
#include "peers/PeerCodec.h"
#include "peers/QuoteWireClient.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"

namespace {

using kxpeer::MarketClock;
using kxpeer::MarketPeer;
using kxpeer::QuoteWireClient;
using kxpeer::SyntheticMarket;
using kxtest::answerOf;
using kxtest::BodyColumns;
using kxtest::loggedIn;
using kxtest::market;
using kxtest::shippedDataDef;
using kxtest::waitUntil;

constexpr int kQuote = 1;
constexpr int kMinuteBar = 3;
constexpr int kBids = 5;
constexpr int kAsks = 6;
constexpr int kTicks = 84;
constexpr int kFlow = 99;
constexpr int kDayBar = 10001;
constexpr int kFactor = 10002;
constexpr int kPreClose = 20001;
constexpr double kCent = 0.0051;

qint32 at(qint32 day, int hh, int mm, int ss = 0)
{
    return day + hh * 3600 + mm * 60 + ss;
}

// Values a list each: one number for a plain field, the levels of a book.
using Values = std::vector<std::vector<double>>;

const ::data::fast::XmlTemplateParser &definitions()
{
    static const auto parser = [] {
        auto parsed = std::make_unique<::data::fast::XmlTemplateParser>();
        parsed->parse(shippedDataDef().c_str());
        return parsed;
    }();
    return *parser;
}

// A logged-in client asking one question at a time, each answer read by the
// definitions' types.
class Asker
{
public:
    explicit Asker(quint16 port) { m_ok = loggedIn(m_client, port); }
    bool ok() const { return m_ok; }
    QuoteWireClient &client() { return m_client; }

    struct Series
    {
        std::vector<int> times;
        Values values;
    };
    Series series(const QByteArray &marketCode, const QByteArray &code, int meta, int field, qint32 start,
                  qint32 end, bool subscribe = false)
    {
        m_client.requestStockly(marketCode, code, meta, field, start, end, subscribe, ++m_seq);
        Series out;
        BodyColumns columns(answer());
        // Day series are stamped in whole days.
        const int timeUnit = ::data::fast::isRealTimeMetaId(meta) ? 1 : kxpeer::kDay;
        if (!columns.ints(out.times, timeUnit)
            || !columns.numbers(out.values, definitions().getFieldTypeById(meta, field)) || !columns.atEnd()
            || out.times.size() != out.values.size())
            ADD_FAILURE() << "a series that does not decode, meta " << meta << " field " << field;
        return out;
    }
    // Code to value of a day-bar answer.
    std::map<std::string, std::vector<double>> dayBars(quint16 type, const QByteArray &marketCode,
                                                       const std::vector<QByteArray> &codes, int meta,
                                                       int field, qint32 day, bool subscribe = false)
    {
        m_client.requestDaily(type, marketCode, codes, meta, field, day, subscribe, ++m_seq);
        BodyColumns columns(answer());
        std::vector<std::string> answered;
        Values values;
        std::map<std::string, std::vector<double>> out;
        if (!columns.codes(answered) || !columns.numbers(values, definitions().getFieldTypeById(meta, field))
            || !columns.atEnd() || answered.size() != values.size()) {
            ADD_FAILURE() << "a day-bar answer that does not decode, meta " << meta << " field " << field;
            return out;
        }
        for (std::size_t i = 0; i < answered.size(); ++i)
            out[answered[i]] = values[i];
        return out;
    }
    std::map<std::string, std::vector<double>> dayBars(const QByteArray &marketCode,
                                                       const std::vector<QByteArray> &codes, int meta,
                                                       int field, qint32 day)
    {
        return dayBars(0x3002, marketCode, codes, meta, field, day);
    }

private:
    QByteArray answer()
    {
        if (!waitUntil([&] { return m_client.histories().size() == std::size_t(m_seq); }))
            ADD_FAILURE() << "no answer to request " << m_seq;
        return answerOf(m_client, m_seq);
    }

    QuoteWireClient m_client;
    bool m_ok = false;
    qint32 m_seq = 0;
};

// The day-bar pushes (0x4002) that arrived: code to the increases of each
// push, per meta and field.
std::map<std::pair<int, int>, std::vector<std::map<std::string, double>>>
dayBarPushes(const QuoteWireClient &client)
{
    std::map<std::pair<int, int>, std::vector<std::map<std::string, double>>> out;
    for (const QuoteWireClient::Package &package : client.packagesOfType(0x4002)) {
        kxpeer::PeerReader reader(package.plain);
        QByteArray marketCode;
        QByteArray body;
        qint32 meta = 0;
        qint32 field = 0;
        if (!reader.text(marketCode) || !reader.int32(meta) || !reader.int32(field) || !reader.text(body)) {
            ADD_FAILURE() << "a day-bar push that does not read";
            continue;
        }
        BodyColumns columns(body);
        std::vector<std::string> codes;
        Values values;
        if (!columns.codes(codes) || !columns.numbers(values, definitions().getFieldTypeById(meta, field))
            || codes.size() != values.size()) {
            ADD_FAILURE() << "a day-bar push that does not decode";
            continue;
        }
        std::map<std::string, double> push;
        for (std::size_t i = 0; i < codes.size(); ++i)
            push[codes[i]] = values[i].at(0);
        out[{meta, field}].push_back(push);
    }
    return out;
}

// Every kind of answer at moments of the wall clock, the market having
// traded the day before to its close: before 09:30 the day has the previous
// close and no trade in any of them; from the open on, minutes up to the
// clock and day values that are their fold.
TEST(MarketDaysTest, BeforeTheOpenNothingHasTradedAndFromItTheDayRuns)
{
    const qint32 monday = market()->currentDay();
    ASSERT_EQ(utils::secondsToDate(monday), 20140616);
    const qint32 friday = monday - 3 * kxpeer::kDay;
    struct Case
    {
        const char *name;
        qint32 wall;
        qint32 day; // the trade day the wall clock stands in
        int minutes; // of the day so far
        qint32 clock; // the time of its last point
    };
    const Case cases[] = {
        {"00:00 of a new day", at(monday, 0, 0), monday, 0, 0},
        {"09:29:59", at(monday, 9, 29, 59), monday, 0, 0},
        {"09:30:00", at(monday, 9, 30), monday, 1, at(monday, 9, 30)},
        {"09:30:30", at(monday, 9, 30, 30), monday, 1, at(monday, 9, 30, 30)},
        {"11:30, at lunch", at(monday, 11, 30), monday, 120, at(monday, 11, 29, 59)},
        {"13:00", at(monday, 13, 0), monday, 121, at(monday, 13, 0)},
        {"15:00", at(monday, 15, 0), monday, 240, at(monday, 14, 59, 59)},
        {"23:59", at(monday, 23, 59), monday, 240, at(monday, 14, 59, 59)},
        {"a Sunday: Friday closed", at(friday + 2 * kxpeer::kDay, 12, 0), friday, 240,
         at(friday, 14, 59, 59)},
    };
    const std::vector<QByteArray> stocks {"600003"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MarketPeer peer(market(), shippedDataDef());
        // The server ran through the trade day before; the wall clock has
        // then moved on to the moment.
        const qint32 dayBefore = market()->tradeDaysBefore("SH", c.day).back();
        qint64 wall = at(dayBefore, 22, 0);
        peer.startDay(dayBefore);
        peer.setClock(MarketClock::Mode::Wall, 1, [&wall] { return wall; });
        ASSERT_TRUE(peer.start());
        wall = c.wall;
        peer.pushRound();
        ASSERT_EQ(peer.currentDay(), c.day);
        Asker ask(peer.port());
        ASSERT_TRUE(ask.ok());
        const bool traded = c.minutes > 0;

        for (const QByteArray &code : stocks) {
            SCOPED_TRACE(code.toStdString());
            const double previous = ask.dayBars("SH", {code}, kPreClose, 1, c.day)[code.toStdString()].at(0);
            ASSERT_GT(previous, 0);
            const auto series = [&](int meta, int field) {
                return ask.series("SH", code, meta, field, c.day, c.day + kxpeer::kDay - 1);
            };
            const auto dayValue = [&](int meta, int field) {
                const auto rows = ask.dayBars("SH", {code}, meta, field, c.day);
                return rows.count(code.toStdString()) ? rows.at(code.toStdString()) : std::vector<double>();
            };
            const Asker::Series prices = series(kQuote, 1);
            const Asker::Series volumes = series(kQuote, 2);
            const Asker::Series minuteVolumes = series(kMinuteBar, 8);
            const Asker::Series lots = series(kTicks, 2);
            for (const Asker::Series *s : {&prices, &volumes, &minuteVolumes, &lots}) {
                ASSERT_EQ(s->times.size(), std::size_t(c.minutes));
                if (traded) {
                    EXPECT_EQ(s->times.front() / 60, at(c.day, 9, 30) / 60);
                    EXPECT_EQ(s->times.back(), c.clock);
                }
            }
            const std::vector<double> bids = dayValue(kBids, 1);
            const std::vector<double> asks = dayValue(kAsks, 1);
            const std::vector<double> bidLots = dayValue(kBids, 2);
            ASSERT_EQ(bids.size(), 5u);
            ASSERT_EQ(asks.size(), 5u);
            ASSERT_EQ(bidLots.size(), 5u);
            const double flow = dayValue(kFlow, 1).at(0);
            if (!traded) {
                // The previous close at every price, nothing traded, books
                // and money flow empty.
                for (int field : {1, 2, 3, 4})
                    EXPECT_NEAR(dayValue(kDayBar, field).at(0), previous, 1e-9) << "day bar field " << field;
                for (int field : {5, 6})
                    EXPECT_EQ(dayValue(kDayBar, field).at(0), 0) << "day bar field " << field;
                for (int field : {1, 4, 5, 6, 7})
                    EXPECT_NEAR(dayValue(kQuote, field).at(0), previous, 1e-9) << "quote field " << field;
                for (int field : {2, 3})
                    EXPECT_EQ(dayValue(kQuote, field).at(0), 0) << "quote field " << field;
                EXPECT_NEAR(dayValue(kFactor, 2).at(0), previous, 1e-9);
                EXPECT_EQ(dayValue(kFactor, 8).at(0), 0);
                EXPECT_EQ(dayValue(kTicks, 2).at(0), 0);
                EXPECT_EQ(dayValue(kMinuteBar, 8).at(0), 0);
                EXPECT_EQ(flow, 0);
                EXPECT_EQ(bids, std::vector<double>(5, 0.0));
                EXPECT_EQ(asks, std::vector<double>(5, 0.0));
                EXPECT_EQ(bidLots, std::vector<double>(5, 0.0));
                continue;
            }
            // The day so far: its minutes fold into the day's values.
            const double price = prices.values.back().at(0);
            const double volume = volumes.values.back().at(0);
            EXPECT_GT(volume, 0);
            double minutesSum = 0;
            double lotsSum = 0;
            for (std::size_t i = 0; i < minuteVolumes.values.size(); ++i) {
                minutesSum += minuteVolumes.values[i].at(0);
                lotsSum += lots.values[i].at(0);
            }
            EXPECT_EQ(minutesSum, volume);
            EXPECT_EQ(lotsSum, volume);
            EXPECT_NEAR(dayValue(kDayBar, 4).at(0), price, 1e-9);
            EXPECT_EQ(dayValue(kDayBar, 5).at(0), volume);
            EXPECT_NEAR(dayValue(kQuote, 1).at(0), price, 1e-9);
            EXPECT_EQ(dayValue(kQuote, 2).at(0), volume);
            EXPECT_EQ(dayValue(kFactor, 8).at(0), volume);
            EXPECT_EQ(flow > 0, price > previous + 1e-9);
            EXPECT_EQ(flow < 0, price < previous - 1e-9);
            EXPECT_NEAR(bids.front(), price - 0.01, kCent);
            EXPECT_NEAR(asks.front(), price + 0.01, kCent);
            EXPECT_GT(bidLots.front(), 0);
        }
        // An index and a sector, with the money flow of the sector.
        for (const auto &basket : {std::make_pair(QByteArray("SH"), QByteArray(SyntheticMarket::kShIndex)),
                                   std::make_pair(QByteArray("BK"), QByteArray("B10001"))}) {
            SCOPED_TRACE(basket.second.toStdString());
            const std::string code = basket.second.toStdString();
            const double previous
                = ask.dayBars(basket.first, {basket.second}, kPreClose, 1, c.day)[code].at(0);
            const double close = ask.dayBars(basket.first, {basket.second}, kDayBar, 4, c.day)[code].at(0);
            const double volume = ask.dayBars(basket.first, {basket.second}, kDayBar, 5, c.day)[code].at(0);
            const double flow = ask.dayBars(basket.first, {basket.second}, kFlow, 1, c.day)[code].at(0);
            const Asker::Series line
                = ask.series(basket.first, basket.second, kQuote, 1, c.day, c.day + kxpeer::kDay - 1);
            ASSERT_EQ(line.times.size(), std::size_t(c.minutes));
            if (traded) {
                EXPECT_NEAR(close, line.values.back().at(0), 1e-9);
                EXPECT_GT(volume, 0);
            } else {
                EXPECT_NEAR(close, previous, 1e-9);
                EXPECT_EQ(volume, 0);
                EXPECT_EQ(flow, 0);
            }
        }
        if (testing::Test::HasFailure())
            return;
    }
}

// The rounds before the open push nothing; the first round after it brings
// a subscriber the minutes the clock passed, each closed, and day-bar
// increases that take the previous close it was answered with to the day's
// values.
TEST(MarketDaysTest, TheOpenPushesTheFirstTradesOntoThePreviousClose)
{
    const qint32 today = market()->currentDay();
    MarketPeer peer(market(), shippedDataDef());
    qint64 wall = at(today, 9, 29, 59);
    peer.setClock(MarketClock::Mode::Wall, 1, [&wall] { return wall; });
    ASSERT_TRUE(peer.start());
    Asker ask(peer.port());
    ASSERT_TRUE(ask.ok());
    const QByteArray code = "600003";
    const std::string key = code.toStdString();
    const qint32 end = today + kxpeer::kDay - 1;
    EXPECT_TRUE(ask.series("SH", code, kQuote, 1, today, end, true).times.empty());
    EXPECT_TRUE(ask.series("SH", code, kQuote, 2, today, end, true).times.empty());
    const double previous = ask.dayBars(0x3002, "SH", {code}, kDayBar, 4, today, true)[key].at(0);
    EXPECT_EQ(ask.dayBars(0x3002, "SH", {code}, kDayBar, 5, today, true)[key].at(0), 0);
    ASSERT_TRUE(waitUntil([&] { return peer.openSubscriptions().size() == 4; }));

    for (int round = 0; round < 3; ++round)
        peer.pushRound();
    // The rounds were written before the next question is read.
    ask.dayBars("SH", {code}, kPreClose, 1, today);
    EXPECT_TRUE(ask.client().stocklyPushes().empty());
    EXPECT_TRUE(ask.client().packagesOfType(0x4002).empty());

    // Past the open by a minute and a half in one round.
    wall = at(today, 9, 31, 30);
    peer.pushRound();
    const Asker::Series prices = ask.series("SH", code, kQuote, 1, today, end);
    const Asker::Series volumes = ask.series("SH", code, kQuote, 2, today, end);
    ASSERT_EQ(prices.times, (std::vector<int> {at(today, 9, 30), at(today, 9, 31, 30)}));
    std::vector<int> pushedTimes;
    std::vector<double> pushedPrices;
    for (const QuoteWireClient::StocklyPush &push : ask.client().stocklyPushes()) {
        BodyColumns columns(push.body);
        std::vector<int> times;
        std::vector<double> pushedPrice;
        ASSERT_EQ(push.fields, (std::vector<qint32> {1, 2}));
        ASSERT_TRUE(columns.ints(times, 1) && columns.doubles(pushedPrice, 1, 2));
        pushedTimes.push_back(times.at(0));
        pushedPrices.push_back(pushedPrice.at(0));
    }
    // The first minute closed at its last second, then the clock.
    ASSERT_EQ(pushedTimes, (std::vector<int> {at(today, 9, 30, 59), at(today, 9, 31, 30)}));
    EXPECT_NEAR(pushedPrices[0], prices.values[0].at(0), 1e-9);
    EXPECT_NEAR(pushedPrices[1], prices.values[1].at(0), 1e-9);

    const auto pushes = dayBarPushes(ask.client());
    double close = previous;
    for (const auto &push : pushes.at({kDayBar, 4}))
        close += push.at(key);
    double volume = 0;
    for (const auto &push : pushes.at({kDayBar, 5}))
        volume += push.at(key);
    EXPECT_NEAR(close, prices.values.back().at(0), 1e-6);
    EXPECT_EQ(volume, volumes.values.back().at(0));
    EXPECT_GT(volume, 0);
}

// A past day's answers are that day's: its previous close is the close of
// the day before it, a real-time meta's day value is its last minute; a day
// the market did not trade or has not reached is answered with nothing.
TEST(MarketDaysTest, APastDayIsAnsweredWithItsOwnValues)
{
    MarketPeer peer(market(), shippedDataDef());
    ASSERT_TRUE(peer.start());
    for (int round = 0; round < 40; ++round)
        peer.pushRound();
    const qint32 today = peer.currentDay();
    const std::vector<qint32> days = market()->tradeDaysBefore("SH", today);
    const qint32 yesterday = days.back();
    const qint32 dayBefore = days[days.size() - 2];
    // A stock whose yesterday was no ex-rights day: its previous close is
    // the close before it as it was.
    std::string picked;
    for (const kxpeer::SyntheticStock &stock : market()->stocks("SH")) {
        const kxpeer::PricePath &path = *market()->path("SH", stock.code);
        if (!stock.index && path.exRightsDay() != path.dayIndex(yesterday)) {
            picked = stock.code;
            break;
        }
    }
    const QByteArray code = QByteArray::fromStdString(picked);
    Asker ask(peer.port());
    ASSERT_TRUE(ask.ok());
    const auto ownSeries = [&](qint32 day, int meta, int field) {
        return ask.series("SH", code, meta, field, day, day + kxpeer::kDay - 1);
    };

    // The previous close and limits of yesterday, asked as seconds and as a
    // date, by stock and for the whole market.
    const double closeBefore = ownSeries(dayBefore, kQuote, 1).values.back().at(0);
    const double todaysPrevious = ask.dayBars("SH", {code}, kPreClose, 1, today)[picked].at(0);
    for (const qint32 asked : {yesterday, qint32(utils::secondsToDate(yesterday))}) {
        SCOPED_TRACE(asked);
        EXPECT_NEAR(ask.dayBars("SH", {code}, kPreClose, 1, asked)[picked].at(0), closeBefore, 1e-9);
        EXPECT_NEAR(ask.dayBars("SH", {code}, kPreClose, 2, asked)[picked].at(0),
                    std::round(closeBefore * 110) / 100, kCent);
        EXPECT_NEAR(ask.dayBars("SH", {code}, kPreClose, 3, asked)[picked].at(0),
                    std::round(closeBefore * 90) / 100, kCent);
    }
    const auto whole = ask.dayBars(0x3003, "SH", {"XXXXXX"}, kPreClose, 1, yesterday);
    EXPECT_EQ(whole.size(), market()->stocks("SH").size());
    ASSERT_EQ(whole.count(picked), 1u);
    EXPECT_NEAR(whole.at(picked).at(0), closeBefore, 1e-9);
    // Today's stays today's.
    EXPECT_NEAR(ask.dayBars(0x3003, "SH", {"XXXXXX"}, kPreClose, 1, today).at(picked).at(0), todaysPrevious,
                1e-9);

    // Real-time metas asked for a past day: its last minute.
    const std::pair<int, int> realTime[]
        = {{kQuote, 1}, {kQuote, 2}, {kQuote, 3},     {kQuote, 4}, {kQuote, 5},
           {kQuote, 6}, {kQuote, 7}, {kMinuteBar, 8}, {kTicks, 1}, {kFlow, 1}};
    for (const auto &metaField : realTime) {
        SCOPED_TRACE(std::to_string(metaField.first) + " field " + std::to_string(metaField.second));
        const Asker::Series series = ownSeries(yesterday, metaField.first, metaField.second);
        ASSERT_EQ(series.times.size(), std::size_t(kxpeer::DayTape::kMinutes));
        const auto rows = ask.dayBars("SH", {code}, metaField.first, metaField.second, yesterday);
        ASSERT_EQ(rows.count(picked), 1u);
        EXPECT_NEAR(rows.at(picked).at(0), series.values.back().at(0), 1e-9);
    }

    // Days with nothing of their own.
    const qint32 beforeHistory
        = days.front() - (MarketClock::isWeekday(days.front() - kxpeer::kDay) ? 1 : 3) * kxpeer::kDay;
    const struct
    {
        const char *name;
        qint32 day;
    } none[] = {{"the weekday before the history", beforeHistory},
                {"the Saturday before today", today - 2 * kxpeer::kDay},
                {"tomorrow", today + kxpeer::kDay}};
    for (const auto &c : none) {
        SCOPED_TRACE(c.name);
        for (const auto &metaField : {std::make_pair(kPreClose, 1), std::make_pair(kDayBar, 4),
                                      std::make_pair(kQuote, 1), std::make_pair(kFactor, 2)}) {
            EXPECT_TRUE(ask.dayBars("SH", {code, "600001"}, metaField.first, metaField.second, c.day).empty())
                << "meta " << metaField.first;
        }
        EXPECT_TRUE(ask.dayBars(0x3003, "SH", {"XXXXXX"}, kPreClose, 1, c.day).empty());
        EXPECT_TRUE(peer.dayBarValue(kQuote, 1, picked, c.day).empty());
    }
    // IF's history is shorter: its series start with it.
    const kxpeer::SyntheticStock &future = market()->stocks("IF").front();
    const Asker::Series contract
        = ask.series("IF", QByteArray::fromStdString(future.code), kDayBar, 4, days.front(), today);
    ASSERT_FALSE(contract.times.empty());
    EXPECT_EQ(contract.times.front(), market()->tradeDaysBefore("IF", today).front());
    EXPECT_EQ(contract.times.back(), today);
}

// A subscription to a past day, a series or day bars, gets no pushes: that
// day does not move. One to today does.
TEST(MarketDaysTest, ASubscriptionToAPastDayGetsNoPushes)
{
    MarketPeer peer(market(), shippedDataDef());
    ASSERT_TRUE(peer.start());
    const qint32 today = peer.currentDay();
    const qint32 yesterday = market()->tradeDaysBefore("SH", today).back();
    Asker ask(peer.port());
    ASSERT_TRUE(ask.ok());
    // Yesterday's of 600001, today's of 600002.
    ask.series("SH", "600001", kQuote, 1, yesterday, yesterday + kxpeer::kDay - 1, true);
    ask.series("SH", "600002", kQuote, 1, today, today + kxpeer::kDay - 1, true);
    ask.dayBars(0x3002, "SH", {"600001"}, kDayBar, 5, yesterday, true);
    ask.dayBars(0x3002, "SH", {"600002"}, kDayBar, 5, today, true);
    ASSERT_TRUE(waitUntil([&] { return peer.openSubscriptions().size() == 4; }));
    for (int round = 0; round < 3; ++round)
        peer.pushRound();
    // The rounds were written before the next question is read.
    ask.dayBars("SH", {"600002"}, kPreClose, 1, today);
    const std::vector<QuoteWireClient::StocklyPush> ticks = ask.client().stocklyPushes();
    ASSERT_FALSE(ticks.empty());
    for (const QuoteWireClient::StocklyPush &push : ticks)
        EXPECT_EQ(push.code.toStdString(), "600002");
    const auto increases = dayBarPushes(ask.client());
    ASSERT_EQ(increases.count({kDayBar, 5}), 1u);
    ASSERT_EQ(increases.at({kDayBar, 5}).size(), 3u);
    for (const auto &push : increases.at({kDayBar, 5}))
        EXPECT_EQ(push.count("600001"), 0u);
}

} // namespace
