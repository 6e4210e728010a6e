// The scroll bar: its arithmetic as tables, then the canvas driven by
// presses, drags, the wheel and keys, and its pointer confinement.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "canvas/grid/ScrollBarCanvas.h"
#include "canvas/grid/ScrollMath.h"
#include "platform/CursorConfinement.h"

using namespace canvas::grid;

namespace {

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

TEST(ScrollMathTest, ThumbAndValueTable)
{
    struct Case
    {
        int track, visible, maximum;
        int thumb;
        double position;
        int value;
    };
    const std::vector<Case> cases = {
        {200, 100, 400, 51, 0, 0}, // the far edge at 50: 51 pixels long
        {200, 100, 400, 51, 149, 300}, // the last position shows the end
        {200, 100, 400, 51, 74.5, 150}, // half way
        {200, 100, 400, 51, 500, 300}, // clamped
        {200, 400, 400, 200, 0, 0}, // content fits: the thumb fills the track
        {200, 500, 400, 200, 30, 0}, // visible longer than the content
        {200, 100, 1000000, 17, 0, 0}, // never shorter than 16 (far edge 16)
        {200, 100, 0, 200, 10, 0}, // empty content
        {200, 100, -5, 200, 10, 0}, // negative maximum
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.track << "/" << c.visible << "/" << c.maximum << " at " << c.position);
        const int thumb = thumbLength(c.track, c.visible, c.maximum);
        EXPECT_EQ(thumb, c.thumb);
        EXPECT_EQ(scrollValueAt(c.position, c.track, thumb, c.visible, c.maximum), c.value);
    }
    // Nothing to scroll: no pixels per content distance, position 0, never a division by zero.
    EXPECT_EQ(scrollPixelsFor(5, 200, 200, 400, 400), 0.0);
    EXPECT_EQ(scrollPixelsFor(5, 200, 200, 100, 0), 0.0);
    EXPECT_EQ(scrollPositionFor(300, 200, 200, 400, 400), 0.0);
    EXPECT_EQ(scrollPositionFor(300, 200, 200, 100, 0), 0.0);
    EXPECT_DOUBLE_EQ(scrollPositionFor(300, 200, 51, 100, 400), 149);
    EXPECT_DOUBLE_EQ(scrollPositionFor(9000, 200, 51, 100, 400), 149);
    EXPECT_DOUBLE_EQ(scrollPixelsFor(100, 200, 51, 100, 400), 149.0 / 3);
}

// A vertical bar 17 wide whose track is 200 long: geometry height 17 + 200 + 17 + 1.
struct Bar
{
    Bar(int visible, int maximum)
    {
        bar = createScrollBarCanvas(1);
        bar->setScrollArea(QRect(0, 0, 300, visible));
        bar->setMaximum(maximum);
        bar->setLineStep(20);
        bar->setVisible(true);
        bar->setGeometry(QRect(300, 0, 17, 235));
    }
    ScrollBarCanvasPtr bar;
};

TEST(ScrollBarCanvasTest, GeometryThumbAndSetValue)
{
    Bar b(100, 400);
    EXPECT_EQ(b.bar->trackRect().height(), 200);
    EXPECT_EQ(b.bar->thumbRect().height(), 51);
    EXPECT_EQ(b.bar->maxPosition(), 149);
    QSignalSpy spy(b.bar.get(), &ScrollBarCanvas::sigScrollPos);
    b.bar->setValue(300);
    EXPECT_EQ(b.bar->value(), 300);
    b.bar->setValue(5000);
    EXPECT_EQ(b.bar->value(), 300);
    EXPECT_EQ(b.bar->position(), 149);
    EXPECT_EQ(spy.count(), 0);

    Bar fits(400, 400);
    fits.bar->setValue(100);
    EXPECT_EQ(fits.bar->maxPosition(), 0);
    EXPECT_EQ(fits.bar->value(), 0);
    fits.bar->stepLines(3);
    EXPECT_EQ(fits.bar->position(), 0);
}

TEST(ScrollBarCanvasTest, WheelKeysAndArrows)
{
    Bar b(100, 400);
    QSignalSpy spy(b.bar.get(), &ScrollBarCanvas::sigScrollPos);
    // At the top an upward turn changes nothing and is not taken.
    EXPECT_FALSE(b.bar->wheel(Qt::NoButton, 120, QPoint(50, 50)));
    EXPECT_TRUE(b.bar->wheel(Qt::NoButton, -120, QPoint(50, 50)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 20);
    // A delta of 0 (sideways touchpad scrolling) has no direction.
    EXPECT_FALSE(b.bar->wheel(Qt::NoButton, 0, QPoint(50, 50)));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(b.bar->keyPress(Qt::Key_End, QString(), 0, 0, QPoint(50, 50), false));
    EXPECT_EQ(b.bar->value(), 300);
    EXPECT_TRUE(b.bar->keyPress(Qt::Key_PageUp, QString(), 0, 0, QPoint(50, 50), false));
    EXPECT_EQ(b.bar->value(), 200);
    EXPECT_TRUE(b.bar->keyPress(Qt::Key_Home, QString(), 0, 0, QPoint(50, 50), false));
    EXPECT_EQ(b.bar->value(), 0);
    // The second arrow steps one line.
    const QPoint down = QPoint(308, 230);
    EXPECT_EQ(b.bar->hitPart(down), ScrollBarCanvas::SecondArrow);
    EXPECT_TRUE(b.bar->leftPress(Qt::LeftButton, down));
    EXPECT_EQ(b.bar->value(), 20);
    // Nothing scrolls a bar whose content fits.
    Bar fits(400, 400);
    EXPECT_FALSE(fits.bar->wheel(Qt::NoButton, -120, QPoint(50, 50)));
    // Horizontal bars ignore the wheel.
    auto horizontal = createScrollBarCanvas(0);
    horizontal->setScrollArea(QRect(0, 0, 100, 300));
    horizontal->setMaximum(400);
    horizontal->setGeometry(QRect(0, 300, 235, 17));
    EXPECT_FALSE(horizontal->wheel(Qt::NoButton, -120, QPoint(50, 50)));
}

TEST(ScrollBarCanvasTest, ThumbDragConfinesUntilReleaseOrHidden)
{
    kxtest::HostedPanel host(QSize(400, 300));
    Bar b(100, 400);
    host.place(b.bar, QRect(300, 0, 17, 235));
    const QPoint onThumb = b.bar->thumbRect().center();
    ASSERT_EQ(b.bar->hitPart(onThumb), ScrollBarCanvas::Thumb);
    EXPECT_TRUE(b.bar->leftPress(Qt::LeftButton, onThumb));
    EXPECT_TRUE(b.bar->isConfining());
    EXPECT_TRUE(b.bar->mouseMove(Qt::LeftButton, onThumb + QPoint(0, 149)));
    EXPECT_EQ(b.bar->value(), 300);
    b.bar->leftRelease(Qt::LeftButton, onThumb);
    EXPECT_FALSE(b.bar->isConfining());

    // Hidden mid-drag: the pointer is let go.
    EXPECT_TRUE(b.bar->leftPress(Qt::LeftButton, b.bar->thumbRect().center()));
    EXPECT_TRUE(b.bar->isConfining());
    b.bar->setVisible(false);
    EXPECT_FALSE(b.bar->isConfining());
    EXPECT_FALSE(platform::CursorConfinement::instance().isActive());

    // The button going up anywhere in the application ends it too.
    b.bar->setVisible(true);
    EXPECT_TRUE(b.bar->leftPress(Qt::LeftButton, b.bar->thumbRect().center()));
    EXPECT_TRUE(b.bar->isConfining());
    host.send(QEvent::MouseButtonRelease, QPoint(20, 280), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(b.bar->isConfining());

    // Destroyed mid-drag.
    {
        Bar other(100, 400);
        EXPECT_TRUE(other.bar->leftPress(Qt::LeftButton, other.bar->thumbRect().center()));
        EXPECT_TRUE(other.bar->isConfining());
    }
    EXPECT_FALSE(platform::CursorConfinement::instance().isActive());
}

} // namespace
