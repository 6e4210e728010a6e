// The layout rectangles of a pane and the operations that move its window.
#include <memory>

#include <gtest/gtest.h>

#include "canvas/Canvas.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/IInParentRect.h"
#include "ui/manager/WindowUtils.h"

using canvas::index::DrawSpace;
using canvas::index::ViewRange;

namespace {

// Checks how a pane's rectangle is split by its margins and how the visible window of positions
// reacts to range, zoom and restart calls. laidOut builds the 400 × 300 pane that the layout and
// hit tests share, while the range tests start from a default DrawSpace or ViewRange. A DrawSpace
// works on a ViewRange that can be shared with another pane, so the later tests change the range
// through one object and read it through the other.
DrawSpace laidOut()
{
    DrawSpace space;
    space.setMargins(utils::rectFromEdges(60, 30, 60, 4));
    space.layout(QRect(0, 0, 400, 300));
    return space;
}

// Inclusive pixel edges as QRect reports them, so right is left + width - 1: a width of 400 from 0
// ends at 399.
struct Edges
{
    int left, top, right, bottom;
};

TEST(DrawSpaceTest, LayoutOfAPane)
{
    const DrawSpace space = laidOut();
    struct AreaCase
    {
        int index;
        Edges edges;
    };
    // With margins 60, 30, 60, 4 the plot runs from 60 to 399 - 60 = 339 and from 30 to 299 - 4 =
    // 295. The left axis stops at 58, leaving column 59 free for the frame, while the right axis
    // starts on the plot's last column.
    for (const AreaCase &c :
         {AreaCase {DrawSpace::Whole, {0, 0, 399, 299}}, AreaCase {DrawSpace::Plot, {60, 30, 339, 295}},
          AreaCase {DrawSpace::TitleStrip, {60, 0, 394, 29}},
          AreaCase {DrawSpace::PlotBand, {60, 0, 339, 299}}, AreaCase {DrawSpace::LeftAxis, {0, 30, 58, 295}},
          AreaCase {DrawSpace::RightAxis, {339, 30, 398, 295}}}) {
        const QRect r = space.getArea(c.index);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.edges.left, r.left());
        EXPECT_EQ(c.edges.top, r.top());
        EXPECT_EQ(c.edges.right, r.right());
        EXPECT_EQ(c.edges.bottom, r.bottom());
    }
    EXPECT_EQ(280, space.getPlotRect().width());
    EXPECT_EQ(266, space.getPlotRect().height());
    // Four equal steps between the first and last plot column: (339 - 60) / 4 = 69.75.
    EXPECT_EQ((std::vector<double> {60, 129.75, 199.5, 269.25, 339}), space.getGridLines());
    EXPECT_TRUE(space.getArea(8).isNull());
    EXPECT_TRUE(space.getArea(-1).isNull());
    EXPECT_EQ(space.getPlotRect(), space.getArea(DrawSpace::Plot));
}

TEST(DrawSpaceTest, FreshViewRange)
{
    ViewRange range;
    EXPECT_EQ(1, range.mode);
    EXPECT_TRUE(range.isSecondsMode());
    EXPECT_EQ(900, range.getLower());
    EXPECT_EQ(15300, range.getUpper());
    EXPECT_EQ(0, range.first);
    EXPECT_EQ(100, range.last);
    EXPECT_EQ(101, range.count);
    EXPECT_DOUBLE_EQ(1.0 / 101, range.invCount);
    EXPECT_TRUE(range.crossHair);
    EXPECT_TRUE(range.follow);
    EXPECT_EQ(0, range.getAxisMax());

    range.setDayBarMode();
    EXPECT_EQ(4, range.mode);
    EXPECT_EQ(0xFFFFFF, range.getUpper());
    // Resetting puts the last position on the start of the axis and the first 100 before it:
    // -100..0 for day bars, 800..900 in seconds mode, where the axis starts at 900.
    range.resetToStart();
    EXPECT_EQ(-100, range.first);
    EXPECT_EQ(0, range.last);
    EXPECT_EQ(1, range.dataEnd);

    ViewRange seconds;
    seconds.resetToStart();
    EXPECT_EQ(800, seconds.first);
    EXPECT_EQ(900, seconds.last);
}

TEST(DrawSpaceTest, RangeOperations)
{
    DrawSpace space;
    // The result is a set of change bits, and repeating the same call below gives 0 because
    // nothing changed.
    EXPECT_EQ(2 | 8 | 4, space.setRange(0, 50, 5, 500));
    EXPECT_EQ(0, space.getFirst());
    EXPECT_EQ(50, space.getLast());
    EXPECT_EQ(51, space.getViewRange()->count);
    EXPECT_EQ(0, space.setRange(0, 50, 5, 500));

    // Past the end of the day-bar axis the window restarts at its beginning.
    space.setAxisMax(250);
    // 260 lies past the axis maximum of 250, so the window moves to 0 but keeps its width of 60.
    // With a maximum of 0 there is no limit and 200..260 stays.
    space.setRange(200, 260, 5, 260);
    EXPECT_EQ(0, space.getFirst());
    EXPECT_EQ(60, space.getLast());
    space.setAxisMax(0);
    space.setRange(200, 260, 5, 260);
    EXPECT_EQ(200, space.getFirst());
    EXPECT_EQ(260, space.getLast());

    struct CountCase
    {
        const char *name;
        int first, last, dataEnd;
        bool zoom; // zoomToCount, else setVisibleCount
        int n;
        int expectedFirst, expectedLast;
    };
    // Both calls narrow to no less than 20 steps and then keep the last position: 299 - 20 = 279
    // and 200 - 20 = 180. Growing keeps the first position and stops at the data end, so 0 + 100
    // becomes 80.
    for (const CountCase &c : {CountCase {"zoom 10 keeps 20", 200, 299, 299, true, 10, 279, 299},
                               CountCase {"zoom with few bars", 200, 299, 15, true, 10, 200, 299},
                               CountCase {"zoom 0 ignored", 200, 299, 299, true, 0, 200, 299},
                               CountCase {"visible 0 narrows", 100, 200, 300, false, 0, 180, 200},
                               CountCase {"visible grows to data end", 0, 50, 80, false, 100, 0, 80},
                               CountCase {"visible keeps first", 10, 30, 500, false, 40, 10, 50}}) {
        SCOPED_TRACE(c.name);
        DrawSpace s;
        s.setRange(c.first, c.last, 1, c.dataEnd);
        if (c.zoom)
            s.zoomToCount(c.n);
        else
            s.setVisibleCount(c.n);
        EXPECT_EQ(c.expectedFirst, s.getFirst());
        EXPECT_EQ(c.expectedLast, s.getLast());
    }

    space.setFollow(false);
    space.restart();
    EXPECT_TRUE(space.isFollowing());
    EXPECT_EQ(900, space.getLast());
}

class Area : public canvas::index::IInParentRect
{
public:
    bool inParentRect(const QPoint &point) const override { return point.x() > 1000; }
};

TEST(DrawSpaceTest, SharedRangeAndHitTest)
{
    DrawSpace a = laidOut();
    DrawSpace b;
    // From here both panes use one ViewRange object, so a range set through b is read back through
    // a.
    b.setSharedViewRange(a.getViewRange());
    b.setRange(5, 25, 1, 30);
    EXPECT_EQ(5, a.getFirst());

    EXPECT_TRUE(a.hitTest(QPoint(10, 10)));
    EXPECT_FALSE(a.hitTest(QPoint(500, 10)));
    Area area;
    a.getViewRange()->setHitArea(&area);
    EXPECT_TRUE(a.hitTest(QPoint(1200, 10)));
    a.getViewRange()->setHitArea(nullptr);

    auto owner = std::make_shared<canvas::Canvas>();
    owner->setGeometry(QRect(400, 0, 200, 100));
    a.getViewRange()->setOwner(owner);
    EXPECT_TRUE(a.hitTest(QPoint(500, 10)));
    owner->setFlag(canvas::Canvas::FlagDirty, false);
    a.getViewRange()->notifyOwner();
    EXPECT_TRUE(owner->testFlag(canvas::Canvas::FlagDirty));
    // The range does not keep its owner alive: once the owner is gone its rectangle no longer
    // counts for hits, and notifyOwner must simply do nothing.
    owner.reset();
    EXPECT_FALSE(a.hitTest(QPoint(500, 10)));
    a.getViewRange()->notifyOwner();
}

} // namespace
