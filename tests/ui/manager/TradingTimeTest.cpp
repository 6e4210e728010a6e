/*
 * Checks the conversion between clock times and offsets on a trading-day axis, and the
 * classification of securities by market and code. The axis joins the morning and afternoon
 * sessions without the lunch break, so an offset counts trading seconds only. The security tests
 * run from market names and ids, through a table of classified codes, to filters that pick the
 * index or stock codes of one market.
 */
#include "ui/manager/TradingTime.h"

#include <gtest/gtest.h>

#include "ui/manager/SecurityCodes.h"

namespace {

using namespace utils;

// Times of 2024-01-02 given by their UTC+8 clock.
int local(int hours, int minutes, int seconds = 0)
{
    // The base is midnight of that day at UTC+8, which is 16:00 UTC the day before.
    return 1704124800 + hours * 3600 + minutes * 60 + seconds;
}

TEST(TradingTime, AxisConstants)
{
    EXPECT_EQ(dayLength, 86400);
    // Session limits are seconds of the UTC day: 09:15 at UTC+8 is 01:15 UTC, or 4500, and 15:15
    // is 07:15 UTC, or 26100. Each session lasts 8100 seconds, together 16200.
    EXPECT_EQ(morningOpen, 4500);
    EXPECT_EQ(morningClose, 12600);
    EXPECT_EQ(morningLength, 8100);
    EXPECT_EQ(afternoonOpen, 18000);
    EXPECT_EQ(afternoonClose, 26100);
    EXPECT_EQ(afternoonLength, 8100);
    EXPECT_EQ(tradingLength, 16200);
}

TEST(TradingTime, OffsetsAndClockTimes)
{
    // Offsets outside the axis are held at its ends. Offset 8100 is where the sessions meet and
    // reads as 13:00, not 11:30.
    const struct
    {
        int offset;
        QTime time;
    } toTime[] = {{-5, QTime(9, 15)},   {0, QTime(9, 15)},      {8099, QTime(11, 29, 59)},
                  {8100, QTime(13, 0)}, {16200, QTime(15, 15)}, {20000, QTime(15, 15)}};
    for (const auto &c : toTime)
        EXPECT_EQ(tradeOffsetToTime(c.offset), c.time) << c.offset;

    // The offset is what gets rounded down to the period, not the clock time: 10:00:30 is 2730,
    // which gives 2700 for 60. Noon is held at 8100, which gives 7200 for a period of 7200. A
    // period of 0 leaves the offset unrounded, and 86400 returns the time itself.
    const struct
    {
        int t;
        int period;
        int offset;
    } toOffset[] = {
        {local(9, 14, 59), 60, 0},   {local(10, 0, 30), 60, 2700},
        {local(12, 0), 60, 8100},    {local(12, 0), 7200, 7200},
        {local(11, 30), 60, 8100},   {local(13, 0), 60, 8100},
        {local(15, 30), 60, 16200},  {local(14, 0, 59), 1, 11700 + 59},
        {local(10, 0, 30), 0, 2730}, {local(10, 0, 30), 86400, local(10, 0, 30)},
    };
    for (const auto &c : toOffset)
        EXPECT_EQ(timeToTradeOffset(c.t, c.period), c.offset) << c.t << " period " << c.period;
}

TEST(SecurityCodes, Markets)
{
    EXPECT_EQ(marketName(1), QString("SH"));
    EXPECT_EQ(marketName(4), QString("BK"));
    // Ids outside the known range, negative ones included, give an empty name, and unknown market
    // names give 0.
    EXPECT_TRUE(marketName(5).isEmpty());
    EXPECT_TRUE(marketName(-1).isEmpty());
    EXPECT_EQ(marketId("SZ"), 2);
    EXPECT_EQ(marketId("XX"), 0);
    EXPECT_EQ(marketId("OF"), 0);
}

TEST(SecurityCodes, Classification)
{
    // index, A, B, fund, ETF, warrant
    const struct
    {
        const char *market;
        const char *code;
        bool flags[6];
        int precision;
    } cases[] = {
        {"SH", "000001", {true, false, false, false, false, false}, 2},
        {"SZ", "399001", {true, false, false, false, false, false}, 2},
        {"SZ", "000001", {false, true, false, false, false, false}, 2},
        {"SH", "600000", {false, true, false, false, false, false}, 2},
        {"SZ", "300750", {false, true, false, false, false, false}, 2},
        {"SH", "900901", {false, false, true, false, false, false}, 3},
        {"SZ", "200002", {false, false, true, false, false, false}, 2},
        {"SH", "500001", {false, false, false, true, false, false}, 3},
        {"SH", "510050", {false, false, false, false, true, false}, 3},
        {"SZ", "159901", {false, false, false, true, true, false}, 3},
        {"SZ", "150001", {false, false, false, true, false, false}, 3},
        {"SH", "580001", {false, false, false, false, false, true}, 2},
        {"SZ", "030001", {false, false, false, false, false, true}, 2},
        {"BK", "000001", {false, false, false, false, false, false}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.market) + c.code);
        const QString market = c.market;
        const QString code = c.code;
        EXPECT_EQ(isIndexCode(market, code), c.flags[0]);
        // The exact opposite of the index test, so it also holds for a code that belongs to no
        // class.
        EXPECT_EQ(isNonIndexCode(market, code), !c.flags[0]);
        EXPECT_EQ(isAShareCode(market, code), c.flags[1]);
        EXPECT_EQ(isBShareCode(market, code), c.flags[2]);
        EXPECT_EQ(isFundCode(market, code), c.flags[3]);
        EXPECT_EQ(isEtfCode(market, code), c.flags[4]);
        EXPECT_EQ(isWarrantCode(market, code), c.flags[5]);
        bool any = false;
        for (const bool flag : c.flags)
            any = any || flag;
        // A code is known when at least one of the six classes accepts it.
        EXPECT_EQ(isKnownSecurityCode(market, code), any);
        EXPECT_EQ(getPricePrecision(market, code), c.precision);
        EXPECT_EQ(getStockPricePrecision({market, code}), c.precision);
    }
}

TEST(SecurityCodes, Selections)
{
    const QVector<SecurityPair> pairs {{"SH", "000001"}, {"SH", "600000"}, {"SZ", "399001"},
                                       {"SH", "000001"}, {"BK", "B00001"}, {"BK", "B00002"}};
    // The list versions keep order and duplicates, so the repeated index appears twice. BK codes
    // count as stocks because they are not indexes.
    EXPECT_EQ(indexCodesOf(pairs, "SH"), QStringList({"000001", "000001"}));
    EXPECT_EQ(stockCodesOf(pairs, "SH"), QStringList({"600000"}));
    EXPECT_EQ(stockCodesOf(pairs, "BK"), QStringList({"B00001", "B00002"}));
    // The set drops the repeated pair, so the index is found once. The only SZ entry is an index,
    // which leaves no stock codes there.
    const std::set<SecurityPair> sorted(pairs.begin(), pairs.end());
    EXPECT_EQ(indexCodesOfMap(sorted, "SH"), QStringList({"000001"}));
    EXPECT_EQ(stockCodesOfMap(sorted, "SZ"), QStringList());
}

} // namespace
