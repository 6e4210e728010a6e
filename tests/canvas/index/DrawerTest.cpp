// The drawers: range rules, time texts, the factory, and what each kind
// paints offscreen with the generated skin (sampled pixels).
#include <cfloat>
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "CanvasFixtures.h"
#include "canvas/arithmetic/ICalc.h"
#include "canvas/index/CommonDrawer.h"
#include "canvas/index/CostDrawer.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/Drawer.h"
#include "canvas/index/DrawerFactory.h"
#include "canvas/index/KLineDrawer.h"
#include "canvas/manager/DataManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "support/FloatCompare.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/WindowUtils.h"

using namespace canvas::index;

namespace {

// Checks the drawers' numbers first (range, saved range, time texts, vertical lines) and then
// their painting, by reading pixels from an offscreen image. Pane supplies the DrawSpace that a
// drawer points to, so it has to outlive the drawer. DrawerPaintTest adds a 400 × 300 image with a
// background colour that shows where nothing was painted. The runtime environment is registered
// during static initialisation, before the tests run, and googletest takes ownership of it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

QColor color(int id)
{
    return canvas::manager::ColorManager::instance().color(id);
}

// A 400 × 300 pane with margins 60, 30, 60, 4: plot x 60..339, y 30..295.
struct Pane
{
    Pane()
    {
        space.setMargins(utils::rectFromEdges(60, 30, 60, 4));
        space.layout(QRect(0, 0, 400, 300));
    }
    DrawSpace space;
};

TEST(DrawerTest, FactoryKinds)
{
    Pane pane;
    EXPECT_TRUE(std::dynamic_pointer_cast<Drawer>(createDrawer(&pane.space, 0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<CommonDrawer>(createDrawer(&pane.space, 1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<KLineDrawer>(createDrawer(&pane.space, 2)));
    EXPECT_TRUE(std::dynamic_pointer_cast<CostDrawer>(createDrawer(&pane.space, 3)));
    EXPECT_FALSE(createDrawer(&pane.space, 4));
    EXPECT_FALSE(createDrawer(&pane.space, -1));
    // IntradayVerticals stores its day lists under this same key 0.
    EXPECT_EQ(0, createDrawer(&pane.space, 0)->chartKey());
}

TEST(DrawerTest, RangeRules)
{
    Pane pane;
    Drawer drawer(&pane.space);
    double pivot = 10;
    // Centring mirrors the larger distance from the pivot: 13 is 3 above 10, so min moves from 9
    // to 7.
    drawer.setCentered(true);
    drawer.setRange(9, 13, &pivot);
    EXPECT_EQ(7, drawer.getMin());
    EXPECT_EQ(13, drawer.getMax());
    drawer.setCentered(false);

    // In scale mode 0 the range is mirrored even with centring off: 15 is 5 above 10, so min
    // becomes 5 and the pivot lands on the centre row.
    drawer.setScaleMode(0);
    drawer.setRange(8, 15, &pivot);
    EXPECT_EQ(5, drawer.getMin());
    EXPECT_EQ(15, drawer.getMax());
    const QRect plot = pane.space.getPlotRect();
    EXPECT_EQ(plot.center().y(), drawer.valueToPixel(10, plot));
    // A pivot close to max would take min below zero: it stops at 1e-8.
    drawer.setRange(1, 30, &pivot);
    EXPECT_EQ(1e-8, drawer.getMin());
    drawer.setScaleMode(1);

    // DBL_MAX marks a missing pivot and is treated like a null pointer: the pivot becomes 0.
    const double missing = DBL_MAX;
    drawer.setRange(1, 2, &missing);
    EXPECT_EQ(0, drawer.getPivot());
    drawer.setRange(1, 2, nullptr);
    EXPECT_EQ(0, drawer.getPivot());
    EXPECT_TRUE(drawer.isRangeValid());
    EXPECT_TRUE(drawer.inRange(1));
    // The range includes its min but not its max.
    EXPECT_FALSE(drawer.inRange(2));

    drawer.setRange(4, 6, &pivot);
    drawer.saveRange();
    // swapRange hands back the old bounds and clears the pivot, so the pivot survives only through
    // the saveRange call before it; restoreRange then brings back 4 and 10.
    const auto before = drawer.swapRange(100, 200);
    EXPECT_EQ(4, before.first);
    EXPECT_EQ(6, before.second);
    EXPECT_EQ(0, drawer.getPivot());
    drawer.restoreRange();
    EXPECT_EQ(10, drawer.getPivot());
    EXPECT_EQ(4, drawer.getMin());

    drawer.setRange(1000, 1003, &pivot);
    // Widened about the centre 1001.5 to a span of 8, with the pivot untouched.
    drawer.ensureMinSpan();
    EXPECT_EQ(997.5, drawer.getMin());
    EXPECT_EQ(1005.5, drawer.getMax());
    EXPECT_EQ(10, drawer.getPivot());
    drawer.setRange(DBL_MAX, DBL_MAX, &pivot);
    EXPECT_FALSE(drawer.isRangeValid());
    // An invalid range must pass through unchanged, otherwise widening would turn missing data
    // into bounds that look real.
    drawer.ensureMinSpan();
    EXPECT_EQ(DBL_MAX, drawer.getMin());
}

TEST(DrawerTest, TimeTextsAndBodyWidth)
{
    Pane pane;
    Drawer drawer(&pane.space);
    EXPECT_EQ(QStringLiteral("09:30 00"), drawer.getTimeText(900));
    EXPECT_EQ(QStringLiteral("11:30 00"), drawer.getTimeText(8100));
    // Position 900 is 09:30 and 8100 lies 7200 seconds later at 11:30. The midday break takes no
    // positions, so the next second is already 13:00 01.
    EXPECT_EQ(QStringLiteral("13:00 01"), drawer.getTimeText(8101));
    pane.space.getViewRange()->setIntradayMode();
    struct Text
    {
        int index;
        const char *text;
    };
    // A day takes 241 minute positions, 0 to 240, so 241 is 09:30 of the next day and 241 + 61 is
    // its 10:31. As in seconds mode the break is skipped, and a negative index gives the start of
    // the day.
    for (const Text &t :
         {Text {0, "09:30 00"}, Text {120, "11:30 00"}, Text {121, "13:01 00"}, Text {240, "15:00 00"},
          Text {241, "09:30 00"}, Text {-5, "09:30 00"}, Text {241 + 61, "10:31 00"}})
        EXPECT_EQ(QString::fromUtf8(t.text), drawer.getTimeText(t.index)) << t.index;
    pane.space.getViewRange()->setDayBarMode();
    EXPECT_EQ(QString(), drawer.getTimeText(3)) << "no bars on the axis of this chart";

    // A plot 101 pixels wide over ten bars: a spacing of 10.
    DrawSpace narrow;
    narrow.setMargins(utils::rectFromEdges(0, 0, 0, 0));
    narrow.layout(QRect(0, 0, 101, 50));
    narrow.setRange(0, 9, 1, 9);
    Drawer tight(&narrow);
    // 60% of the spacing of 10.
    EXPECT_EQ(6, tight.barBodyWidth());
    EXPECT_EQ(5, tight.indexToPixelAt(0));
    EXPECT_NEARLY(-0.49, tight.pixelToIndexAt(0));

    // resetCache moves the shared window back to its start.
    narrow.setFollow(false);
    tight.resetCache();
    EXPECT_TRUE(narrow.isFollowing());
    EXPECT_EQ(900, narrow.getLast());
}

TEST(DrawerTest, IntradayVerticals)
{
    // Plot x 60..339: w = 279.
    Pane pane;
    pane.space.getViewRange()->setIntradayMode();
    auto &days = canvas::manager::DataManager::getInstance();
    days.setDayList(0, {20240105});
    Drawer single(&pane.space);
    // With a single day the plot is cut into eighths, half an hour of the four trading hours each:
    // 279 / 8 = 34.875, cut to 34, then 69, 104 and so on. The middle one is the solid centre line
    // and is kept apart from the dashed ones.
    single.prepare();
    ASSERT_EQ(1u, single.lines().size());
    EXPECT_EQ(60 + 139, single.lines()[0].x1()) << "centre line";
    std::vector<int> dashed;
    for (const QLine &line : single.vLines())
        dashed.push_back(line.x1());
    EXPECT_EQ((std::vector<int> {60 + 34, 60 + 69, 60 + 104, 60 + 174, 60 + 209, 60 + 244}), dashed);
    EXPECT_TRUE(single.separators().empty());

    days.setDayList(0, {20240105, 20240104, 20240103});
    Drawer multi(&pane.space);
    // Three days share the width equally, 279 / 3 = 93, and separators between the days replace
    // the centre and dashed lines.
    multi.prepare();
    ASSERT_EQ(2u, multi.separators().size());
    EXPECT_EQ(60 + 93, multi.separators()[0].x1());
    EXPECT_EQ(60 + 186, multi.separators()[1].x1());
    EXPECT_TRUE(multi.vLines().empty());
    // The data manager is shared by the tests, so the list is emptied again. The next check shows
    // that a changed day list alone does not make the drawer rebuild its lines; a new rectangle
    // does.
    days.setDayList(0, {});

    // Built once per plot rectangle.
    EXPECT_FALSE(multi.updateRect());
    pane.space.layout(QRect(0, 0, 500, 300));
    EXPECT_TRUE(multi.updateRect());
    EXPECT_TRUE(multi.separators().empty());
}

// Pixels of the colour inside the rectangle.
int countColor(const QImage &image, const QRect &rect, const QColor &c)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += kxtest::nearColor(image.pixelColor(x, y), c, 40);
    return n;
}

class DrawerPaintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Magenta stands out from the skin colours tested here, so a pixel that still has it was
        // not painted.
        background = QColor(255, 0, 255);
        image = QImage(400, 300, QImage::Format_ARGB32);
        image.fill(background);
    }

    // The painter is local, so painting has ended by the time a test reads the image.
    void paint(IDrawer &drawer)
    {
        QPainter painter(&image);
        painter.setFont(canvas::manager::FontManager::instance().font(200));
        drawer.paint(painter, pane.space.getPlotRect(), 3);
    }

    Pane pane;
    QImage image;
    QColor background;
};

TEST_F(DrawerPaintTest, IntradayDrawerGridAndPercentColumnBySign)
{
    pane.space.setSeparators({60, 150, 250, 339});
    Drawer drawer(&pane.space);
    double pivot = 100;
    drawer.setRange(90, 110, &pivot);
    paint(drawer);

    const QColor grid = color(0);
    // Pivot row 162 and rows a quarter of the height from it.
    EXPECT_EQ((std::vector<int> {162, 30, 295, 95, 228}),
              std::vector<int>(drawer.ticks().begin(), drawer.ticks().begin() + 5));
    EXPECT_PIXEL_NEAR(image, 61, 162, grid, 0);
    EXPECT_PIXEL_NEAR(image, 61, 95, grid, 0);
    EXPECT_PIXEL_NEAR(image, 59, 200, grid, 0) << "frame one pixel left of the plot";
    EXPECT_PIXEL_NEAR(image, 150, 200, grid, 0) << "period separator";
    EXPECT_PIXEL_NEAR(image, 200, 200, background, 0);

    // Left texts above the pivot rise, below it fall; the right column shows
    // the percentages in the same colours.
    const QColor up = utils::signColor(1);
    const QColor down = utils::signColor(-1);
    // These strips surround rows 95 and 228, which stand for values of about 105 and 95 around the
    // pivot of 100.
    EXPECT_GT(countColor(image, QRect(0, 80, 58, 30), up), 5);
    EXPECT_EQ(0, countColor(image, QRect(0, 80, 58, 30), down));
    EXPECT_GT(countColor(image, QRect(0, 215, 58, 30), down), 5);
    EXPECT_GT(countColor(image, QRect(341, 80, 59, 30), up), 5);
    EXPECT_GT(countColor(image, QRect(341, 215, 59, 30), down), 5);
    // The pivot row is unchanged: neither rising nor falling.
    EXPECT_GT(countColor(image, QRect(0, 150, 58, 25), utils::signColor(0)), 5);
}

TEST_F(DrawerPaintTest, IndicatorDrawerAxisAndTexts)
{
    CommonDrawer drawer(&pane.space);
    // As the checks below show, the first id colours the texts, the second the grid and frame, and
    // the third the axis line with its tick marks.
    drawer.setColorIds({1, 0, 4});
    drawer.setRange(-50, 50, nullptr);
    paint(drawer);
    const int centre = pane.space.getPlotRect().center().y();
    EXPECT_EQ((std::vector<int> {30, centre, 295}), drawer.ticks());
    EXPECT_PIXEL_NEAR(image, 61, centre, color(0), 0) << "dashed middle line";
    EXPECT_PIXEL_NEAR(image, 58, centre, color(4), 0) << "tick mark";
    EXPECT_PIXEL_NEAR(image, 59, 100, color(4), 0) << "axis line";
    EXPECT_PIXEL_NEAR(image, 340, 100, color(0), 0) << "frame one pixel right of the plot";
    EXPECT_GT(countColor(image, QRect(0, centre - 10, 54, 20), color(1)), 5);
    EXPECT_EQ(0, countColor(image, QRect(341, 30, 59, 266), color(1))) << "no percent column";
}

TEST_F(DrawerPaintTest, BarDrawerRowsAtTenPercentSteps)
{
    KLineDrawer drawer(&pane.space);
    drawer.setColorIds({1, 0, 4});
    drawer.setRange(10, 20, nullptr);
    paint(drawer);
    const QRect plot = pane.space.getPlotRect();
    std::vector<int> expected {plot.top()};
    // Starting 10% above min, the rows stand at 11, 12.1, 13.31 and so on up to 19.49; the next
    // step would pass 20. They lie between the top and bottom rows in order of rising value, so
    // their pixel rows run upwards.
    for (double v = 11; v < 20; v *= 1.1)
        expected.push_back(static_cast<int>(drawer.valueToPixel(v, plot)));
    expected.push_back(plot.bottom());
    EXPECT_EQ(expected, drawer.ticks());
    EXPECT_PIXEL_NEAR(image, 61, expected[1], color(0), 0);
    EXPECT_GT(countColor(image, QRect(0, expected[1] - 8, 58, 16), color(1)), 5);

    // Without a valid range: no rows, no texts.
    image.fill(background);
    // Equal bounds leave no span to divide into steps.
    drawer.setRange(5, 5, nullptr);
    paint(drawer);
    EXPECT_TRUE(drawer.ticks().empty());
    EXPECT_EQ(0, countColor(image, QRect(0, 30, 58, 266), color(1)));
}

TEST_F(DrawerPaintTest, CursorLabelOnTheLeftAxis)
{
    Drawer drawer(&pane.space);
    drawer.setRange(90, 110, nullptr);
    QPainter painter(&image);
    // This point lies inside the pane but above and right of the plot, so it must leave no label
    // behind.
    drawer.paintCursor(painter, QPoint(390, 5));
    drawer.paintCursor(painter, QPoint(200, 150));
    painter.end();
    // The box spans x 0..58, rows 138..162, filled with the label colour
    // (translucent over the background).
    QImage fill(1, 1, QImage::Format_ARGB32);
    // The expected colour is made by painting the label colour over the same background in a
    // single pixel, because a translucent fill never shows its plain colour. The temporary painter
    // ends with its statement, so the pixel can be read straight after.
    fill.fill(background);
    QPainter(&fill).fillRect(0, 0, 1, 1, color(8));
    const QColor label = fill.pixelColor(0, 0);
    EXPECT_PIXEL_NEAR(image, 2, 140, label, 0);
    EXPECT_PIXEL_NEAR(image, 2, 138, color(0), 0) << "outline";
    EXPECT_PIXEL_NEAR(image, 2, 162, label, 0);
    EXPECT_PIXEL_NEAR(image, 2, 163, color(0), 0) << "outline";
    EXPECT_PIXEL_NEAR(image, 2, 136, background, 0);
    EXPECT_PIXEL_NEAR(image, 2, 10, background, 0) << "nothing for a point outside the chart";

    // Near the bottom the box stays inside the axis.
    image.fill(background);
    QPainter low(&image);
    // Centred on row 294 the box would reach to about 306, below the image, so it is moved up: row
    // 280 is filled and row 297, under the plot, stays untouched.
    drawer.paintCursor(low, QPoint(200, 294));
    low.end();
    EXPECT_PIXEL_NEAR(image, 2, 280, label, 0);
    EXPECT_PIXEL_NEAR(image, 2, 297, background, 0);
}

TEST(DrawerValidityTest, CalculatorBoundMatchesTheServices)
{
    // Two separate validity checks must agree around the 1e160 bound on both signs and for the
    // missing-value marker DBL_MAX. Agreement is what is compared here, not which answer is given.
    for (double v : {0.0, 1e159, -1e159, 1e160, -1e160, DBL_MAX, 1e161})
        EXPECT_EQ(utils::isValidNumber(v), canvas::arithmetic::isValidValue(v)) << v;
}

} // namespace
