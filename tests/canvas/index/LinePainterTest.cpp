// The line painters and the label, painted offscreen with the generated
// skin: sampled pixels of every style on a small fixed set of points.
#include <cfloat>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/Label.h"
#include "canvas/index/LinePainter.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/skin/ColorManager.h"

using namespace canvas::index;

namespace {

// Registered while statics are initialised, hence before any test runs; the test framework takes
// ownership of the object and deletes it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The value that stands for a missing point in a column.
constexpr double kMissing = DBL_MAX;

QColor colour(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

// Colour ids of the painted lists, distinct in the generated scheme.
constexpr int kFirst = 23;
constexpr int kSecond = 24;
constexpr int kThird = 25;

// An index on a day-bar axis of 28 bars over the 280 pixels of the plot
// (x = 60 + 10 * bar) and values 0 .. 100 over its 266 rows.
struct Chart
{
    // Page selects which TimeAxisManager settings apply, and extra adds attributes to the index
    // element, such as the shown flags. Points are left to the test: add() them in ascending bar
    // order, then paint(), then sample the image.
    Chart(const QString &drawerXml, int page = 100, const QString &extra = QString())
        : pane(page)
    {
        // The two-argument arg() replaces both markers in one pass, so a percent sign inside
        // either text isn't taken for a marker.
        const auto desc = kxtest::descFromXml(
            QString("<index id=\"p\" type=\"0\" name=\"P\" granularity=\"86400\" %1>%2</index>")
                .arg(extra, drawerXml));
        index = createIndex(desc, {});
        range = pane.getViewRange();
        range->setDayBarMode();
        range->first = 0;
        // Inclusive, so bars 0 to 27 make up the 28 that share the 280 pixels.
        range->last = 27;
        index->setViewRange(range);
        drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        index->setDrawer(drawer);
        // A format without alpha on a white ground: sampled colours compare exactly, and what
        // isn't white has been painted.
        image = QImage(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // Appends to the results without sorting. Bars may be skipped, in which case key and position
    // in the results differ. Set 0 is the default; the two-day test also fills set 1.
    IndexPoint &add(int bar, std::vector<double> values, int set = 0)
    {
        auto &results = index->getDataSet(set).results;
        results.emplace_back();
        results.back().key = bar;
        results.back().time = bar;
        results.back().values = std::move(values);
        return results.back();
    }
    void paint()
    {
        // Lives for this function only, so painting has ended by the time a test reads the image.
        QPainter painter(&image);
        QRect plot = pane.getPlotRect();
        index->paint(&painter, &plot);
    }
    double x(int bar) const { return drawer->indexToPixel(bar, pane.getPlotRect()); }
    // Truncated to a whole row; larger values lie higher up and so give smaller results.
    int y(double v) const { return static_cast<int>(drawer->valueToPixel(v, pane.getPlotRect())); }
    // Cuts the fraction off px, so x(bar) + 5 samples the middle of the 10 pixels between two
    // neighbouring bars.
    QColor at(double px, int py) const { return image.pixelColor(static_cast<int>(px), py); }
    // Scans with both edges included: QRect(60, 30, 280, 266) covers columns 60 to 339 and rows 30
    // to 295, the whole plot.
    bool anyIn(const QRect &area, const QColor &wanted) const
    {
        for (int py = area.top(); py <= area.bottom(); ++py)
            for (int px = area.left(); px <= area.right(); ++px)
                if (image.pixelColor(px, py) == wanted)
                    return true;
        return false;
    }
    // Keep the area inside the 400 by 300 image: outside it pixelColor() returns an invalid
    // colour, which differs from white and would count as ink.
    bool anyInk(const QRect &area) const
    {
        for (int py = area.top(); py <= area.bottom(); ++py)
            for (int px = area.left(); px <= area.right(); ++px)
                if (image.pixelColor(px, py) != Qt::white)
                    return true;
        return false;
    }

    // Declared first and therefore destroyed last, because the drawer keeps a plain pointer to it.
    kxtest::TestPane pane;
    ViewRangePtr range;
    std::shared_ptr<kxtest::LinearDrawer> drawer;
    IndexPtr index;
    QImage image;
};

// Painters are compared by identity: the unknown style 42 and style 10 share the painter of style
// 0, and 8 shares that of 5, while 1 to 9 each differ from 0.
TEST(LinePainterTest, TableOfStyles)
{
    EXPECT_EQ(createLinePainter(0), createLinePainter(42));
    EXPECT_EQ(createLinePainter(0), createLinePainter(10));
    EXPECT_EQ(createLinePainter(5), createLinePainter(8));
    for (int style = 1; style <= 9; ++style)
        EXPECT_NE(createLinePainter(0), createLinePainter(style)) << style;
    // The pixel checks in the other tests tell painters' choices apart by colour alone, so two
    // equal colours here would make them pass or fail for the wrong reason.
    const std::vector<QColor> ids {colour(1),       colour(4),      colour(5),         colour(kFirst),
                                   colour(kSecond), colour(kThird), QColor(Qt::white), QColor(Qt::gray)};
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;
}

TEST(LinePainterTest, PolylinesBreakAtMissingPointsAndFollowTheShownFlags)
{
    // The flags 1,0,1 hide the middle line, although drawFields lists it.
    Chart chart(QString("<drawer graph=\"0\" clrs=\"%1,%2,%3\" fields=\"0,0|0,1|0,2\" drawFields=\"0,1,2\"/>")
                    .arg(kFirst)
                    .arg(kSecond)
                    .arg(kThird),
                100, "vindexshow=\"1,0,1\"");
    // One missing value at bar 15 takes away two segments, 14 to 15 and 15 to 16; the lines at 70
    // and 20 have no gap.
    for (int bar = 0; bar < 28; ++bar)
        chart.add(bar, {bar == 15 ? kMissing : 50.0, 70.0, 20.0});
    chart.paint();
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(6) + 5, chart.y(50)));
    // No segment reaches the missing point.
    EXPECT_EQ(QColor(Qt::white), chart.at(chart.x(14) + 5, chart.y(50)));
    // The segment leaving the missing point is gone as well; the line resumes at bar 16.
    EXPECT_EQ(QColor(Qt::white), chart.at(chart.x(15) + 5, chart.y(50)));
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(20) + 5, chart.y(50)));
    // Line 1 is hidden, line 2 shown.
    EXPECT_FALSE(chart.anyIn(QRect(60, chart.y(70) - 2, 280, 5), colour(kSecond)));
    EXPECT_EQ(colour(kThird), chart.at(chart.x(6) + 5, chart.y(20)));

    // A colour list shorter than the lines draws the rest in the text colour.
    Chart shortList("<drawer graph=\"1\" clrs=\"23\" fields=\"0,0|0,1\" drawFields=\"0,1\"/>");
    // Two lines but one colour: the first takes colour 23, the second falls back to colour 1.
    for (int bar = 0; bar < 28; ++bar)
        shortList.add(bar, {50.0, 70.0});
    shortList.paint();
    EXPECT_EQ(colour(kFirst), shortList.at(shortList.x(6) + 5, shortList.y(50)));
    EXPECT_EQ(colour(1), shortList.at(shortList.x(6) + 5, shortList.y(70)));

    // Huge values are clamped, not wrapped into stray lines.
    Chart huge("<drawer graph=\"0\" clrs=\"23\" fields=\"0,0\" drawFields=\"0\"/>");
    huge.add(3, {50.0});
    // Far beyond what an int pixel coordinate can hold. The spike points upwards from the middle
    // of the plot, so ink in rows 240 to 289 could only come from a coordinate that changed its
    // sign.
    huge.add(4, {1e150});
    huge.add(5, {50.0});
    huge.paint();
    EXPECT_FALSE(huge.anyIn(QRect(60, 240, 280, 50), colour(kFirst)));
}

TEST(LinePainterTest, ShadedLineAboveAndBelowTheReference)
{
    // A setting shared by the whole process; the last line of this test switches it off again for
    // the tests that follow.
    canvas::manager::TimeAxisManager::getInstance().setFillCandles(100, 1);
    const QString xml = QString("<drawer graph=\"2\" clrs=\"%1,%2,%3\" fields=\"0,0\" drawFields=\"0\"/>")
                            .arg(kFirst)
                            .arg(kSecond)
                            .arg(kThird);
    Chart chart(xml);
    // Bars 0 to 13 at 80 lie above this reference and bars 14 to 27 at 20 below it, so one chart
    // shows both fills.
    chart.index->getDataSet(0).refValue = 50;
    for (int bar = 0; bar < 28; ++bar)
        chart.add(bar, {bar < 14 ? 80.0 : 20.0});
    chart.paint();
    // The chart leaves fillAbove and fillBelow of its pane untouched, so these are the colours the
    // pane starts with.
    const QColor above(255, 0, 255);
    const QColor below(0, 255, 255);
    // 65 lies between the reference 50 and the line at 80, and 35 between the line at 20 and the
    // reference, so both samples hit a fill.
    EXPECT_EQ(above, chart.at(chart.x(5), chart.y(65)));
    EXPECT_EQ(below, chart.at(chart.x(20), chart.y(35)));
    // The mirrored samples stay white: a fill ends at the reference and doesn't reach over to the
    // other side.
    EXPECT_EQ(QColor(Qt::white), chart.at(chart.x(5), chart.y(35)));
    EXPECT_EQ(QColor(Qt::white), chart.at(chart.x(20), chart.y(65)));
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(5) + 5, chart.y(80)));
    // The reference line itself is not drawn.
    EXPECT_NE(colour(kFirst), chart.at(chart.x(5), chart.y(50)));

    // Two day sets on this page: lines only.
    Chart twoDays(xml);
    // Set 1 takes the earlier bars and set 0 the later ones. The line is at 80 throughout, so a
    // fill would show if the second set didn't suppress it.
    for (int bar = 0; bar < 10; ++bar)
        twoDays.add(bar, {80.0}, 1);
    for (int bar = 10; bar < 28; ++bar)
        twoDays.add(bar, {80.0}, 0);
    twoDays.paint();
    EXPECT_FALSE(twoDays.anyIn(QRect(60, 30, 280, 266), above));
    EXPECT_EQ(colour(kFirst), twoDays.at(twoDays.x(5) + 5, twoDays.y(80)));
    // Back to off, since the manager outlives this test.
    canvas::manager::TimeAxisManager::getInstance().setFillCandles(100, 0);
}

TEST(LinePainterTest, SticksByDirectionAndBySign)
{
    // The second column picks the colour: positive gives 4, zero the drawer's own colour, negative
    // 5. The first column is the height.
    Chart direction(
        QString("<drawer graph=\"3\" clrs=\"%1\" fields=\"0,0|0,1\" drawFields=\"0\"/>").arg(kFirst));
    direction.add(3, {60.0, 1.0});
    direction.add(6, {60.0, 0.0});
    direction.add(9, {60.0, -1.0});
    // A missing height leaves the stick out, even though its direction is present.
    direction.add(12, {kMissing, 1.0});
    direction.paint();
    // Value 30 is halfway up a stick of 60, clear of both of its ends.
    EXPECT_EQ(colour(4), direction.at(direction.x(3), direction.y(30)));
    EXPECT_EQ(colour(kFirst), direction.at(direction.x(6), direction.y(30)));
    EXPECT_EQ(colour(5), direction.at(direction.x(9), direction.y(30)));
    EXPECT_FALSE(direction.anyInk(QRect(static_cast<int>(direction.x(12)) - 1, 30, 3, 266)));

    Chart sign(QString("<drawer graph=\"8\" clrs=\"%1,%2\" fields=\"0,0\" drawFields=\"0\"/>")
                   .arg(kFirst)
                   .arg(kSecond));
    // Puts zero in the middle of the plot, so that sticks can grow both ways from it.
    sign.drawer->setRange(-100, 100, nullptr);
    sign.add(3, {60.0});
    sign.add(6, {-60.0});
    sign.paint();
    // The sign of the value itself decides here: 60 takes the first colour, -60 the second.
    EXPECT_EQ(colour(kFirst), sign.at(sign.x(3), sign.y(30)));
    EXPECT_EQ(colour(kSecond), sign.at(sign.x(6), sign.y(-30)));

    // Histogram: sticks of the first line, the others as lines from the
    // third colour on; without lines nothing at all.
    Chart histogram(QString("<drawer graph=\"4\" clrs=\"%1,%2,%3\" fields=\"0,0|0,1\" drawFields=\"0,1\"/>")
                        .arg(kFirst)
                        .arg(kSecond)
                        .arg(kThird));
    // Stick and line are kept apart: the stick is sampled at 15, half its height, and the line at
    // 70 between two bars, where no stick stands.
    for (int bar = 0; bar < 28; ++bar)
        histogram.add(bar, {30.0, 70.0});
    histogram.paint();
    EXPECT_EQ(colour(kFirst), histogram.at(histogram.x(3), histogram.y(15)));
    EXPECT_EQ(colour(kThird), histogram.at(histogram.x(3) + 5, histogram.y(70)));
    Chart empty("<drawer graph=\"4\" clrs=\"23\" fields=\"0,0\" drawFields=\"\"/>");
    // The point is valid and fields names its column, so the empty drawFields is what keeps the
    // image blank.
    empty.add(3, {30.0});
    empty.paint();
    EXPECT_FALSE(empty.anyInk(QRect(0, 0, 400, 300)));
}

// A line above zero takes the third colour and one below zero the first. Both samples lie well
// away from the crossing between bars 13 and 14.
TEST(LinePainterTest, ZeroSplitLine)
{
    Chart chart(QString("<drawer graph=\"9\" clrs=\"%1,%2,%3\" fields=\"0,0\" drawFields=\"0\"/>")
                    .arg(kFirst)
                    .arg(kSecond)
                    .arg(kThird));
    chart.drawer->setRange(-100, 100, nullptr);
    for (int bar = 0; bar < 28; ++bar)
        chart.add(bar, {bar < 14 ? 30.0 : -30.0});
    chart.paint();
    EXPECT_EQ(colour(kThird), chart.at(chart.x(5) + 5, chart.y(30)));
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(20) + 5, chart.y(-30)));
}

// Open, high, low and close come from columns 0 to 3. Falling candles take the first colour and
// rising ones the third, which is why the tests below hardly use the second.
const QString kCandles
    = QString("<drawer graph=\"6\" clrs=\"%1,%2,%3\" fields=\"0,0|0,1|0,2|0,3\" drawFields=\"1,2\"/>")
          .arg(kFirst)
          .arg(kSecond)
          .arg(kThird);

TEST(LinePainterTest, CandlesByDirectionDojiAndMark)
{
    // The value 4 is the index of the marked column in the rows below.
    Chart chart(kCandles, 100, "tq=\"4\"");
    // open, high, low, close, marked column
    chart.add(2, {40, 95, 30, 60, 10.0});
    chart.add(5, {60, 70, 30, 40, 10.0});
    // Open equals close, so the point before decides: bar 5 closed at 40, below 50, and this doji
    // counts as rising.
    chart.add(8, {50, 55, 45, 50, 10.0});
    // Closes at 60 to give the doji at bar 11 a higher close before it, which makes that one
    // falling.
    chart.add(10, {40, 70, 35, 60, 10.0});
    chart.add(11, {50, 50, 50, 50, 10.0});
    // From 10.0 to 10.02 is 0.2 %; the next step, 10.02 to 10.025, is only about 0.05 %. The
    // comparison runs from point to point, though bars lie between them.
    chart.add(17, {60, 65, 35, 40, 10.02});
    // Its low of 5 is the lowest of the chart, as the high of 95 at bar 2 is the highest; the two
    // text marks hang on these points.
    chart.add(20, {60, 65, 5, 40, 10.025});
    chart.add(23, {kMissing, 65, 35, 40, 10.025});
    EXPECT_TRUE(chart.index->calcRange());
    chart.paint();
    // Half the body, to reach the outline of a hollow candle and to span the full width of a
    // skipped one.
    const double half = chart.drawer->barBodyWidth() / 2;
    // Rising candles stay hollow without the solid setting.
    EXPECT_EQ(QColor(Qt::white), chart.at(chart.x(2), chart.y(50)));
    EXPECT_EQ(colour(kThird), chart.at(static_cast<int>(chart.x(2) - half), chart.y(50)));
    // Upper shadow up to the high.
    EXPECT_EQ(colour(kThird), chart.at(chart.x(2), chart.y(80)));
    // A falling candle is filled: 50 lies inside its body from 60 down to 40.
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(5), chart.y(50)));
    // Dojis: rising after a lower close, falling after a higher one.
    EXPECT_EQ(colour(kThird), chart.at(chart.x(8), chart.y(50)));
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(11), chart.y(50)));
    // A jump of the marked column by 0.2 % marks the candle, 0.05 % does not.
    EXPECT_EQ(QColor(Qt::gray), chart.at(chart.x(17), chart.y(50)));
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(20), chart.y(50)));
    // A candle with a missing column is skipped.
    EXPECT_FALSE(chart.anyInk(
        QRect(static_cast<int>(chart.x(23) - half) - 1, 60, static_cast<int>(2 * half) + 3, 200)));

    // Highest mark in the left half: text to its right, 8 % of the plot away.
    const int high = chart.y(95);
    // 22.4 cut to 22 pixels. With bar 2 at x = 80 the connecting line is looked for from 83 on,
    // and the text from 103 on.
    const int gap = static_cast<int>(0.08 * 280);
    EXPECT_TRUE(chart.anyIn(QRect(static_cast<int>(chart.x(2)) + 3, high, gap - 4, 1), colour(1)));
    EXPECT_TRUE(chart.anyInk(QRect(static_cast<int>(chart.x(2)) + gap + 1, high + 1, 30, 14)));
    // Lowest mark in the right half and the lower half: text left, above it.
    const int low = chart.y(5);
    // Mirrored for bar 20 at x = 260: the line is sought in columns 239 to 256 and the text in 208
    // to 236, over the rows above the low.
    EXPECT_TRUE(chart.anyIn(QRect(static_cast<int>(chart.x(20)) - gap + 1, low, gap - 4, 1), colour(1)));
    EXPECT_TRUE(chart.anyInk(QRect(static_cast<int>(chart.x(20)) - gap - 30, low - 14, 29, 13)));
}

TEST(LinePainterTest, OneCandlePerPixelColumnAndSolidCandles)
{
    canvas::manager::TimeAxisManager::getInstance().setSolidUpCandles(100, 1);
    Chart chart(kCandles);
    // 560 bars on 280 pixels put two bars on one column, so bars 100 and 101 compete for the same
    // place.
    chart.range->last = 559;
    chart.add(100, {90, 90, 80, 80});
    // Loses against bar 100, which was painted first; its body from 10 to 20 must leave no trace.
    chart.add(101, {10, 20, 10, 20});
    // The same candle on a column of its own, proof that bar 101 is left out for its position and
    // not for its values.
    chart.add(300, {10, 20, 10, 20});
    chart.paint();
    const int x = static_cast<int>(chart.x(100));
    EXPECT_TRUE(chart.anyIn(QRect(x - 2, chart.y(85), 5, 1), colour(kFirst)));
    // Wider than one column, so a candle of bar 101 shifted by a few pixels would be noticed too.
    EXPECT_FALSE(chart.anyInk(QRect(x - 5, chart.y(15), 11, 1)));
    // Solid rising candles are filled.
    EXPECT_TRUE(chart.anyIn(QRect(static_cast<int>(chart.x(300)) - 2, chart.y(15), 5, 1), colour(kThird)));
    // Restored, because CandlesByDirectionDojiAndMark expects hollow rising candles on the same
    // page.
    canvas::manager::TimeAxisManager::getInstance().setSolidUpCandles(100, 0);
}

TEST(LinePainterTest, VolumeBars)
{
    // With solid candles switched on, the inside of a rising bar can be sampled for its colour.
    canvas::manager::TimeAxisManager::getInstance().setSolidUpCandles(100, 1);
    Chart chart(QString("<drawer graph=\"7\" clrs=\"%1,%2,%3\" fields=\"0,0|0,1|0,2\" drawFields=\"0\"/>")
                    .arg(kFirst)
                    .arg(kSecond)
                    .arg(kThird));
    // Volume first, then open and close: 10 to 12 rises and takes the third colour, 12 to 10 falls
    // and takes the first.
    chart.add(3, {60, 10, 12});
    chart.add(6, {40, 12, 10});
    // Without a volume there is no bar, although open and close are known.
    chart.add(9, {kMissing, 12, 10});
    chart.paint();
    EXPECT_EQ(colour(kThird), chart.at(chart.x(3), chart.y(30)));
    EXPECT_EQ(colour(kFirst), chart.at(chart.x(6), chart.y(30)));
    EXPECT_FALSE(chart.anyInk(QRect(static_cast<int>(chart.x(9)) - 1, 30, 3, 266)));
    canvas::manager::TimeAxisManager::getInstance().setSolidUpCandles(100, 0);
}

// pointsAt() returns the points and reports through its second argument which of them belongs to
// the cursor; hitTest() measures how far the cursor is from the line between two positions.
TEST(LinePainterTest, PointsUnderTheCursorAndHitDistance)
{
    Chart chart("<drawer graph=\"0\" clrs=\"23\" fields=\"0,0\" drawFields=\"0\"/>");
    for (int bar = 0; bar < 20; ++bar)
        chart.add(bar, {50.0});
    int position = -1;
    // One pixel right of bar 5 still belongs to bar 5, and the result holds the whole set of 20
    // points, not just the one hit.
    auto points = chart.index->pointsAt(QPoint(static_cast<int>(chart.x(5)) + 1, 100), position);
    EXPECT_EQ(5, position);
    EXPECT_EQ(20u, points.size());
    // Past the last point: the last one.
    chart.index->pointsAt(QPoint(static_cast<int>(chart.x(25)), 100), position);
    EXPECT_EQ(19, position);
    // Thirty pixels straight above a flat line, so the expected distance is simply 30; the
    // tolerance of 1 allows for rounding.
    const QPoint cursor(static_cast<int>(chart.x(5)), chart.y(50) - 30);
    EXPECT_NEAR(30, chart.index->hitTest(0, 19, cursor), 1);
    // The segments run from the point before the first key to the last key.
    EXPECT_GT(chart.index->hitTest(8, 12, cursor), 30);
    // 500 reaches beyond the 20 points; the answer is 10000, a distance larger than the image, so
    // it can't pass for a hit.
    EXPECT_EQ(10000, chart.index->hitTest(0, 500, cursor));
}

TEST(LabelTest, ValuesColouredByTheirComparison)
{
    // The value comes from column 0, and compare 1003 sets it against column 3, the column the
    // test changes from 10 to 14.
    const auto desc = kxtest::descFromXml(R"X(<index id="l" type="0" name="LBL" granularity="60">
        <title txt="C:" fields="0" flag="2" clr="5,6,4" clrTxt="1" compare="1003"/>
        <drawer graph="0" clrs="1" fields="0,0" drawFields="0"/></index>)X");
    Label label;
    for (const auto &title : desc.titles)
        label.addTitle(title);
    auto paint = [&](const std::vector<IndexPoint> &points, int position) {
        QImage image(300, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QRect area(0, 0, 300, 30);
        // Must not matter here: 12 is above 11 in both paintings, so the falling colour can only
        // come from column 3.
        double reference = 11;
        label.paint(&painter, &area, points, position, &reference, desc);
        return image;
    };
    // Adds the comparison result, 0 or 1, for each pixel.
    auto count = [](const QImage &image, const QColor &wanted) {
        int n = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                n += image.pixelColor(px, py) == wanted;
        return n;
    };
    IndexPoint point;
    point.time = 100;
    // 12 against 10 in column 3 rises and is painted in colour 4.
    point.values = {12, 0, 0, 10};
    QImage above = paint({point}, 0);
    EXPECT_GT(count(above, colour(4)), 0);
    EXPECT_EQ(0, count(above, colour(5)));
    // 12 against 14 falls, so the same value changes to colour 5.
    point.values[3] = 14;
    QImage below = paint({point}, 0);
    EXPECT_GT(count(below, colour(5)), 0);
    EXPECT_EQ(0, count(below, colour(4)));
    // Without a point: the name and the text, no value.
    QImage none = paint({}, -1);
    EXPECT_GT(count(none, colour(1)), 0);
    EXPECT_EQ(0, count(none, colour(4)) + count(none, colour(5)));

    // Compare columns beyond the row keep the current pen.
    point.values = {12};
    // The row now ends after column 0, so there is no column 3 to compare with.
    QImage beyond = paint({point}, 0);
    EXPECT_EQ(0, count(beyond, colour(4)) + count(beyond, colour(5)));

    // Names and title texts take the parameters; a template that does not
    // fit them leaves the text as it is.
    auto named = desc;
    named.name = "MA(%1%,%2%)";
    // Two numbers for two places; they appear without decimals, as 5 and 10.
    named.params = {5, 10};
    EXPECT_EQ("MA(5,10)", Label::formatLabelName(named).toStdString());
    // One number for two places doesn't fit, and the name comes back with its markers.
    named.params = {5};
    EXPECT_EQ("MA(%1%,%2%)", Label::formatLabelName(named).toStdString());
}

} // namespace

namespace {

// Against the reference value: rising above it; without one (not answered
// yet) the value keeps the text's pen instead of counting as falling.
TEST(LabelTest, ReferenceComparison)
{
    // Here compare is -1, which selects the reference value. The empty name leaves the title text
    // and the value as the label, so the pixel counts depend on little else.
    const auto desc = kxtest::descFromXml(R"X(<index id="l" type="0" name="" granularity="60">
        <title txt="P:" fields="0" flag="2" clr="5,6,4" clrTxt="1" compare="-1"/>
        <drawer graph="0" clrs="1" fields="0,0" drawFields="0"/></index>)X");
    Label label;
    label.addTitle(desc.titles.front());
    IndexPoint point;
    point.time = 100;
    point.values = {12};
    // Paints the same value of 12 against a given reference and counts the pixels of one colour.
    auto count = [&](double reference, const QColor &wanted) {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QRect area(0, 0, 200, 30);
        label.paint(&painter, &area, {point}, 0, &reference, desc);
        // Ends painting before the pixels are read.
        painter.end();
        int n = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                n += image.pixelColor(px, py) == wanted;
        return n;
    };
    // 12 is above 11 and takes colour 4; on the next line it is below 13 and takes colour 5.
    EXPECT_GT(count(11, colour(4)), 0);
    EXPECT_GT(count(13, colour(5)), 0);
    // Compared as a plain number, 12 would be below DBL_MAX and take the falling colour.
    EXPECT_EQ(0, count(DBL_MAX, colour(5)));
    // With a real reference colour 1 paints the title text alone; without one the digits are
    // added, so its count must grow.
    EXPECT_GT(count(DBL_MAX, colour(1)), count(11, colour(1)));
}

} // namespace
