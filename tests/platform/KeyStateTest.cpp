/*
 * Checks two things about the key table: how virtual-key codes translate to Qt keys, and how the
 * one shared instance follows the events Qt delivers. The translation is a pure lookup; the state
 * test sends events to a widget and asks the instance after each step, so its steps build on one
 * another.
 */
#include "platform/KeyState.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace {

using platform::KeyState;

TEST(KeyStateTest, VirtualKeysMapToQtKeys)
{
    // Number-pad codes share the digit keys (0x69 gives Key_9), left and right modifiers share one
    // key, and a code without a Qt key gives 0.
    const std::pair<int, int> cases[] = {
        {'A', Qt::Key_A},
        {'Z', Qt::Key_Z},
        {'0', Qt::Key_0},
        {0x60, Qt::Key_0},
        {0x69, Qt::Key_9},
        {0x70, Qt::Key_F1},
        {0x7B, Qt::Key_F12},
        {0x10, Qt::Key_Shift},
        {0xA1, Qt::Key_Shift},
        {0x11, Qt::Key_Control},
        {0xA2, Qt::Key_Control},
        {0x12, Qt::Key_Alt},
        {0x0D, Qt::Key_Return},
        {0x1B, Qt::Key_Escape},
        {0x21, Qt::Key_PageUp},
        {0x22, Qt::Key_PageDown},
        {0x25, Qt::Key_Left},
        {0x28, Qt::Key_Down},
        {0x2E, Qt::Key_Delete},
        {0x07, 0},
        {0xFF, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyState::qtKeyForVirtualKey(c.first), c.second) << std::hex << c.first;
}

TEST(KeyStateTest, FollowsKeyEventsAndForgetsEverythingWhenTheApplicationIsLeft)
{
    KeyState &keys = KeyState::instance();
    // The instance outlives a test, so keys left down earlier would show up here.
    keys.clear();
    QWidget widget;

    QTest::keyPress(&widget, Qt::Key_Control);
    QTest::keyPress(&widget, Qt::Key_A);
    EXPECT_TRUE(keys.isDown(0x11));
    // Qt's Key_Control names no side, so the right-hand code answers as well.
    EXPECT_TRUE(keys.isDown(0xA3));
    EXPECT_TRUE(keys.isDown('A'));
    EXPECT_FALSE(keys.isDown('B'));
    EXPECT_FALSE(keys.isDown(0x10));

    // An auto-repeated release is followed by another press: still down.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QString(), true);
    QCoreApplication::sendEvent(&widget, &repeated);
    EXPECT_TRUE(keys.isDown('A'));

    QTest::keyRelease(&widget, Qt::Key_A);
    EXPECT_FALSE(keys.isDown('A'));
    EXPECT_TRUE(keys.isDown(0x11));

    // Releases made in another program never arrive.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    // Control is still held here, so only the state change can clear it.
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(keys.isDown(0x11));
}

} // namespace
