// The building blocks over short series: a key repeated replaces the newest
// bar, a new key appends one.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/arithmetic/Diff.h"
#include "canvas/arithmetic/Ema.h"
#include "canvas/arithmetic/Ems.h"
#include "canvas/arithmetic/Hhv.h"
#include "canvas/arithmetic/Llv.h"
#include "canvas/arithmetic/Ma.h"
#include "canvas/arithmetic/PeriodDiff.h"
#include "canvas/arithmetic/Sma.h"
#include "canvas/arithmetic/Std.h"
#include "canvas/arithmetic/Subtraction.h"
#include "canvas/arithmetic/Sum.h"
#include "canvas/arithmetic/ValueWindow.h"
#include "support/FloatCompare.h"

using namespace canvas::arithmetic;

namespace {

// One step of a case: the bar's key, its input and the value step() must return for it. An
// expected DBL_MAX says that the input counts as missing.
struct Feed
{
    int key;
    double x;
    double expected;
};

struct BlockCase
{
    const char *name;
    std::function<std::shared_ptr<ICalc>()> make;
    std::vector<Feed> feeds;
};

// Packs a block's type and parameters into a maker, so the table can hold blocks of different
// types side by side. The parameters are captured by value, because the maker outlives the call
// that built it.
template<class T> std::function<std::shared_ptr<ICalc>()> with(std::vector<double> params)
{
    return [params] {
        auto calc = std::make_shared<T>();
        calc->setParams(params, 0);
        return std::shared_ptr<ICalc>(calc);
    };
}

TEST(BuildingBlocksTest, SeriesWithReplacedBars)
{
    const double inf = std::numeric_limits<double>::infinity();
    // In "ma 2 drops" key 2 comes twice: 5 gives (3 + 5) / 2 = 4, then 7 takes its place and gives
    // (3 + 7) / 2 = 5. In "hhv replaced extreme" the 9 is replaced by 2, so the maximum must be
    // found again among 1 and 2. "period diff 3" looks two bars back, 9 - 4 = 5, and returns the
    // input itself until there are that many. In "ems missing" the factor is 0.5 and the missing
    // keys 1 and 2 leave the state alone: 4 * 0.5 + 2 = 4.
    const std::vector<BlockCase> cases {
        {"ma 5", with<Ma>({5}), {{0, 1, 1}, {1, 2, 1.5}, {2, 3, 2}, {2, 6, 3}}},
        {"ma 2 drops", with<Ma>({2}), {{0, 1, 1}, {1, 3, 2}, {2, 5, 4}, {2, 7, 5}}},
        {"ma 0 averages all", with<Ma>({0}), {{0, 1, 1}, {1, 2, 1.5}, {2, 6, 3}, {3, 7, 4}}},
        {"ma -3 averages all", with<Ma>({-3}), {{0, 2, 2}, {1, 4, 3}, {2, 6, 4}}},
        {"sum 3", with<Sum>({3}), {{0, 1, 1}, {1, 2, 3}, {2, 3, 6}, {3, 4, 9}, {3, 10, 15}}},
        {"sum 0 sums all", with<Sum>({0}), {{0, 1, 1}, {1, 2, 3}, {2, 3, 6}, {3, 4, 10}, {3, 5, 11}}},
        {"hhv 3", with<Hhv>({3}), {{0, 5, 5}, {1, 1, 5}, {2, 2, 5}, {3, 0, 2}}},
        {"hhv replaced extreme", with<Hhv>({3}), {{0, 1, 1}, {1, 9, 9}, {1, 2, 2}, {2, 0, 2}}},
        {"llv 3", with<Llv>({3}), {{0, 1, 1}, {1, 5, 1}, {2, 6, 1}, {2, 0, 0}, {2, 7, 1}}},
        {"llv 0 whole series", with<Llv>({0}), {{0, 3, 3}, {1, 5, 3}, {2, 6, 3}, {3, 4, 3}}},
        {"std constant", with<Std>({5}), {{0, 0.1, 0}, {1, 0.1, 0}, {2, 0.1, 0}, {3, 0.1, 0}}},
        {"std 2", with<Std>({2}), {{0, 1, 0}, {1, 3, 1}, {2, 7, 2}}},
        {"diff", with<Diff>({}), {{0, 10, 10}, {1, 12, 2}, {1, 15, 5}, {2, 16, 1}}},
        {"period diff 3", with<PeriodDiff>({3}), {{0, 4, 4}, {1, 6, 6}, {2, 9, 5}, {3, 10, 4}}},
        {"period diff 1", with<PeriodDiff>({1}), {{0, 4, 0}, {1, 6, 0}, {1, 8, 0}}},
        {"ema first bar replaced", with<Ema>({5}), {{0, 3, 3}, {0, 8, 8}, {0, 2, 2}, {1, 5, 3}}},
        {"ems first bar", with<Ems>({3}), {{0, 4, 4}, {0, 6, 6}, {1, 1, 4}}},
        {"sma first bar", with<Sma>({3, 1}), {{0, 9, 9}, {0, 3, 3}, {1, 6, 4}}},
        {"sma m above n", with<Sma>({2, 3}), {{0, 9, 9}, {1, 3, 3}}},
        // A missing newest bar is taken back; the same key then comes as a
        // new bar.
        {"ma withdrawn", with<Ma>({2}), {{0, 1, 1}, {1, 3, 2}, {2, 5, 4}, {2, DBL_MAX, DBL_MAX}, {2, 9, 6}}},
        {"ema withdrawn", with<Ema>({3}), {{0, 4, 4}, {1, 8, 6}, {1, NAN, DBL_MAX}, {1, 2, 3}}},
        {"ems missing", with<Ems>({3}), {{0, 4, 4}, {1, inf, DBL_MAX}, {2, -inf, DBL_MAX}, {3, 2, 4}}},
        {"hhv withdrawn",
         with<Hhv>({2}),
         {{0, 9, 9}, {1, 1, 9}, {2, 3, 3}, {2, DBL_MAX, DBL_MAX}, {2, 2, 2}}},
        {"period diff withdrawn first", with<PeriodDiff>({2}), {{0, 4, 4}, {0, DBL_MAX, DBL_MAX}, {0, 7, 7}}},
        {"diff withdrawn", with<Diff>({}), {{0, 10, 10}, {1, 12, 2}, {1, NAN, DBL_MAX}, {1, 11, 1}}},
        {"std withdrawn", with<Std>({2}), {{0, 1, 0}, {1, 3, 1}, {2, 7, 2}, {2, NAN, DBL_MAX}, {2, 5, 1}}},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One calculator takes all feeds of its case in order, so a wrong state left by one feed
        // can also show in a later one.
        const std::shared_ptr<ICalc> calc = c.make();
        for (std::size_t i = 0; i < c.feeds.size(); ++i) {
            const double got = calc->step(c.feeds[i].key, c.feeds[i].x);
            EXPECT_TRUE(kxtest::nearlyEqual(c.feeds[i].expected, got)) << "feed " << i;
        }
    }
}

TEST(BuildingBlocksTest, KeysPeriodAndPassThrough)
{
    Ema ema;
    EXPECT_EQ(-1, ema.lastKey());
    ema.step(7, 1);
    EXPECT_EQ(7, ema.lastKey());
    // The reset also lets a key lower than the last one, 3 after 7, start the series again.
    ema.reset();
    EXPECT_EQ(-1, ema.lastKey());
    EXPECT_EQ(1, ema.step(3, 1)) << "after a reset the first bar is its input";

    // The period read back need not be the one set: 86400 becomes 1, while 300 stays.
    ema.setPeriod(86400);
    EXPECT_EQ(1, ema.period());
    ema.setPeriod(300);
    EXPECT_EQ(300, ema.period());

    Subtraction sub;
    // The operands come from the third argument, first minus second: 7 - 3 = 4. With one operand
    // absent or missing the answer is DBL_MAX.
    EXPECT_EQ(4, sub.calc(0, {}, {7, 3}, 0));
    EXPECT_EQ(DBL_MAX, sub.calc(1, {}, {7}, 0));
    EXPECT_EQ(DBL_MAX, sub.calc(2, {}, {DBL_MAX, 3}, 0));
}

TEST(BuildingBlocksTest, LongStreamsDoNotDrift)
{
    // Large values passing through a small window leave a rounding rest in
    // a running sum unless it is summed again from the window; here the
    // small values that follow would be off by about 0.1.
    Sum sum;
    sum.setParams({3}, 0);
    Ma ma;
    ma.setParams({3}, 0);
    // Near 1e15 neighbouring doubles lie 0.125 apart, so each large bar is rounded far more
    // coarsely than the later values of 0 to 0.6 can bear.
    auto value = [](int i) { return i < 100000 ? 1e15 + (i % 3) * 0.3 : 0.1 * (i % 7); };
    double s = 0;
    double m = 0;
    for (int i = 0; i < 100100; ++i) {
        sum.step(i, value(i) + 0.7); // a tick replacing the bar
        s = sum.step(i, value(i));
        ma.step(i, value(i) * 3);
        m = ma.step(i, value(i));
    }
    // The last three bars are all small: 0.4 + 0.5 + 0.6 = 1.5. The large ones left the window 97
    // bars earlier.
    const double expected = value(100097) + value(100098) + value(100099);
    EXPECT_TRUE(kxtest::nearlyEqual(expected, s, 1e-12));
    EXPECT_TRUE(kxtest::nearlyEqual(expected / 3, m, 1e-12));

    // A window of zeros sums to exactly 0 after large values have left it.
    Sum zeros;
    zeros.setParams({2}, 0);
    zeros.step(0, 0.3);
    zeros.step(1, 1e17);
    zeros.step(2, 0);
    // Compared exactly, without a tolerance: at key 3 the window of two holds just the zeros of
    // keys 2 and 3.
    EXPECT_EQ(0, zeros.step(3, 0));
}

} // namespace
