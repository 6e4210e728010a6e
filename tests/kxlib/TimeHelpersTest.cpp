/*
 * Checks the conversions between second counts, packed date and time numbers and text, along with
 * the trading calendar and the timers. Dates are packed as 20120101 and times as 80000 for
 * 08:00:00. Three notions of zone meet here: functions fixed to UTC+8, functions that follow the
 * machine's zone, and text functions told by a flag to work in UTC. Expected values differ by
 * 28800 seconds between the first and the last, so constants cannot be moved from one test to
 * another.
 */
#include "kxlib/TimeHelpers.h"

#include <cstdlib>
#include <ctime>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

// Runs under two zones (see CMakeLists): the fixed UTC+8 functions must give
// the same answers in both.
namespace {

// Goes by the name in TZ alone: with TZ unset or another name of the same offset, the answer is
// false and the trading test is skipped.
bool machineIsUtcPlus8()
{
    const char *tz = std::getenv("TZ");
    return tz && std::string(tz) == "Asia/Shanghai";
}

TEST(TimeHelpersTest, FixedZoneConversionTable)
{
    struct Case
    {
        int time;
        int date;
        int seconds;
    };
    // Second 0 is 08:00 on 19700101 at UTC+8, so that day's midnight is -28800; negative results
    // are valid.
    const Case cases[] = {
        {0, 19700101, -28800},          {80000, 19700101, 0},           {0, 20120101, 1325347200},
        {80000, 20120101, 1325376000},  {235959, 20121231, 1356969599}, {93000, 20240229, 1709170200},
        {150000, 20371231, 2145855600},
    };
    for (const Case &c : cases) {
        // The LL keeps the product out of int range: 20120101 and 80000 make 20120101080000.
        SCOPED_TRACE(c.date * 1000000LL + c.time);
        EXPECT_EQ(utils::dateTimeToSeconds(c.time, c.date), c.seconds);
        EXPECT_EQ(utils::civilToSeconds(c.date / 10000, c.date / 100 % 100, c.date % 100, c.time / 10000,
                                        c.time / 100 % 100, c.time % 100),
                  c.seconds);
        EXPECT_EQ(utils::dateTimeNumberToSeconds(c.date * 1000000LL + c.time), c.seconds);
        int date = 0;
        int time = 0;
        utils::secondsToDateTime(c.seconds, date, time);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(utils::secondsToDate(c.seconds), c.date);
    }
}

TEST(TimeHelpersTest, DayStartsOfDatesAndSecondsAgree)
{
    // dayStartSeconds and isSameDay take either a packed date or a second count in the same int
    // parameter. 20120101 is read as a date, while 1325376000 is read as seconds; lastSecond is
    // 23:59:59 of that day.
    const int date = 20120101;
    const int eightOClock = 1325376000;
    const int lastSecond = 1325433599;
    EXPECT_EQ(utils::dayStartSeconds(date), 1325347200);
    EXPECT_EQ(utils::dayStartSeconds(eightOClock), 1325347200);
    EXPECT_EQ(utils::dayStartSeconds(lastSecond), 1325347200);
    EXPECT_EQ(utils::dayStartSeconds(lastSecond + 1), 1325433600);
    // The int range's last second, which requests use for "up to now".
    EXPECT_EQ(utils::dayStartSeconds(2147483647), 2147443200);
    EXPECT_TRUE(utils::isSameDay(date, eightOClock));
    EXPECT_FALSE(utils::isSameDay(date, lastSecond + 1));
}

TEST(TimeHelpersTest, DateTimeTextAndClockFields)
{
    EXPECT_EQ(utils::dateTimeTextToSeconds("2012-01-01 08:00:00"), 1325376000);
    EXPECT_THROW(utils::dateTimeTextToSeconds("2012-01-01 xx:00:00"), boost::bad_lexical_cast);

    EXPECT_EQ(utils::hhmmssToSeconds(93015), 9 * 3600 + 30 * 60 + 15);
    // Whole days are dropped: 90061 is 86400 + 3661, which leaves 01:01:01, written as 10101.
    EXPECT_EQ(utils::secondsToHhmmss(90061), 10101);
    EXPECT_EQ(utils::secondsToHhmmss(utils::hhmmssToSeconds(235959)), 235959);
    EXPECT_EQ(utils::secondsToMilliseconds(1325376000LL), 1325376000000LL);
}

TEST(TimeHelpersTest, NonTradingDaysUseTheQuoteCalendar)
{
    const std::set<int> holidays = {20120102};
    struct Case
    {
        int date;
        bool nonTrading;
    };
    const Case cases[] = {
        {20111231, true}, // Saturday
        {20120101, true}, // Sunday
        {20120102, true}, // holiday
        {20120103, false}, // Tuesday
        {20120106, false}, // Friday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(utils::isNonTradingDay(holidays, c.date), c.nonTrading);
    }
}

TEST(TimeHelpersTest, TradingSecondsOnAUtcPlus8Machine)
{
    if (!machineIsUtcPlus8())
        GTEST_SKIP() << "trading-period arithmetic reads the machine's own clock";
    // These instants are built at fixed UTC+8, while the functions under test read the local
    // clock, so the two agree only on a machine in that zone.
    const auto at = [](int hhmmss) { return utils::dateTimeToSeconds(hhmmss, 20120104); };
    struct Case
    {
        int hhmmss;
        int elapsed;
    };
    // Time counts from 09:15 to 11:30 and from 13:00 to 15:15, 8100 seconds each, and stands still
    // outside. 14:00 gives 8100 + 3600 = 11700, and after the close the total stays 16200.
    const Case cases[] = {
        {90000, 0},     {91500, 0},      {101500, 3600},  {113000, 8100},  {120000, 8100},
        {130000, 8100}, {140000, 11700}, {151500, 16200}, {160000, 16200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hhmmss);
        EXPECT_EQ(utils::tradingElapsedSeconds(at(c.hhmmss)), c.elapsed);
    }
    EXPECT_EQ(utils::tradingSecondsBetween(at(90000), at(133000)), 10500);
    EXPECT_EQ(utils::tradingSecondsBetween(at(93000), at(100000)), 1800);
    // Of the two hours, the 5400 seconds from 11:30 to 13:00 are taken out.
    EXPECT_EQ(utils::lunchlessSecondsBetween(at(110000), at(130000)), 7200 - 5400);
    EXPECT_EQ(utils::localZoneOffset(), 28800);
    EXPECT_EQ(utils::toLocalDateInt(at(93000)), 20120104);
    EXPECT_EQ(utils::toLocalDateTimeNumber(at(93000)), 20120104093000LL);
}

TEST(TimeHelpersTest, LocalConversionsFollowTheMachineZone)
{
    const int seconds = 1325376000; // 2012-01-01 00:00 UTC
    std::time_t t = seconds;
    std::tm tm {};
    // The expected fields come from the C library's local time and not from constants, so the test
    // holds in whichever zone it runs.
    localtime_r(&t, &tm);
    const int expectedDate = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    int date = 0;
    int time = 0;
    utils::toLocalDateTime(seconds, date, time);
    EXPECT_EQ(date, expectedDate);
    EXPECT_EQ(time, tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec);
    // Only whole hours count; a zone west of UTC gives the same offset
    // modulo one day.
    EXPECT_EQ((utils::localZoneOffset() - tm.tm_gmtoff + 86400) % 86400, 0);
}

TEST(TimeHelpersTest, BoostTextRoundTrip)
{
    int seconds = 0;
    ASSERT_TRUE(utils::parseTimeText("%Y-%m-%d %H:%M:%S", "2012-01-01 08:00:00", seconds, true));
    // With true as the last argument the text is read as UTC, which gives 28800 more than
    // dateTimeTextToSeconds gives for the same text.
    EXPECT_EQ(seconds, 1325404800);
    std::string text;
    utils::formatTimeText("%Y%m%d %H%M%S", seconds, text, true);
    EXPECT_EQ(text, "20120101 080000");

    ASSERT_TRUE(utils::parseDayStart("%Y-%m-%d %H:%M:%S", "2012-01-01 08:00:00", seconds, true));
    // This is midnight UTC; the UTC+8 day of the same date starts at 1325347200.
    EXPECT_EQ(seconds, 1325376000);
    EXPECT_EQ(utils::dayStartOfSeconds(1325404800, true), 1325376000);

    // A failed parse must leave the caller's value as it was.
    seconds = 42;
    EXPECT_FALSE(utils::parseTimeText("%Y-%m-%d %H:%M:%S", "not a time", seconds, true));
    EXPECT_EQ(seconds, 42);
}

TEST(TimeHelpersTest, ClocksAndTimers)
{
    const int utc = utils::clockSeconds(false);
    EXPECT_NEAR(utc, static_cast<double>(std::time(nullptr)), 2.0);

    const double first = utils::elapsedSeconds();
    const double counter = utils::performanceCounter();
    utils::sleepSeconds(0.02);
    // The bound lies a millisecond under the sleep to allow for clock rounding. There is no upper
    // bound, since a busy machine may wake the thread late.
    EXPECT_GE(utils::elapsedSeconds() - first, 0.019);
    EXPECT_GE(utils::secondsSinceCount(counter, utils::performanceFrequency()), 0.019);
    utils::sleepSeconds(-1.0); // a passed deadline only yields
}

} // namespace
