// The weighted cell layout: the distribution rule as a table, then the
// canvas that places its cells with it and draws their borders.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QPainter>

#include "CanvasFixtures.h"
#include "canvas/grid/CachedPixmap.h"
#include "canvas/grid/CellLayout.h"
#include "canvas/grid/GridCanvas.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"

using namespace canvas::grid;

namespace {

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

void expectEdges(const EdgeList &actual, const EdgeList &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "edge " << i;
}

TEST(CellLayoutTest, DistributionTable)
{
    struct Case
    {
        const char *name;
        double total;
        EdgeList working;
        EdgeList edgesBefore;
        bool room;
        EdgeList edgesAfter;
    };
    const std::vector<Case> cases = {
        // First pass after setCells: relative cells keep (x - prev) x total, the fixed one is clamped.
        {"first pass", 512, {0, 0.5, 1, 128}, {0, 0.5, 1, 128}, true, {0, 0.5, 1, 1}},
        // Second pass: the relative cells share the 384 free pixels in their last proportions.
        {"second pass", 512, {0, 0.5, 1, 128}, {0, 0.5, 1, 1}, true, {0, 0.375, 0.75, 1}},
        // A fixed cell written between 0 and 1 comes after the relative one.
        {"bar at the end", 400, {0, 25, 1}, {0, 0.9375, 1}, true, {0, 375.0 / 400, 1}},
        // [1, size] is one fixed cell at the far end.
        {"far end cell", 512, {1, 128}, {1, 128}, true, {384.0 / 512, 1}},
        // No room: the edges stay; [1, size] still moves its start.
        {"no room", 100, {0, 0.5, 1, 128}, {0, 0.5, 1, 128}, false, {0, 0.5, 1, 128}},
        {"chart window",
         600,
         {0, 0.718, 1, 25},
         {0, 0.718, 1, 1},
         true,
         {0, 0.718 * 575 / 600, 575.0 / 600, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EdgeList edges = c.edgesBefore;
        EXPECT_EQ(distributeSizes(c.total, c.working, edges), c.room);
        expectEdges(edges, c.edgesAfter);
    }
}

TEST(CellLayoutTest, HelpersAndOddShapes)
{
    EXPECT_EQ(makeStretch(2), (EdgeList {0, 1}));
    EXPECT_EQ(makeStretch(4), (EdgeList {0, 0, 0, 1}));
    EXPECT_TRUE(hasFixedEntry({0, 25, 1}));
    EXPECT_FALSE(hasFixedEntry({0, 0.618, 1}));
    EXPECT_DOUBLE_EQ(sumFixedEntries({0, 25, 1, 30}, 1), 25);
    EXPECT_DOUBLE_EQ(sumFixedEntries({0, 25, 1, 30}, -1), 55);
    // Shapes outside the documented ones never read past their queues.
    EdgeList edges = {0.2, 30, 40, 0.7};
    EXPECT_TRUE(distributeSizes(500, {0.2, 30, 40, 0.7}, edges));
    EXPECT_DOUBLE_EQ(edges.back(), 1.0);
}

// A boundary kept inside its two cells: moved only where one of them is
// narrower than the keep and both have the room; the next cell starts the
// overlap before it.
TEST(CellLayoutTest, ABoundaryKeptInsideItsCells)
{
    using Extents = std::vector<std::pair<int, int>>;
    const struct
    {
        const char *name;
        Extents extents;
        std::size_t cell;
        Extents kept;
    } cases[] = {
        {"first cell too small", {{0, 0}, {-1, 100}}, 1, {{0, 4}, {3, 100}}},
        {"last cell too small", {{0, 99}, {98, 100}}, 1, {{0, 95}, {94, 100}}},
        {"room on both sides", {{0, 50}, {49, 100}}, 1, {{0, 50}, {49, 100}}},
        {"no room for both", {{0, 1}, {0, 7}}, 1, {{0, 1}, {0, 7}}},
        {"between the middle cells", {{0, 40}, {39, 41}, {40, 100}}, 2, {{0, 40}, {39, 43}, {42, 100}}},
        {"no boundary before the first cell", {{0, 0}, {-1, 100}}, 0, {{0, 0}, {-1, 100}}},
        {"past the last cell", {{0, 0}, {-1, 100}}, 2, {{0, 0}, {-1, 100}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Extents extents = c.extents;
        keepBoundaryInside(extents, c.cell, 4, 1);
        EXPECT_EQ(extents, c.kept);
    }
}

TEST(CellLayoutTest, CanvasPlacesRowsOverTwoPasses)
{
    auto grid = std::make_shared<GridCanvas>();
    std::vector<canvas::CanvasPtr> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(std::make_shared<canvas::Canvas>());
    grid->setCells(cells, makeStretch(2), {0, 0.5, 1, 128});
    grid->setGeometry(QRect(10, 20, 300, 512));
    expectEdges(grid->edgesInUse(1), {0, 0.375, 0.75, 1});
    EXPECT_EQ(cells[0]->geometry(), QRect(10, 20, 300, 192));
    EXPECT_EQ(cells[1]->geometry(), QRect(10, 20 + 191, 300, 193));
    EXPECT_EQ(cells[2]->geometry(), QRect(10, 20 + 383, 300, 129));
    // Too small for the fixed row: nothing moves; a later larger size lays out.
    grid->setGeometry(QRect(10, 20, 300, 100));
    EXPECT_EQ(cells[2]->geometry(), QRect(10, 20 + 383, 300, 129));
    grid->setGeometry(QRect(0, 0, 300, 256));
    EXPECT_EQ(cells[2]->geometry().height(), 129);
}

TEST(CellLayoutTest, FarEndColumnAndScaleWithoutCompounding)
{
    auto grid = std::make_shared<GridCanvas>();
    auto cell = std::make_shared<canvas::Canvas>();
    grid->setCells({cell}, {1, 128}, makeStretch(2));
    grid->setGeometry(QRect(0, 0, 512, 100));
    EXPECT_EQ(cell->geometry(), QRect(384, 0, 128, 100));

    auto scaled = std::make_shared<GridCanvas>();
    scaled->setCells({std::make_shared<canvas::Canvas>(), std::make_shared<canvas::Canvas>(),
                      std::make_shared<canvas::Canvas>()},
                     makeStretch(2), {0, 0.718, 1, 25});
    auto &fonts = canvas::manager::FontManager::instance();
    fonts.setScreenSize(QSize(1024, 1152)); // vertical factor 1.5
    scaled->applyScale();
    scaled->applyScale();
    fonts.setScreenSize(QSize(1024, 768));
    expectEdges(scaled->workingEdges(1), {0, 0.718, 1, 37.5});
}

TEST(CellLayoutTest, OverlayOnlyWithBorderedChildren)
{
    kxtest::HostedPanel host(QSize(300, 200));
    auto grid = std::make_shared<GridCanvas>();
    auto plain = std::make_shared<canvas::Canvas>();
    grid->setCells({plain}, makeStretch(2), makeStretch(2));
    host.place(grid, QRect(0, 0, 300, 200));
    EXPECT_FALSE(grid->hasOverlay());

    auto bordered = std::make_shared<GridCanvas>();
    auto left = std::make_shared<canvas::Canvas>();
    auto right = std::make_shared<canvas::Canvas>();
    right->setBorder(1, 0, 0, 0);
    bordered->setCells({left, right}, {0, 0.5, 1}, makeStretch(2));
    host.place(bordered, QRect(0, 0, 300, 200));
    EXPECT_TRUE(bordered->hasOverlay());
    bordered->paint();
    const QImage image = host.backBuffer();
    // The left border of the right cell (x 149, the shared line) in colour 0.
    EXPECT_PIXEL_NEAR(image, right->geometry().left(), 100,
                      canvas::manager::ColorManager::instance().color(0), 2);
}

// A grid draws nothing over its pixels and keeps no copy of them. Hidden,
// it holds no overlay; shown again it paints the same pixels, and laid out
// anew while hidden it draws the border lines where the cells are now.
TEST(CellLayoutTest, AHiddenGridDropsItsPixelsAndPaintsAsBeforeShownAgain)
{
    kxtest::HostedPanel host(QSize(300, 200));
    auto grid = std::make_shared<GridCanvas>();
    auto left = std::make_shared<canvas::Canvas>();
    auto right = std::make_shared<canvas::Canvas>();
    right->setBorder(1, 1, 0, 0);
    grid->setCells({left, right}, {0, 0.5, 1}, makeStretch(2));
    host.place(grid, QRect(0, 0, 300, 200));
    grid->paint();
    const QImage painted = host.backBuffer();
    ASSERT_NE(grid->overlay(), nullptr);
    const QImage overlay = grid->overlay()->toImage();

    grid->setVisible(false);
    EXPECT_EQ(grid->overlay(), nullptr);
    EXPECT_TRUE(grid->buffer().isNull());
    grid->setVisible(true);
    QPainter(host.host->backBuffer()).fillRect(0, 0, 300, 200, QColor(255, 0, 255));
    grid->paint();
    EXPECT_EQ(host.backBuffer(), painted);
    ASSERT_NE(grid->overlay(), nullptr);
    EXPECT_EQ(grid->overlay()->toImage(), overlay);
    EXPECT_TRUE(grid->buffer().isNull());

    grid->setVisible(false);
    grid->setGeometry(QRect(0, 0, 200, 100));
    grid->setVisible(true);
    QPainter(host.host->backBuffer()).fillRect(0, 0, 300, 200, QColor(255, 0, 255));
    grid->paint();
    ASSERT_NE(grid->overlay(), nullptr);
    EXPECT_EQ(grid->overlay()->size(), QSize(200, 100));
    EXPECT_TRUE(grid->buffer().isNull());
    const QColor line = canvas::manager::ColorManager::instance().color(0);
    const QImage resized = host.backBuffer();
    const int x = right->geometry().left();
    ASSERT_LT(x, 110);
    EXPECT_PIXEL_NEAR(resized, x, 50, line, 2);
    EXPECT_PIXEL_NEAR(resized, x + 50, 0, line, 2);
    // Not where the line was before.
    EXPECT_FALSE(kxtest::nearColor(resized.pixelColor(x + 50, 50), line, 2));
}

TEST(CellLayoutTest, CachedPixmapPrepareAndDirty)
{
    CachedPixmap cache;
    cache.prepare(QRect(0, 0, 40, 10), 1.0);
    EXPECT_TRUE(cache.valid);
    EXPECT_EQ(cache.pixmap.size(), QSize(40, 10));
    cache.prepare(QRect(0, 0, 0, 10), 1.0);
    EXPECT_FALSE(cache.valid);
    EXPECT_EQ(cache.pixmap.size(), QSize(40, 10));
    EXPECT_TRUE(cache.setDirty(true));
    EXPECT_FALSE(cache.setDirty(true));
}

} // namespace
