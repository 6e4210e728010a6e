// Every calculator of the factory over seeded random walks with missing
// stretches and a flat stretch, fed bar by bar with replacing ticks before
// each final value: it must give what a fresh calculator fed only the final
// values gives, and what the formula over the whole series gives.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/arithmetic/CalcFactory.h"

using canvas::arithmetic::CalcPtr;
using canvas::arithmetic::createCalc;

namespace {

using Lines = std::vector<double>;

// The cumulative fields include the bar itself. They build on the valid bars before it, so a
// missing bar adds nothing to them.
struct Quote
{
    double close = 0, open = 0, high = 0, low = 0;
    double volume = 0, amount = 0; // of the bar
    double cumVolume = 0, cumAmount = 0; // since the start of the series
    double shares = 0; // what the volume is measured against
};

// The source row each calculator reads (see the positions of each class).
enum class Layout { Value, Kdj, Cost, MkCost, Trade, CumTrade, Chain };

// Ties a factory id and its parameters to the row it reads and to an independent formula. The
// formula returns one entry for each valid bar, with the lines in the order the calculator gives
// them.
struct Case
{
    int id;
    std::vector<double> params;
    int period;
    Layout layout;
    // Lines over the valid bars only, oldest first.
    std::function<std::vector<Lines>(const std::vector<Quote> &)> formula;
    double tolerance; // relative to the price level
};

// The price the walk starts from, and the smallest scale the tolerance is taken on.
constexpr double kLevel = 100;

// The positions are the contract with the calculators: a value moved here is read as another
// quantity. Kdj carries the close twice, first and last.
std::vector<double> row(Layout layout, const Quote &q)
{
    switch (layout) {
    case Layout::Value:
    case Layout::Chain:
        return {q.close};
    case Layout::Kdj:
        return {q.close, q.high, q.low, q.close};
    case Layout::Cost:
        return {q.volume, q.open, q.high, q.low, q.close};
    case Layout::MkCost:
        return {q.volume, q.open, q.high, q.low, q.close, q.shares};
    case Layout::Trade:
        return {q.close, q.volume, q.amount};
    case Layout::CumTrade:
        return {q.close, q.cumVolume, q.cumAmount};
    }
    return {};
}

// The chain outputs a Subtraction reads.
std::vector<double> chainOutputs(const Quote &q)
{
    // The operands are subtracted in this order, giving close - open as the formula of id 10 does.
    return {q.close, q.open};
}

// One bar of a stream: its final quote and the ticks before it; a missing
// final bar comes as a row of invalid values or as a short row.
struct StreamBar
{
    int key;
    std::vector<Quote> ticks;
    Quote final;
    bool missing = false;
    double missingValue = DBL_MAX;
    bool shortRow = false;
};

// Builds the row for a tick or a final bar. A missing bar is either a full row of one invalid
// value or a valid row cut short, so calculators must check both the values and the length.
std::vector<double> feedRow(Layout layout, const Quote &q, bool missing, double missingValue, bool shortRow)
{
    if (!missing)
        return row(layout, q);
    if (shortRow) {
        std::vector<double> r = row(layout, q);
        // The last position goes while the others stay valid. A Value row becomes empty, and a
        // MkCost row loses its shares.
        r.resize(r.size() - 1);
        return r;
    }
    return std::vector<double>(row(layout, q).size(), missingValue);
}

// Everything random comes from one generator, so a seed gives the same stream on each run with the
// same library. The order of the draws is part of that: one more or one fewer changes all that
// follows.
std::vector<StreamBar> makeStream(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> move(0, 0.8);
    // 1e200 is finite, so a check for NaN and infinity alone would let it through; the limit used
    // here is 1e160.
    const double invalid[] = {DBL_MAX,
                              -DBL_MAX,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              1e200};
    std::vector<StreamBar> bars;
    double price = kLevel;
    double cumVolume = 0, cumAmount = 0;
    const int count = 420;
    // Takes the totals as they stood before the bar and adds the bar's own volume and amount.
    // Ticks of one bar thus replace each other instead of adding up. A flat quote has all four
    // prices equal and no volume.
    auto quoteAt = [&](double close, bool flat, double cumV, double cumA) {
        Quote q;
        q.close = close;
        q.open = flat ? close : close + move(rng) * 0.5;
        q.high = std::max(q.close, q.open) + (flat ? 0 : std::fabs(move(rng)) * 0.5);
        q.low = std::min(q.close, q.open) - (flat ? 0 : std::fabs(move(rng)) * 0.5);
        // About one bar in twenty trades nothing even outside the flat stretch, which leads the
        // formulas into their branches for zero volume.
        q.volume = flat || unit(rng) < 0.05 ? 0 : std::floor(unit(rng) * 5000);
        // Traded at the middle of high and low, so amount / volume lies within the bar's range but
        // usually differs from the close.
        q.amount = q.volume * (q.high + q.low) / 2;
        q.cumVolume = cumV + q.volume;
        q.cumAmount = cumA + q.amount;
        // Zero shares, in about a tenth of the quotes, send the weighted cost to its fallback
        // ratio of 1.
        q.shares = unit(rng) < 0.1 ? 0 : 20000 + std::floor(unit(rng) * 20000);
        return q;
    };
    for (int i = 0; i < count; ++i) {
        StreamBar bar;
        bar.key = i * 60;
        // Bars 150 to 229 hold one price. The 80 bars are longer than the windows of ids 6, 7 and
        // 8, so their deviation, sum of changes and range reach zero.
        const bool flat = i >= 150 && i < 230;
        // Fixed gaps make sure that single bars and runs go missing whatever the seed: bar 30,
        // bars 40 to 46 and bars 300 and 301. Others are dropped at random.
        const bool missing = (i >= 40 && i < 47) || i == 30 || (i >= 300 && i < 302) || unit(rng) < 0.03;
        if (!flat)
            price = std::max(1.0, price + move(rng));
        // One to five ticks, since the draw stays below 1.
        const int ticks = 1 + static_cast<int>(unit(rng) * 5);
        for (int t = 0; t < ticks; ++t) {
            const double tickPrice = flat ? price : std::max(1.0, price + move(rng));
            // Each tick starts from the same totals, which move on after the final value.
            Quote q = quoteAt(tickPrice, flat, cumVolume, cumAmount);
            // A tick may itself be missing: the bar is taken back and comes again.
            if (unit(rng) < 0.15)
                q.close = q.open = q.high = q.low = q.volume = q.amount = q.cumVolume = q.cumAmount
                    = invalid[static_cast<int>(unit(rng) * 6)];
            bar.ticks.push_back(q);
        }
        // Drawn anew at the walk's own price, so the final quote is not just the last tick again
        // and has to replace it.
        bar.final = quoteAt(price, flat, cumVolume, cumAmount);
        bar.missing = missing;
        if (missing) {
            // The run of bars 40 to 46 meets several kinds: bar 42 takes DBL_MAX, 43 its negative,
            // 44 NaN, and 45 comes as a short row because 45 % 7 is 3.
            bar.missingValue = invalid[i % 6];
            bar.shortRow = i % 7 == 3;
        } else {
            // Only valid bars move the totals. The difference between two neighbouring valid bars
            // is then the later one's volume, even across a gap, as the formula of id 12 needs.
            cumVolume = bar.final.cumVolume;
            cumAmount = bar.final.cumAmount;
        }
        bars.push_back(bar);
    }
    return bars;
}

// Close and volume are enough to look at, because an invalid tick has one bad value written to all
// its fields but the shares.
bool quoteValid(const Quote &q)
{
    return std::isfinite(q.close) && std::fabs(q.close) < 1e160 && std::fabs(q.volume) < 1e160;
}

// Gives results of both interfaces the same shape: several lines come from results(), a single one
// from calc() wrapped in a list. The outputs reach the calculator for the Chain layout alone;
// others get an empty list.
Lines feed(const CalcPtr &calc, int lines, Layout layout, int key, const std::vector<double> &r,
           const std::vector<double> &outputs)
{
    if (lines > 1)
        return calc->results(key, r);
    return {calc->calc(key, r, layout == Layout::Chain ? outputs : std::vector<double> {}, 0)};
}

// Formulas over whole arrays, written from the conventions.

std::vector<double> closes(const std::vector<Quote> &q)
{
    std::vector<double> x;
    for (const Quote &v : q)
        x.push_back(v.close);
    return x;
}

// Sums each window afresh, so no rounding is carried from bar to bar. With n = 10 and t = 12 the
// window runs from 3 to 12. Early bars divide by the number present, and n below 1 averages the
// whole series.
std::vector<double> maOf(const std::vector<double> &x, int n)
{
    std::vector<double> out;
    for (std::size_t t = 0; t < x.size(); ++t) {
        const std::size_t from = n >= 1 && t + 1 > static_cast<std::size_t>(n) ? t + 1 - n : 0;
        double sum = 0;
        for (std::size_t i = from; i <= t; ++i)
            sum += x[i];
        out.push_back(sum / static_cast<double>(t + 1 - from));
    }
    return out;
}

// The first value is taken as it is, without b, and starts the recursion for the rest.
std::vector<double> expOf(const std::vector<double> &x, double a, double b)
{
    std::vector<double> out;
    for (std::size_t t = 0; t < x.size(); ++t)
        out.push_back(t == 0 ? x[0] : a * out.back() + b * x[t]);
    return out;
}

// The two factors add up to 1, for n = 12 they are 11/13 and 2/13, so a constant series keeps its
// value.
std::vector<double> emaOf(const std::vector<double> &x, double n)
{
    return expOf(x, (n - 1) / (n + 1), 2 / (n + 1));
}

// The new value counts in full, which makes this a fading sum and not an average: with n = 3 the
// factor is 0.5, and 4 followed by 2 gives 4 * 0.5 + 2 = 4.
std::vector<double> emsOf(const std::vector<double> &x, double n)
{
    return expOf(x, 1 - 2 / (n + 1), 1);
}

// Turns a plain series into bars of one line each, the shape the comparison expects from every
// formula.
std::vector<Lines> single(const std::vector<double> &v)
{
    std::vector<Lines> out;
    for (double x : v)
        out.push_back({x});
    return out;
}

// Moves an average cost towards each bar's mean price by the bar's share, and returns close / cost
// - 1 and the cost. Weighted, the share comes from volume against shares; otherwise from volume
// against its fading sum. The shares are read only when weighted, so an empty list will do
// without.
std::vector<Lines> costLines(const std::vector<Quote> &q, const std::vector<double> &shares, bool weighted,
                             int n)
{
    std::vector<double> weights;
    std::vector<double> volumes;
    for (const Quote &v : q)
        volumes.push_back(v.volume);
    std::vector<double> ems = emsOf(volumes, n);
    std::vector<double> wsum;
    std::vector<Lines> out;
    double cost = 0;
    for (std::size_t t = 0; t < q.size(); ++t) {
        const double p = (q[t].high + q[t].low + q[t].open + q[t].close) / 4;
        double share;
        if (weighted) {
            // The ratio stays within 0 to 1: shares of zero, or not above the volume, count as 1.
            // A volume of 1000 on 20000 shares gives 0.05 and a weight of about 0.042.
            const double r = shares[t] > q[t].volume && shares[t] > 0 ? q[t].volume / shares[t] : 1;
            double w = 1 - std::pow(0.42, r);
            weights.push_back(w);
            // Runs over all weights so far and keeps the last sum, so this bar's weight must be in
            // the list already.
            double s = emsOf(weights, n).back();
            // The sum is zero while no bar has had any weight. A share of 1 then avoids 0 / 0 and
            // takes the bar's price whole; the zero stays in the list.
            if (s == 0)
                w = s = 1;
            share = w / s;
        } else {
            // On the first bar the sum equals the volume, so the share is 1. A later bar without
            // volume has share 0 when the sum is positive, and leaves the cost as it was.
            share = ems[t] > q[t].volume && ems[t] > 0 ? q[t].volume / ems[t] : 1;
        }
        cost = t == 0 ? p : (1 - share) * cost + share * p;
        out.push_back({cost > 0 ? q[t].close / cost - 1 : 0, cost});
    }
    return out;
}

// The formulas see the valid bars alone, which sets the rule under test: a missing bar leaves no
// trace in later values.
std::vector<Case> cases()
{
    std::vector<Case> list;
    // The bands need the wider tolerance because of their square root: near a zero variance, an
    // error of 1e-14 in it becomes 1e-7 in the deviation.
    const double price = 1e-9, band = 1e-7;
    list.push_back({1, {10}, 60, Layout::Value, [](auto &q) { return single(maOf(closes(q), 10)); }, price});
    list.push_back({2, {12}, 60, Layout::Value, [](auto &q) { return single(emaOf(closes(q), 12)); }, price});
    // The parameters 6 and 2 weigh the previous value by (6 - 2) / 6 and the new one by 2 / 6.
    list.push_back({3,
                    {6, 2},
                    60,
                    Layout::Value,
                    [](auto &q) { return single(expOf(closes(q), 4.0 / 6, 2.0 / 6)); },
                    price});
    // The cost line alone of what id 18 gives in full.
    list.push_back({4,
                    {20},
                    60,
                    Layout::Cost,
                    [](auto &q) {
                        std::vector<Lines> out;
                        for (const Lines &l : costLines(q, {}, false, 20))
                            out.push_back({l[1]});
                        return out;
                    },
                    price});
    list.push_back({5,
                    {12, 26, 9},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        const auto s = emaOf(x, 12), l = emaOf(x, 26);
                        std::vector<double> dif;
                        for (std::size_t i = 0; i < x.size(); ++i)
                            dif.push_back(s[i] - l[i]);
                        const auto dea = emaOf(dif, 9);
                        std::vector<Lines> out;
                        // The lines are compared by position, so this order counts: the doubled
                        // gap first, the two averages it starts from last.
                        for (std::size_t i = 0; i < x.size(); ++i)
                            out.push_back({2 * (dif[i] - dea[i]), dif[i], dea[i], s[i], l[i]});
                        return out;
                    },
                    price});
    list.push_back({6,
                    {20, 2},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        std::vector<Lines> out;
                        for (std::size_t t = 0; t < x.size(); ++t) {
                            const std::size_t from = t >= 19 ? t - 19 : 0;
                            double mean = 0, var = 0;
                            for (std::size_t i = from; i <= t; ++i)
                                mean += x[i];
                            mean /= static_cast<double>(t + 1 - from);
                            for (std::size_t i = from; i <= t; ++i)
                                var += (x[i] - mean) * (x[i] - mean);
                            // Divides by the number of bars in the window, not by one less, so a
                            // single bar has deviation 0.
                            const double sd = std::sqrt(var / static_cast<double>(t + 1 - from));
                            out.push_back({mean, mean + 2 * sd, mean - 2 * sd});
                        }
                        return out;
                    },
                    band});
    list.push_back({7,
                    {6},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        std::vector<double> out;
                        for (std::size_t t = 0; t < x.size(); ++t) {
                            double up = 0, all = 0;
                            // Six changes need seven closes: at t = 7 the first change is x[2] -
                            // x[1]. The series' first bar has no change and counts as 0.
                            for (std::size_t i = t >= 5 ? t - 5 : 0; i <= t; ++i) {
                                const double d = i == 0 ? 0 : x[i] - x[i - 1];
                                up += std::max(d, 0.0);
                                all += std::fabs(d);
                            }
                            // Without any movement in the window the result is 0, where the
                            // quotient would be 0 / 0.
                            out.push_back(all == 0 ? 0 : up / all * 100);
                        }
                        return single(out);
                    },
                    price});
    list.push_back({8,
                    {9, 3, 3},
                    60,
                    Layout::Kdj,
                    [](auto &q) {
                        std::vector<Lines> out;
                        double k = 0, d = 0;
                        for (std::size_t t = 0; t < q.size(); ++t) {
                            double hh = -1e300, ll = 1e300;
                            for (std::size_t i = t >= 8 ? t - 8 : 0; i <= t; ++i) {
                                hh = std::max(hh, q[i].high);
                                ll = std::min(ll, q[i].low);
                            }
                            // A window whose high and low agree has no range to measure against
                            // and gives 0.
                            const double rsv = hh != ll ? (q[t].close - ll) / (hh - ll) * 100 : 0;
                            // The first bar starts k from rsv and d from k; after that each keeps
                            // two thirds of its previous value.
                            k = t == 0 ? rsv : 2.0 / 3 * k + rsv / 3;
                            d = t == 0 ? k : 2.0 / 3 * d + k / 3;
                            auto clamp = [](double v) { return std::min(100.0, std::max(0.0, v)); };
                            // Clamped on output alone: the recursion and 3k - 2d use the raw
                            // values. With k = 90 and d = 60 the third line is 150 cut to 100. The
                            // fourth is the gap of the clamped values, 30, and may be negative.
                            out.push_back({clamp(k), clamp(d), clamp(3 * k - 2 * d), clamp(k) - clamp(d)});
                        }
                        return out;
                    },
                    price});
    list.push_back({9, {}, 60, Layout::Value, [](auto &q) { return single(closes(q)); }, price});
    list.push_back({10,
                    {},
                    60,
                    Layout::Chain,
                    [](auto &q) {
                        std::vector<double> out;
                        for (const Quote &v : q)
                            out.push_back(v.close - v.open);
                        return single(out);
                    },
                    price});
    // A period of 5 counts the bar itself and so compares with the fourth bar before it. The first
    // four bars return their own close.
    list.push_back({11,
                    {5},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        std::vector<double> out;
                        for (std::size_t t = 0; t < x.size(); ++t)
                            out.push_back(t >= 4 ? x[t] - x[t - 4] : x[t]);
                        return single(out);
                    },
                    price});
    list.push_back({12,
                    {1},
                    60,
                    Layout::CumTrade,
                    [](auto &q) {
                        std::vector<double> out;
                        for (std::size_t t = 0; t < q.size(); ++t) {
                            // The first bar has nothing before it, so its totals are its own
                            // volume and amount. Without new volume the close stands in for the
                            // price.
                            const double dv = q[t].cumVolume - (t ? q[t - 1].cumVolume : 0);
                            const double da = q[t].cumAmount - (t ? q[t - 1].cumAmount : 0);
                            out.push_back(dv > 0 ? da / dv : q[t].close);
                        }
                        return single(out);
                    },
                    price});
    list.push_back({13,
                    {5},
                    60,
                    Layout::Trade,
                    [](auto &q) {
                        std::vector<double> v;
                        for (const Quote &b : q)
                            v.push_back(b.volume > 0 ? b.amount / b.volume : b.close);
                        return single(maOf(v, 5));
                    },
                    price});
    // The first bar's difference is its whole close, as if a zero came before it.
    list.push_back({14,
                    {},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        std::vector<double> out;
                        for (std::size_t t = 0; t < x.size(); ++t)
                            out.push_back(x[t] - (t ? x[t - 1] : 0));
                        return single(out);
                    },
                    price});
    list.push_back(
        {15, {10}, 60, Layout::Value, [](auto &q) { return single(emsOf(closes(q), 10)); }, price});
    list.push_back({16,
                    {30},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        // The span of 250 is fixed and the parameter sets the other one. On the
                        // first bar both sums equal the close, which gives a ratio of 1.
                        const auto b = emsOf(x, 30), a = emsOf(x, 250);
                        std::vector<double> out;
                        for (std::size_t t = 0; t < x.size(); ++t)
                            out.push_back(a[t] > b[t] && a[t] > 0 ? b[t] / a[t] : 1);
                        return single(out);
                    },
                    price});
    list.push_back({17,
                    {},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        const auto e = emsOf(x, 250);
                        std::vector<double> out;
                        for (std::size_t t = 0; t < x.size(); ++t)
                            out.push_back(e[t] > x[t] && e[t] > 0 ? x[t] / e[t] : 1);
                        return single(out);
                    },
                    price});
    list.push_back({18, {20}, 60, Layout::Cost, [](auto &q) { return costLines(q, {}, false, 20); }, price});
    list.push_back({19,
                    {},
                    60,
                    Layout::Value,
                    [](auto &q) {
                        const auto x = closes(q);
                        std::vector<double> d;
                        for (std::size_t t = 0; t < x.size(); ++t)
                            d.push_back(x[t] - (t ? x[t - 1] : 0));
                        // The span of 3 is fixed too, which halves the sum at each bar. The first
                        // difference is a full price, so it dominates the first bars.
                        return single(emsOf(d, 3));
                    },
                    price});
    // Copied into the formulas below, because they run after this function has returned.
    auto sharesOf = [](const std::vector<Quote> &q) {
        std::vector<double> s;
        for (const Quote &v : q)
            s.push_back(v.shares);
        return s;
    };
    list.push_back({104,
                    {20},
                    60,
                    Layout::MkCost,
                    [sharesOf](auto &q) {
                        std::vector<Lines> out;
                        for (const Lines &l : costLines(q, sharesOf(q), true, 20))
                            out.push_back({l[1]});
                        return out;
                    },
                    price});
    list.push_back({118,
                    {20},
                    60,
                    Layout::MkCost,
                    [sharesOf](auto &q) { return costLines(q, sharesOf(q), true, 20); },
                    price});
    return list;
}

// A NaN fails the comparison as well, so no separate check is needed. DBL_MAX fails too: a valid
// bar must not answer as missing.
bool allValid(const Lines &lines)
{
    return std::all_of(lines.begin(), lines.end(), [](double v) { return std::fabs(v) < 1e160; });
}

TEST(CalcPropertyTest, TicksFreshCalculatorAndFormulaAgreeForEveryId)
{
    for (unsigned seed : {1u, 7u, 2024u}) {
        const std::vector<StreamBar> stream = makeStream(seed);
        for (const Case &c : cases()) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " id " << c.id);
            // Both get the same final rows, but this one also gets the ticks before them. A
            // difference between the two thus points to a tick that was not fully replaced or
            // taken back.
            const CalcPtr streaming = createCalc(c.id, c.params, 0, c.period);
            const CalcPtr fresh = createCalc(c.id, c.params, 0, c.period);
            ASSERT_TRUE(streaming && fresh);
            const int lines = streaming->lineCount();

            std::vector<Quote> valid;
            std::vector<Lines> streamed, freshly;
            std::vector<bool> missing;
            for (const StreamBar &bar : stream) {
                // The answers to ticks are dropped; what matters is the state they leave. An
                // invalid tick passes its close as the missing value, since that field holds the
                // bad value.
                for (const Quote &tick : bar.ticks)
                    feed(streaming, lines, c.layout, bar.key,
                         feedRow(c.layout, tick, !quoteValid(tick), tick.close, false), chainOutputs(tick));
                const std::vector<double> r
                    = feedRow(c.layout, bar.final, bar.missing, bar.missingValue, bar.shortRow);
                // A chain calculator takes its operands from here and not from the row, so a
                // missing bar has to be missing here as well.
                const std::vector<double> outs
                    = bar.missing ? std::vector<double>(2, bar.missingValue) : chainOutputs(bar.final);
                streamed.push_back(feed(streaming, lines, c.layout, bar.key, r, outs));
                freshly.push_back(feed(fresh, lines, c.layout, bar.key, r, outs));
                missing.push_back(bar.missing);
                if (!bar.missing)
                    valid.push_back(bar.final);
            }

            const std::vector<Lines> expected = c.formula(valid);
            // Counts valid bars only, as the expected list has no entry for a missing one. Moving
            // it on at a missing bar would shift all later comparisons.
            std::size_t v = 0;
            int failures = 0;
            // Stops after the bar that brings the third failure, so one broken calculator does not
            // flood the report.
            for (std::size_t i = 0; i < stream.size() && failures < 3; ++i) {
                ASSERT_EQ(streamed[i].size(), static_cast<std::size_t>(lines));
                for (int l = 0; l < lines; ++l) {
                    const double s = streamed[i][l], f = freshly[i][l];
                    // Has to come before the tolerance check: a comparison with NaN is false, so a
                    // NaN would pass there as equal.
                    ASSERT_FALSE(std::isnan(s) || std::isinf(s)) << "bar " << i;
                    if (missing[i]) {
                        EXPECT_EQ(DBL_MAX, s) << "bar " << i << " line " << l;
                        EXPECT_EQ(DBL_MAX, f) << "bar " << i << " line " << l;
                        continue;
                    }
                    const double e = expected[v][l];
                    // Values below 100, such as ratios near 1, are still measured on a scale of
                    // 100: with 1e-9 they may differ by 1e-7. Larger values widen it in
                    // proportion.
                    const double tol = c.tolerance * std::max(kLevel, std::fabs(e));
                    if (std::fabs(s - f) > tol || std::fabs(s - e) > tol) {
                        ++failures;
                        ADD_FAILURE() << "bar " << i << " line " << l << ": streamed " << s << ", fresh " << f
                                      << ", formula " << e;
                    }
                }
                if (!missing[i]) {
                    EXPECT_TRUE(allValid(streamed[i])) << "bar " << i;
                    ++v;
                }
            }
        }
    }
}

} // namespace
