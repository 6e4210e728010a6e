// The component group's tab strip: tabs as wide as their picture at the
// strip's height, sharing a pixel column, and those past the right end hidden.
#include "canvas/components/GroupBar.h"

#include <memory>

#include <gtest/gtest.h>

#include <QPixmap>

#include "CanvasFixtures.h"
#include "canvas/skin/ImageManager.h"

namespace {

using canvas::components::GroupBar;

TEST(GroupBarLayout, FiveFortyPixelTabsInAHundredPixelsHideThree)
{
    const QPixmap *image = canvas::manager::ImageManager::instance().pixmap(162);
    ASSERT_TRUE(image && image->height() > 0);
    // A strip height at which the tabs are 40 pixels wide.
    int height = 0;
    for (int h = 8; h < 400 && height == 0; ++h) {
        if (static_cast<int>(static_cast<double>(image->width()) * h / image->height()) == 40)
            height = h;
    }
    ASSERT_GT(height, 0);

    auto bar = std::make_shared<GroupBar>();
    bar->layout();
    EXPECT_TRUE(bar->items().empty());
    for (int id = 0; id < 5; ++id)
        bar->addItem(QStringLiteral("分"), 161, 162, id, true);
    bar->setGeometry(QRect(0, 0, 100, height));
    ASSERT_EQ(bar->items().size(), 5u);
    EXPECT_EQ(bar->hiddenCount(), 3);
    EXPECT_EQ(bar->items()[0].getRect().left(), 0);
    EXPECT_EQ(bar->items()[1].getRect().left(), 39);
    EXPECT_EQ(bar->items()[0].getRect().top(), 1);
    EXPECT_EQ(bar->items()[0].getRect().bottom(), height - 2);
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->items()[i].getRect(), QRect(0, 0, 0, 0));
        EXPECT_FALSE(bar->items()[i].isShown());
    }
    // Wide enough for all.
    bar->setGeometry(QRect(0, 0, 300, height));
    EXPECT_EQ(bar->hiddenCount(), 0);
    EXPECT_EQ(bar->items()[4].getRect().left(), 4 * 39);
}

} // namespace
