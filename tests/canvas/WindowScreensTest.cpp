// Where a window dragged by a pixel of it goes on screens of two ratios: a
// 1920x1080 screen at 1 and, on its right, 3840x2160 device pixels at 2.
#include <vector>

#include <gtest/gtest.h>

#include "canvas/WindowScreens.h"

namespace {

using canvas::ScreenPlace;

const std::vector<ScreenPlace> kScreens {{QRect(0, 0, 1920, 1080), 1.0}, {QRect(1920, 0, 1920, 1080), 2.0}};

TEST(WindowStep, TheGrippedPixelGoesUnderThePointerOnTheScreenThatTakesTheWindow)
{
    const struct
    {
        const char *name;
        int current;
        QRect window;
        QPoint grip;
        QPointF pointer; // device pixels
        QPoint step;
        int screen; // the screen Qt gives the window moved by step
    } cases[] = {
        {"on its own screen", 0, QRect(300, 150, 1024, 768), QPoint(256, 15), QPointF(800, 200),
         QPoint(244, 35), 0},
        // Its centre past the edge at ratio 1, and on the next at 2.
        {"across", 0, QRect(300, 150, 1024, 768), QPoint(256, 15), QPointF(2500, 300), QPoint(1654, -15), 1},
        {"back", 1, QRect(2000, 100, 1024, 768), QPoint(256, 15), QPointF(1000, 300), QPoint(-1256, 185), 0},
        // A half device pixel at 2 is in the logical pixel before it.
        {"a pixel's half at 2", 1, QRect(2000, 100, 1024, 768), QPoint(256, 15), QPointF(4001, 301),
         QPoint(704, 35), 1},
        // Gripped right of its middle: on its own screen its centre would
        // leave it, on the next (twice as wide) it would not reach it yet.
        // It rests there, its centre on its screen's edge.
        {"neither takes it", 0, QRect(300, 150, 1024, 768), QPoint(900, 15), QPointF(2400, 300),
         QPoint(1108, 135), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint step
            = canvas::windowStep(kScreens, c.current, c.window, c.window.topLeft(), c.grip, c.pointer);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(canvas::screenTaking(c.window.translated(step), kScreens, c.current), c.screen);
    }
}

} // namespace
