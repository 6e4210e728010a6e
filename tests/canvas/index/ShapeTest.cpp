#include <memory>

#include <gtest/gtest.h>

#include "IndexFixtures.h"
#include "canvas/index/Shape.h"
#include "ui/manager/WindowUtils.h"

using canvas::index::Shape;
using canvas::index::ShapePtr;

namespace {

// A 100 x 100 plot at the origin over bars 0..99 and values 0..99: one bar
// and one value per pixel, so chart and pixel points convert exactly.
struct ShapeFixture : public ::testing::Test
{
    ShapeFixture()
        : pane(100, QSize(100, 100))
    {
        pane.DrawSpace::setMargins(utils::rectFromEdges(0, 0, 0, 0));
        pane.DrawSpace::layout(QRect(0, 0, 100, 100));
        pane.getViewRange()->setBarRange(0, 99);
        drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        drawer->setRange(0, 100, nullptr);
    }

    // A rectangle from (20, 20) to (60, 60), placed by press, drag, release.
    ShapePtr placed()
    {
        ShapePtr shape = canvas::index::createRectangleShape();
        shape->press(Qt::LeftButton, QPoint(20, 20), drawer);
        shape->drag(Qt::LeftButton, QPoint(60, 60), drawer);
        shape->release();
        return shape;
    }

    kxtest::TestPane pane;
    std::shared_ptr<kxtest::LinearDrawer> drawer;
};

} // namespace

TEST_F(ShapeFixture, PlacedRectangleKeepsChartPointsAndHitsCornersEdgesAndInside)
{
    ShapePtr shape = placed();
    ASSERT_TRUE(shape->isComplete());
    ASSERT_EQ(2u, shape->points().size());
    EXPECT_EQ(QRect(QPoint(20, 20), QPoint(60, 60)), shape->boundingRect());
    EXPECT_EQ(QRectF(20, 39, 40, 40), shape->chartRect());

    struct Case
    {
        QPoint at;
        bool interior;
        int hit;
    } cases[] = {
        {{22, 20}, false, 0}, // 2 pixels from the first corner
        {{60, 62}, false, 1},
        {{63, 63}, false, Shape::HitNone}, // squared distance 18, outside both edges' spans
        {{40, 16}, false, Shape::HitBody}, // 4 outside the top edge
        {{40, 14}, false, Shape::HitNone}, // 6 outside
        {{16, 40}, false, Shape::HitBody},
        {{14, 40}, false, Shape::HitNone},
        {{64, 40}, false, Shape::HitBody},
        {{66, 40}, false, Shape::HitNone},
        {{40, 64}, false, Shape::HitBody},
        {{40, 66}, false, Shape::HitNone},
        {{40, 40}, false, Shape::HitNone}, // inside, away from the edges
        {{40, 40}, true, Shape::HitBody},
    };
    for (const Case &c : cases) {
        shape->setInteriorHit(c.interior);
        EXPECT_EQ(c.hit, shape->hitTest(c.at)) << c.at.x() << "," << c.at.y() << " interior " << c.interior;
    }
}

TEST_F(ShapeFixture, DraggingTheBodyMovesBothCornersAndACornerMovesAlone)
{
    ShapePtr shape = placed();
    EXPECT_TRUE(shape->press(Qt::LeftButton, QPoint(40, 20), drawer)); // on the top edge
    EXPECT_TRUE(shape->isDragging());
    shape->drag(Qt::LeftButton, QPoint(43, 20), drawer);
    shape->release();
    EXPECT_DOUBLE_EQ(23, shape->points()[0].x());
    EXPECT_DOUBLE_EQ(63, shape->points()[1].x());

    // Corner 1 dragged across corner 0: the rectangle stays normalized.
    shape->press(Qt::LeftButton, QPoint(63, 60), drawer);
    shape->drag(Qt::LeftButton, QPoint(10, 10), drawer);
    shape->release();
    EXPECT_DOUBLE_EQ(23, shape->points()[0].x());
    EXPECT_EQ(QRect(QPoint(10, 10), QPoint(23, 20)), shape->boundingRect());
    EXPECT_TRUE(shape->isComplete());

    // A press that misses still selects and counts as handled.
    EXPECT_TRUE(shape->press(Qt::LeftButton, QPoint(90, 90), drawer));
    EXPECT_TRUE(shape->isSelected());
    EXPECT_FALSE(shape->isDragging());
    shape->drag(Qt::LeftButton, QPoint(95, 95), drawer);
    EXPECT_EQ(QRect(QPoint(10, 10), QPoint(23, 20)), shape->boundingRect());
}

TEST_F(ShapeFixture, AClickLeavesOnePointAndTheNextPressAndDragCompleteIt)
{
    ShapePtr shape = canvas::index::createRectangleShape();
    EXPECT_EQ(QRect(0, 0, 1, 1), shape->boundingRect());
    EXPECT_FALSE(shape->press(Qt::LeftButton, QPoint(30, 30), drawer));
    shape->release();
    EXPECT_EQ(1, shape->mode());
    EXPECT_EQ(1u, shape->points().size());
    EXPECT_EQ(QRect(0, 0, 1, 1), shape->boundingRect());

    shape->press(Qt::LeftButton, QPoint(50, 50), drawer);
    shape->drag(Qt::LeftButton, QPoint(70, 80), drawer);
    shape->release();
    EXPECT_TRUE(shape->isComplete());
    EXPECT_EQ(QRect(QPoint(30, 30), QPoint(70, 80)), shape->boundingRect());
    EXPECT_EQ(17, shape->cornerCode(QPoint(65, 70)));
    EXPECT_EQ(0, shape->cornerCode(QPoint(35, 35)));
    EXPECT_EQ(1, shape->cornerCode(QPoint(65, 35)));

    // Without a drawer nothing is hit.
    Shape bare;
    EXPECT_EQ(Shape::HitNone, bare.hitTest(QPoint(0, 0)));
}
