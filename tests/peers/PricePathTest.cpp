#include "peers/PricePath.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "peers/SyntheticMarket.h"

namespace {

using kxpeer::DayTape;
using kxpeer::PricePath;
using kxpeer::SyntheticMarket;
using kxpeer::TapeReading;

const SyntheticMarket &market()
{
    static const SyntheticMarket market;
    return market;
}

struct Security
{
    std::string market;
    const PricePath *path;
};

std::vector<Security> everySecurity()
{
    std::vector<Security> all;
    for (const std::string &name : SyntheticMarket::marketCodes()) {
        for (const kxpeer::SyntheticStock &stock : market().stocks(name))
            all.push_back({name, market().path(name, stock.code)});
    }
    return all;
}

std::string nameOf(const Security &security, int day)
{
    return security.market + " " + security.path->code() + " day " + std::to_string(day);
}

// Every security on every day its path runs: the day folds from its minutes,
// every price lies within the day's limits, the previous close is
// yesterday's (divided by the day's factor), volumes only grow.
TEST(PricePathTest, EveryDayOfEverySecurityHoldsTogether)
{
    const std::vector<Security> all = everySecurity();
    ASSERT_GT(all.size(), 300u);
    for (const Security &security : all) {
        ASSERT_NE(security.path, nullptr) << security.market;
        const PricePath &path = *security.path;
        for (int day = 0; day < path.dayCount(); ++day) {
            SCOPED_TRACE(nameOf(security, day));
            const int previous = path.prevClose(day);
            const int up = path.limitUp(day);
            const int down = path.limitDown(day);
            ASSERT_GT(down, 0);
            EXPECT_EQ(up, int(std::lround(previous * 1.1)));
            EXPECT_EQ(down, int(std::lround(previous * 0.9)));
            if (day > 0) {
                const double dayFactor = path.factor(day) / path.factor(day - 1);
                EXPECT_EQ(previous, int(std::llround(path.close(day - 1) / dayFactor)));
            }

            const DayTape tape = path.tape(day);
            EXPECT_EQ(tape.prevClose, previous);
            EXPECT_EQ(tape.open, path.open(day));
            EXPECT_EQ(tape.price.back(), path.close(day));
            int high = tape.open;
            int low = tape.open;
            qint64 volume = 0;
            qint64 amount = 0;
            int last = tape.open;
            TapeReading before;
            for (int k = 0; k < DayTape::kMinutes; ++k) {
                const std::size_t at = std::size_t(k);
                ASSERT_GE(tape.price[at], down) << "minute " << k;
                ASSERT_LE(tape.price[at], up) << "minute " << k;
                ASSERT_GE(tape.volume[at], 0);
                if (tape.volume[at] == 0) {
                    EXPECT_EQ(tape.price[at], last) << "a minute without trades moved, minute " << k;
                    EXPECT_EQ(tape.amount[at], 0);
                }
                high = std::max(high, tape.price[at]);
                low = std::min(low, tape.price[at]);
                volume += tape.volume[at];
                amount += tape.amount[at];
                last = tape.price[at];
                // The minute as served: its end.
                const TapeReading minute = PricePath::read(tape, k * 60 + 59);
                ASSERT_EQ(minute.price, tape.price[at]);
                ASSERT_EQ(minute.high, high);
                ASSERT_EQ(minute.low, low);
                ASSERT_EQ(minute.volume, volume);
                ASSERT_EQ(minute.amount, amount);
                ASSERT_GE(minute.volume, before.volume);
                ASSERT_GE(minute.amount, before.amount);
                before = minute;
            }
            const TapeReading whole = path.reading(day, PricePath::kLastSecond);
            EXPECT_EQ(whole.open, path.open(day));
            EXPECT_EQ(whole.price, path.close(day));
            EXPECT_EQ(whole.high, high);
            EXPECT_EQ(whole.low, low);
            EXPECT_EQ(whole.volume, volume);
            EXPECT_EQ(whole.amount, amount);
            EXPECT_LE(whole.low, std::min(whole.open, whole.price));
            EXPECT_GE(whole.high, std::max(whole.open, whole.price));
            EXPECT_GT(whole.volume, 0);
            // A share's mean price (amount / volume, in ticks) is a price
            // the day traded at.
            if (!path.isBasket()) {
                EXPECT_GE(whole.amount * 100.0 / whole.volume, whole.low);
                EXPECT_LE(whole.amount * 100.0 / whole.volume, whole.high);
            }
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A basket (an index, a sector) is worth its members' prices weighted by
// their float shares, at every minute of every day; it trades what they
// trade, in lots.
TEST(PricePathTest, BasketsAreTheirMembersWeightedValue)
{
    int baskets = 0;
    for (const Security &security : everySecurity()) {
        const PricePath &path = *security.path;
        if (!path.isBasket())
            continue;
        ++baskets;
        ASSERT_FALSE(path.members().empty());
        for (int day = 0; day < path.dayCount(); ++day) {
            SCOPED_TRACE(nameOf(security, day));
            std::vector<double> value(DayTape::kMinutes, 0.0);
            std::vector<qint64> volume(DayTape::kMinutes, 0);
            for (std::size_t j = 0; j < path.members().size(); ++j) {
                const DayTape member = path.members()[j]->tape(day);
                const double weight = path.memberWeight(j, day);
                EXPECT_NEAR(weight / path.memberWeight(0, day),
                            path.members()[j]->floatShares() * path.members()[j]->factor(day)
                                / (path.members()[0]->floatShares() * path.members()[0]->factor(day)),
                            1e-9);
                for (std::size_t k = 0; k < value.size(); ++k) {
                    value[k] += weight * member.price[k];
                    volume[k] += member.volume[k];
                }
            }
            const DayTape tape = path.tape(day);
            for (std::size_t k = 0; k < value.size(); ++k) {
                ASSERT_NEAR(tape.price[k], value[k], 0.5 + 1e-6) << "minute " << k;
                ASSERT_EQ(tape.volume[k] * 100, volume[k]) << "minute " << k;
            }
            if (day > 0) {
                EXPECT_EQ(path.prevClose(day), path.close(day - 1));
            }
        }
    }
    // The seven indexes of SH and SZ and every sector below the root.
    EXPECT_EQ(baskets, 7 + int(market().sectors("BK").size()) - 1);
}

// Inside today's session the quote moves along its minutes: its price stays
// between the minute's start and end and inside the day's high and low so
// far, which only widen, and volume and amount never fall.
TEST(PricePathTest, TheSessionRunsAlongTheMinutes)
{
    const int today = SyntheticMarket::Options().tradeDayCount;
    for (const auto &pick : {std::make_pair("SH", "600000"), std::make_pair("SH", SyntheticMarket::kShIndex),
                             std::make_pair("BK", "B10001"), std::make_pair("SZ", "000007")}) {
        SCOPED_TRACE(std::string(pick.first) + " " + pick.second);
        const PricePath *path = market().path(pick.first, pick.second);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->days()[std::size_t(today)], market().currentDay());
        const DayTape tape = path->tape(today);
        TapeReading before = PricePath::read(tape, 0);
        for (int second = 0; second <= PricePath::kLastSecond; ++second) {
            const TapeReading now = PricePath::read(tape, second);
            const int end = tape.price[std::size_t(second / 60)];
            ASSERT_GE(now.price, std::min(now.minuteStart, end)) << second;
            ASSERT_LE(now.price, std::max(now.minuteStart, end)) << second;
            ASSERT_LE(now.low, now.price);
            ASSERT_GE(now.high, now.price);
            ASSERT_LE(now.high - before.high, now.high - now.low);
            ASSERT_GE(now.high, before.high);
            ASSERT_LE(now.low, before.low);
            ASSERT_GE(now.volume, before.volume);
            ASSERT_GE(now.amount, before.amount);
            ASSERT_EQ(now.open, tape.open);
            // The minute in progress has traded at the prices it passed: the
            // mean price so far lies inside the day's range so far.
            if (!path->isBasket() && now.volume > 0) {
                ASSERT_GE(now.amount * 100.0 / now.volume, now.low) << second;
                ASSERT_LE(now.amount * 100.0 / now.volume, now.high) << second;
            }
            if (second % 60 == 59) {
                ASSERT_EQ(now.price, end);
            }
            before = now;
        }
        EXPECT_EQ(before.price, path->close(today));
    }
}

// What a person trying the client would judge: a day moves about 2% for a
// stock and less for an index, a morning opens near yesterday's close, the
// open and the close trade more than midday, some minutes trade nothing and
// a few stocks went ex-rights.
TEST(PricePathTest, ThePathLooksLikeAMarket)
{
    double stockSpread = 0;
    int stocks = 0;
    int bigGaps = 0;
    int days = 0;
    int quiet = 0;
    int exRights = 0;
    double edges = 0;
    double middle = 0;
    auto spread = [](const PricePath &path) {
        std::vector<double> moves;
        for (int day = 1; day < path.dayCount(); ++day)
            moves.push_back(std::log(double(path.close(day)) / path.prevClose(day)));
        const double mean = std::accumulate(moves.begin(), moves.end(), 0.0) / moves.size();
        double square = 0;
        for (double move : moves)
            square += (move - mean) * (move - mean);
        return std::sqrt(square / moves.size());
    };
    for (const std::string name : {"SH", "SZ"}) {
        for (const kxpeer::SyntheticStock &stock : market().stocks(name)) {
            const PricePath &path = *market().path(name, stock.code);
            if (path.isBasket())
                continue;
            ++stocks;
            stockSpread += spread(path);
            if (path.exRightsDay() > 0 && path.exRightsDay() < SyntheticMarket::Options().tradeDayCount) {
                ++exRights;
                const int day = path.exRightsDay();
                EXPECT_LT(path.prevClose(day), path.close(day - 1)) << stock.code;
            }
            for (int day = 0; day < path.dayCount(); ++day) {
                ++days;
                if (std::fabs(double(path.open(day)) / path.prevClose(day) - 1.0) > 0.015)
                    ++bigGaps;
            }
            const DayTape tape = path.tape(10);
            quiet += int(std::count(tape.volume.begin(), tape.volume.end(), 0));
            edges += double(tape.volume[0] + tape.volume[1] + tape.volume[238] + tape.volume[239]);
            middle += double(tape.volume[100] + tape.volume[101] + tape.volume[138] + tape.volume[139]);
        }
    }
    ASSERT_GT(stocks, 0);
    stockSpread /= stocks;
    EXPECT_GT(stockSpread, 0.012);
    EXPECT_LT(stockSpread, 0.03);
    EXPECT_LT(spread(*market().path("SH", SyntheticMarket::kShIndex)), stockSpread * 0.6);
    EXPECT_LT(spread(*market().path("SZ", SyntheticMarket::kSzIndex)), stockSpread * 0.6);
    EXPECT_LT(bigGaps, days / 50);
    EXPECT_GT(quiet, stocks);
    EXPECT_GT(edges, 1.5 * middle);
    EXPECT_GE(exRights, 5);
}

TEST(PricePathTest, TheSameSeedGivesTheSameMarket)
{
    SyntheticMarket::Options other;
    other.seed = 8;
    const SyntheticMarket again;
    const SyntheticMarket changed(other);
    int differ = 0;
    for (const kxpeer::SyntheticStock &stock : market().stocks("SH")) {
        const PricePath &path = *market().path("SH", stock.code);
        const DayTape first = path.tape(30);
        const DayTape second = again.path("SH", stock.code)->tape(30);
        EXPECT_EQ(first.price, second.price) << stock.code;
        EXPECT_EQ(first.volume, second.volume) << stock.code;
        differ += changed.path("SH", stock.code)->tape(30).price != first.price;
    }
    EXPECT_EQ(differ, int(market().stocks("SH").size()));
}

} // namespace
