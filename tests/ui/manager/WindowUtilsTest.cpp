/*
 * Checks the window helpers against worked numbers: rectangles are fitted, moved, hit-tested and
 * scaled, a screen picture is drawn and cut, and the rectangles of a window tree are collected.
 * Two tests read the primary screen and so need a running QGuiApplication. The collecting tests
 * swap the process-wide window provider for a fake tree and set nullptr afterwards. QRect's right
 * and bottom are the last pixel inside, while the provider's edges are exclusive.
 */
#include "ui/manager/WindowUtils.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QtMath>

namespace {

using platform::NativeWindowRect;
using platform::WindowHandle;

TEST(WindowUtilsTest, EdgeRectanglesCarryFourIntegers)
{
    // The four numbers become QRect's own edges, so left 3 and right 5 make a rectangle 3 wide.
    // That is why nullEdges, with its edges at 0, is 1 by 1 in size, while QRect(0, 0, 0, 0) has
    // right and bottom at -1 and compares unequal.
    const QRect edges = utils::rectFromEdges(3, 4, 5, 6);
    EXPECT_EQ(edges.left(), 3);
    EXPECT_EQ(edges.top(), 4);
    EXPECT_EQ(edges.right(), 5);
    EXPECT_EQ(edges.bottom(), 6);
    EXPECT_EQ(utils::rectFromEdges(0, 0, 0, 0), utils::nullEdges);
    // The empty rectangle is not "no edges": it means a quarter of a picture.
    EXPECT_NE(QRect(0, 0, 0, 0), utils::nullEdges);
    EXPECT_EQ(utils::rectFromEdges(10, 0, -5, 0).right(), -5);
}

TEST(WindowUtilsTest, FitRectInAreaShrinksTheAreaByATenthWhenTheRectDoesNotFit)
{
    struct Case
    {
        QRect rect;
        QRect available;
        QRect expected;
    };
    // One side too long is enough to replace the whole rectangle by the area less a tenth at each
    // edge: 1280 / 10 = 128 and 1024 / 10 = 102, leaving 1280 - 256 = 1024 by 1024 - 204 = 820. A
    // rectangle exactly as large as the area still fits.
    const Case cases[] = {
        {QRect(50, 60, 800, 600), QRect(0, 0, 1280, 1024), QRect(50, 60, 800, 600)},
        {QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
        {QRect(0, 0, 1300, 900), QRect(0, 0, 1280, 1024), QRect(128, 102, 1024, 820)},
        {QRect(0, 0, 900, 1100), QRect(0, 0, 1280, 1024), QRect(128, 102, 1024, 820)},
        // Tenths truncate; an area away from the origin keeps its offset.
        {QRect(0, 0, 2000, 100), QRect(100, 30, 1366, 738), QRect(236, 103, 1094, 592)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.width() << "x" << c.rect.height());
        EXPECT_EQ(utils::fitRectInArea(c.rect, c.available), c.expected);
    }
}

TEST(WindowUtilsTest, FitRectToScreenUsesThePrimaryScreensAvailableArea)
{
    const QRect available = utils::availableDesktopRect();
    ASSERT_TRUE(available.isValid());
    EXPECT_EQ(available, QGuiApplication::primaryScreen()->availableGeometry());
    const QRect small(10, 10, available.width() / 2, available.height() / 2);
    EXPECT_EQ(utils::fitRectToScreen(small), small);
    EXPECT_EQ(utils::fitRectToScreen(QRect(0, 0, available.width() + 1, 10)),
              utils::fitRectInArea(QRect(0, 0, available.width() + 1, 10), available));
}

TEST(WindowUtilsTest, MoveRectInsideFixesTopBottomLeftRightInThatOrder)
{
    const QRect bounds(0, 0, 100, 100);
    struct Case
    {
        QRect rect;
        QRect expected;
    };
    // A later step may undo an earlier one. In the last case the top moves y to 0, then the bottom
    // pulls it to 100 - 150 = -50; likewise x goes to 0 and then to 100 - 120 = -20.
    const Case cases[] = {
        {QRect(10, 10, 20, 20), QRect(10, 10, 20, 20)},
        {QRect(-5, -8, 20, 20), QRect(0, 0, 20, 20)},
        {QRect(90, 95, 20, 20), QRect(80, 80, 20, 20)},
        // Larger than the bounds: bottom and right win.
        {QRect(-10, -10, 120, 150), QRect(-20, -50, 120, 150)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y());
        QRect rect = c.rect;
        utils::moveRectInside(bounds, rect);
        EXPECT_EQ(rect, c.expected);
    }
}

TEST(WindowUtilsTest, BorderZonesOfARectangle)
{
    const QRect rect(0, 0, 100, 100);
    const QRect widths = utils::rectFromEdges(5, 5, 5, 5);
    struct Case
    {
        QPoint point;
        int zone;
    };
    // Zones count row by row from 0 at the top left to 8 at the bottom right, with 4 inside and -1
    // outside. A width of 5 takes in the pixel at distance 5 too: rows 0 to 5 are the top band and
    // columns 94 to 99 the right one.
    const Case cases[] = {
        {{2, 2}, 0},     {{50, 5}, 1},  {{97, 3}, 2},     {{0, 50}, 3},  {{50, 50}, 4},
        {{94, 50}, 5},   {{5, 94}, 6},  {{50, 99}, 7},    {{97, 97}, 8}, {{6, 6}, 4},
        {{150, 50}, -1}, {{-1, 0}, -1}, {{100, 100}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(utils::hitTestBorderZone(rect, widths, c.point), c.zone);
    }
    // Uneven widths.
    const QRect topBand = utils::rectFromEdges(0, 20, 0, 0);
    EXPECT_EQ(utils::hitTestBorderZone(rect, topBand, QPoint(50, 20)), 1);
    EXPECT_EQ(utils::hitTestBorderZone(rect, topBand, QPoint(50, 21)), 4);
    EXPECT_EQ(utils::hitTestBorderZone(rect, topBand, QPoint(50, 98)), 4);
}

TEST(WindowUtilsTest, KeyStepsAndSizes)
{
    const std::pair<int, int> steps[]
        = {{Qt::Key_Right, 1}, {Qt::Key_Down, 1},    {Qt::Key_PageDown, 1}, {Qt::Key_Left, -1},
           {Qt::Key_Up, -1},   {Qt::Key_PageUp, -1}, {Qt::Key_Home, 0},     {Qt::Key_A, 0}};
    for (const auto &step : steps)
        EXPECT_EQ(utils::keyStep(step.first), step.second) << step.first;
    EXPECT_TRUE(utils::sizeCovers(QSize(10, 10), QSize(10, 10)));
    EXPECT_FALSE(utils::sizeCovers(QSize(10, 9), QSize(10, 10)));
    EXPECT_FALSE(utils::sizeCovers(QSize(9, 10), QSize(10, 10)));
}

TEST(WindowUtilsTest, RectanglesTurnBetweenDevicePixelsAndTheProgramsAboutTheScreensCorner)
{
    struct Case
    {
        const char *name;
        QRect native;
        QPoint origin;
        qreal ratio;
        QRect rect;
    };
    // The screen's corner is the fixed point of both systems, and only the distance from it is
    // scaled. On the screen at 1920, native x 2120 is 200 device pixels in, so 200 / 2 = 100 and
    // the program's x is 2020.
    const Case cases[] = {
        {"unscaled", QRect(5, 6, 100, 50), QPoint(0, 0), 1.0, QRect(5, 6, 100, 50)},
        {"by 2", QRect(200, 240, 600, 400), QPoint(0, 0), 2.0, QRect(100, 120, 300, 200)},
        {"by 1.5", QRect(150, 180, 450, 300), QPoint(0, 0), 1.5, QRect(100, 120, 300, 200)},
        {"a screen right of the first", QRect(2120, 200, 600, 400), QPoint(1920, 0), 2.0,
         QRect(2020, 100, 300, 200)},
        {"a screen above the first", QRect(200, -880, 300, 200), QPoint(0, -1080), 2.0,
         QRect(100, -980, 150, 100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utils::fromNativeRect(c.native, c.origin, c.ratio), c.rect);
        EXPECT_EQ(utils::toNativeRect(c.rect, c.origin, c.ratio), c.native);
    }
    // Between device pixels the edges round to the nearest.
    EXPECT_EQ(utils::toNativeRect(QRect(101, 7, 401, 302), QPoint(0, 0), 1.5), QRect(152, 11, 601, 453));
    EXPECT_EQ(utils::fromNativeRect(QRect(151, 10, 602, 453), QPoint(0, 0), 1.5), QRect(101, 7, 401, 302));

    // A rectangle of the program comes back from the window system as it
    // was, and two that abut still abut there.
    for (const qreal ratio : {1.25, 1.5, 1.75, 2.0, 3.0}) {
        for (int x = 0; x < 40; ++x) {
            for (int width = 1; width < 12; ++width) {
                const QRect rect(x, 2 * x, width, width + 1);
                // The way back is exact because every ratio here is above 1: rounding moves an
                // edge by at most half a device pixel, which at 1.25 is 0.4 of a program pixel and
                // rounds away.
                const QRect native = utils::toNativeRect(rect, QPoint(0, 0), ratio);
                ASSERT_EQ(utils::fromNativeRect(native, QPoint(0, 0), ratio), rect) << ratio << " " << x;
                // The neighbour's left and this rectangle's exclusive right are the same edge, so
                // both must round to the same device pixel, with neither a gap nor an overlap.
                // Rounding the widths instead could break this.
                ASSERT_EQ(utils::toNativeRect(rect.translated(width, 0), QPoint(0, 0), ratio).left(),
                          native.right() + 1)
                    << ratio << " " << x;
            }
        }
    }
}

// The frozen screen drawn into buffers of another device-pixel ratio than
// its own: each pixel of the program shows the screen's pixel under it.
TEST(WindowUtilsTest, TheScreenPartLandsInTheTargetWhateverTheBuffersRatio)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    // Red holds x and green holds y, so no two pixels of the picture are alike and a drawing off
    // by one pixel fails the comparison.
    QImage banded(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < banded.height(); ++y) {
        for (int x = 0; x < banded.width(); ++x)
            banded.setPixel(x, y, qRgb(x, y, (x + y) & 255));
    }
    const QPixmap screen = QPixmap::fromImage(banded);
    const QRect global(50, 60, 30, 40);
    const QRect target(10, 20, 30, 40);
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        QPixmap buffer(QSize(100, 100) * ratio);
        buffer.setDevicePixelRatio(ratio);
        buffer.fill(Qt::transparent);
        {
            QPainter painter(&buffer);
            utils::drawScreenPart(painter, target, screen, global);
        }
        const QImage drawn = buffer.toImage();
        for (const QPoint at : {QPoint(0, 0), QPoint(7, 13), QPoint(29, 39), QPoint(15, 0)}) {
            // The middle of the program's pixel, in the buffer's pixels.
            const QPointF middle = (QPointF(target.topLeft() + at) + QPointF(0.5, 0.5)) * ratio;
            // At ratio 1.5 the point (7, 13) lies at (17.5, 33.5) * 1.5 = (26.25, 50.25), so
            // buffer pixel (26, 50) must show the screen's (57, 73).
            EXPECT_EQ(drawn.pixel(qFloor(middle.x()), qFloor(middle.y())),
                      banded.pixel(global.topLeft() + at))
                << at.x() << "," << at.y();
        }
        EXPECT_EQ(qAlpha(drawn.pixel(QPointF(QPointF(target.topLeft()) * ratio - QPointF(1, 1)).toPoint())),
                  0);
        EXPECT_EQ(
            qAlpha(drawn.pixel(QPointF(QPointF(target.bottomRight() + QPoint(2, 2)) * ratio).toPoint())), 0);
    }

    // Cut at the screen's resolution; what lies beyond the picture is left
    // transparent.
    const QPixmap part = utils::screenPart(screen, global);
    EXPECT_TRUE(part.toImage() == banded.copy(global));
    // The cut reaches 10 pixels beyond the 200 by 150 picture to the right and below, so (9, 9) is
    // the picture's last pixel, (199, 149), and 10 is already outside.
    const QImage edge
        = utils::screenPart(screen, QRect(190, 140, 20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(edge.size(), QSize(20, 20));
    EXPECT_EQ(edge.pixel(9, 9), banded.pixel(199, 149));
    EXPECT_EQ(qAlpha(edge.pixel(10, 9)), 0);
    EXPECT_EQ(qAlpha(edge.pixel(9, 10)), 0);
}

// A desktop of our own: each window's children topmost first.
class FakeWindows : public platform::IWindowRectProvider
{
public:
    WindowHandle desktopWindow() override { return 1; }
    // A window without children gives an empty list, as operator[] adds one for an unknown handle.
    std::vector<WindowHandle> children(WindowHandle window) override { return tree[window]; }
    bool windowRect(WindowHandle window, NativeWindowRect &rect) override
    {
        const auto found = rects.find(window);
        if (found == rects.end())
            return false;
        rect = found->second;
        return true;
    }

    std::map<WindowHandle, std::vector<WindowHandle>> tree;
    std::map<WindowHandle, NativeWindowRect> rects;
};

class WindowRects : public testing::Test
{
protected:
    void SetUp() override
    {
        m_fake = std::make_shared<FakeWindows>();
        platform::setWindowRectProvider(m_fake);
    }
    // The provider outlives a test, so without this the next one would still see the fake tree.
    void TearDown() override { platform::setWindowRectProvider(nullptr); }

    // Window n at (n * 10, n * 10), 10 + n wide and high.
    void addWindow(WindowHandle parent, WindowHandle window)
    {
        // Children are listed topmost first, so the order of the calls is the stacking order.
        m_fake->tree[parent].push_back(window);
        const int at = static_cast<int>(window) * 10;
        m_fake->rects[window]
            = {at, at, at + 10 + static_cast<int>(window), at + 10 + static_cast<int>(window), true};
    }
    static QRect rectOf(WindowHandle window)
    {
        const int at = static_cast<int>(window) * 10;
        return QRect(at, at, 10 + static_cast<int>(window), 10 + static_cast<int>(window));
    }

    std::shared_ptr<FakeWindows> m_fake;
};

TEST_F(WindowRects, WindowRectOfTurnsExclusiveEdgesIntoARectAndRejectsOddWindows)
{
    // Window 11 differs from 10 only in its last member, 12 starts left of 0, 13 is 0 wide and 99
    // has no rectangle at all; these four give the 1 by 1 rectangle at the origin.
    m_fake->rects[10] = {5, 6, 105, 56, true};
    m_fake->rects[11] = {5, 6, 105, 56, false};
    m_fake->rects[12] = {-3, 6, 105, 56, true};
    m_fake->rects[13] = {5, 6, 5, 56, true};
    EXPECT_EQ(utils::windowRectOf(10), QRect(5, 6, 100, 50));
    for (WindowHandle odd : {WindowHandle(11), WindowHandle(12), WindowHandle(13), WindowHandle(99)})
        EXPECT_EQ(utils::windowRectOf(odd), QRect(0, 0, 1, 1)) << odd;
}

TEST_F(WindowRects, DescendantsComeBeforeTheirWindowInnermostFirstFiveLevelsDeep)
{
    addWindow(1, 2);
    addWindow(2, 3);
    addWindow(2, 4);
    addWindow(1, 5);
    // A chain six levels below the desktop: the sixth is not reached.
    addWindow(5, 6);
    addWindow(6, 7);
    addWindow(7, 8);
    addWindow(8, 9);
    addWindow(9, 20);

    const QRect given(1, 2, 3, 4);
    const std::vector<QRect> rects = utils::collectWindowRects({given});
    // Window 2 follows its children 3 and 4, and the chain comes out from 9, at level five, up to
    // 5, so a search from the front meets the innermost window first. Window 20 is left out, and
    // the given rectangle stays in front.
    const std::vector<QRect> expected {given,     rectOf(3), rectOf(4), rectOf(2), rectOf(9),
                                       rectOf(8), rectOf(7), rectOf(6), rectOf(5)};
    EXPECT_EQ(rects, expected);
}

TEST(WindowRectProvider, OffscreenThereAreNoOtherWindows)
{
    // Setting nullptr still leaves a provider to ask, one whose desktop is 0. Nothing is collected
    // from it, but a rectangle passed in is still returned.
    platform::setWindowRectProvider(nullptr);
    EXPECT_EQ(platform::windowRectProvider()->desktopWindow(), WindowHandle(0));
    EXPECT_TRUE(utils::collectWindowRects().empty());
    EXPECT_EQ(utils::collectWindowRects({QRect(1, 1, 2, 2)}).size(), 1u);
}

} // namespace
