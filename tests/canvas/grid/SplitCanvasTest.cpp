// The splitter: which points are boundaries, a drag that moves one, and the
// pointer confinement of a drag ending whatever happens to the canvas.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "canvas/grid/SplitCanvas.h"
#include "platform/CursorConfinement.h"

using namespace canvas::grid;

namespace {

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

struct Split
{
    Split(const EdgeList &rows, int count)
        : split(std::make_shared<SplitCanvas>())
    {
        for (int i = 0; i < count; ++i)
            cells.push_back(std::make_shared<canvas::Canvas>());
        split->setCells(cells, makeStretch(2), rows);
        host.place(split, QRect(0, 0, 300, 400));
    }
    kxtest::HostedPanel host {QSize(320, 420)};
    std::shared_ptr<SplitCanvas> split;
    std::vector<canvas::CanvasPtr> cells;
};

TEST(SplitCanvasTest, DragMovesTheBoundaryToTheReleasePoint)
{
    Split s({0, 0.618, 1}, 2);
    const int boundary = s.cells[0]->geometry().bottom();
    EXPECT_EQ(boundary, 246); // 400 x 0.618 = 247.2: the cell is 247 high
    EXPECT_EQ(s.split->hitBoundary(QPoint(100, boundary + 1), false), SplitCanvas::RowBoundary);
    EXPECT_EQ(s.split->getCursor(QPoint(100, boundary)), Qt::SplitVCursor);
    EXPECT_TRUE(s.split->leftPress(Qt::LeftButton, QPoint(100, boundary)));
    EXPECT_TRUE(s.split->isConfining());
    s.split->mouseMove(Qt::LeftButton, QPoint(100, 200));
    s.split->leftRelease(Qt::LeftButton, QPoint(100, 200));
    EXPECT_FALSE(s.split->isConfining());
    EXPECT_DOUBLE_EQ(s.split->edgesInUse(1)[1], 0.5);
    EXPECT_EQ(s.cells[0]->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(s.cells[1]->geometry(), QRect(0, 199, 300, 201));
}

// Released beyond the two panes, where nothing held the pointer (the
// offscreen platform holds none): the boundary stops inside them, one
// pixel from their outer edges, and both panes keep a height.
TEST(SplitCanvasTest, AReleaseOutsideThePanesStopsInsideThem)
{
    const struct
    {
        int releaseY;
        double edge;
    } cases[] = {{450, 398.0 / 400}, {399, 398.0 / 400}, {-50, 1.0 / 400}, {2000000000, 398.0 / 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.releaseY);
        Split s({0, 0.618, 1}, 2);
        const int boundary = s.cells[0]->geometry().bottom();
        s.host.send(QEvent::MouseButtonPress, QPoint(100, boundary), Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(s.split->dragState(), SplitCanvas::RowBoundary);
        s.host.send(QEvent::MouseMove, QPoint(100, c.releaseY), Qt::NoButton, Qt::LeftButton);
        s.host.send(QEvent::MouseButtonRelease, QPoint(100, c.releaseY), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(s.split->dragState(), SplitCanvas::NoBoundary);
        EXPECT_DOUBLE_EQ(s.split->edgesInUse(1)[1], c.edge);
        for (const auto &cell : s.cells) {
            EXPECT_GT(cell->geometry().height(), 0);
            EXPECT_TRUE(QRect(0, 0, 300, 400).contains(cell->geometry()));
        }
    }
    // Columns alike: a release left of the first column.
    auto split = std::make_shared<SplitCanvas>();
    std::vector<canvas::CanvasPtr> cells {std::make_shared<canvas::Canvas>(),
                                          std::make_shared<canvas::Canvas>()};
    split->setCells(cells, {0, 0.5, 1}, {0, 1});
    kxtest::HostedPanel host {QSize(320, 420)};
    host.place(split, QRect(0, 0, 300, 400));
    const int right = cells[0]->geometry().right();
    ASSERT_EQ(split->hitBoundary(QPoint(right, 100), false), SplitCanvas::ColumnBoundary);
    host.send(QEvent::MouseButtonPress, QPoint(right, 100), Qt::LeftButton, Qt::LeftButton);
    host.send(QEvent::MouseButtonRelease, QPoint(-80, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(split->edgesInUse(0)[1], 1.0 / 300);
    EXPECT_GT(cells[0]->geometry().width(), 0);
}

TEST(SplitCanvasTest, OnlyTheFirstPaneBoundaryAndNeverTheOuterEdge)
{
    Split s({0, 0.718, 1, 25}, 3);
    const int first = s.cells[0]->geometry().bottom();
    const int second = s.cells[1]->geometry().bottom();
    EXPECT_EQ(s.split->hitBoundary(QPoint(100, first), false), SplitCanvas::RowBoundary);
    EXPECT_EQ(s.split->hitBoundary(QPoint(100, second), false), SplitCanvas::NoBoundary);
    EXPECT_EQ(s.split->hitBoundary(QPoint(1, first), false), SplitCanvas::NoBoundary);
    EXPECT_EQ(s.split->hitBoundary(QPoint(100, 399), false), SplitCanvas::NoBoundary);
}

TEST(SplitCanvasTest, ConfinementEndsWhenHiddenMidDrag)
{
    Split s({0, 0.618, 1}, 2);
    const int boundary = s.cells[0]->geometry().bottom();
    ASSERT_TRUE(s.split->leftPress(Qt::LeftButton, QPoint(100, boundary)));
    EXPECT_TRUE(s.split->isConfining());
    s.split->setVisible(false);
    EXPECT_FALSE(s.split->isConfining());
    EXPECT_FALSE(platform::CursorConfinement::instance().isActive());
    EXPECT_EQ(s.split->dragState(), SplitCanvas::NoBoundary);
}

} // namespace
