// The walk that folds raw bars into period bars for the day-bar and
// minute-bar indices: which raw bars open and fill which period, and where a
// walk over bars folded before picks up.
#include "canvas/index/PeriodWalk.h"

#include <vector>

#include <gtest/gtest.h>

using canvas::index::IndexPoint;
using canvas::index::PeriodWalk;
using canvas::manager::AxisSegment;

namespace {

// Three periods with gaps between them: {index, first, last, end}.
const std::vector<AxisSegment> kPeriods = {{0, 100, 140, 150}, {1, 200, 240, 250}, {2, 300, 340, 350}};

IndexPoint rawBar(int time)
{
    IndexPoint point(1);
    point.time = time;
    point.key = -1;
    point.values[0] = time;
    return point;
}

std::vector<IndexPoint> rawBars(const std::vector<int> &times)
{
    std::vector<IndexPoint> bars;
    for (int t : times)
        bars.push_back(rawBar(t));
    return bars;
}

// What a walk met: per opened bar its key, time, the raw bar it came from
// and the times of the raw bars after it in its period.
struct Period
{
    int key;
    int time;
    int from;
    std::vector<int> rest;
    bool operator==(const Period &other) const
    {
        return key == other.key && time == other.time && from == other.from && rest == other.rest;
    }
};

std::vector<Period> walkAll(PeriodWalk &walk)
{
    std::vector<Period> met;
    while (IndexPoint *bar = walk.openBar()) {
        EXPECT_EQ(bar->values, walk.openedFrom().values);
        Period period {bar->key, bar->time, walk.openedFrom().time, {}};
        while (const IndexPoint *raw = walk.nextInPeriod())
            period.rest.push_back(raw->time);
        met.push_back(period);
    }
    return met;
}

TEST(PeriodWalkTest, RawBarsFillTheirPeriodsAndBarsOutsideEveryPeriodAreSkipped)
{
    const std::vector<IndexPoint> input = rawBars({90, 100, 120, 140, 160, 200, 230, 300});
    std::vector<IndexPoint> output;
    PeriodWalk walk(input, kPeriods, output);
    const std::vector<Period> expected = {{0, 140, 100, {120, 140}}, {1, 240, 200, {230}}, {2, 340, 300, {}}};
    EXPECT_EQ(walkAll(walk), expected);
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[1].key, 1);
    EXPECT_EQ(output[1].time, 240);
}

TEST(PeriodWalkTest, TheLastFoldedBarIsBuiltAgainAndTheOnesBeforeItAreKept)
{
    const std::vector<IndexPoint> input = rawBars({100, 120, 140, 200, 230, 240, 300});
    std::vector<IndexPoint> output;
    {
        PeriodWalk first(input, kPeriods, output);
        walkAll(first);
    }
    ASSERT_EQ(output.size(), 3u);
    output[0].values[0] = -5; // a complete bar is left alone
    PeriodWalk again(input, kPeriods, output);
    EXPECT_EQ(output.size(), 2u);
    const std::vector<Period> expected = {{2, 340, 300, {}}};
    EXPECT_EQ(walkAll(again), expected);
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[0].values[0], -5);

    // With only the first period folded, the walk starts over at its bar.
    output.resize(1);
    PeriodWalk fromFirst(input, kPeriods, output);
    EXPECT_TRUE(output.empty());
    const std::vector<Period> all = {{0, 140, 100, {120, 140}}, {1, 240, 200, {230, 240}}, {2, 340, 300, {}}};
    EXPECT_EQ(walkAll(fromFirst), all);
}

} // namespace
