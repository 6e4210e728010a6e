// The splitter strip: it moves sideways only and reports the distance of a
// drag on the host at the release. Offscreen: the pointer is replaced by
// the title canvas's move signal and synthetic host events.
#include <memory>

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/BarCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/index/SpliterBar.h"

namespace {

using canvas::index::SpliterBar;

void sendToHost(canvas::WidgetCanvas &host, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, pos, host.mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &event);
}

TEST(SpliterBarTest, MovesSidewaysOnlyAndReportsTheDistance)
{
    kxtest::HostedPanel host(QSize(400, 300));
    auto *strip = new SpliterBar(host.host.get());
    const QRect gap(host.host->mapToGlobal(QPoint(200, 20)), QSize(6, 240));
    strip->attach(gap);
    strip->show();
    EXPECT_EQ(strip->geometry(), gap);
    ASSERT_TRUE(strip->titleBar());
    EXPECT_EQ(strip->cursor().shape(), Qt::SplitHCursor);

    emit strip->titleBar()->sigWindowsMove(30, 17);
    EXPECT_EQ(strip->x(), gap.x() + 30);
    EXPECT_EQ(strip->y(), gap.y()) << "never moved vertically";

    QSignalSpy moved(strip, &SpliterBar::sigPosChange);
    sendToHost(*host.host, QEvent::MouseButtonPress, QPoint(203, 100));
    sendToHost(*host.host, QEvent::MouseButtonRelease, QPoint(203, 140));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    EXPECT_TRUE(strip->isVisible()) << "a release in place leaves it open";

    sendToHost(*host.host, QEvent::MouseButtonPress, QPoint(203, 100));
    sendToHost(*host.host, QEvent::MouseButtonRelease, QPoint(233, 100));
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved[1][0].toInt(), 30);
    EXPECT_FALSE(strip->isVisible());
}

} // namespace
