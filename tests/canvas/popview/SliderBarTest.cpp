// The slider handle: what a drag reports, measured from the press or the
// last recentring.
#include "canvas/popview/SliderBar.h"
#include "support/SignalWaiter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "CanvasFixtures.h"

namespace {

using canvas::popview::SliderBar;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

class SliderBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        panel.setGeometry(50, 60, 400, 100);
        slider = new SliderBar(&panel);
        slider->initConnections();
        slider->moveCenterTo(QPoint(200, 50));
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kxtest::kEventTimeoutMs));
    }

    // A mouse event at a global x on the handle's row.
    void send(QEvent::Type type, int globalX, Qt::MouseButtons buttons)
    {
        const QPoint global(globalX, slider->referencePos().y());
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, slider->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }

    QWidget panel;
    SliderBar *slider = nullptr;
};

TEST_F(SliderBarTest, ADragReportsItsDistanceFromTheReference)
{
    ASSERT_TRUE(slider->handleSize().isValid());
    EXPECT_EQ(slider->geometry().center(), QPoint(200, 50));
    const int centre = slider->referencePos().x();
    EXPECT_EQ(centre, panel.mapToGlobal(QPoint(200, 50)).x());

    QSignalSpy moved(slider, &SliderBar::sigPosChange);
    // Without the button nothing moves.
    send(QEvent::MouseMove, centre + 9, Qt::NoButton);
    EXPECT_EQ(moved.count(), 0);

    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    send(QEvent::MouseMove, centre + 7, Qt::LeftButton);
    send(QEvent::MouseMove, centre + 3, Qt::LeftButton);
    // Back at the reference: no distance, nothing reported.
    send(QEvent::MouseMove, centre, Qt::LeftButton);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 7);
    EXPECT_EQ(moved.at(1).at(0).toInt(), 3);

    // The owner moves its split by the distance and recentres the handle
    // there: the next drag counts from the new centre.
    slider->slotXPox(200 + 7);
    EXPECT_EQ(slider->geometry().center().x(), 207);
    moved.clear();
    send(QEvent::MouseMove, centre + 7 + 5, Qt::LeftButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 5);
}

} // namespace
