// The indicator chains a chart runs: MA and EMA (5, 10, 20, 60), MACD (12,
// 26, 9), KDJ (9, 3, 3), RSI (6, 12, 24) and BOLL (20, 2).
//
// BM_TickAfterLongSeries: one tick (the newest bar replaced) after 100,000
// bars against the same tick after 1,000, same run: a tick must not cost
// more for a long series (goal: at most 1.2).
// BM_SeriesAgainstPlainLoop: the chains over 100,000 bars against a plain
// loop computing the same sums over arrays (goal: at most 3 times the loop).
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "canvas/arithmetic/CalcFactory.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"

using canvas::arithmetic::CalcPtr;
using canvas::arithmetic::createCalc;

namespace {

// One bar at each index, the same index in all three arrays.
struct Bars
{
    std::vector<double> close, high, low;
};

// The seed is fixed, so every call with the same n gives the same bars. The close is held at 1 or
// more, and the high and low lie on either side of it.
Bars randomWalk(int n)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> move(0, 0.5);
    Bars b;
    double price = 100;
    for (int i = 0; i < n; ++i) {
        price = std::max(1.0, price + move(rng));
        b.close.push_back(price);
        b.high.push_back(price + std::fabs(move(rng)));
        b.low.push_back(price - std::fabs(move(rng)));
    }
    return b;
}

// One calculator for each set of parameters, 14 in all. They take one bar at a time and keep the
// earlier ones themselves, so a series needs its own object, fed with keys in rising order.
class Chains
{
public:
    Chains()
    {
        for (double n : {5, 10, 20, 60}) {
            m_single.push_back(createCalc(1, {n}, 0, 1));
            m_single.push_back(createCalc(2, {n}, 0, 1));
        }
        for (double n : {6, 12, 24})
            m_single.push_back(createCalc(7, {n}, 0, 1));
        m_multi.push_back(createCalc(5, {12, 26, 9}, 0, 1));
        m_multi.push_back(createCalc(6, {20, 2}, 0, 1));
        m_kdj = createCalc(8, {9, 3, 3}, 0, 1);
    }

    // Gives one bar to every calculator and adds up what they return, the first result where there
    // are several. The sum means nothing as a figure; it gives the caller a value that depends on
    // all the work. A key fed again replaces that bar, which is how a tick is made.
    double feed(int key, double close, double high, double low)
    {
        m_row[0] = close;
        m_row[1] = high;
        m_row[2] = low;
        m_row[3] = close;
        double sink = 0;
        for (const CalcPtr &c : m_single)
            sink += c->calc(key, m_row, m_none, 0);
        for (const CalcPtr &c : m_multi)
            sink += c->results(key, m_row)[0];
        sink += m_kdj->results(key, m_row)[0];
        return sink;
    }

private:
    std::vector<CalcPtr> m_single;
    std::vector<CalcPtr> m_multi;
    CalcPtr m_kdj;
    // Kept between calls, so that feeding a bar does not allocate a row.
    std::vector<double> m_row = std::vector<double>(4);
    std::vector<double> m_none;
};

void BM_TickAfterLongSeries(benchmark::State &state)
{
    const Bars bars = randomWalk(100000);
    Chains longSeries;
    Chains shortSeries;
    // Both series are filled before the timing, so that only ticks are measured.
    for (int i = 0; i < 100000; ++i)
        longSeries.feed(i, bars.close[i], bars.high[i], bars.low[i]);
    for (int i = 0; i < 1000; ++i)
        shortSeries.feed(i, bars.close[i], bars.high[i], bars.low[i]);
    const int ticksPerIteration = 1000;
    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            // 99999 is the last key fed, so the bar is replaced and the series does not grow. The
            // close runs from 100 to 100.6 in seven steps, which makes successive ticks differ and
            // stay between the low and the high.
            for (int t = 0; t < ticksPerIteration; ++t)
                benchmark::DoNotOptimize(longSeries.feed(99999, 100 + (t % 7) * 0.1, 101, 99));
        },
        [&] {
            for (int t = 0; t < ticksPerIteration; ++t)
                benchmark::DoNotOptimize(shortSeries.feed(999, 100 + (t % 7) * 0.1, 101, 99));
        });
    timing.reportCalls(ticksPerIteration);
    // The inverse of the rate ratio is the time ratio, long series over short.
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.2);
}
BENCHMARK(BM_TickAfterLongSeries)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same sums as the chains, written as loops over whole arrays.
double plainLoops(const Bars &b, std::vector<double> &out)
{
    const std::size_t n = b.close.size();
    const std::vector<double> &x = b.close;
    // Takes the last value of every loop, so that none of them can be dropped as unused.
    double sink = 0;
    for (int len : {5, 10, 20, 60}) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A running sum: with len 5, bar 7 adds x[7] and drops x[2], leaving five closes.
            // Before the window is full it divides by the bars so far, by 3 at bar 2.
            sum += x[i];
            if (i >= static_cast<std::size_t>(len))
                sum -= x[i - len];
            out[i] = sum / static_cast<double>(std::min<std::size_t>(i + 1, len));
        }
        sink += out[n - 1];
        // The two weights add up to 1; for len 5 they are 4/6 and 2/6. The average starts from the
        // first close.
        const double a = (len - 1.0) / (len + 1), w = 2.0 / (len + 1);
        out[0] = x[0];
        for (std::size_t i = 1; i < n; ++i)
            out[i] = a * out[i - 1] + w * x[i];
        sink += out[n - 1];
    }
    for (int len : {6, 12, 24}) {
        double up = 0, all = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = i ? x[i] - x[i - 1] : 0;
            up += std::max(d, 0.0);
            all += std::fabs(d);
            if (i >= static_cast<std::size_t>(len)) {
                const double old = x[i - len] - (i - len ? x[i - len - 1] : 0);
                up -= std::max(old, 0.0);
                all -= std::fabs(old);
            }
            // The share of rises in all movement, as a percentage: up 3 of all 4 gives 75. Without
            // any movement it is 0, not a division by zero.
            out[i] = all == 0 ? 0 : up / all * 100;
        }
        sink += out[n - 1];
    }
    {
        // The weights follow from the lengths as above: 12 gives 11/13 and 2/13, 26 gives 25/27
        // and 2/27, 9 gives 0.8 and 0.2. Both averages start at the first close, so the first
        // output is 0.
        double s = x[0], l = x[0], dea = 0;
        for (std::size_t i = 0; i < n; ++i) {
            s = i ? 11.0 / 13 * s + 2.0 / 13 * x[i] : x[i];
            l = i ? 25.0 / 27 * l + 2.0 / 27 * x[i] : x[i];
            dea = i ? 0.8 * dea + 0.2 * (s - l) : s - l;
            out[i] = 2 * (s - l - dea);
        }
        sink += out[n - 1];
    }
    {
        double sum = 0, squares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += x[i];
            squares += x[i] * x[i];
            if (i >= 20) {
                sum -= x[i - 20];
                squares -= x[i - 20] * x[i - 20];
            }
            const double m = sum / static_cast<double>(std::min<std::size_t>(i + 1, 20));
            // Variance as the mean of the squares less the square of the mean: closes 1 and 3 give
            // 5 - 4 = 1, and the band 2 + 2 = 4. Rounding can bring it just below zero on flat
            // prices, hence the max before the root.
            const double v = squares / static_cast<double>(std::min<std::size_t>(i + 1, 20)) - m * m;
            out[i] = m + 2 * std::sqrt(std::max(v, 0.0));
        }
        sink += out[n - 1];
    }
    {
        double k = 0, d = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double hh = b.high[i], ll = b.low[i];
            // Looks back over at most eight bars, nine with bar i itself; bar 3 has only bars 0 to
            // 2 before it.
            for (std::size_t j = i >= 8 ? i - 8 : 0; j < i; ++j) {
                hh = std::max(hh, b.high[j]);
                ll = std::min(ll, b.low[j]);
            }
            // Where the close lies in the range: close 10 between 8 and 12 gives 50. A range of no
            // height gives 0.
            const double rsv = hh != ll ? (x[i] - ll) / (hh - ll) * 100 : 0;
            // The first bar takes rsv unsmoothed, so k, d and the output all start equal to it.
            k = i ? 2.0 / 3 * k + rsv / 3 : rsv;
            d = i ? 2.0 / 3 * d + k / 3 : k;
            out[i] = 3 * k - 2 * d;
        }
        sink += out[n - 1];
    }
    return sink;
}

void BM_SeriesAgainstPlainLoop(benchmark::State &state)
{
    const Bars bars = randomWalk(100000);
    std::vector<double> out(bars.close.size());
    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            // Made anew in each timed run, because chains already fed would have these keys and
            // replace bars instead of adding them.
            Chains chains;
            double sink = 0;
            for (int i = 0; i < 100000; ++i)
                sink += chains.feed(i, bars.close[i], bars.high[i], bars.low[i]);
            benchmark::DoNotOptimize(sink);
        },
        [&] { benchmark::DoNotOptimize(plainLoops(bars, out)); });
    timing.reportCalls(100000);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 3);
}
BENCHMARK(BM_SeriesAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
