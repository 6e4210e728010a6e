// The value and bar mappings, the logarithmic scale and its guards, the
// minimum span, body widths and the rows that get texts.
#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "canvas/index/DrawerGeometry.h"
#include "support/FloatCompare.h"

using namespace canvas::index;

namespace {

// Checks the pure functions that turn values and bar indices into pixels and back, and those that
// choose body widths and label positions. A ValueScale holds min, max, pivot and a logarithmic
// flag, and is passed in together with the plot rectangle, so the tests need no pane or skin.
// Forward and inverse mappings are checked against each other, and unusable scales must still give
// finite rows. The plot here has 201 rows, hence 200 steps between max on row 0 and min on row
// 200.
const QRect kPlot(0, 0, 101, 201); // rows 0..200, centre row 100

TEST(DrawerGeometryTest, LinearMapping)
{
    const ValueScale s {10, 30, 0, false};
    EXPECT_EQ(0, valueToPixel(s, 30, kPlot));
    EXPECT_EQ(200, valueToPixel(s, 10, kPlot));
    EXPECT_EQ(100, valueToPixel(s, 20, kPlot));
    EXPECT_EQ(30, pixelToValue(s, 0, kPlot));
    EXPECT_EQ(20, pixelToValue(s, 100, kPlot));
    // Too narrow a range maps to the top; a plot of one row or none gives min.
    EXPECT_EQ(5, valueToPixel({1, 1 + 1e-7, 0, false}, 1, QRect(0, 5, 10, 10)));
    EXPECT_EQ(10, pixelToValue(s, 3, QRect(0, 0, 10, 0)));
    EXPECT_EQ(10, pixelToValue(s, 0, QRect(0, 0, 10, 1)));
}

TEST(DrawerGeometryTest, BarIndexMapping)
{
    const QRect plot(0, 0, 101, 50);
    // Ten bars over 100 steps are 10 pixels apart and sit in the middle of their slots, so bar 10
    // lies at 5 and bar 19 at 95.
    EXPECT_EQ(5, indexToPixel(10, 10, 19, plot));
    EXPECT_EQ(95, indexToPixel(19, 10, 19, plot));
    // The plot's ends give 9.51 and 19.49 rather than 9.5 and 19.5, so rounding to the nearest bar
    // stays within 10..19.
    EXPECT_NEARLY(9.51, pixelToIndex(0, 10, 19, plot));
    EXPECT_NEARLY(19.49, pixelToIndex(100, 10, 19, plot));
    EXPECT_NEARLY(10, pixelToIndex(5, 10, 19, plot));
    EXPECT_EQ(0, indexToPixel(4, 10, 10, plot)) << "a window of one position maps to the left";
    EXPECT_NEARLY(9.51, pixelToIndex(3, 10, 19, QRect(0, 0, 0, 5)));
}

TEST(DrawerGeometryTest, LogarithmicMappingAroundThePivot)
{
    // The pivot splits the plot: 10..15 fills rows 100..0 and 5..10 fills rows 200..100, although
    // the two halves cover different ratios.
    const ValueScale s {5, 15, 10, true};
    EXPECT_EQ(100, valueToPixel(s, 10, kPlot)) << "the pivot lies on the centre row";
    EXPECT_NEARLY(0, valueToPixel(s, 15, kPlot));
    EXPECT_NEARLY(200, valueToPixel(s, 5, kPlot));
    // Each half is geometric: the root of the bounds lies half way.
    EXPECT_NEARLY(50, valueToPixel(s, std::sqrt(150.0), kPlot));
    EXPECT_NEARLY(150, valueToPixel(s, std::sqrt(50.0), kPlot));
    for (int y : {0, 37, 99, 100, 101, 163, 200})
        EXPECT_NEARLY(y, valueToPixel(s, pixelToValue(s, y, kPlot), kPlot)) << y;

    // A pivot of 0 means one logarithmic scale over the whole plot, with the root of 2 × 200 =
    // 400, which is 20, on the centre row.
    const ValueScale whole {2, 200, 0, true};
    EXPECT_NEARLY(100, valueToPixel(whole, 20, kPlot));
    EXPECT_NEARLY(20, pixelToValue(whole, 100, kPlot));
}

TEST(DrawerGeometryTest, EveryMappingStaysFiniteAndNearThePlot)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Guard
    {
        const char *name;
        ValueScale scale;
        QRect plot;
    };
    const Guard guards[] = {
        {"log min 0 without pivot", {0, 100, 0, true}, kPlot},
        {"log negative min", {-10, 100, 0, true}, kPlot},
        {"log equal bounds", {50, 50, 0, true}, kPlot},
        {"log equal bounds with pivot", {50, 50, 50, true}, kPlot},
        {"log pivot at max", {10, 20, 20, true}, kPlot},
        {"log one-row plot", {10, 20, 15, true}, QRect(0, 0, 10, 1)},
        {"log two-row plot", {10, 20, 15, true}, QRect(0, 0, 10, 2)},
        {"linear one-row plot", {10, 20, 0, false}, QRect(0, 0, 10, 1)},
        {"linear empty plot", {10, 20, 0, false}, QRect()},
        {"missing range", {DBL_MAX, -DBL_MAX, 0, false}, kPlot},
        {"nan range", {nan, nan, nan, true}, kPlot},
    };
    for (const Guard &g : guards) {
        SCOPED_TRACE(g.name);
        for (double v : {-5.0, 0.0, 1e-300, 15.0, 1e300, DBL_MAX, -DBL_MAX, nan, inf}) {
            const double y = valueToPixel(g.scale, v, g.plot);
            EXPECT_TRUE(std::isfinite(y)) << v;
            // Finite alone is not enough: an enormous row would overflow when converted to an
            // integer pixel, so the distance is bounded too.
            EXPECT_LE(std::fabs(y), 1e6 + 1000) << v;
        }
        for (int y : {-100, 0, 1, 100, 500}) {
            const double v = pixelToValue(g.scale, y, g.plot);
            // A range whose min is NaN has no value to fall back on, so the inverse mapping is not
            // checked for it.
            if (std::isfinite(g.scale.min)) {
                EXPECT_FALSE(std::isnan(v)) << y;
            }
        }
    }
    // On a logarithmic scale values of 0 and below lie on the bottom row.
    EXPECT_EQ(200, valueToPixel({5, 15, 10, true}, 0, kPlot));
    EXPECT_EQ(200, valueToPixel({5, 15, 0, true}, -3, kPlot));
    // Without a usable logarithmic scale the mapping is linear.
    EXPECT_EQ(100, valueToPixel({0, 100, 0, true}, 50, kPlot));
    // A min below zero rules out the logarithm even with a pivot, so 0 lies half way between -100
    // and 100, on row 100.
    EXPECT_EQ(100, valueToPixel({-100, 100, 50, true}, 0, kPlot));
    EXPECT_EQ(10, pixelToValue({10, 20, 15, true}, 0, QRect(0, 0, 10, 1)));
}

TEST(DrawerGeometryTest, MinimumSpanBodyWidthAndLabelRows)
{
    struct Span
    {
        double min, max, expectedMin, expectedMax;
    };
    // A narrow range is widened about its centre: 1000..1003 becomes 1001.5 ± 4, a span of 8,
    // while 10..10.1 gets 1% of its centre on either side. A span of 9 is wide enough to stay, and
    // ranges at or below zero are left alone.
    for (const Span &c :
         {Span {1000, 1003, 997.5, 1005.5}, Span {1000, 1009, 1000, 1009},
          Span {10, 10.1, 10.05 - 0.1005, 10.05 + 0.1005}, Span {-5, -4.99, -5, -4.99}, Span {0, 0, 0, 0}}) {
        const auto r = minSpanRange(c.min, c.max);
        EXPECT_NEARLY(c.expectedMin, r.first);
        EXPECT_NEARLY(c.expectedMax, r.second);
    }
    struct Body
    {
        double spacing, width;
    };
    // The width is 60% of the spacing with the fraction cut off: 3 gives 1.8 and so 1, and 1.5
    // gives 0.9 and so 0.
    for (const Body &b :
         {Body {10, 6}, Body {3, 1}, Body {1.5, 0}, Body {4, 2}, Body {20, 12}, Body {0.5, 0}})
        EXPECT_EQ(b.width, bodyWidth(b.spacing)) << b.spacing;

    EXPECT_EQ((std::vector<int> {10}), labelRows({15, 10}, 12));
    // Rows are sorted and one is kept when it lies more than 12 below the last kept row: 12 is
    // dropped after 0, 13 stays, and 50 is too close to 40.
    EXPECT_EQ((std::vector<int> {0, 13, 40}), labelRows({40, 13, 0, 12, 50}, 12));

    // A short pane (rows 100..140, texts 15 high): the labels near its edges
    // are pushed inside, and one pushed onto its neighbour goes.
    using Tops = std::vector<std::pair<int, int>>;
    EXPECT_EQ((Tops {{100, 100}}), labelTops({100, 120}, 15, 100, 140));
    // Pairs hold the row and the top of its text. Row 100 is pushed down to top 100 and row 125
    // gets top 119. Row 139 is pushed up to 126 so that it ends on row 140, but that is less than
    // 15 below 119, so it is dropped.
    EXPECT_EQ((Tops {{100, 100}, {125, 119}}), labelTops({100, 125, 139}, 15, 100, 140));
    EXPECT_EQ((Tops {{101, 100}, {138, 126}}), labelTops({101, 117, 138}, 15, 100, 140));
    EXPECT_EQ((Tops {{110, 104}, {126, 120}}), labelTops({110, 126}, 15, 100, 200));
    for (const auto &tops : {labelTops({100, 116, 132}, 15, 100, 140), labelTops({0, 16, 32, 48}, 15, 10, 50)})
        for (std::size_t i = 1; i < tops.size(); ++i)
            EXPECT_GE(tops[i].second, tops[i - 1].second + 15);
}

} // namespace
