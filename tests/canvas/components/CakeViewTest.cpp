// The pie view: its size against the scale, the slice under a point in both
// directions, selection and the name its tip shows.
#include "canvas/components/CakeView.h"

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CanvasFixtures.h"

namespace {

using canvas::components::CakeView;
using canvas::components::PieSlice;

class CakeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_view = std::make_shared<CakeView>();
        // A 200-pixel square under a 30-pixel caption strip.
        m_view->setGeometry(QRect(0, 0, 205, 235));
    }

    QPoint at(int dx, int dy) const { return m_view->pieRect().center() + QPoint(dx, dy); }

    std::shared_ptr<CakeView> m_view;
};

TEST_F(CakeViewTest, ThePieGrowsWithTheTotalInsideItsSquare)
{
    EXPECT_EQ(m_view->squareRect().width(), 200);
    EXPECT_EQ(m_view->captionRect().bottom(), m_view->squareRect().top());
    struct Case
    {
        double scale;
        double value;
        int side;
    };
    const std::vector<Case> cases {{100, 25, 100},
                                   {100, 100, 200},
                                   {100, 0, 4},
                                   {100, -25, 100},
                                   {0, 5, 200},
                                   // Above the scale: still inside the square.
                                   {100, 400, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        m_view->setData({}, c.scale, c.value);
        EXPECT_EQ(m_view->pieRect().width(), c.side);
        EXPECT_EQ(m_view->pieRect().height(), c.side);
        EXPECT_TRUE(m_view->squareRect().contains(m_view->pieRect()));
        EXPECT_LE(std::abs(m_view->pieRect().center().x() - m_view->squareRect().center().x()), 1);
    }
}

TEST_F(CakeViewTest, SlicesRunClockwiseForGainsAndBackwardsForLosses)
{
    const std::vector<PieSlice> slices {{7, 25}, {3, 25}, {9, 50}};
    struct Case
    {
        double value;
        QPoint point;
        int key;
    };
    // Screen y points down: (r, 0) is 3 o'clock, (0, r) 6 o'clock.
    const std::vector<Case> cases {{100, {10, -40}, 7},
                                   {100, {40, 0}, 7},
                                   {100, {40, 10}, 3},
                                   {100, {0, 40}, 3},
                                   {100, {-40, 0}, 9},
                                   {100, {-10, -40}, 9},
                                   {-100, {-10, -40}, 7},
                                   {-100, {-40, 0}, 7},
                                   {-100, {0, 40}, 3},
                                   {-100, {40, 0}, 9},
                                   {0, {40, 0}, -1},
                                   // Slices that add up to less than the total leave the rest empty.
                                   {200, {-40, 0}, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.point.x() << "," << c.point.y());
        m_view->setData(slices, 0, c.value);
        EXPECT_EQ(m_view->sliceAt(at(c.point.x(), c.point.y())), c.key);
    }
}

TEST_F(CakeViewTest, PressesSelectAndTheTipNamesOnlyChildrenItKnows)
{
    m_view->setData({{0, 60}, {5, 40}}, 0, 100);
    QSignalSpy selected(m_view.get(), &CakeView::sigSelect);
    m_view->leftPress(Qt::LeftButton, at(20, -40));
    m_view->leftPress(Qt::LeftButton, at(20, -40));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 0);
    EXPECT_EQ(m_view->selectedSlice(), 0);
    // Outside the pie nothing happens.
    m_view->leftPress(Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(selected.count(), 2);
    m_view->slotSelect(5);
    EXPECT_EQ(m_view->selectedSlice(), 5);
    // The selection survives new data.
    m_view->setData({{5, -10}}, 0, -10);
    EXPECT_EQ(m_view->selectedSlice(), 5);

    EXPECT_EQ(m_view->findSlice(5).value, -10);
    EXPECT_EQ(m_view->findSlice(6).key, -1);
    // A key beyond the sector's children (or no such sector) has no name.
    m_view->setSectorCode("no-such-sector");
    EXPECT_EQ(m_view->childName(0), "");
    EXPECT_EQ(m_view->childName(-1), "");
    EXPECT_EQ(m_view->childName(1000000), "");
}

// Values from the peer that are no numbers, or whose angle no int holds,
// are no values: a total that is none paints the empty pie, as zero does;
// a slice that is none is left out and the others keep their places.
TEST_F(CakeViewTest, HostileTotalsAndSlicesPaintAsNoValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    kxtest::HostedPanel hosted(QSize(240, 260));
    hosted.place(m_view, QRect(0, 0, 205, 235));
    const auto painted = [&](const std::vector<PieSlice> &slices, double value) {
        m_view->setData(slices, 0, value);
        m_view->paint();
        return hosted.backBuffer();
    };
    // Inside the pie, off the slices' edges.
    const std::vector<QPoint> samples {at(40, 0), at(-40, 0), at(25, 25), at(-25, -25), at(0, 0)};
    const auto expectSame = [&](const QImage &image, const QImage &reference) {
        for (const QPoint &p : samples)
            EXPECT_PIXEL(image, p.x(), p.y(), reference.pixelColor(p));
    };

    const QImage empty = painted({{1, 10}}, 0);
    for (double total : {nan, inf, -inf, -nan}) {
        SCOPED_TRACE(total);
        expectSame(painted({{1, 10}, {2, nan}}, total), empty);
        EXPECT_EQ(m_view->sliceAt(at(40, 0)), -1);
    }

    for (double value : {100.0, -100.0}) {
        const QImage halves = painted({{1, 50}, {2, 0}, {3, 50}}, value);
        for (double hostile : {nan, inf, -inf, 1e300}) {
            SCOPED_TRACE(testing::Message() << value << " " << hostile);
            expectSame(painted({{1, 50}, {2, hostile}, {3, 50}}, value), halves);
            EXPECT_EQ(m_view->sliceAt(at(40, 0)), value > 0 ? 1 : 3);
            EXPECT_EQ(m_view->sliceAt(at(-40, 0)), value > 0 ? 3 : 1);
        }
    }
}

} // namespace
