// The minutes of the market peer as a client meets them over the wire: what
// a client that stayed connected holds of a minute is what a later answer
// gives it, trade ticks carry what traded since the tick before, and
// requests the market cannot answer (a code it does not list) or may word
// two ways (a date as YYYYMMDD or in seconds) are answered as a server does.
#include "peers/MarketPeer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include "kxlib/TimeHelpers.h"
#include "peers/BodyColumns.h"
#include "peers/MarketTestSession.h"
#include "peers/QuoteWireClient.h"
#include "peers/SyntheticMarket.h"
#include "support/SignalWaiter.h"
#include "KxTestPaths.h"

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
constexpr int kTicks = 84;

// Integers, or decimals of a precision, as the definitions give each field.
struct Column
{
    bool decimal;
    int precision;
};

Column columnOf(int meta, int field)
{
    if (meta == kTicks)
        return field == 1 ? Column {true, 2} : Column {false, 0};
    if (field == 2)
        return {false, 0};
    return {true, field == 3 ? 0 : 2};
}

// Time tags and one column per field, in the fields' order.
struct Points
{
    std::vector<int> times;
    std::vector<std::vector<double>> fields;
};

Points readPoints(const QByteArray &body, int meta, const std::vector<int> &fields)
{
    Points points;
    BodyColumns columns(body);
    bool read = columns.ints(points.times, 1);
    for (int field : fields) {
        const Column column = columnOf(meta, field);
        std::vector<double> values;
        if (column.decimal) {
            read = read && columns.doubles(values, 1, column.precision);
        } else {
            std::vector<int> counts;
            read = read && columns.ints(counts, 1);
            values.assign(counts.begin(), counts.end());
        }
        points.fields.push_back(values);
    }
    if (!read || !columns.atEnd())
        ADD_FAILURE() << "a body that does not decode, meta " << meta;
    return points;
}

// The ticks pushed of one series, in arrival order.
std::vector<Points> pushesOf(const QuoteWireClient &client, int meta, const std::vector<int> &fields)
{
    std::vector<Points> out;
    for (const QuoteWireClient::StocklyPush &push : client.stocklyPushes()) {
        if (push.meta != meta)
            continue;
        EXPECT_EQ(push.fields, std::vector<qint32>(fields.begin(), fields.end()));
        out.push_back(readPoints(push.body, meta, fields));
    }
    return out;
}

// A client stays subscribed to a stock's quote (every field) and trade ticks
// from a moment of the session to its close, under each clock; then a fresh
// request of the day's series gives every minute that was pushed the values
// of its last push, and the trade ticks pushed inside a minute add up to the
// lots the answer gives it, each the volume traded since the push before.
TEST(MarketMinutesTest, TheLastPushInsideAMinuteIsWhatTheMinuteIsAnsweredWithLater)
{
    struct Case
    {
        const char *name;
        MarketClock::Mode mode;
        int step; // stepped: market seconds a push
    };
    const Case cases[] = {
        {"stepped, 10 s a push", MarketClock::Mode::Stepped, 10},
        {"stepped, 50 s a push", MarketClock::Mode::Stepped, 50},
        {"stepped, 130 s a push", MarketClock::Mode::Stepped, 130},
        {"wall clock, uneven pushes", MarketClock::Mode::Wall, 0},
    };
    const std::vector<int> quoteFields {1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> tickFields {1, 2, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MarketPeer peer(market(), shippedDataDef());
        const qint32 today = peer.currentDay();
        // The wall clock moves by uneven steps, from 10:11:07 on.
        qint64 wall = today + 10 * 3600 + 11 * 60 + 7;
        const int wallSteps[] = {7, 23, 41, 3, 59, 1, 88, 17};
        peer.setClock(c.mode, c.mode == MarketClock::Mode::Wall ? 1 : c.step, [&wall] { return wall; });
        ASSERT_TRUE(peer.start());
        // The day has a past before the client comes.
        for (int round = 0; round < 20; ++round) {
            peer.pushRound();
            wall += wallSteps[round % 8];
        }

        QuoteWireClient client;
        ASSERT_TRUE(loggedIn(client, peer.port()));
        for (int field : quoteFields)
            client.requestStockly("SH", "600007", kQuote, field, today, today + 86399, true, field);
        for (int field : tickFields)
            client.requestStockly("SH", "600007", kTicks, field, today, today + 86399, true, 10 + field);
        ASSERT_TRUE(waitUntil([&] { return peer.openSubscriptions().size() == 10; }));
        const qint32 close = MarketClock::sessionTime(today, MarketClock::kSessionSeconds - 1);
        for (int round = 20; round < 4000 && peer.tickTime(round - 1) != close; ++round) {
            wall += wallSteps[round % 8];
            peer.pushRound();
        }
        ASSERT_EQ(peer.tickTime(peer.pushedRounds() - 1), close);
        const auto reachedClose = [&](int meta, const std::vector<int> &fields) {
            const std::vector<Points> pushes = pushesOf(client, meta, fields);
            return !pushes.empty() && pushes.back().times.at(0) == close;
        };
        ASSERT_TRUE(
            waitUntil([&] { return reachedClose(kQuote, quoteFields) && reachedClose(kTicks, tickFields); }));

        for (int field : quoteFields)
            client.requestStockly("SH", "600007", kQuote, field, today, today + 86399, false, 20 + field);
        for (int field : tickFields)
            client.requestStockly("SH", "600007", kTicks, field, today, today + 86399, false, 30 + field);
        ASSERT_TRUE(waitUntil([&] { return client.histories().size() == 20; }));
        const auto fresh = [&](int meta, int field) {
            return readPoints(answerOf(client, (meta == kQuote ? 20 : 30) + field), meta, {field});
        };

        // The quote: each pushed minute as its last push left it.
        std::map<int, std::vector<double>> lastPushed;
        for (const Points &push : pushesOf(client, kQuote, quoteFields)) {
            std::vector<double> values;
            for (const std::vector<double> &column : push.fields)
                values.push_back(column.at(0));
            lastPushed[push.times.at(0) / 60] = values;
        }
        ASSERT_GT(lastPushed.size(), 3u);
        for (std::size_t f = 0; f < quoteFields.size(); ++f) {
            SCOPED_TRACE(quoteFields[f]);
            const Points answer = fresh(kQuote, quoteFields[f]);
            ASSERT_EQ(answer.times.size(), std::size_t(kxpeer::DayTape::kMinutes));
            std::map<int, double> byMinute;
            for (std::size_t i = 0; i < answer.times.size(); ++i)
                byMinute[answer.times[i] / 60] = answer.fields[0][i];
            for (const auto &minute : lastPushed) {
                ASSERT_EQ(byMinute.count(minute.first), 1u);
                EXPECT_NEAR(minute.second[f], byMinute[minute.first], 1e-9) << "minute " << minute.first * 60 - today;
            }
            // From the first push on, however far a round moves the clock,
            // no trading minute goes without its push.
            for (const auto &minute : byMinute) {
                if (minute.first >= lastPushed.begin()->first) {
                    EXPECT_EQ(lastPushed.count(minute.first), 1u) << "minute " << minute.first * 60 - today;
                }
            }
        }

        // The trade ticks: price and side as the minute ends, lots since the
        // push before, by the quote's volume pushed at the same moments.
        const std::vector<Points> ticks = pushesOf(client, kTicks, tickFields);
        const std::vector<Points> quotes = pushesOf(client, kQuote, quoteFields);
        ASSERT_EQ(ticks.size(), quotes.size());
        const Points firstVolumes = readPoints(answerOf(client, 2), kQuote, {2});
        ASSERT_FALSE(firstVolumes.times.empty());
        double volumeBefore = firstVolumes.fields[0].back();
        std::map<int, double> lotsOfMinute;
        std::map<int, std::vector<double>> lastTick;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const int time = ticks[i].times.at(0);
            ASSERT_EQ(quotes[i].times.at(0), time);
            const double volume = quotes[i].fields[1].at(0);
            EXPECT_EQ(ticks[i].fields[1].at(0), volume - volumeBefore) << "tick at " << time - today;
            volumeBefore = volume;
            lotsOfMinute[time / 60] += ticks[i].fields[1].at(0);
            lastTick[time / 60] = {ticks[i].fields[0].at(0), ticks[i].fields[2].at(0)};
        }
        const Points prices = fresh(kTicks, 1);
        const Points lots = fresh(kTicks, 2);
        const Points sides = fresh(kTicks, 3);
        int summed = 0;
        for (std::size_t i = 0; i < lots.times.size(); ++i) {
            const int minute = lots.times[i] / 60;
            if (!lastTick.count(minute))
                continue;
            SCOPED_TRACE(lots.times[i] - today);
            EXPECT_NEAR(lastTick[minute][0], prices.fields[0][i], 1e-9);
            EXPECT_EQ(lastTick[minute][1], sides.fields[0][i]);
            // A minute whose minute before was closed by a push: its ticks
            // hold its trades alone.
            if (lastTick.count(minute - 1) && i > 0 && lots.times[i - 1] / 60 == minute - 1) {
                EXPECT_EQ(lotsOfMinute[minute], lots.fields[0][i]);
                ++summed;
            }
        }
        if (c.mode == MarketClock::Mode::Wall || c.step <= 60) {
            EXPECT_GT(summed, 0);
        }
        if (testing::Test::HasFailure())
            return;
    }
}

// A code the market does not list, or lists in another market, is answered
// with nothing: no series, no day bar, no push.
TEST(MarketMinutesTest, CodesTheMarketDoesNotListAreAnsweredEmpty)
{
    MarketPeer peer(market(), shippedDataDef());
    ASSERT_TRUE(peer.start());
    const qint32 today = peer.currentDay();
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, peer.port()));
    struct Case
    {
        const char *name;
        QByteArray market;
        QByteArray code;
    };
    const Case cases[] = {
        {"a code nobody lists", "SH", "999999"},
        {"an SZ stock asked in SH", "SH", "000002"},
        {"an SH stock asked in SZ", "SZ", "600001"},
        {"a market that does not exist", "XX", "600001"},
    };
    qint32 seq = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        client.requestStockly(c.market, c.code, kQuote, 1, today, today + 86399, true, ++seq);
        ASSERT_TRUE(waitUntil([&] { return client.histories().size() == std::size_t(seq); }));
        EXPECT_TRUE(readPoints(answerOf(client, seq), kQuote, {1}).times.empty());
        client.requestDaily(0x3002, c.market, {c.code, "600002"}, 10001, 4, today, true, ++seq);
        ASSERT_TRUE(waitUntil([&] { return client.histories().size() == std::size_t(seq); }));
        BodyColumns columns(answerOf(client, seq));
        std::vector<std::string> codes;
        ASSERT_TRUE(columns.codes(codes));
        EXPECT_EQ(codes, c.market == "SH" ? std::vector<std::string> {"600002"} : std::vector<std::string>());
    }
    ASSERT_TRUE(waitUntil([&] { return peer.openSubscriptions().size() == 2 * std::size(cases); }));
    for (int round = 0; round < 3; ++round)
        peer.pushRound();
    // The rounds were written before the next question is read, so its
    // answer comes after every push of theirs.
    client.requestDaily(0x3002, "SH", {"600002"}, 10001, 4, today, false, ++seq);
    ASSERT_TRUE(waitUntil([&] { return client.histories().size() == std::size_t(seq); }));
    EXPECT_TRUE(client.stocklyPushes().empty());
    // The listed stock's day bar moves; the others push no row.
    for (const QuoteWireClient::Package &package : client.packagesOfType(0x4002)) {
        kxpeer::PeerReader reader(package.plain);
        QByteArray marketCode;
        QByteArray body;
        qint32 meta = 0;
        qint32 field = 0;
        ASSERT_TRUE(reader.text(marketCode) && reader.int32(meta) && reader.int32(field) && reader.text(body));
        BodyColumns columns(body);
        std::vector<std::string> codes;
        ASSERT_TRUE(columns.codes(codes));
        EXPECT_EQ(codes, std::vector<std::string> {"600002"});
    }
}

// A request's dates as YYYYMMDD read the same day as in seconds: the same
// series and the same day bars, today's and a past day's.
TEST(MarketMinutesTest, DatesAsYyyymmddAndAsSecondsReadTheSameDay)
{
    MarketPeer peer(market(), shippedDataDef());
    ASSERT_TRUE(peer.start());
    for (int round = 0; round < 30; ++round)
        peer.pushRound();
    const qint32 today = peer.currentDay();
    const std::vector<qint32> before = market()->tradeDaysBefore("SH", today);
    ASSERT_GE(before.size(), 2u);
    QuoteWireClient client;
    ASSERT_TRUE(loggedIn(client, peer.port()));
    qint32 seq = 0;
    for (const qint32 day : {today, before.back(), before.front()}) {
        SCOPED_TRACE(utils::secondsToDate(day));
        const int date = utils::secondsToDate(day);
        client.requestStockly("SH", "600003", kQuote, 1, day, day + 86399, false, ++seq);
        client.requestStockly("SH", "600003", kQuote, 1, date, date, false, ++seq);
        client.requestDaily(0x3002, "SH", {"600003", "600004"}, 10001, 4, day, false, ++seq);
        client.requestDaily(0x3002, "SH", {"600003", "600004"}, 10001, 4, date, false, ++seq);
        ASSERT_TRUE(waitUntil([&] { return client.histories().size() == std::size_t(seq); }));
        const Points series = readPoints(answerOf(client, seq - 3), kQuote, {1});
        ASSERT_FALSE(series.times.empty());
        EXPECT_EQ(utils::dayStartSeconds(series.times.front()), day);
        EXPECT_EQ(answerOf(client, seq - 2), answerOf(client, seq - 3));
        EXPECT_EQ(answerOf(client, seq), answerOf(client, seq - 1));
        BodyColumns columns(answerOf(client, seq));
        std::vector<std::string> codes;
        std::vector<double> closes;
        ASSERT_TRUE(columns.codes(codes) && columns.doubles(closes, 1, 2) && columns.atEnd());
        ASSERT_EQ(codes, (std::vector<std::string> {"600003", "600004"}));
        for (std::size_t i = 0; i < codes.size(); ++i)
            EXPECT_NEAR(closes[i], boost::any_cast<double>(peer.dayBarValue(10001, 4, codes[i], day)), 1e-9);
    }
}

} // namespace
