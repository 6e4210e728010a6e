/*
 * Checks how quote times are grouped into chart bars, how bars are labelled and matched to a list
 * of days, and how price adjustment factors are found and applied. Settings, times and factor
 * records are held per integer key: a test sets them for a key and then reads segments, labels or
 * factors back for the same key. Segment, settings and record tests use a bare TimeAxisManager;
 * those on adjustment and day lists also need a DataManager over a FakeQuoteDataMgr for the trade
 * date, reference price and days. The boolean result of a setter tells whether anything changed.
 */
#include "canvas/manager/TimeAxisManager.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "FakeQuoteDataMgr.h"
#include "canvas/manager/DataManager.h"

namespace {

using canvas::manager::AxisSegment;
using canvas::manager::DataManager;
using canvas::manager::FactorRecord;
using canvas::manager::TimeAxisManager;
using kxtest::dayTag;
using kxtest::FakeQuoteDataMgr;

// A UTC+8 clock time of a day.
int at(int year, int month, int day, int hour, int minute)
{
    // A day tag is the day's first second, so a clock time is a plain offset: 09:30 adds 9 x 3600
    // + 30 x 60 = 34200. Callers add seconds themselves.
    return dayTag(year, month, day) + hour * 3600 + minute * 60;
}

// An expected bar. first and last are times of points that exist and are equal when the bar holds
// one point; end is exclusive, as the following bar may begin on that very second.
struct Seg
{
    int first;
    int last;
    int end;
};

TEST(TimeAxisSegments, BarsOfEachPeriodKind)
{
    const int d13 = dayTag(2012, 2, 13);
    const int d14 = dayTag(2012, 2, 14);
    const int d15 = dayTag(2012, 2, 15);
    struct Case
    {
        const char *name;
        // Kinds 10 to 15 group by day, week, month, quarter, half year and year. The minute kinds
        // used in these tests are 60 plus the bar's minutes: 61, 65 and 75. A kind outside these,
        // such as 5, puts all points into one bar.
        int kind;
        std::vector<int> times;
        std::vector<Seg> expected;
    };
    // A bar ends where the next one of its day begins, the last of a day at
    // the day's end: every second in between is the bar's.
    const int d16 = dayTag(2012, 2, 16);
    // Ends follow the points present, not the calendar or the bar's nominal length. The 15-minute
    // bar begun at 09:45 ends at 10:05, where the next point is, though its own span is over at
    // 10:00. The week of Friday 10 February ends with that Friday, so the weekend belongs to no
    // bar, and the quarter whose last point is on 30 March ends as 31 March begins.
    const Case cases[] = {
        {"days",
         10,
         {d13 + 36000, d13 + 50400, d14 + 36000, d14 + 50400, d15 + 36000, d15 + 50400},
         {{d13 + 36000, d13 + 50400, d14}, {d14 + 36000, d14 + 50400, d15}, {d15 + 36000, d15 + 50400, d16}}},
        {"15-minute bars",
         75,
         {at(2012, 2, 15, 9, 31), at(2012, 2, 15, 9, 33), at(2012, 2, 15, 9, 45), at(2012, 2, 15, 10, 5)},
         {{at(2012, 2, 15, 9, 31), at(2012, 2, 15, 9, 33), at(2012, 2, 15, 9, 45)},
          {at(2012, 2, 15, 9, 45), at(2012, 2, 15, 9, 45), at(2012, 2, 15, 10, 5)},
          {at(2012, 2, 15, 10, 5), at(2012, 2, 15, 10, 5), d16}}},
        // Shortly after midnight at UTC+8 it is still the day before at UTC:
        // the bar ends where the next one of the same quote day begins.
        {"minute bars after midnight",
         61,
         {at(2012, 2, 15, 0, 30), at(2012, 2, 15, 9, 31)},
         {{at(2012, 2, 15, 0, 30), at(2012, 2, 15, 0, 30), at(2012, 2, 15, 9, 31)},
          {at(2012, 2, 15, 9, 31), at(2012, 2, 15, 9, 31), d16}}},
        {"minute bars over two days",
         61,
         {at(2012, 2, 14, 14, 59), at(2012, 2, 15, 9, 30)},
         {{at(2012, 2, 14, 14, 59), at(2012, 2, 14, 14, 59), d15},
          {at(2012, 2, 15, 9, 30), at(2012, 2, 15, 9, 30), d16}}},
        {"weeks",
         11,
         {dayTag(2012, 2, 10), d13, d14},
         {{dayTag(2012, 2, 10), dayTag(2012, 2, 10), dayTag(2012, 2, 11)}, {d13, d14, d15}}},
        {"months",
         12,
         {dayTag(2012, 1, 31), dayTag(2012, 2, 1), dayTag(2012, 2, 29)},
         {{dayTag(2012, 1, 31), dayTag(2012, 1, 31), dayTag(2012, 2, 1)},
          {dayTag(2012, 2, 1), dayTag(2012, 2, 29), dayTag(2012, 3, 1)}}},
        {"quarters",
         13,
         {dayTag(2012, 1, 31), dayTag(2012, 3, 30), dayTag(2012, 4, 2)},
         {{dayTag(2012, 1, 31), dayTag(2012, 3, 30), dayTag(2012, 3, 31)},
          {dayTag(2012, 4, 2), dayTag(2012, 4, 2), dayTag(2012, 4, 3)}}},
        {"half years",
         14,
         {dayTag(2012, 6, 29), dayTag(2012, 7, 2)},
         {{dayTag(2012, 6, 29), dayTag(2012, 6, 29), dayTag(2012, 6, 30)},
          {dayTag(2012, 7, 2), dayTag(2012, 7, 2), dayTag(2012, 7, 3)}}},
        {"years",
         15,
         {dayTag(2011, 12, 30), dayTag(2012, 1, 4)},
         {{dayTag(2011, 12, 30), dayTag(2011, 12, 30), dayTag(2011, 12, 31)},
          {dayTag(2012, 1, 4), dayTag(2012, 1, 4), dayTag(2012, 1, 5)}}},
        {"an unknown kind", 5, {d13, d14, d15}, {{d13, d15, d16}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimeAxisManager axis;
        axis.setPeriodKind(1, c.kind);
        EXPECT_TRUE(axis.setDays(1, c.times));
        // The same times a second time are no change.
        EXPECT_FALSE(axis.setDays(1, c.times));
        const std::vector<AxisSegment> &segments = axis.segments(1);
        ASSERT_EQ(segments.size(), c.expected.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE(i);
            // A segment carries its own position, which must match its place in the vector.
            EXPECT_EQ(segments[i].index, int(i));
            EXPECT_EQ(segments[i].first, c.expected[i].first);
            EXPECT_EQ(segments[i].last, c.expected[i].last);
            EXPECT_EQ(segments[i].end, c.expected[i].end);
        }
    }
}

// Minute points carry their minute's start; an n-minute bar holds the
// trading minutes [09:30 + k n, 09:30 + (k + 1) n), the lunch break folded
// out, and is labelled by its end.
TEST(TimeAxisSegments, FiveMinuteBarsAndTheirLabels)
{
    struct Case
    {
        const char *name;
        std::vector<int> times;
        std::vector<const char *> labels;
    };
    const int s = 1;
    // Times outside trading hours are moved to the nearest earlier trading minute, or to the first
    // one before the open. So 09:25 counts as minute 0, 12:59:59 as minute 119 in the bar ending
    // at 11:30, and 15:03 as minute 239 in the bar ending at 15:00. No bar is made for the lunch
    // break or after the close.
    const Case cases[] = {
        {"first bar",
         {at(2012, 2, 15, 9, 30), at(2012, 2, 15, 9, 34), at(2012, 2, 15, 9, 35)},
         {"09:35 00", "09:40 00"}},
        {"call auction joins the first bar", {at(2012, 2, 15, 9, 25), at(2012, 2, 15, 9, 30)}, {"09:35 00"}},
        {"morning close",
         {at(2012, 2, 15, 11, 25), at(2012, 2, 15, 11, 29), at(2012, 2, 15, 11, 30)},
         {"11:30 00"}},
        {"lunch print",
         {at(2012, 2, 15, 11, 29), at(2012, 2, 15, 12, 59) + 59 * s, at(2012, 2, 15, 13, 0)},
         {"11:30 00", "13:05 00"}},
        {"afternoon", {at(2012, 2, 15, 13, 4), at(2012, 2, 15, 13, 5)}, {"13:05 00", "13:10 00"}},
        {"close", {at(2012, 2, 15, 14, 55), at(2012, 2, 15, 14, 59), at(2012, 2, 15, 15, 0)}, {"15:00 00"}},
        {"late print", {at(2012, 2, 15, 14, 59), at(2012, 2, 15, 15, 3)}, {"15:00 00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimeAxisManager axis;
        axis.setPeriodKind(102, 65);
        axis.setDays(102, c.times);
        // Sizes are compared with an assertion because the loop below relies on one label per
        // segment.
        ASSERT_EQ(axis.segments(102).size(), c.labels.size());
        for (std::size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(axis.timeText(102, int(i)), QString::fromLatin1(c.labels[i])) << i;
    }

    struct Minute
    {
        int hour;
        int minute;
        int second;
        // Minutes since the open with the lunch break left out, from 0 to 239: 120 in the morning
        // and 120 in the afternoon.
        int trading;
    };
    // Seconds are cut off, so 09:34:59 is still minute 4. The whole break stays at 119, and 13:00
    // goes on with 120.
    const Minute minutes[]
        = {{9, 0, 0, 0},      {9, 30, 0, 0},   {9, 34, 59, 4},   {11, 29, 59, 119}, {11, 30, 0, 119},
           {12, 59, 59, 119}, {13, 0, 0, 120}, {14, 59, 0, 239}, {15, 0, 0, 239},   {23, 59, 0, 239}};
    for (const Minute &m : minutes) {
        const int t = at(2012, 2, 15, m.hour, m.minute) + m.second;
        EXPECT_EQ(TimeAxisManager::tradingMinute(t), m.trading) << m.hour << ":" << m.minute;
    }
    // At 11:30 the minute is 119, and 119 / 30 = 3 in whole numbers, so the bar ends after 120
    // trading minutes. That moment is written as 11:30, not as 13:00. An end after 126 minutes, as
    // for the seven-minute bar below, is six minutes past 13:00.
    EXPECT_EQ(TimeAxisManager::minuteBarEnd(at(2012, 2, 15, 11, 30), 30), at(2012, 2, 15, 11, 30));
    EXPECT_EQ(TimeAxisManager::minuteBarEnd(at(2012, 2, 15, 15, 0), 60), at(2012, 2, 15, 15, 0));
    // Seven-minute bars cross the lunch break: minutes 119 to 125.
    EXPECT_EQ(TimeAxisManager::minuteBarEnd(at(2012, 2, 15, 11, 29), 7), at(2012, 2, 15, 13, 6));
}

TEST(TimeAxisSettings, KindsModesFlagsAndTexts)
{
    TimeAxisManager axis;
    // A key never set answers with defaults: kind 10, adjustment mode 1, hollow rising candles (0)
    // and filling on (1). Asking for its segments gives an empty list.
    EXPECT_EQ(axis.periodKind(7), 10);
    EXPECT_TRUE(axis.segments(7).empty());
    EXPECT_TRUE(axis.setPeriodKind(7, 75));
    EXPECT_FALSE(axis.setPeriodKind(7, 75));
    EXPECT_EQ(axis.adjustMode(7), 1);
    EXPECT_EQ(axis.solidUpCandles(7), 0);
    EXPECT_EQ(axis.fillCandles(7), 1);
    // A mode out of range reads back as 1. The call still reports a change, since the key had no
    // mode set before; setting 1 afterwards then reports none.
    EXPECT_TRUE(axis.setAdjustMode(7, -5));
    EXPECT_EQ(axis.adjustMode(7), 1);
    EXPECT_FALSE(axis.setAdjustMode(7, 1));
    EXPECT_TRUE(axis.setAdjustMode(7, 0));
    EXPECT_TRUE(axis.setSolidUpCandles(7, 1));
    EXPECT_FALSE(axis.setSolidUpCandles(7, 1));
    EXPECT_TRUE(axis.setFillCandles(7, 0));
    EXPECT_EQ(axis.fillCandles(7), 0);

    struct Case
    {
        int key;
        int last;
        const char *text;
    };
    // The key decides the form of the label: 102 and 203 give a clock time, 101 a date with its
    // weekday, month and day without leading zeros.
    const Case cases[] = {
        // Without a minute kind a bar is one minute, labelled by its end.
        {102, at(2012, 2, 15, 9, 31), "09:32 00"},
        {203, at(2012, 2, 15, 14, 59), "15:00 00"},
        {101, at(2012, 2, 15, 9, 31), "2012.2.15(三)"},
        {101, dayTag(2012, 1, 1), "2012.1.1(日)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        axis.setDays(c.key, {c.last});
        // The time of the bar's last point comes back with its clock part, not cut down to the
        // day.
        EXPECT_EQ(axis.segmentLastDay(c.key, 0), c.last);
        EXPECT_EQ(axis.timeText(c.key, 0), QString::fromUtf8(c.text));
        // An index outside the bars gives an empty text or a time of 0, so callers need not check
        // the range first.
        EXPECT_TRUE(axis.timeText(c.key, 1).isEmpty());
        EXPECT_TRUE(axis.timeText(c.key, -1).isEmpty());
        EXPECT_EQ(axis.segmentLastDay(c.key, -1), 0);
    }
}

TEST(TimeAxisFactors, RecordsChangeBeyondTheTolerance)
{
    TimeAxisManager axis;
    const std::vector<FactorRecord> records {{dayTag(2012, 2, 14), {1.0, 20.0, 5.0}},
                                             {dayTag(2012, 2, 15), {1.5, 21.0, 6.0}}};
    EXPECT_TRUE(axis.setFactors(3, records));
    std::vector<FactorRecord> nudged = records;
    // The tolerance lies between the two nudges: 1e-7 is taken as equal, while a further 1e-5
    // makes a change.
    nudged[1].values[1] += 1e-7;
    EXPECT_FALSE(axis.setFactors(3, nudged));
    nudged[1].values[1] += 1e-5;
    EXPECT_TRUE(axis.setFactors(3, nudged));
    EXPECT_EQ(axis.factorTimes(3), (std::vector<int> {dayTag(2012, 2, 14), dayTag(2012, 2, 15)}));
    // The record of the time's day or the next one after it.
    EXPECT_EQ(axis.factorLastValueAt(3, at(2012, 2, 14, 23, 0)), 5.0);
    EXPECT_EQ(axis.factorLastValueAt(3, at(2012, 2, 13, 10, 0)), 5.0);
    // Half past midnight at UTC+8 is still the 14th at UTC, yet the record of the 15th must be
    // found.
    EXPECT_EQ(axis.factorLastValueAt(3, at(2012, 2, 15, 0, 30)), 6.0);
    // After the last record there is nothing to fall back on, and the value is 0.
    EXPECT_EQ(axis.factorLastValueAt(3, at(2012, 2, 16, 10, 0)), 0.0);
    EXPECT_TRUE(axis.factorValuesAt(4, 0).empty());
}

TEST(TimeAxisFactors, AdjustmentFactorsByMode)
{
    const int today = dayTag(2012, 2, 15);
    const int d1 = dayTag(2012, 2, 10);
    const int d2 = dayTag(2012, 2, 14);
    // A record starts with the day's factor and ends with its close. The latest factor is the last
    // record's factor times its close over the reference price, here 1.0 x 20 / 10 = 2.
    const std::vector<FactorRecord> history {{d1, {0.5, 10.0}}, {d2, {1.0, 20.0}}};
    // The trade date's own record, still all zeros here, must not serve as the latest one; the
    // result has to equal that of the history without it.
    const std::vector<FactorRecord> withToday {{d1, {0.5, 10.0}}, {d2, {1.0, 20.0}}, {today, {0.0, 0.0}}};
    struct Case
    {
        const char *name;
        std::vector<FactorRecord> records;
        // Mode 1 divides the factor of the time by the latest factor, so d1 gives 0.5 / 2 = 0.25.
        // Mode 2 takes the factor as it is, and mode 0 gives 1.0. A time after the last record has
        // no factor and also gives 1.0.
        int mode;
        double referencePrice; // negative: the stock is unknown
        int t;
        double expected;
    };
    const Case cases[] = {
        {"no records", {}, 1, 10, d1, 1.0},
        // Latest factor: 20 / 10 x 1.0.
        {"forward", history, 1, 10, d1 + 3600, 0.25},
        {"forward, today's record", withToday, 1, 10, d1, 0.25},
        {"forward, past the records", history, 1, 10, today, 1.0},
        {"backward", history, 2, 10, d1, 0.5},
        {"none", history, 0, 10, d1, 1.0},
        // A close a hair below its decimal is that decimal: yesterday's
        // close over an equal reference price leaves the factor.
        {"forward, close a hair below the reference",
         {{d1, {0.5, 10.0}}, {d2, {1.0, 20.939999999999991}}},
         1,
         20.94,
         d1,
         0.5},
        {"forward, reference a hair below the close",
         {{d1, {0.5, 10.0}}, {d2, {1.0, 20.94}}},
         1,
         20.939999999999991,
         d1,
         0.5},
        // Without a reference price the factor stays 1.0 instead of
        // becoming infinite.
        {"forward, unknown stock", history, 1, -1, d1, 0.5},
        {"backward, unknown stock", history, 2, -1, today, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own objects, so no factor or mode carries over. They are declared in
        // this order because each is given the address of the one before and must be destroyed
        // first.
        FakeQuoteDataMgr quotes;
        quotes.tradeDate = today;
        quotes.referencePrice = c.referencePrice;
        DataManager data(&quotes);
        TimeAxisManager axis(&data);
        axis.setAdjustMode(5, c.mode);
        axis.setFactors(5, c.records);
        const double factor = axis.adjustFactor(5, c.t);
        EXPECT_TRUE(std::isfinite(factor));
        EXPECT_DOUBLE_EQ(factor, c.expected);
    }

    // Mode 1 needs both numbers, so a zero in either gives the neutral 1.0 and never a division by
    // zero. Mode 2 does not look at the third argument and falls back to 1.0 just for a zero
    // factor.
    EXPECT_EQ(TimeAxisManager::applyAdjustMode(0, 2, 3), 1.0);
    EXPECT_EQ(TimeAxisManager::applyAdjustMode(1, 2, 0), 1.0);
    EXPECT_EQ(TimeAxisManager::applyAdjustMode(1, 0, 3), 1.0);
    EXPECT_EQ(TimeAxisManager::applyAdjustMode(2, 2, 0), 2.0);
    EXPECT_EQ(TimeAxisManager::applyAdjustMode(2, 0, 0), 1.0);
}

TEST(TimeAxisDays, BarsAndDaysOfTheDayList)
{
    FakeQuoteDataMgr quotes;
    const std::vector<int> days = kxtest::weekdays(QDate(2012, 2, 13), QDate(2012, 2, 15));
    quotes.setDays(days);
    DataManager data(&quotes);
    TimeAxisManager axis(&data);
    const int key = 102;
    // The day list runs from newest to oldest, while bars run from oldest to newest, so the two
    // indexes count in opposite directions.
    const std::vector<int> list {days[2], days[1], days[0]};
    data.setDayList(key, list);

    struct Case
    {
        const char *name;
        int perDay; // minute bars per day
        // The first entry stands for bar -1, hence the + 1 on reading. Bars before the first are
        // held at the oldest day and bars past the last at the newest.
        std::vector<int> barToDay; // bars -1 .. S
        std::vector<int> dayToBar; // per entry of the day list
    };
    // Two bars on three days: proportional, no division by zero.
    const Case cases[] = {
        {"one bar a day", 1, {2, 2, 1, 0, 0}, {2, 1, 0}},
        {"four bars a day", 4, {2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {8, 4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> times;
        for (const int day : days) {
            // Points lie one minute apart from 09:31, so under kind 61 each is a bar of its own. A
            // day maps to its first bar: with four a day the newest of three days starts at bar 8.
            for (int i = 0; i < c.perDay; ++i)
                times.push_back(day + 9 * 3600 + 31 * 60 + i * 60);
        }
        axis.setPeriodKind(key, 61);
        axis.setDays(key, times);
        ASSERT_EQ(axis.segments(key).size(), days.size() * std::size_t(c.perDay));
        for (int bar = -1; bar <= int(axis.segments(key).size()); ++bar)
            EXPECT_EQ(axis.barToDayIndex(key, bar), c.barToDay[std::size_t(bar + 1)]) << bar;
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(axis.dayToBar(key, list[i]), c.dayToBar[i]) << i;
        // A day missing from the list gives bar 0.
        EXPECT_EQ(axis.dayToBar(key, dayTag(2012, 2, 1)), 0);
    }

    // With fewer bars than days the match goes by position, not by date. Counted from the oldest
    // day, bar 1 of 2 falls on day 1 x 3 / 2 = 1 in whole numbers, which is list index 1. Back
    // again, the newest day is position 2, and 2 x 2 / 3 = 1 gives bar 1.
    axis.setDays(key, {days[1] + 36000, days[2] + 36000});
    axis.setPeriodKind(key, 10);
    ASSERT_EQ(axis.segments(key).size(), 2u);
    EXPECT_EQ(axis.barToDayIndex(key, 0), 2);
    EXPECT_EQ(axis.barToDayIndex(key, 1), 1);
    EXPECT_EQ(axis.dayToBar(key, list[0]), 1);
    EXPECT_EQ(axis.dayToBar(key, list[2]), 0);

    // An empty day list clears the key's factors.
    axis.setFactors(key, {{days[0], {1.0}}});
    // The process-wide manager gets factors under the same key, because that is where the emptied
    // day list must clear them, even though the DataManager here is a local one.
    canvas::manager::TimeAxisManager::getInstance().setFactors(key, {{days[0], {1.0}}});
    data.setDayList(key, {});
    EXPECT_TRUE(canvas::manager::TimeAxisManager::getInstance().factorTimes(key).empty());
    // With no days to match, the index is 0.
    EXPECT_EQ(axis.barToDayIndex(key, 0), 0);
}

} // namespace
