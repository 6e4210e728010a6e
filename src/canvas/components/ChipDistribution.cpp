/*
 * Estimates at which prices the shares now held were bought, and evaluates the result. compute
 * walks the day bars from newest to oldest, giving each day a part of the chips not yet placed,
 * then spreads these parts over price levels in a second pass. stats and find read the finished
 * buckets; find relies on the ascending, logarithmically spaced prices that compute writes. No
 * state is kept between calls apart from the vectors the caller passes in.
 */
#include "canvas/components/ChipDistribution.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/manager/Formatting.h"

namespace canvas {
namespace components {

using index::IndexPoint;

namespace {

bool isPrice(double v)
{
    return utils::isValidNumber(v) && v > 0;
}

// A turnover that cannot be computed adds no chips.
double ratio(double part, double whole)
{
    if (!utils::isValidNumber(part) || !utils::isValidNumber(whole) || whole <= 0)
        return 0;
    return part / whole;
}

// The nearest level on the logarithmic scale: a price 3.4 steps above minLow gives floor(3.9) = 3.
// The limits are applied before the cast, because converting an out-of-range double to int is
// undefined.
int level(double price, double minLow, double step)
{
    if (step <= 0)
        return 0;
    const double estimate = std::floor(std::log(price / minLow) / step + 0.5);
    if (!(estimate > 0))
        return 0;
    return estimate >= ChipDistribution::kBuckets - 1 ? ChipDistribution::kBuckets - 1
                                                      : static_cast<int>(estimate);
}

} // namespace

void ChipDistribution::compute(const std::vector<IndexPoint> &days, const std::vector<IndexPoint> &floats,
                               int n, std::vector<ChipBucket> &buckets, std::vector<ChipDay> &history)
{
    if (days.empty() || n < 1)
        return;
    n = std::min<int>(n, static_cast<int>(days.size()));
    buckets.assign(kBuckets, ChipBucket());
    history.clear();
    history.reserve(512);
    double maxHigh = 0;
    double minLow = std::numeric_limits<double>::max();
    double total = 0;
    // Starts at the newest float-share record and only moves back, as the days do, so both lists
    // must ascend by key. A day older than all records uses the oldest one.
    int cursor = static_cast<int>(floats.size()) - 1;
    for (int i = n - 1; i >= 0; --i) {
        const IndexPoint &day = days[static_cast<size_t>(i)];
        const double a = day.at(1);
        const double b = day.at(2);
        if (!isPrice(a) || !isPrice(b))
            continue;
        const double high = std::max(a, b);
        const double low = std::min(a, b);
        maxHigh = std::max(maxHigh, high);
        minLow = std::min(minLow, low);

        double turnover = day.at(4);
        // The day's own float shares come first, then the records; the turnover stored in value 4
        // is left for when neither exists.
        if (day.at(7) > 0 && utils::isValidNumber(day.at(7))) {
            turnover = ratio(day.at(5), day.at(7));
        } else if (cursor >= 0) {
            while (cursor > 0 && floats[static_cast<size_t>(cursor)].key > day.key)
                --cursor;
            turnover = ratio(day.at(5), floats[static_cast<size_t>(cursor)].at(0));
        }
        if (!utils::isValidNumber(turnover) || turnover < 0)
            turnover = 0;

        ChipDay entry;
        // No turnover gives weight 0, a turnover of 1 gives 0.58; the weight stays below 1, so
        // older days keep a part.
        entry.weight = 1 - std::pow(kKeep, turnover);
        entry.high = high;
        entry.low = low;
        if (history.empty()) {
            entry.held = 1;
            entry.age = 1;
        } else {
            const ChipDay &previous = history.back();
            entry.age = previous.age * 59 / 60;
            // With weights 0.5 and then 0.2, the second day has newer = 0.5 and held = 0.5, and
            // total becomes 0.5 * 0.2 + 0.5 = 0.6.
            entry.newer = previous.held * previous.weight + previous.newer;
            entry.held = (1 - previous.weight) * previous.held;
        }
        history.push_back(entry);
        total = entry.held * entry.weight + entry.newer;
        if (total >= kEnough)
            break;
    }
    // No chips were placed: the buckets stay at price 0, which find answers with an empty bucket.
    if (!(total > 0))
        return;

    // One price over the whole walk: every chip sits at it.
    const double step = maxHigh > minLow ? std::log(maxHigh / minLow) / (kBuckets - 1) : 0;
    // A second pass is needed because the price range, and so the step, is known only after the
    // walk. A day's chips are shared evenly: levels 10 to 14 get a fifth each.
    for (const ChipDay &entry : history) {
        const int lo = level(entry.low, minLow, step);
        const int hi = std::max(lo, level(entry.high, minLow, step));
        const double k = hi - lo + 1;
        for (int j = lo; j <= hi; ++j) {
            buckets[static_cast<size_t>(j)].chips += entry.weight * entry.held / k;
            buckets[static_cast<size_t>(j)].decayed += entry.weight * entry.held * entry.age / k;
        }
    }
    buckets[0].price = minLow;
    // Dividing by total makes the last cumulative value about 1 even when the walk ended early;
    // chips itself stays unscaled.
    buckets[0].cumulative = buckets[0].chips / total;
    for (int i = 1; i < kBuckets; ++i) {
        ChipBucket &bucket = buckets[static_cast<size_t>(i)];
        bucket.price = std::exp(std::log(minLow) + i * step);
        bucket.cumulative = buckets[static_cast<size_t>(i - 1)].cumulative + bucket.chips / total;
    }
}

ChipDistribution::Stats ChipDistribution::stats(const std::vector<ChipBucket> &current,
                                                const std::vector<ChipBucket> &earlier)
{
    Stats result;
    for (const ChipBucket &bucket : current) {
        const float chips = static_cast<float>(bucket.chips);
        if (chips > result.maxChips) {
            result.maxChips = chips;
            result.peakPrice = static_cast<float>(bucket.price);
        }
    }
    // The earlier distribution only raises the common maximum, so both can be drawn to one scale;
    // the peak price stays the current one's.
    for (const ChipBucket &bucket : earlier)
        result.maxChips = std::max(result.maxChips, static_cast<float>(bucket.chips));
    float inside = 0;
    float outside = 0;
    const float from = 0.9f * result.peakPrice;
    const float to = 1.1f * result.peakPrice;
    for (const ChipBucket &bucket : current) {
        const float price = static_cast<float>(bucket.price);
        if (price >= from && price <= to)
            inside += static_cast<float>(bucket.chips);
        else
            outside += static_cast<float>(bucket.chips);
    }
    const float sum = inside + outside;
    result.concentrated = sum != 0 && inside / sum >= 0.6f;
    return result;
}

ChipBucket ChipDistribution::find(double x, const std::vector<ChipBucket> &buckets)
{
    if (buckets.empty())
        return ChipBucket();
    const double first = buckets.front().price;
    const double last = buckets.back().price;
    if (last < 0.001 || first < 0.001 || std::fabs(last - first) < 0.001)
        return ChipBucket();
    const int top = static_cast<int>(buckets.size()) - 1;
    int i = 0;
    if (isPrice(x)) {
        const double estimate = std::floor(std::log(x / first) / (std::log(last / first) / kBuckets) + 0.5);
        i = estimate > top ? top : (estimate > 0 ? static_cast<int>(estimate) : 0);
    }
    // The estimate starts at or above the wanted bucket, so stepping down is enough. A price equal
    // to a bucket's own yields the one below it.
    while (i > 0 && !(x > buckets[static_cast<size_t>(i)].price))
        --i;
    return buckets[static_cast<size_t>(i)];
}

} // namespace components
} // namespace canvas
