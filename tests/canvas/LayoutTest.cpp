/*
 * Checks the arithmetic that places a canvas item inside a reference rectangle, and the scaled
 * values it is made of. Expected rectangles are written out by hand, with QPoint pairs where the
 * inclusive last pixel is the point of the case. Most cases use factors of 1, so that only the
 * mode and the distances count; the last test brings in the scaling.
 */
#include "canvas/Layout.h"

#include <gtest/gtest.h>

namespace {

using canvas::LayoutItem;
using canvas::LayoutSpec;
using canvas::LayoutValue;

struct Case
{
    const char *what;
    // The modes read as a grid of three by three, row by row: 0 to 2 along the top, 3 to 5 in the
    // middle with 4 filling, 6 to 8 along the bottom.
    int mode;
    LayoutSpec placement; // width, height, left, top, right, bottom
    QRect expected;
};

TEST(LayoutTest, ItemRectanglesInA100By50Reference)
{
    const QRect ref(0, 0, 100, 50);
    // A positive size is taken as it is, 0 stretches between the distances and a negative one
    // centres its absolute value. From the right or bottom one pixel stays free: 100 - 20 - 1 =
    // 79, and 73 with a right distance of 6.
    const Case cases[] = {
        // The four worked examples.
        {"top-left", 0, {20, 10, 5, 5, 0, 0}, QRect(5, 5, 20, 10)},
        {"bottom-right ends one inside", 8, {20, 10, 0, 0, 0, 0}, QRect(QPoint(79, 39), QPoint(98, 48))},
        {"fill", 4, {0, 0, 3, 3, 3, 3}, QRect(QPoint(3, 3), QPoint(96, 46))},
        {"top centred at -W", 1, {-30, 10, 0, 0, 0, 0}, QRect(34, 0, 30, 10)},
        // Edge modes.
        {"top-right", 2, {20, 10, 0, 0, 0, 0}, QRect(79, 0, 20, 10)},
        {"top-right with distances", 2, {20, 10, 0, 4, 6, 0}, QRect(73, 4, 20, 10)},
        {"fill ignores W and H", 4, {20, 10, 1, 2, 3, 4}, QRect(QPoint(1, 2), QPoint(96, 45))},
        {"fill centred by -H", 4, {0, -10, 1, 2, 3, 4}, QRect(QPoint(1, 19), QPoint(96, 28))},
        {"middle-left ignores H", 3, {20, 10, 2, 5, 0, 5}, QRect(QPoint(2, 5), QPoint(21, 44))},
        {"middle-left centred by -H", 3, {20, -10, 2, 5, 0, 5}, QRect(2, 19, 20, 10)},
        {"middle-right", 5, {20, 0, 0, 0, 1, 0}, QRect(QPoint(78, 0), QPoint(97, 49))},
        {"top stretched by W 0", 0, {0, 10, 5, 0, 7, 0}, QRect(QPoint(5, 0), QPoint(92, 9))},
        {"bottom strip", 7, {0, 12, 0, 0, 0, 15}, QRect(QPoint(0, 22), QPoint(99, 33))},
        {"bottom-left", 6, {10, 10, 3, 0, 0, 2}, QRect(3, 37, 10, 10)},
        {"H 0 stretches", 0, {10, 0, 0, 3, 0, 4}, QRect(QPoint(0, 3), QPoint(9, 45))},
        {"centred both ways", 1, {-30, -20, 0, 0, 0, 0}, QRect(34, 14, 30, 20)},
        {"too large: inverted", 4, {0, 0, 60, 0, 60, 0}, QRect(QPoint(60, 0), QPoint(39, 49))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutItem item(nullptr, c.mode, c.placement);
        EXPECT_EQ(canvas::computeLayoutRect(ref, item, 1.0, 1.0), c.expected);
    }
    // Distances that leave no room are not clamped: left is 60 and right 100 - 60 - 1 = 39, which
    // callers can detect as an invalid rectangle.
    EXPECT_FALSE(
        canvas::computeLayoutRect(ref, LayoutItem(nullptr, 4, {0, 0, 60, 0, 60, 0}), 1.0, 1.0).isValid());
}

TEST(LayoutTest, ReferencesAwayFromTheOriginKeepTheirOffset)
{
    // The same items as above, moved by the reference's corner: 200 + 79 = 279, 100 + 39 = 139 and
    // 200 + 34 = 234.
    const QRect ref(200, 100, 100, 50);
    EXPECT_EQ(canvas::computeLayoutRect(ref, LayoutItem(nullptr, 8, {20, 10, 0, 0, 0, 0}), 1.0, 1.0),
              QRect(279, 139, 20, 10));
    EXPECT_EQ(canvas::computeLayoutRect(ref, LayoutItem(nullptr, 1, {-30, 10, 0, 0, 0, 0}), 1.0, 1.0),
              QRect(234, 100, 30, 10));
}

TEST(LayoutTest, ValuesScaleWithTheFactorsAndTruncateTowardZero)
{
    LayoutValue width;
    width.set(0, 100, 0);
    EXPECT_EQ(width.value(1.0, 1.0), 100);
    EXPECT_EQ(width.value(1.5, 1.0), 150);
    EXPECT_EQ(width.value(1.337, 3.0), 133);

    // The first part is fixed, the second grows with the first factor and the third with the
    // second. Only the sum is truncated: cutting 2.5 and 2.6 singly would give 29.
    LayoutValue mixed(25, 2, 2);
    EXPECT_EQ(mixed.value(1.0, 1.0), 29);
    EXPECT_EQ(mixed.value(1.25, 1.3), 30); // 25 + 2.6 + 2.5 = 30.1
    EXPECT_EQ(LayoutValue(0, 0, -5).value(1.0, 1.3), -6); // -6.5 toward zero

    // The width grows with the window, the fixed distances do not.
    const LayoutItem item(nullptr, 0, {LayoutValue(0, 100, 0), LayoutValue(0, 0, 20), 10, 10, 0, 0});
    EXPECT_EQ(canvas::computeLayoutRect(QRect(0, 0, 2000, 1000), item, 1.5, 1.25), QRect(10, 10, 150, 25));
}

} // namespace
