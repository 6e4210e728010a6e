/*
 * Checks the market clock's day and session arithmetic at its boundaries, then its stepped and
 * wall-driven movement. Expected values come from Qt date arithmetic with explicit UTC offsets, so
 * they depend neither on the machine's zone nor on the helpers the clock itself uses. Wall time is
 * supplied through lambdas, which makes each run repeatable.
 */
#include "peers/MarketClock.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Runs under two machine zones: nothing here may follow the machine's.
namespace {

using kxpeer::MarketClock;

// Unix seconds of a UTC date and time, by Qt's own reckoning.
qint64 utc(int yyyymmdd, int hh, int mm, int ss = 0)
{
    return QDateTime(QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100), QTime(hh, mm, ss),
                     Qt::UTC)
        .toSecsSinceEpoch();
}

// 00:00 at UTC+8 of a date, likewise.
qint32 dayAt8(int yyyymmdd)
{
    // Midnight at UTC+8 falls at 16:00 UTC on the previous date, hence the eight hours taken off.
    return qint32(utc(yyyymmdd, 0, 0) - 8 * 3600);
}

// The time of day at UTC+8 as HHMMSS.
int hhmmss(qint32 time)
{
    const QTime t = QDateTime::fromSecsSinceEpoch(time, Qt::OffsetFromUTC, 8 * 3600).time();
    return t.hour() * 10000 + t.minute() * 100 + t.second();
}

// The rows sit on either side of midnight at UTC+8, where the UTC date has not changed yet.
// 15:59:59 UTC on Friday is still Friday there, and one second later it is Saturday, which must
// fall back to the same Friday. The two rows marked "in the west" would give an earlier day if the
// UTC date were used.
TEST(MarketClockTest, TradeDayIsTheDayAtUtc8OrTheFridayBefore)
{
    struct Case
    {
        const char *name;
        qint64 at;
        int tradeDate;
    };
    // 2024-03-08 is a Friday, 03-11 a Monday.
    const Case cases[] = {
        {"Friday 23:59:59 at UTC+8", utc(20240308, 15, 59, 59), 20240308},
        {"Saturday 00:00 at UTC+8", utc(20240308, 16, 0), 20240308},
        {"Sunday 23:59:59 at UTC+8", utc(20240310, 15, 59, 59), 20240308},
        {"Monday 00:00 at UTC+8, Sunday in the west", utc(20240310, 16, 0), 20240311},
        {"Wednesday 04:00 at UTC+8, Tuesday in the west", utc(20240312, 20, 0), 20240313},
        {"Tuesday 09:30 at UTC+8", utc(20240312, 1, 30), 20240312},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarketClock::tradeDayAt(c.at), dayAt8(c.tradeDate));
    }
    EXPECT_TRUE(MarketClock::isWeekday(dayAt8(20240308)));
    EXPECT_FALSE(MarketClock::isWeekday(dayAt8(20240309)));
}

TEST(MarketClockTest, SteppedClockRunsThroughBothSessionsAndStopsBeforeTheClose)
{
    const qint32 day = dayAt8(20240311);
    MarketClock clock(day, MarketClock::Mode::Stepped, 10);
    EXPECT_EQ(clock.now(), day + 9 * 3600 + 30 * 60);
    struct Case
    {
        int ticks;
        int time;
    };
    // Lunch is skipped: 11:29:50 is followed by 13:00:00.
    const Case cases[] = {{0, 93000},     {1, 93010},     {719, 112950}, {720, 130000},
                          {1439, 145950}, {1440, 145959}, {5000, 145959}};
    // With steps of 10, 719 ticks give session second 7190, or 11:29:50, and 720 give 7200, the
    // first second of the afternoon. timeAfterTicks() leaves the clock where it is, so the count
    // below still starts at the open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(hhmmss(clock.timeAfterTicks(c.ticks)), c.time);
    }
    int moves = 0;
    while (clock.tick())
        ++moves;
    // 1439 ticks reach second 14390. The 1440th is cut short at 14399 but still counts as a move,
    // and the one after it changes nothing and ends the loop.
    EXPECT_EQ(moves, 1440);
    EXPECT_TRUE(clock.atClose());
    EXPECT_EQ(hhmmss(clock.now()), 145959);
    EXPECT_FALSE(clock.tick());

    clock.startDay(day + 86400);
    EXPECT_EQ(clock.now(), day + 86400 + 9 * 3600 + 30 * 60);
}

TEST(MarketClockTest, WallClockFollowsTheSessionsAndNeverGoesBack)
{
    // Monday 2024-03-11; UTC is eight hours behind.
    qint64 wall = utc(20240311, 0, 0); // 08:00 at UTC+8
    // The lambda captures wall by reference, so each later assignment to it is what the clock
    // reads at its next tick.
    MarketClock clock(MarketClock::tradeDayAt(wall), MarketClock::Mode::Wall, 10, [&wall] { return wall; });
    EXPECT_EQ(clock.day(), dayAt8(20240311));
    EXPECT_TRUE(clock.beforeOpen());
    EXPECT_EQ(hhmmss(clock.now()), 92959);
    struct Step
    {
        const char *name;
        qint64 wall;
        bool moves;
        int time;
    };
    // The rows share one clock and must run in this order, since each expectation builds on the
    // second reached before it. Going back to 09:45 leaves the clock at 10:15:07. The last row
    // does not move because the clock already stands at its final second, and a wall clock in a
    // later trade day yields that same second.
    const Step steps[] = {
        {"in the morning session", utc(20240311, 2, 15, 7), true, 101507},
        {"earlier again", utc(20240311, 1, 45), false, 101507},
        {"over lunch", utc(20240311, 4, 0), true, 112959},
        {"in the afternoon", utc(20240311, 6, 0), true, 140000},
        {"after the close", utc(20240311, 8, 0), true, 145959},
        {"the next morning", utc(20240312, 2, 0), false, 145959},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        wall = step.wall;
        EXPECT_EQ(clock.tick(), step.moves);
        EXPECT_EQ(hhmmss(clock.now()), step.time);
        EXPECT_EQ(clock.day(), dayAt8(20240311));
    }
    // The owner starts the next day once the wall clock is in it.
    EXPECT_EQ(clock.wallTradeDay(), dayAt8(20240312));
    // Only startDay() lets the session second drop, here from 14399 to 1800, which is 10:00 on the
    // new day.
    clock.startDay(clock.wallTradeDay());
    EXPECT_EQ(hhmmss(clock.now()), 100000);
}

// The wall clock started at moments of a day (Tuesday 2024-03-12, UTC eight
// hours behind) and of a weekend: before 09:30 it waits with nothing traded,
// its first second traded is 09:30:00 itself.
TEST(MarketClockTest, WallClockWaitsBeforeTheOpenAndTradesFromIt)
{
    struct Case
    {
        const char *name;
        qint64 wall;
        int tradeDate;
        int second;
        int time;
    };
    // Session seconds count from 09:30 without lunch: 11:30 stays at 7199, and 13:00 continues at
    // 7200. On Sunday the time is measured from Friday's midnight, so it lies far past the close
    // and gives 14399.
    const Case cases[] = {
        {"00:00", utc(20240311, 16, 0), 20240312, MarketClock::kBeforeOpen, 92959},
        {"09:29:59", utc(20240312, 1, 29, 59), 20240312, MarketClock::kBeforeOpen, 92959},
        {"09:30:00", utc(20240312, 1, 30), 20240312, 0, 93000},
        {"09:30:30", utc(20240312, 1, 30, 30), 20240312, 30, 93030},
        {"11:30", utc(20240312, 3, 30), 20240312, 7199, 112959},
        {"13:00", utc(20240312, 5, 0), 20240312, 7200, 130000},
        {"15:00", utc(20240312, 7, 0), 20240312, 14399, 145959},
        {"23:59", utc(20240312, 15, 59), 20240312, 14399, 145959},
        {"Sunday 10:00: Friday closed", utc(20240310, 2, 0), 20240308, 14399, 145959},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Captured by value, the time stands still for this clock. The constructor has already
        // read it, so the tick at the end must report no movement.
        const qint64 wall = c.wall;
        MarketClock clock(MarketClock::tradeDayAt(wall), MarketClock::Mode::Wall, 10,
                          [wall] { return wall; });
        EXPECT_EQ(clock.day(), dayAt8(c.tradeDate));
        EXPECT_EQ(clock.sessionSecond(), c.second);
        EXPECT_EQ(clock.beforeOpen(), c.second < 0);
        EXPECT_EQ(hhmmss(clock.now()), c.time);
        EXPECT_EQ(MarketClock::sessionSecondAt(clock.day(), wall), c.second);
        EXPECT_FALSE(clock.tick());
    }
}

} // namespace
