#pragma once

#include <vector>

#include "canvas/index/IndexPoint.h"

namespace canvas {
namespace components {

// One price level of a cost distribution: its share of all chips, the
// share at this level and below, and the part of its chips still weighted
// by their age.
struct ChipBucket
{
    double price = 0;
    double chips = 0;
    double cumulative = 0;
    double decayed = 0;
};

// One day of the walk back through the day bars: its weight, the share of
// its chips still held, its age factor, the share bought on newer days and
// its price range.
struct ChipDay
{
    double weight = 0;
    double held = 0;
    double age = 0;
    double newer = 0;
    double high = 0;
    double low = 0;
};

// The chip distribution in 200 levels on a logarithmic price scale.
struct ChipDistribution
{
    static constexpr int kBuckets = 200;
    // The walk stops once this share of the chips is placed.
    static constexpr double kEnough = 0.98;
    // A day's weight is 1 - kKeep^turnover.
    static constexpr double kKeep = 0.42;

    // The distribution of the first n day bars (oldest first; values 1 high,
    // 2 low, 4 turnover, 5 volume, 7 float shares) with the float-share
    // records (value 0, valid from their key) for days without their own
    // float shares. Nothing happens for no bars or n < 1. Days whose prices
    // are no positive numbers are skipped; when all prices are one, every
    // chip lies in bucket 0. history is scratch space kept by the caller.
    static void compute(const std::vector<index::IndexPoint> &days,
                        const std::vector<index::IndexPoint> &floats, int n, std::vector<ChipBucket> &buckets,
                        std::vector<ChipDay> &history);

    struct Stats
    {
        float maxChips = 0; // of both distributions
        float peakPrice = 0; // of the current one
        bool concentrated = false; // 60 % of the chips within 10 % of the peak
    };
    static Stats stats(const std::vector<ChipBucket> &current, const std::vector<ChipBucket> &earlier);

    // The highest bucket priced below x, bucket 0 when none is; an empty
    // bucket when the buckets span no price.
    static ChipBucket find(double x, const std::vector<ChipBucket> &buckets);
};

} // namespace components
} // namespace canvas
