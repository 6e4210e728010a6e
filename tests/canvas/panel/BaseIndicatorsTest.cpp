/*
 * Tests the rows of the indicator and sector lists: where a press counts, which background a
 * selection shows, where the text starts and how hover is drawn. Emitted keys are collected
 * through a connected lambda. For drawing, a row is placed in a hosted panel, its state is changed
 * by direct calls, and pixels of the back buffer are compared across the change. Both drawing
 * tests also require the two looks to differ at the sampled pixel, because equality alone would
 * hold for a row that draws nothing.
 */
#include "canvas/panel/BaseIndicators.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "canvas/panel/SectorIndicators.h"
#include "canvas/panel/SectorIndicators2.h"
#include "canvas/panel/SimpleIndicators.h"

namespace {

using canvas::indicators::BaseIndicators;
using canvas::indicators::SectorIndicators;
using canvas::indicators::SectorIndicators2;
using canvas::indicators::SimpleIndicators;

// Runs during static initialisation, so the environment is registered before the tests start;
// Google Test then owns and deletes it.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

TEST(BaseIndicatorsTest, APressOnTheRowEmitsItsKeyAndOneOutsideNothing)
{
    auto row
        = std::make_shared<SimpleIndicators>(QStringLiteral("MACD"), QString::fromUtf8("平滑异同平均线"));
    row->setId("5");
    EXPECT_EQ(row->key(), "5");
    EXPECT_EQ(row->title(), QString::fromUtf8("测试"));
    row->setGeometry(QRect(0, 32, 200, 32));
    std::vector<std::string> added;
    QObject::connect(row.get(), &BaseIndicators::sigAddIndex,
                     [&added](std::string key) { added.push_back(key); });
    // QRect(0, 32, 200, 32) covers x 0 to 199 and y 32 to 63. So (199, 63) is the last pixel
    // inside, while (100, 31), (100, 64) and (200, 40) each lie one past an edge.
    const struct
    {
        QPoint at;
        int emitted;
    } cases[] = {{{0, 32}, 1}, {{199, 63}, 1}, {{100, 31}, 0}, {{100, 64}, 0}, {{200, 40}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        added.clear();
        row->leftPress(Qt::LeftButton, c.at);
        ASSERT_EQ(static_cast<int>(added.size()), c.emitted);
        if (c.emitted) {
            EXPECT_EQ(added[0], "5");
        }
    }
}

TEST(BaseIndicatorsTest, SelectionSwapsTheBackgroundOnlyWhenItChanges)
{
    kxtest::HostedPanel hosted(QSize(220, 80));
    auto row = std::make_shared<SimpleIndicators>(QStringLiteral("MA"), QString::fromUtf8("均线"));
    row->setBackgroundImage(212, QRect(0, 0, 1, 1));
    row->setBackImages(212, 231);
    hosted.place(row, QRect(0, 0, 200, 32));
    EXPECT_EQ(row->backgroundImage(), 212);

    row->setSelected(true);
    EXPECT_EQ(row->backgroundImage(), 231);
    const QImage selected = hosted.backBuffer();
    row->setSelected(false);
    EXPECT_EQ(row->backgroundImage(), 212);
    const QImage normal = hosted.backBuffer();
    // A pixel of the row's background that differs between the two skins.
    const QPoint at(3, 3);
    ASSERT_NE(selected.pixel(at), normal.pixel(at));

    // The same value again: neither the background nor the pixels change.
    row->setBackImages(231, 231);
    // The pair set above would give 231 in either state, so staying at 212 shows that deselecting
    // an unselected row does not apply the images again.
    row->setSelected(false);
    EXPECT_EQ(row->backgroundImage(), 212);
    EXPECT_EQ(hosted.backBuffer().pixel(at), normal.pixel(at));
}

TEST(BaseIndicatorsTest, SectorTextStartsAfterTheIconBoxOnly)
{
    // With a box the text starts at row left + space before + box width + space after: 10 + 5 + 16
    // + 0 = 31, or 10 + 8 + 16 + 5 = 39. Without one the spaces drop out as well, leaving 10.
    const QRect row(10, 0, 200, 24);
    const struct
    {
        int boxWidth;
        SectorIndicators::Spacing spacing;
        int left;
    } cases[] = {
        {-1, {5, 0, 25}, 10}, // no box: at the row's left edge
        {16, {5, 0, 25}, 31}, // at the box's right edge
        {-1, {8, 5, -1}, 10},
        {16, {8, 5, -1}, 39}, // the menu's row: 8 to the box, 5 after it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(SectorIndicators::textLeft(row, c.boxWidth, c.spacing), c.left);
    }
}

TEST(BaseIndicatorsTest, HoverRepaintsASectorRowWithItsHighlight)
{
    kxtest::HostedPanel hosted(QSize(220, 80));
    auto row = std::make_shared<SectorIndicators2>(QString::fromUtf8("银行"), true);
    row->setIcons(20, -1);
    hosted.place(row, QRect(0, 0, 200, 24));
    const QImage plain = hosted.backBuffer();
    row->mouseHover(QPoint(5, 5));
    EXPECT_TRUE(row->isHovered());
    const QImage hovered = hosted.backBuffer();
    // The row ends at y 23, so this point is outside it and clears the hover.
    row->mouseHover(QPoint(5, 50));
    EXPECT_FALSE(row->isHovered());
    // The highlight covers the whole row, left edge included.
    EXPECT_NE(plain.pixel(1, 12), hovered.pixel(1, 12));
    EXPECT_EQ(hosted.backBuffer().pixel(1, 12), plain.pixel(1, 12));
}

} // namespace
