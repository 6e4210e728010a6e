// The indicator calculators and the factory: the documented examples, and
// the guards against missing values, short parameter lists and period 0.
#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/arithmetic/CalcFactory.h"
#include "canvas/arithmetic/Cyc.h"
#include "canvas/arithmetic/Ema.h"
#include "canvas/arithmetic/Kdj.h"
#include "canvas/arithmetic/Macd.h"
#include "canvas/arithmetic/Ma.h"
#include "canvas/arithmetic/MkCyc.h"
#include "canvas/arithmetic/Rsi.h"
#include "support/CapturingAppender.h"
#include "support/FloatCompare.h"

using namespace canvas::arithmetic;

namespace {

TEST(IndicatorCalcTest, FactoryKnowsTheIdsAndTheirLineCounts)
{
    const std::vector<double> params {12, 26, 9};
    struct Known
    {
        int id;
        int lines;
    };
    for (const Known &k :
         std::vector<Known> {{1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 5},  {6, 3},   {7, 1},
                             {8, 4},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1},  {14, 1},
                             {15, 1}, {16, 1}, {17, 1}, {18, 2}, {19, 1}, {104, 1}, {118, 2}}) {
        const CalcPtr calc = createCalc(k.id, params, 0, 60);
        ASSERT_TRUE(calc) << k.id;
        EXPECT_EQ(k.lines, calc->lineCount()) << k.id;
        EXPECT_EQ(60, calc->period()) << k.id;
    }
    for (int id : {0, 20, 103, -1, 105})
        EXPECT_FALSE(createCalc(id, params, 0, 60)) << id;
    EXPECT_TRUE(std::dynamic_pointer_cast<MkCyc>(createCalc(104, {5}, 0, 1)));
    EXPECT_EQ(1, createCalc(1, {5}, 0, 86400)->period());
}

TEST(IndicatorCalcTest, TooFewParametersGiveNoCalculatorAndAreLogged)
{
    auto appender = std::make_shared<kxtest::CapturingAppender>();
    log4cxx::Logger::getLogger("KxStdFile")->addAppender(appender);
    struct Short
    {
        int id;
        std::vector<double> params;
        int first;
    };
    for (const Short &s : std::vector<Short> {{5, {12, 26}, 0},
                                              {5, {1, 12, 26, 9}, 2},
                                              {6, {20}, 0},
                                              {8, {9, 3}, 0},
                                              {3, {6}, 0},
                                              {1, {}, 0},
                                              {1, {5}, 1},
                                              {7, {6}, -1},
                                              {118, {}, 0},
                                              {12, {}, 0}}) {
        appender->clear();
        EXPECT_FALSE(createCalc(s.id, s.params, s.first, 60)) << s.id;
        EXPECT_EQ(1u, appender->matching("calculator " + std::to_string(s.id) + " ").size()) << s.id;
    }
    log4cxx::Logger::getLogger("KxStdFile")->removeAppender(appender);

    // Cyf alone may miss its parameter: its short sum then is the value
    // itself. Two bars of 10: 1, then 10 / (10 × 249/251 + 10).
    const CalcPtr cyf = createCalc(16, {}, 0, 60);
    ASSERT_TRUE(cyf);
    EXPECT_EQ(1, cyf->step(0, 10));
    EXPECT_NEARLY(10 / (10 * 249.0 / 251 + 10), cyf->step(1, 10));
    // Parameter-free ones read nothing.
    EXPECT_TRUE(createCalc(17, {}, 0, 60));
    EXPECT_TRUE(createCalc(19, {}, 5, 60));
}

TEST(IndicatorCalcTest, MacdBarsFollowThePeriod)
{
    const CalcPtr macd = createCalc(5, {12, 26, 9}, 0, 300);
    std::vector<double> first = macd->results(600, {10});
    EXPECT_EQ((std::vector<double> {0, 0, 0, 10, 10}), first);
    // 899 lies in the bar of 600: it replaces it.
    EXPECT_EQ((std::vector<double> {0, 0, 0, 20, 20}), macd->results(899, {20}));
    const std::vector<double> next = macd->results(900, {30});
    EXPECT_NEARLY(20 * 11.0 / 13 + 30 * 2.0 / 13, next[3]);

    // A day period is stored as 1: every key is a bar of its own.
    const CalcPtr daily = createCalc(5, {12, 26, 9}, 0, 86400);
    daily->results(5, {10});
    EXPECT_NEARLY(10 * 11.0 / 13 + 16 * 2.0 / 13, daily->results(6, {16})[3]);

    // Period 0 (granularity 0 in a definition) counts as 1, not a division
    // by zero.
    for (int period : {0, -60}) {
        const CalcPtr zero = createCalc(5, {12, 26, 9}, 0, period);
        EXPECT_EQ(10, zero->results(0, {10})[3]);
        EXPECT_NEARLY(10 * 11.0 / 13 + 16 * 2.0 / 13, zero->results(1, {16})[3]);
    }
}

TEST(IndicatorCalcTest, RsiFirstBarHasNoPreviousClose)
{
    Rsi rsi;
    rsi.setParams({14}, 0);
    EXPECT_EQ(0, rsi.step(0, 10));
    EXPECT_EQ(100, rsi.step(1, 11));
    EXPECT_EQ(100, rsi.step(1, 12));
    // The third bar compares with the second's latest close, 12.
    EXPECT_NEARLY(2.0 / 3 * 100, rsi.step(2, 11));

    Rsi flat;
    flat.setParams({3}, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, flat.step(i, 5));

    // A replaced first bar after a reset is still the first bar: no move
    // from a close of 0, and the series after it is the one computed at once.
    Rsi ticked;
    ticked.setParams({3}, 0);
    Rsi once;
    once.setParams({3}, 0);
    ticked.step(0, 4);
    ticked.reset();
    EXPECT_EQ(0, ticked.step(0, 7));
    EXPECT_EQ(0, ticked.step(0, 9));
    once.step(0, 9);
    for (int i = 1; i < 5; ++i) {
        const double x = 9 + (i % 2 ? 2 : -1);
        EXPECT_EQ(once.step(i, x), ticked.step(i, x)) << i;
    }
}

TEST(IndicatorCalcTest, KdjClampsForOutputOnly)
{
    Kdj kdj;
    kdj.setParams({3, 3, 3}, 0);
    // High equal to low: rsv 0.
    EXPECT_EQ((std::vector<double> {0, 0, 0, 0}), kdj.results(0, {0, 5, 5, 5}));
    // rsv 100: K = 100/3, D = 100/9, J = 700/9.
    std::vector<double> r = kdj.results(1, {0, 10, 5, 10});
    EXPECT_NEARLY(100.0 / 3, r[0]);
    EXPECT_NEARLY(100.0 / 9, r[1]);
    EXPECT_NEARLY(700.0 / 9, r[2]);
    // K = 5/9·100 = 55.6, D = 2/3·100/9 + K/3 = 25.9, J = 3K - 2D = 114.8: shown as 100.
    r = kdj.results(2, {0, 10, 5, 10});
    const double k = 2.0 / 3 * 100 / 3 + 100.0 / 3;
    const double d = 2.0 / 3 * 100 / 9 + k / 3;
    EXPECT_NEARLY(k, r[0]);
    EXPECT_EQ(100, r[2]);
    EXPECT_NEARLY(k - d, r[3]);
    // The next J comes from the unclamped K and D: rsv 0 now.
    r = kdj.results(3, {0, 10, 5, 5});
    const double k2 = 2.0 / 3 * k;
    const double d2 = 2.0 / 3 * d + k2 / 3;
    EXPECT_NEARLY(3 * k2 - 2 * d2, r[2]);
    // A short row is a missing bar.
    EXPECT_EQ(std::vector<double>(4, DBL_MAX), kdj.results(4, {0, 10, 5}));
}

TEST(IndicatorCalcTest, CostCalculatorsAndAveragePrices)
{
    // Cys: bias 0 while the cost is not positive.
    const CalcPtr cys = createCalc(18, {20}, 0, 60);
    EXPECT_EQ((std::vector<double> {0, -2}), cys->results(0, {100, -2, -2, -2, -2}));

    // MkCyc with a zero quantity to measure against: r = 1, w = 0.58.
    const CalcPtr mk = createCalc(104, {20}, 0, 60);
    EXPECT_EQ(10, mk->calc(0, {50, 10, 10, 10, 10, 0}, {}, 0));
    const double w = 0.58;
    const double s = (1 - 2.0 / 21) * w + w;
    EXPECT_NEARLY(((s - w) * 10 + w * 20) / s, mk->calc(1, {50, 20, 20, 20, 20, 0}, {}, 0));

    // Taf is 1 whenever x is not below its 250-bar sum.
    const CalcPtr taf = createCalc(17, {}, 0, 60);
    EXPECT_EQ(1, taf->step(0, 10));
    EXPECT_NEARLY(5 / (10 * 249.0 / 251 + 5), taf->step(1, 5));

    // PeriodAvgPrice with 5 minutes: keys 0..299 are one period; no volume
    // traded gives the price.
    const CalcPtr avg = createCalc(12, {5}, 0, 60);
    EXPECT_EQ(10, avg->calc(0, {9, 100, 1000}, {}, 0));
    EXPECT_EQ(11, avg->calc(299, {9, 200, 2200}, {}, 0));
    EXPECT_EQ(8, avg->calc(300, {8, 200, 2300}, {}, 0));
    EXPECT_EQ(12, avg->calc(600, {8, 300, 3500}, {}, 0));

    const CalcPtr avgPrice = createCalc(13, {2}, 0, 60);
    EXPECT_EQ(10, avgPrice->calc(0, {1, 0, 2, 20}, {}, 1));
    EXPECT_EQ(7, avgPrice->calc(1, {1, 4, 0, 99}, {}, 1));
}

TEST(IndicatorCalcTest, AMissingBarLeavesLaterBarsAsWithoutIt)
{
    // Bar 30 missing (as the marker, NaN or an infinity) against the same
    // series without it, for calculators with every kind of state.
    for (int id : {2, 5, 6, 7, 15}) {
        for (double missing : {DBL_MAX, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
            SCOPED_TRACE(testing::Message() << "id " << id << " missing " << missing);
            const CalcPtr with = createCalc(id, {12, 26, 9}, 0, 1);
            const CalcPtr without = createCalc(id, {12, 26, 9}, 0, 1);
            for (int i = 0; i < 80; ++i) {
                const double x = 50 + 10 * std::sin(i * 0.3);
                const bool multi = with->lineCount() > 1;
                if (i == 30) {
                    const std::vector<double> out
                        = multi ? with->results(i, {missing}) : std::vector<double> {with->step(i, missing)};
                    for (double v : out)
                        EXPECT_EQ(DBL_MAX, v);
                    continue;
                }
                const std::vector<double> a
                    = multi ? with->results(i, {x}) : std::vector<double> {with->step(i, x)};
                const std::vector<double> b
                    = multi ? without->results(i, {x}) : std::vector<double> {without->step(i, x)};
                for (std::size_t l = 0; l < a.size(); ++l)
                    EXPECT_TRUE(kxtest::nearlyEqual(b[l], a[l], 1e-12)) << "bar " << i << " line " << l;
            }
        }
    }
}

TEST(IndicatorCalcTest, ABarReplacedByAMissingThenAValidValue)
{
    // The bar is taken back and the valid value enters as a new bar, as if
    // the missing value had never come.
    Ma ma;
    ma.setParams({3}, 0);
    Ma plain;
    plain.setParams({3}, 0);
    Cyc cyc;
    cyc.setParams({5}, 0);
    Cyc cycPlain;
    cycPlain.setParams({5}, 0);
    for (int i = 0; i < 10; ++i) {
        const double x = 10 + i % 4;
        const std::vector<double> row {100.0 + i, x, x + 1, x - 1, x};
        ma.step(i, x * 2);
        EXPECT_EQ(DBL_MAX, ma.step(i, DBL_MAX));
        cyc.calc(i, {100, 1, 1, 1, 1}, {}, 0);
        EXPECT_EQ(DBL_MAX, cyc.calc(i, {100, 1, NAN, 1, 1}, {}, 0));
        EXPECT_EQ(plain.step(i, x), ma.step(i, x));
        EXPECT_EQ(cycPlain.calc(i, row, {}, 0), cyc.calc(i, row, {}, 0));
    }
}

} // namespace
