#include "peers/MarketValues.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include "data/fast/XmlTemplateParser.h"
#include "kxlib/TimeHelpers.h"
#include "peers/MarketAnswers.h"
#include "peers/MarketClock.h"
#include "peers/PricePath.h"
#include "peers/SyntheticMarket.h"
#include "KxTestPaths.h"

namespace {

using kxpeer::MarketAnswers;
using kxpeer::MarketMoment;
using kxpeer::MarketValues;
using kxpeer::PricePath;
using kxpeer::SyntheticMarket;

constexpr int kQuote = 1;
constexpr int kMinuteBar = 3;
constexpr int kBids = 5;
constexpr int kAsks = 6;
constexpr int kTicks = 84;
constexpr int kDayBar = 10001;
constexpr int kFactor = 10002;
// Half a cent and a little: two-decimal values compared as doubles.
constexpr double kCent = 0.0051;

std::shared_ptr<const SyntheticMarket> market()
{
    static const auto market = std::make_shared<const SyntheticMarket>();
    return market;
}

boost::shared_ptr<const ::data::fast::XmlTemplateParser> shippedDefinitions()
{
    QFile file(KX_RUNTIME_DIR "/config/DataDef.xml");
    const std::string text = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    boost::shared_ptr<::data::fast::XmlTemplateParser> parser(new ::data::fast::XmlTemplateParser);
    parser->parse(text.c_str());
    return parser;
}

double number(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    return boost::any_cast<double>(value);
}

// What a chart draws of one day: the served minutes folded, next to the
// served day bar.
struct Fold
{
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double amount = 0;
};

class MarketValuesTest : public testing::Test
{
protected:
    // The answers read the market and the definitions, the same for every
    // test.
    static void SetUpTestSuite() { s_answers = new MarketAnswers(market(), shippedDefinitions()); }
    static void TearDownTestSuite()
    {
        delete s_answers;
        s_answers = nullptr;
    }

    const MarketAnswers &answers() const { return *s_answers; }
    const MarketValues &values() const { return s_answers->values(); }

    // The served minutes of a day up to the moment, folded, every point
    // checked on the way: the first rule a minute breaks goes into broken
    // (empty while none is), and the fold stops there. One verdict a day: a
    // day's minutes are compared whole.
    Fold foldMinutes(const std::string &marketCode, const std::string &code, qint32 day,
                     const MarketMoment &moment, std::string &broken) const
    {
        Fold fold;
        double lastVolume = -1;
        double lastAmount = -1;
        const PricePath &path = values().path(code, marketCode);
        const int at = path.dayIndex(day);
        auto value = [&](int meta, int field, qint32 time) {
            return number(answers().valueAt(meta, field, code, time, moment, marketCode));
        };
        auto apart = [](double a, double b) { return std::fabs(a - b) > kCent; };
        double tickVolume = 0;
        for (qint32 time : answers().seriesTimes(kQuote, day, day + 86399, moment)) {
            const double price = value(kQuote, 1, time);
            const double volume = value(kQuote, 2, time);
            const double amount = value(kQuote, 3, time);
            if (lastVolume < 0) {
                fold.open = value(kQuote, 5, time);
                fold.high = fold.open;
                fold.low = fold.open;
            }
            const double lastClose = fold.close;
            const bool fell = volume < lastVolume || amount < lastAmount;
            const bool stood = volume == lastVolume;
            fold.high = std::max(fold.high, price);
            fold.low = std::min(fold.low, price);
            fold.close = price;
            fold.volume = lastVolume = volume;
            fold.amount = lastAmount = amount;
            std::ostringstream fault;
            if (price < path.limitDown(at) / 100.0 - kCent || price > path.limitUp(at) / 100.0 + kCent)
                fault << "price " << price << " outside the limits";
            else if (fell)
                fault << "volume " << volume << " or amount " << amount << " fell";
            else if (stood && apart(price, lastClose))
                fault << "a minute without trades moved from " << lastClose << " to " << price;
            else if (apart(value(kQuote, 6, time), fold.high) || apart(value(kQuote, 7, time), fold.low))
                fault << "high " << value(kQuote, 6, time) << " and low " << value(kQuote, 7, time)
                      << ", the minutes' " << fold.high << " and " << fold.low;
            else if (!path.isBasket() && volume > 0 && apart(value(kQuote, 4, time), amount / volume))
                fault << "average " << value(kQuote, 4, time) << ", amount over volume " << amount / volume;
            // The minute bars and the trade ticks say the same.
            else if (apart(value(kMinuteBar, 1, time), price) || value(kMinuteBar, 2, time) != volume)
                fault << "the minute bar's price and volume " << value(kMinuteBar, 1, time) << " "
                      << value(kMinuteBar, 2, time) << ", the quote's " << price << " " << volume;
            else if (apart(value(kTicks, 1, time), price))
                fault << "the trade tick's price " << value(kTicks, 1, time) << ", the quote's " << price;
            if (fault.tellp() > 0) {
                broken = "second " + std::to_string(time - day) + " of the day: " + fault.str();
                return fold;
            }
            tickVolume += value(kTicks, 2, time);
        }
        if (tickVolume != fold.volume)
            broken = "the trade ticks add up to " + std::to_string(tickVolume) + ", not to the day's volume "
                + std::to_string(fold.volume);
        return fold;
    }

    void expectDayBar(const std::string &marketCode, const std::string &code, qint32 day, const Fold &fold,
                      const MarketMoment &moment)
    {
        auto bar = [&](int field) {
            return number(answers().valueAt(kDayBar, field, code, day, moment, marketCode));
        };
        EXPECT_NEAR(bar(1), fold.open, kCent);
        EXPECT_NEAR(bar(2), fold.high, kCent);
        EXPECT_NEAR(bar(3), fold.low, kCent);
        EXPECT_NEAR(bar(4), fold.close, kCent);
        EXPECT_EQ(bar(5), fold.volume);
        EXPECT_EQ(bar(6), fold.amount);
        EXPECT_LE(bar(3), std::min(bar(1), bar(4)));
        EXPECT_GE(bar(2), std::max(bar(1), bar(4)));
    }

    static MarketAnswers *s_answers;
};

MarketAnswers *MarketValuesTest::s_answers = nullptr;

// A few securities of each kind, every trade day served: the day bar is
// the fold of the day's minutes, the factor record holds the close and the
// factor, the previous close is yesterday's close divided by the day's
// factor.
TEST_F(MarketValuesTest, DayBarsAreTheFoldOfTheirMinutes)
{
    std::string exRights;
    for (const kxpeer::SyntheticStock &stock : market()->stocks("SH")) {
        const PricePath &path = *market()->path("SH", stock.code);
        if (!path.isBasket() && path.exRightsDay() > 0)
            exRights = stock.code;
    }
    ASSERT_FALSE(exRights.empty());
    const struct
    {
        const char *market;
        std::string code;
    } picks[] = {{"SH", "600000"},
                 {"SH", exRights},
                 {"SH", SyntheticMarket::kShIndex},
                 {"SZ", "000001"},
                 {"SZ", SyntheticMarket::kSzIndex},
                 {"BK", "B10000"},
                 {"IF", market()->stocks("IF").front().code}};
    const qint32 today = market()->currentDay();
    // The clock at the close of today: every day is whole.
    const MarketMoment closed {today, PricePath::kLastSecond,
                               kxpeer::MarketClock::sessionTime(today, PricePath::kLastSecond)};
    for (const auto &pick : picks) {
        const PricePath &path = values().path(pick.code, pick.market);
        const std::vector<qint32> days = market()->tradeDaysBefore(pick.market, today);
        double yesterday = 0;
        double yesterdayFactor = 0;
        for (qint32 day : days) {
            SCOPED_TRACE(std::string(pick.market) + " " + pick.code + " " + std::to_string(day));
            std::string broken;
            const Fold fold = foldMinutes(pick.market, pick.code, day, closed, broken);
            ASSERT_EQ(broken, "");
            expectDayBar(pick.market, pick.code, day, fold, closed);
            const double factor = number(values().fieldValue(kFactor, 9, pick.code, day, pick.market));
            EXPECT_NEAR(number(values().fieldValue(kFactor, 2, pick.code, day, pick.market)), fold.close,
                        kCent);
            EXPECT_NEAR(factor, path.factor(path.dayIndex(day)), 1e-9);
            const double previous = number(values().fieldValue(kFactor, 1, pick.code, day, pick.market));
            if (yesterday > 0) {
                EXPECT_NEAR(previous, std::round(yesterday * 100 / (factor / yesterdayFactor)) / 100, kCent);
            }
            yesterday = fold.close;
            yesterdayFactor = factor;
            if (HasFailure())
                return;
        }
        if (pick.code == exRights) {
            EXPECT_GT(yesterdayFactor, 1.0) << "no ex-rights day in the history";
        }
    }
}

// Today as the clock has it: the day bar so far is the fold of the minutes
// so far, the previous close joins yesterday's close, and the first minute
// opens near it.
TEST_F(MarketValuesTest, TodaySoFarIsTheFoldOfTodaysMinutes)
{
    const qint32 today = market()->currentDay();
    for (int second : {0, 59, 60, 61, 3000, 7199, 7200, 9999, PricePath::kLastSecond}) {
        const MarketMoment moment {today, second, kxpeer::MarketClock::sessionTime(today, second)};
        for (const std::string code : {"600001", SyntheticMarket::kShIndex}) {
            SCOPED_TRACE(code + " at " + std::to_string(second));
            std::string broken;
            const Fold fold = foldMinutes("SH", code, today, moment, broken);
            ASSERT_EQ(broken, "");
            expectDayBar("SH", code, today, fold, moment);
            EXPECT_NEAR(number(values().dayValue(kDayBar, 4, code, today, second, "SH")), fold.close, kCent);
        }
    }
    for (const kxpeer::SyntheticStock &stock : market()->stocks("SH")) {
        SCOPED_TRACE(stock.code);
        const PricePath &path = *market()->path("SH", stock.code);
        const int at = path.dayIndex(today);
        const double yesterday
            = number(values().fieldValue(kDayBar, 4, stock.code, path.days()[at - 1], "SH"));
        const double dayFactor = path.factor(at) / path.factor(at - 1);
        EXPECT_NEAR(stock.previousClose, std::round(yesterday * 100 / dayFactor) / 100, kCent);
        EXPECT_NEAR(stock.limitUp, std::round(stock.previousClose * 110) / 100, kCent);
        EXPECT_NEAR(stock.limitDown, std::round(stock.previousClose * 90) / 100, kCent);
        const double open = number(values().dayValue(kDayBar, 1, stock.code, today, 0, "SH"));
        EXPECT_LE(std::fabs(open / stock.previousClose - 1), 0.03);
    }
}

// A minute bar's own fields: the path is a straight line inside a minute,
// so its open is where the minute before ended, its high and low the ends'
// larger and smaller, its volume and amount what it added to the day's.
// Folded over the day, the minutes give the day bar, today's as far as the
// clock; a minute in progress is the minute so far.
TEST_F(MarketValuesTest, MinuteBarsCarryTheirOwnOpenHighLowVolumeAndAmount)
{
    const qint32 today = market()->currentDay();
    const PricePath &stock = values().path("600000", "SH");
    const qint32 yesterday = stock.days()[std::size_t(stock.dayIndex(today) - 1)];
    struct Case
    {
        std::string code;
        qint32 day;
        int second; // the clock, on today
    };
    const Case cases[] = {{"600000", yesterday, PricePath::kLastSecond},
                          {SyntheticMarket::kShIndex, yesterday, PricePath::kLastSecond},
                          {"600000", today, 0},
                          {"600000", today, 59},
                          {"600000", today, 61},
                          {"600000", today, 4333},
                          {SyntheticMarket::kShIndex, today, 4333}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + " " + std::to_string(c.day) + " at " + std::to_string(c.second));
        const MarketMoment moment {today, c.second, kxpeer::MarketClock::sessionTime(today, c.second)};
        auto value = [&](int meta, int field, qint32 time) {
            return number(answers().valueAt(meta, field, c.code, time, moment, "SH"));
        };
        Fold fold;
        double before = value(kDayBar, 1, c.day); // the day's open
        double volumeBefore = 0;
        double amountBefore = 0;
        bool first = true;
        for (qint32 time : answers().seriesTimes(kMinuteBar, c.day, c.day + 86399, moment)) {
            SCOPED_TRACE(time - c.day);
            const double open = value(kMinuteBar, 5, time);
            const double close = value(kMinuteBar, 1, time);
            const double volume = value(kMinuteBar, 8, time);
            const double amount = value(kMinuteBar, 9, time);
            EXPECT_NEAR(open, before, kCent);
            EXPECT_NEAR(value(kMinuteBar, 6, time), std::max(open, close), kCent);
            EXPECT_NEAR(value(kMinuteBar, 7, time), std::min(open, close), kCent);
            EXPECT_EQ(volume, value(kMinuteBar, 2, time) - volumeBefore);
            EXPECT_EQ(amount, value(kMinuteBar, 3, time) - amountBefore);
            EXPECT_GE(volume, 0);
            if (first) {
                fold.open = open;
                fold.high = value(kMinuteBar, 6, time);
                fold.low = value(kMinuteBar, 7, time);
            }
            first = false;
            fold.high = std::max(fold.high, value(kMinuteBar, 6, time));
            fold.low = std::min(fold.low, value(kMinuteBar, 7, time));
            fold.close = close;
            fold.volume += volume;
            fold.amount += amount;
            before = close;
            volumeBefore = value(kMinuteBar, 2, time);
            amountBefore = value(kMinuteBar, 3, time);
            if (HasFailure())
                return;
        }
        ASSERT_FALSE(first);
        expectDayBar("SH", c.code, c.day, fold, moment);
    }
}

// A real-time meta at moments of a past day, against the day's own tape: the
// day named by a date or by its first second is the day whole, before the
// open it has the previous close and nothing traded, a minute stamped at its
// start is that minute whole. A day the security did not trade has nothing.
TEST_F(MarketValuesTest, ARealTimeMetaOfAPastDayIsWhatTheDayHadAtThatMoment)
{
    const PricePath &path = values().path("600000", "SH");
    const int at = path.dayIndex(market()->currentDay()) - 1;
    const qint32 day = path.days()[std::size_t(at)];
    const kxpeer::DayTape tape = path.tape(at);
    double dayVolume = 0;
    for (qint64 volume : tape.volume)
        dayVolume += double(volume);
    const double close = tape.price.back() / 100.0;
    struct Case
    {
        const char *name;
        qint32 time;
        double price;
        double volume;
    };
    const Case cases[] = {
        {"its first second", day, close, dayVolume},
        {"its date", qint32(utils::secondsToDate(day)), close, dayVolume},
        {"09:00", day + 9 * 3600, tape.prevClose / 100.0, 0},
        {"09:30:00", day + 9 * 3600 + 30 * 60, tape.price[0] / 100.0, double(tape.volume[0])},
        {"15:00", day + 15 * 3600, close, dayVolume},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(number(values().fieldValue(kQuote, 1, "600000", c.time, "SH")), c.price, 1e-9);
        EXPECT_EQ(number(values().fieldValue(kQuote, 2, "600000", c.time, "SH")), c.volume);
    }
    ASSERT_FALSE(kxpeer::MarketClock::isWeekday(day + 86400));
    for (const qint32 none : {day + 86400, path.days().front() - 86400, path.days().back() + 86400}) {
        SCOPED_TRACE(none);
        EXPECT_TRUE(values().fieldValue(kQuote, 1, "600000", none, "SH").empty());
        EXPECT_TRUE(values().fieldValue(kDayBar, 4, "600000", none, "SH").empty());
    }
}

// The indexes move with what they hold: at a minute of today the index is
// its members' served prices weighted as the path weights them.
TEST_F(MarketValuesTest, AnIndexIsItsMembersWeightedValue)
{
    const qint32 today = market()->currentDay();
    const qint32 time = kxpeer::MarketClock::sessionTime(today, 4320);
    for (const auto &index :
         {std::make_pair("SH", SyntheticMarket::kShIndex), std::make_pair("SZ", SyntheticMarket::kSzIndex),
          std::make_pair("BK", "B20001")}) {
        SCOPED_TRACE(index.second);
        const PricePath &path = values().path(index.second, index.first);
        ASSERT_TRUE(path.isBasket());
        const int at = path.dayIndex(today);
        double weighted = 0;
        double volume = 0;
        for (std::size_t j = 0; j < path.members().size(); ++j) {
            const std::string &member = path.members()[j]->code();
            // Bare member codes: an SZ stock may share the SH index's code.
            const std::string memberMarket = member[0] == '6' ? "SH" : "SZ";
            weighted += path.memberWeight(j, at)
                * number(values().fieldValue(kQuote, 1, member, time, memberMarket));
            volume += number(values().fieldValue(kQuote, 2, member, time, memberMarket));
        }
        EXPECT_NEAR(number(values().fieldValue(kQuote, 1, index.second, time, index.first)), weighted, 0.01);
        EXPECT_EQ(number(values().fieldValue(kQuote, 2, index.second, time, index.first)), volume / 100);
    }
}

// The money flow (99) of every index and sector, every day at the close and
// today as the session runs, is the sum of its members' as served, and goes
// the way the basket's line went since the previous close: the stock list
// of a sector and the sector's own figure tell one story.
TEST_F(MarketValuesTest, AMoneyFlowIsTheSumOfItsMembersAndFollowsTheLine)
{
    constexpr int kFlow = 99;
    ASSERT_TRUE(values().hasField(kFlow, 1));
    const qint32 today = market()->currentDay();
    struct Basket
    {
        std::string market;
        std::string code;
        const PricePath *path;
    };
    std::vector<Basket> all;
    for (const std::string marketCode : {"SH", "SZ", "BK"}) {
        for (const kxpeer::SyntheticStock &stock : market()->stocks(marketCode)) {
            const PricePath &path = values().path(stock.code, marketCode);
            if (path.isBasket())
                all.push_back({marketCode, stock.code, &path});
        }
    }
    const int baskets = int(all.size());
    int compared = 0;
    // Day by day, every basket before the next day: the members' day is
    // made once for all the baskets they are in.
    const int first = all.front().path->dayIndex(market()->pathDays()->front());
    const int current = all.front().path->dayIndex(today);
    for (int day = first; day <= current; ++day) {
        for (const Basket &basket : all) {
            const PricePath &path = *basket.path;
            ASSERT_EQ(path.dayIndex(market()->pathDays()->front()), first) << basket.code;
            ASSERT_EQ(path.dayIndex(today), current) << basket.code;
            for (int second : {1234, PricePath::kLastSecond}) {
                if (second != PricePath::kLastSecond && day != current)
                    continue;
                const qint32 dayStart = path.days()[std::size_t(day)];
                SCOPED_TRACE(basket.market + " " + basket.code + " day " + std::to_string(day) + " at "
                             + std::to_string(second));
                double members = 0;
                for (const PricePath *member : path.members())
                    members += number(values().dayValue(kFlow, 1, member->code(), dayStart, second));
                const double flow
                    = number(values().dayValue(kFlow, 1, basket.code, dayStart, second, basket.market));
                ASSERT_EQ(flow, members);
                const double line
                    = number(values().dayValue(kQuote, 1, basket.code, dayStart, second, basket.market));
                const double previous = path.prevClose(day) / 100.0;
                if (std::fabs(line - previous) > 0.002 * previous) {
                    EXPECT_EQ(flow > 0, line > previous);
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(baskets, 7 + int(market()->sectors("BK").size()) - 1);
    EXPECT_GT(compared, baskets * 10);
}

// The books: five bids falling by ticks below the last price, five asks
// rising above it, inside the day's limits, their lots changing with time.
TEST_F(MarketValuesTest, BooksLieAroundTheLastPrice)
{
    const qint32 today = market()->currentDay();
    for (const std::string code : {"600000", "600003", "600042"}) {
        std::vector<int> lastLots;
        int changed = 0;
        for (int second = 0; second < 600; second += 10) {
            SCOPED_TRACE(code + " at " + std::to_string(second));
            const double price = number(values().dayValue(kQuote, 1, code, today, second, "SH"));
            const auto bids
                = boost::any_cast<std::vector<double>>(values().dayValue(kBids, 1, code, today, second));
            const auto asks
                = boost::any_cast<std::vector<double>>(values().dayValue(kAsks, 1, code, today, second));
            const auto lots
                = boost::any_cast<std::vector<int>>(values().dayValue(kBids, 2, code, today, second));
            ASSERT_EQ(bids.size(), 5u);
            ASSERT_EQ(asks.size(), 5u);
            for (std::size_t level = 0; level < 5; ++level) {
                EXPECT_NEAR(bids[level], price - 0.01 * (level + 1), kCent);
                EXPECT_NEAR(asks[level], price + 0.01 * (level + 1), kCent);
                EXPECT_GT(lots[level], 0);
                EXPECT_EQ(lots[level] % 100, 0);
            }
            EXPECT_LT(bids.front(), asks.front());
            changed += !lastLots.empty() && lots != lastLots;
            lastLots = lots;
        }
        EXPECT_GT(changed, 50);
    }
}

} // namespace
