// The chip distribution over plain day bars: the walk's weights and where
// it stops, days that span one price, prices and float shares that would
// divide by zero or take the logarithm of zero, the statistics and the
// bucket lookup.
#include "canvas/components/ChipDistribution.h"

#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

using canvas::components::ChipBucket;
using canvas::components::ChipDay;
using canvas::components::ChipDistribution;
using canvas::index::IndexPoint;

constexpr double kMissing = DBL_MAX;

// A day bar: values open, high, low, close, turnover, volume, amount,
// float shares.
IndexPoint day(int key, double high, double low, double turnover, double volume = 0, double floatShares = 0)
{
    IndexPoint point;
    point.time = key;
    point.key = key;
    point.values = {low, high, low, (high + low) / 2, turnover, volume, 0, floatShares};
    return point;
}

IndexPoint floatRecord(int key, double shares)
{
    IndexPoint point;
    point.time = key;
    point.key = key;
    point.values = {shares};
    return point;
}

double totalChips(const std::vector<ChipBucket> &buckets)
{
    return std::accumulate(buckets.begin(), buckets.end(), 0.0,
                           [](double sum, const ChipBucket &b) { return sum + b.chips; });
}

int filled(const std::vector<ChipBucket> &buckets)
{
    int n = 0;
    for (const ChipBucket &b : buckets)
        n += b.chips > 0;
    return n;
}

TEST(ChipDistributionTest, TheWalkWeighsEachDayAndStopsAtNinetyEightPercent)
{
    // Turnover 1 (volume = float shares): each day weighs 0.58 of what the
    // newer days left.
    std::vector<IndexPoint> days;
    for (int i = 0; i < 10; ++i)
        days.push_back(day(i + 1, 12 + i % 3, 10 - i % 2, 0.3, 500, 500));
    struct Case
    {
        int n;
        size_t walked;
        double total;
    };
    for (const Case &c :
         {Case {10, 5, 1 - std::pow(0.42, 5)}, Case {4, 4, 1 - std::pow(0.42, 4)}, Case {1, 1, 0.58}}) {
        std::vector<ChipBucket> buckets;
        std::vector<ChipDay> history;
        ChipDistribution::compute(days, {}, c.n, buckets, history);
        ASSERT_EQ(200u, buckets.size()) << c.n;
        EXPECT_EQ(c.walked, history.size()) << c.n;
        EXPECT_NEAR(c.total, totalChips(buckets), 1e-12) << c.n;
        // The cumulative share ends at all of the chips, rising.
        EXPECT_NEAR(1, buckets.back().cumulative, 1e-12) << c.n;
        for (size_t i = 1; i < buckets.size(); ++i) {
            ASSERT_GE(buckets[i].cumulative, buckets[i - 1].cumulative) << c.n;
            ASSERT_GT(buckets[i].price, buckets[i - 1].price) << c.n;
        }
    }
    // Without float shares in the bar the turnover column counts.
    std::vector<IndexPoint> own;
    for (int i = 0; i < 3; ++i)
        own.push_back(day(i + 1, 11, 10, 1));
    std::vector<ChipBucket> buckets;
    std::vector<ChipDay> history;
    ChipDistribution::compute(own, {}, 3, buckets, history);
    EXPECT_NEAR(1 - std::pow(0.42, 3), totalChips(buckets), 1e-12);
    // The oldest chips have aged two days, the newest not at all.
    EXPECT_DOUBLE_EQ(59.0 / 60 * 59.0 / 60, history.back().age);
}

TEST(ChipDistributionTest, FloatShareRecordsServeDaysWithoutTheirOwn)
{
    // Day 400 takes the record of 300 (turnover 1), day 200 the one of 100
    // (0.5); day 50 lies before every record and takes the oldest (0.25).
    const std::vector<IndexPoint> floats {floatRecord(100, 1000), floatRecord(300, 500)};
    const std::vector<IndexPoint> days {day(50, 11, 10, 9, 250), day(200, 11, 10, 9, 500),
                                        day(400, 11, 10, 9, 500)};
    std::vector<ChipBucket> buckets;
    std::vector<ChipDay> history;
    ChipDistribution::compute(days, floats, 3, buckets, history);
    ASSERT_EQ(3u, history.size());
    EXPECT_NEAR(1 - std::pow(0.42, 1), history[0].weight, 1e-12);
    EXPECT_NEAR(1 - std::pow(0.42, 0.5), history[1].weight, 1e-12);
    EXPECT_NEAR(1 - std::pow(0.42, 0.25), history[2].weight, 1e-12);
}

TEST(ChipDistributionTest, ADayOfOnePriceFillsOneBucket)
{
    // The older day weighs nothing but spans 10 .. 20; the newer one trades
    // at 15 only.
    const std::vector<IndexPoint> days {day(1, 20, 10, 0), day(2, 15, 15, 0.5)};
    std::vector<ChipBucket> buckets;
    std::vector<ChipDay> history;
    ChipDistribution::compute(days, {}, 2, buckets, history);
    ASSERT_EQ(1, filled(buckets));
    EXPECT_NEAR(10, buckets.front().price, 1e-12);
    EXPECT_NEAR(20, buckets.back().price, 1e-9);
    for (const ChipBucket &b : buckets)
        if (b.chips > 0)
            EXPECT_NEAR(15, b.price, 15 * std::log(2.0) / 199);
}

TEST(ChipDistributionTest, PricesAndFloatSharesThatCannotBeUsedGiveFiniteBuckets)
{
    struct Case
    {
        const char *name;
        std::vector<IndexPoint> days;
        std::vector<IndexPoint> floats;
        int filled;
        double total;
    };
    const double w = 1 - std::pow(0.42, 0.5);
    const std::vector<Case> cases {
        // The first day of a new listing, one price all day.
        {"one-price day alone", {day(1, 9.5, 9.5, 0.5)}, {}, 1, w},
        // Every day at one price: all chips in bucket 0.
        {"one price throughout", {day(1, 9.5, 9.5, 0.5), day(2, 9.5, 9.5, 0.5)}, {}, 1, w + (1 - w) * w},
        {"zero low skipped", {day(1, 12, 10, 0.5), day(2, 11, 0, 0.5)}, {}, -1, w},
        {"missing low skipped", {day(1, 12, 10, 0.5), day(2, 11, kMissing, 0.5)}, {}, -1, w},
        {"negative high skipped", {day(1, 12, 10, 0.5), day(2, -11, 10, 0.5)}, {}, -1, w},
        {"no valid day", {day(1, 0, 0, 0.5), day(2, kMissing, kMissing, 0.5)}, {}, 0, 0},
        // Zero float shares in the bar and in the records: no turnover.
        {"zero float shares", {day(1, 12, 10, kMissing, 100, 0)}, {floatRecord(0, 0)}, 0, 0},
        {"missing turnover", {day(1, 12, 10, kMissing)}, {}, 0, 0},
        {"negative turnover", {day(1, 12, 10, -1)}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<ChipBucket> buckets;
        std::vector<ChipDay> history;
        ChipDistribution::compute(c.days, c.floats, static_cast<int>(c.days.size()), buckets, history);
        ASSERT_EQ(200u, buckets.size()) << c.name;
        for (const ChipBucket &b : buckets) {
            ASSERT_TRUE(std::isfinite(b.price) && std::isfinite(b.chips) && std::isfinite(b.cumulative)
                        && std::isfinite(b.decayed))
                << c.name;
            ASSERT_GE(b.price, 0) << c.name;
        }
        EXPECT_NEAR(c.total, totalChips(buckets), 1e-12) << c.name;
        if (c.filled >= 0)
            EXPECT_EQ(c.filled, filled(buckets)) << c.name;
        if (c.filled == 1 && c.days.back().at(1) == c.days.back().at(2))
            EXPECT_GT(buckets[0].chips, 0) << c.name;
    }
}

TEST(ChipDistributionTest, NoBarsOrNoDaysLeaveTheBucketsAlone)
{
    std::vector<ChipBucket> buckets(3);
    buckets[1].chips = 7;
    std::vector<ChipDay> history;
    ChipDistribution::compute({}, {}, 5, buckets, history);
    ChipDistribution::compute({day(1, 11, 10, 1)}, {}, 0, buckets, history);
    ASSERT_EQ(3u, buckets.size());
    EXPECT_EQ(7, buckets[1].chips);
}

std::vector<ChipBucket> ladder(const std::vector<std::pair<double, double>> &priceChips)
{
    std::vector<ChipBucket> buckets;
    for (const auto &pc : priceChips) {
        ChipBucket b;
        b.price = pc.first;
        b.chips = pc.second;
        buckets.push_back(b);
    }
    return buckets;
}

TEST(ChipDistributionTest, SixtyPercentNearThePeakIsConcentrated)
{
    struct Case
    {
        std::vector<std::pair<double, double>> current;
        std::vector<std::pair<double, double>> earlier;
        float max;
        float peak;
        bool concentrated;
    };
    const std::vector<Case> cases {
        // 0.3 at the peak and 0.3 within 10 % of it (both ends count).
        {{{8, 0.2}, {9, 0.15}, {10, 0.3}, {11, 0.15}, {13, 0.2}}, {}, 0.3f, 10, true},
        {{{8, 0.2}, {9, 0.15}, {10, 0.3}, {11, 0.14}, {13, 0.21}}, {}, 0.3f, 10, false},
        // Of equal maxima the first is the peak; the earlier ones raise the
        // maximum only.
        {{{10, 0.3}, {20, 0.3}, {30, 0.2}}, {{5, 0.9}}, 0.9f, 10, false},
        {{}, {}, 0, 0, false},
        {{{10, 0}, {11, 0}}, {}, 0, 0, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto stats = ChipDistribution::stats(ladder(cases[i].current), ladder(cases[i].earlier));
        EXPECT_FLOAT_EQ(cases[i].max, stats.maxChips) << i;
        EXPECT_FLOAT_EQ(cases[i].peak, stats.peakPrice) << i;
        EXPECT_EQ(cases[i].concentrated, stats.concentrated) << i;
    }
}

TEST(ChipDistributionTest, FindGivesTheHighestBucketBelowThePrice)
{
    std::vector<ChipBucket> buckets;
    std::vector<ChipDay> history;
    std::vector<IndexPoint> days;
    for (int i = 0; i < 5; ++i)
        days.push_back(day(i + 1, 20, 10, 0.5));
    ChipDistribution::compute(days, {}, 5, buckets, history);
    ASSERT_EQ(200u, buckets.size());
    struct Case
    {
        double x;
        int bucket;
    };
    const double mid = (buckets[57].price + buckets[58].price) / 2;
    for (const Case &c : {Case {buckets[57].price, 56}, Case {mid, 57}, Case {buckets[1].price, 0},
                          Case {buckets[0].price, 0}, Case {5, 0}, Case {0, 0}, Case {-3, 0}, Case {NAN, 0},
                          Case {buckets[199].price, 198}, Case {25, 199}}) {
        const ChipBucket found = ChipDistribution::find(c.x, buckets);
        EXPECT_EQ(buckets[static_cast<size_t>(c.bucket)].price, found.price) << c.x;
        EXPECT_EQ(buckets[static_cast<size_t>(c.bucket)].cumulative, found.cumulative) << c.x;
    }
    // Buckets that span no price, or none at all, give the empty bucket.
    for (const auto &span : {ladder({{10, 1}, {10.0005, 1}}), ladder({{0.0005, 1}, {10, 1}}),
                             ladder({{10, 1}, {0, 1}}), ladder({})}) {
        const ChipBucket found = ChipDistribution::find(10, span);
        EXPECT_EQ(0, found.price);
        EXPECT_EQ(0, found.chips);
    }
}

} // namespace
