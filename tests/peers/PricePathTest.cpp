#include "peers/PricePath.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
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

// The days every security runs, each day for all of them before the next:
// a basket's day is made of its members' tapes of that day, which each
// path keeps while its day is asked for.
int dayCountOf(const std::vector<Security> &all)
{
    int days = 0;
    for (const Security &security : all)
        days = std::max(days, security.path->dayCount());
    return days;
}

// The first rule a security's day breaks, or nothing: the day folds from
// its minutes, every price lies within the day's limits, the previous close
// is yesterday's (divided by the day's factor), a minute without trades
// keeps the price, and the reading at each minute's end is the day so far,
// whose volume and amount only grow. One verdict a day: a day's minutes
// are compared whole.
std::string brokenRule(const PricePath &path, int day)
{
    std::ostringstream broken;
    const int previous = path.prevClose(day);
    const int up = path.limitUp(day);
    const int down = path.limitDown(day);
    if (down <= 0)
        return "limit down " + std::to_string(down);
    if (up != int(std::lround(previous * 1.1)) || down != int(std::lround(previous * 0.9))) {
        broken << "limits " << down << ".." << up << " for the previous close " << previous;
        return broken.str();
    }
    if (day > 0) {
        const double dayFactor = path.factor(day) / path.factor(day - 1);
        if (previous != int(std::llround(path.close(day - 1) / dayFactor))) {
            broken << "previous close " << previous << ", yesterday's close " << path.close(day - 1)
                   << " over the day's factor " << dayFactor;
            return broken.str();
        }
    }

    const DayTape tape = path.tape(day);
    if (tape.prevClose != previous || tape.open != path.open(day) || tape.price.back() != path.close(day)) {
        broken << "the tape's previous close, open and close " << tape.prevClose << " " << tape.open << " "
               << tape.price.back() << ", the path's " << previous << " " << path.open(day) << " "
               << path.close(day);
        return broken.str();
    }
    int high = tape.open;
    int low = tape.open;
    qint64 volume = 0;
    qint64 amount = 0;
    int last = tape.open;
    TapeReading before;
    // Through plain pointers: the tests' own code is not optimised in the
    // instrumented build.
    const int *price = tape.price.data();
    const qint64 *traded = tape.volume.data();
    const qint64 *paid = tape.amount.data();
    for (int k = 0; k < DayTape::kMinutes; ++k) {
        if (price[k] < down || price[k] > up) {
            broken << "minute " << k << ": price " << price[k] << " outside " << down << ".." << up;
            return broken.str();
        }
        if (traded[k] < 0) {
            broken << "minute " << k << ": volume " << traded[k];
            return broken.str();
        }
        if (traded[k] == 0 && (price[k] != last || paid[k] != 0)) {
            broken << "minute " << k << ": no trades, but the price moved from " << last << " to " << price[k]
                   << " or the amount is " << paid[k];
            return broken.str();
        }
        high = std::max(high, price[k]);
        low = std::min(low, price[k]);
        volume += traded[k];
        amount += paid[k];
        last = price[k];
        // The minute as served: its end.
        const TapeReading minute = PricePath::read(tape, k * 60 + 59);
        if (minute.price != price[k] || minute.high != high || minute.low != low || minute.volume != volume
            || minute.amount != amount) {
            broken << "minute " << k << ": read price, high, low, volume, amount " << minute.price << " "
                   << minute.high << " " << minute.low << " " << minute.volume << " " << minute.amount
                   << ", the minutes' " << price[k] << " " << high << " " << low << " " << volume << " "
                   << amount;
            return broken.str();
        }
        if (minute.volume < before.volume || minute.amount < before.amount) {
            broken << "minute " << k << ": volume or amount fell";
            return broken.str();
        }
        before = minute;
    }
    const TapeReading whole = path.reading(day, PricePath::kLastSecond);
    if (whole.open != path.open(day) || whole.price != path.close(day) || whole.high != high
        || whole.low != low || whole.volume != volume || whole.amount != amount) {
        broken << "the whole day's open, close, high, low, volume, amount " << whole.open << " "
               << whole.price << " " << whole.high << " " << whole.low << " " << whole.volume << " "
               << whole.amount << ", the minutes' " << path.open(day) << " " << path.close(day) << " " << high
               << " " << low << " " << volume << " " << amount;
        return broken.str();
    }
    if (whole.low > std::min(whole.open, whole.price) || whole.high < std::max(whole.open, whole.price)
        || whole.volume <= 0)
        return "the day's high and low do not hold its open and close, or it traded nothing";
    // A share's mean price (amount / volume, in ticks) is a price the day
    // traded at.
    if (!path.isBasket()
        && (whole.amount * 100.0 / whole.volume < whole.low
            || whole.amount * 100.0 / whole.volume > whole.high)) {
        broken << "mean price " << whole.amount * 100.0 / whole.volume << " outside " << whole.low << ".."
               << whole.high;
        return broken.str();
    }
    return std::string();
}

// Every security on every day its path runs holds together (brokenRule).
TEST(PricePathTest, EveryDayOfEverySecurityHoldsTogether)
{
    const std::vector<Security> all = everySecurity();
    ASSERT_GT(all.size(), 300u);
    for (const Security &security : all)
        ASSERT_NE(security.path, nullptr) << security.market;
    for (int day = 0; day < dayCountOf(all); ++day) {
        for (const Security &security : all) {
            if (day < security.path->dayCount())
                ASSERT_EQ(brokenRule(*security.path, day), "") << nameOf(security, day);
        }
    }
}

// How a basket's day differs from its members' weighted value, or nothing:
// its members weigh by their float shares times their factors, its price
// is their weighted price and it trades what they trade, in lots, at every
// minute.
std::string basketDifference(const PricePath &path, int day)
{
    std::ostringstream differs;
    // Plain arrays: every member's every minute is added up, and the tests'
    // own code is not optimised in the instrumented build.
    double value[DayTape::kMinutes] = {};
    qint64 volume[DayTape::kMinutes] = {};
    for (std::size_t j = 0; j < path.members().size(); ++j) {
        const PricePath &member = *path.members()[j];
        const PricePath &first = *path.members()[0];
        const DayTape tape = member.tape(day);
        const double weight = path.memberWeight(j, day);
        const double share
            = member.floatShares() * member.factor(day) / (first.floatShares() * first.factor(day));
        if (std::fabs(weight / path.memberWeight(0, day) - share) > 1e-9) {
            differs << "member " << member.code() << " weighs " << weight / path.memberWeight(0, day)
                    << " of the first, its float shares " << share;
            return differs.str();
        }
        const int *price = tape.price.data();
        const qint64 *traded = tape.volume.data();
        for (int k = 0; k < DayTape::kMinutes; ++k) {
            value[k] += weight * price[k];
            volume[k] += traded[k];
        }
    }
    const DayTape tape = path.tape(day);
    for (int k = 0; k < DayTape::kMinutes; ++k) {
        const std::size_t at = std::size_t(k);
        if (std::fabs(tape.price[at] - value[k]) > 0.5 + 1e-6 || tape.volume[at] * 100 != volume[k]) {
            differs << "minute " << k << ": price " << tape.price[at] << " and lots " << tape.volume[at]
                    << ", the members' " << value[k] << " and " << volume[k] << " shares";
            return differs.str();
        }
    }
    if (day > 0 && path.prevClose(day) != path.close(day - 1)) {
        differs << "previous close " << path.prevClose(day) << ", yesterday's close " << path.close(day - 1);
        return differs.str();
    }
    return std::string();
}

// A basket (an index, a sector) is worth its members' prices weighted by
// their float shares, at every minute of every day; it trades what they
// trade, in lots.
TEST(PricePathTest, BasketsAreTheirMembersWeightedValue)
{
    std::vector<Security> baskets;
    for (const Security &security : everySecurity()) {
        if (security.path->isBasket()) {
            ASSERT_FALSE(security.path->members().empty()) << security.path->code();
            baskets.push_back(security);
        }
    }
    // The seven indexes of SH and SZ and every sector below the root.
    EXPECT_EQ(int(baskets.size()), 7 + int(market().sectors("BK").size()) - 1);
    for (int day = 0; day < dayCountOf(baskets); ++day) {
        for (const Security &basket : baskets) {
            if (day < basket.path->dayCount())
                ASSERT_EQ(basketDifference(*basket.path, day), "") << nameOf(basket, day);
        }
    }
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
