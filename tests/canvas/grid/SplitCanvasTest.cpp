// The splitter: which points are boundaries, a drag that moves one, and the
// pointer confinement of a drag ending whatever happens to the canvas.
#include <cstdlib>
#include <functional>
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
    Split(const EdgeList &rows, int count, const EdgeList &columns = makeStretch(2),
          const QSize &size = QSize(300, 400))
        : host(size + QSize(20, 20))
        , split(std::make_shared<SplitCanvas>())
    {
        for (int i = 0; i < count; ++i)
            cells.push_back(std::make_shared<canvas::Canvas>());
        split->setCells(cells, columns, rows);
        host.place(split, QRect(QPoint(0, 0), size));
    }
    kxtest::HostedPanel host;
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
// offscreen platform holds none): the boundary stops inside them, four
// pixels from their outer edges, and both panes keep a height.
TEST(SplitCanvasTest, AReleaseOutsideThePanesStopsInsideThem)
{
    const struct
    {
        int releaseY;
        double edge;
    } cases[] = {{450, 395.0 / 400}, {399, 395.0 / 400}, {-50, 4.0 / 400}, {2000000000, 395.0 / 400}};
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
    EXPECT_DOUBLE_EQ(split->edgesInUse(0)[1], 4.0 / 300);
    EXPECT_GT(cells[0]->geometry().width(), 0);
}

// The boundary between the first two panes of a split, along one axis,
// driven through the host's mouse events.
struct FirstBoundary
{
    Split &s;
    bool columns;

    int state() const { return columns ? SplitCanvas::ColumnBoundary : SplitCanvas::RowBoundary; }
    int axis() const { return columns ? 0 : 1; }
    // A point on the axis across the boundary, halfway along the other.
    QPoint at(int v) const { return columns ? QPoint(v, 200) : QPoint(150, v); }
    int position() const
    {
        const QRect first = s.cells[0]->geometry();
        return columns ? first.right() : first.bottom();
    }
    double fraction() const { return s.split->edgesInUse(axis())[1]; }
    // Pressed at from, moved and released at to: a drag of the boundary.
    void drag(int from, int to)
    {
        s.host.send(QEvent::MouseButtonPress, at(from), Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(s.split->dragState(), state());
        s.host.send(QEvent::MouseMove, at(to), Qt::NoButton, Qt::LeftButton);
        s.host.send(QEvent::MouseButtonRelease, at(to), Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(s.split->dragState(), SplitCanvas::NoBoundary);
    }
    // The first point along the axis up to length where the pointer grabs
    // it; -1 for none.
    int grabbedAt(int length) const
    {
        for (int v = 0; v < length; ++v) {
            if (s.split->hitBoundary(at(v), false) == state())
                return v;
        }
        return -1;
    }
};

// Wherever a release beyond the canvas leaves the boundary, the pointer can
// still grab it there (never only inside the refused band along the edge)
// and drag it back.
TEST(SplitCanvasTest, ABoundaryReleasedBeyondAnOuterEdgeCanBeGrabbedAndDraggedBack)
{
    const struct
    {
        const char *name;
        bool columns;
        int beyond;
    } cases[] = {
        {"rows, above the top", false, -50},
        {"rows, below the bottom", false, 450},
        {"columns, left of the left", true, -80},
        {"columns, right of the right", true, 380},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Split s(c.columns ? EdgeList {0, 1} : EdgeList {0, 0.618, 1}, 2,
                c.columns ? EdgeList {0, 0.618, 1} : makeStretch(2));
        FirstBoundary boundary {s, c.columns};
        const int length = c.columns ? 300 : 400;
        ASSERT_NO_FATAL_FAILURE(boundary.drag(boundary.position(), c.beyond));
        const double released = boundary.fraction();
        EXPECT_TRUE(c.beyond < 0 ? released < 0.05 : released > 0.95) << released;

        const int grab = boundary.grabbedAt(length);
        EXPECT_GE(grab, 0) << "boundary at " << boundary.position();
        if (grab < 0)
            continue;
        EXPECT_LE(std::abs(grab - boundary.position()), 2);
        ASSERT_NO_FATAL_FAILURE(boundary.drag(grab, length / 2));
        EXPECT_DOUBLE_EQ(boundary.fraction(), 0.5);
        EXPECT_EQ(boundary.position(), length / 2 - 1);
    }
}

// Released at an outer edge of a tall canvas, a boundary stays within reach
// when the canvas later shrinks far below that size: the layout leaves the
// pane beside it the room a drag would leave, while the fraction the
// release stored stays as it was (the tall size lays it out as released).
TEST(SplitCanvasTest, ABoundaryReleasedAtAnEdgeStaysGrabbableWhenTheCanvasShrinks)
{
    constexpr int kTall = 800;
    const struct
    {
        const char *name;
        bool columns;
        int beyond;
        int later; // the length along the axis after the shrink
    } cases[] = {
        {"rows, above the top, to 100", false, -50, 100},
        {"rows, above the top, to 40", false, -50, 40},
        {"rows, above the top, to 20", false, -50, 20},
        {"rows, below the bottom, to 40", false, kTall + 50, 40},
        {"columns, left of the left, to 100", true, -80, 100},
        {"columns, left of the left, to 20", true, -80, 20},
        {"columns, right of the right, to 40", true, kTall + 80, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto sized = [&](int length) { return c.columns ? QSize(length, 300) : QSize(300, length); };
        Split s(c.columns ? EdgeList {0, 1} : EdgeList {0, 0.618, 1}, 2,
                c.columns ? EdgeList {0, 0.618, 1} : makeStretch(2), sized(kTall));
        FirstBoundary boundary {s, c.columns};
        ASSERT_NO_FATAL_FAILURE(boundary.drag(boundary.position(), c.beyond));
        const double released = boundary.fraction();
        ASSERT_TRUE(c.beyond < 0 ? released < 0.01 : released > 0.99) << released;
        const int releasedAt = boundary.position();

        // Shrunk, and back at the tall size: the stored fraction as released.
        s.split->setGeometry(QRect(QPoint(0, 0), sized(c.later)));
        EXPECT_DOUBLE_EQ(boundary.fraction(), released);
        s.split->setGeometry(QRect(QPoint(0, 0), sized(kTall)));
        EXPECT_EQ(boundary.position(), releasedAt);
        s.split->setGeometry(QRect(QPoint(0, 0), sized(c.later)));

        const int grab = boundary.grabbedAt(c.later);
        EXPECT_GE(grab, 0) << "boundary at " << boundary.position();
        if (grab < 0)
            continue;
        EXPECT_LE(std::abs(grab - boundary.position()), 2);
        ASSERT_NO_FATAL_FAILURE(boundary.drag(grab, c.later / 2));
        EXPECT_DOUBLE_EQ(boundary.fraction(), 0.5);
        EXPECT_EQ(boundary.position(), c.later / 2 - 1);
    }
    // A pane its owner's list collapses is no released one: it stays empty.
    Split collapsed({0, 0, 1}, 2);
    EXPECT_EQ(collapsed.cells[0]->geometry().height(), 0);
    EXPECT_EQ(collapsed.cells[1]->geometry().height(), 401);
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

// The guide of a drag is drawn over the pixels the split keeps from the
// press on: each move takes the last one off. Before the press and once the
// drag has ended, however it ended, the split keeps no copy of its pixels.
TEST(SplitCanvasTest, TheGuideIsDrawnOverPixelsKeptForTheDragOnly)
{
    const struct
    {
        const char *end;
        std::function<void(Split &)> finish;
    } cases[] = {
        {"released", [](Split &s) { s.split->leftRelease(Qt::LeftButton, QPoint(100, 180)); }},
        {"released elsewhere", [](Split &s) { s.split->mouseMove(Qt::NoButton, QPoint(100, 180)); }},
        {"hidden", [](Split &s) { s.split->setVisible(false); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        Split s({0, 0.618, 1}, 2);
        s.split->paint();
        EXPECT_TRUE(s.split->buffer().isNull());
        const QImage before = s.host.backBuffer();
        const int boundary = s.cells[0]->geometry().bottom();
        ASSERT_TRUE(s.split->leftPress(Qt::LeftButton, QPoint(100, boundary)));
        s.split->mouseMove(Qt::LeftButton, QPoint(100, 150));
        EXPECT_FALSE(s.split->buffer().isNull());
        const QImage first = s.host.backBuffer();
        EXPECT_NE(first.copy(0, 150, 300, 1), before.copy(0, 150, 300, 1));
        s.split->mouseMove(Qt::LeftButton, QPoint(100, 180));
        const QImage second = s.host.backBuffer();
        EXPECT_EQ(second.copy(0, 150, 300, 1), before.copy(0, 150, 300, 1));
        EXPECT_NE(second.copy(0, 180, 300, 1), before.copy(0, 180, 300, 1));
        c.finish(s);
        EXPECT_TRUE(s.split->buffer().isNull());
    }
}

} // namespace
