/*
 * Checks a chart window made of a main pane and a second pane that can be hidden. Each test builds
 * its window through makeWindow, which may first store a value for the second pane's switch, then
 * sets the window up and gives it a geometry. The stored switch, the cells, the row edges and the
 * toggle button have to agree after setup and after each toggle, whether it comes from the button
 * or from the menu. The last test covers which pane's trade list signal the window passes on.
 */
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/TimeBar.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/skin/ImageManager.h"

using canvas::index::IndexCanvas;
using canvas::index::IndexMain;
using canvas::index::IndexMainPtr;

namespace {

// The order matters: the first choice becomes the main pane's index and the second that of the
// pane that can be hidden.
const IndexCanvas::Choices kChoices = {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}};

// Each test on a page of its own: the user configuration is process-wide.
IndexMainPtr makeWindow(int page, const char *stored = nullptr)
{
    // The value has to be in the page before setup runs, since the window takes its first state
    // from it. A null leaves the page without an entry, as on a first run.
    auto &userPage = canvas::manager::UserConfManager::getInstance().page(page);
    if (stored)
        userPage.setValue(IndexMain::menuKey(1), stored);
    auto window = std::make_shared<IndexMain>();
    window->setPage(std::make_shared<kxtest::FixedPage>(page));
    window->setup(kChoices, {});
    // Left hidden: shown panes would start their requests, and there is no
    // market here (the data path test covers that).
    window->setGeometry(QRect(0, 0, 800, 600));
    return window;
}

// Four edges bound the three cells of the shown state, three edges the two cells of the hidden
// one.
const std::vector<double> kShownRows {0, 0.718, 1, 25};
const std::vector<double> kHiddenRows {0, 25, 1};

} // namespace

TEST(IndexMainTest, FirstRunShowsTheSecondPaneAndStoresTheDefaults)
{
    struct Case
    {
        int page;
        const char *stored;
        size_t cells;
        std::string after;
    } cases[] = {
        {9101, nullptr, 3, "1"},
        {9102, "0", 2, "0"},
        {9103, "x1", 3, "1"}, // a value that does not parse counts as absent
    };
    for (const Case &c : cases) {
        IndexMainPtr window = makeWindow(c.page, c.stored);
        const auto &userPage = canvas::manager::UserConfManager::getInstance().page(c.page);
        EXPECT_EQ(c.after, userPage.value(IndexMain::menuKey(1))) << c.page;
        EXPECT_EQ("1", userPage.value(IndexMain::menuKey(24))) << c.page;
        EXPECT_EQ(c.cells, window->cells().size()) << c.page;
        EXPECT_EQ(c.cells == 3 ? kShownRows : kHiddenRows, window->workingEdges(1)) << c.page;
        // Hiding takes away the cell but not the pane: panes() stays at two while cells() drops to
        // two.
        ASSERT_EQ(2u, window->panes().size());
        EXPECT_EQ("af_main_ds_quote", window->getMainCanvas()->getMainIndex()->desc().id);
        EXPECT_EQ("af_dsi_vol", window->panes()[1]->getMainIndex()->desc().id);
        EXPECT_TRUE(window->getMainDrawer()->isPrimary());
        EXPECT_EQ(window->getMainDrawer(), window->timeBar()->getDrawer());
        EXPECT_TRUE(window->getMainCanvas()->sharedScale());
        EXPECT_EQ(window->toggleButton(), window->children().back());
    }
}

// A click flips the state, while the menu passes the state it wants. From a stored 0 the steps are
// shown, hidden, shown, and the stored value is checked after the first two.
TEST(IndexMainTest, ButtonAndMenuIdOneToggleTheSecondPaneAlike)
{
    IndexMainPtr window = makeWindow(9111, "0");
    const auto &userPage = canvas::manager::UserConfManager::getInstance().page(9111);
    window->slotClicked(0);
    EXPECT_EQ(3u, window->cells().size());
    EXPECT_EQ(kShownRows, window->workingEdges(1));
    EXPECT_EQ(1, userPage.menuValue(1));
    window->getMainCanvas()->slotMenuSelect(1, false);
    EXPECT_EQ(2u, window->cells().size());
    EXPECT_EQ(kHiddenRows, window->workingEdges(1));
    EXPECT_EQ(0, userPage.menuValue(1));
    EXPECT_FALSE(window->panes()[1]->isVisible());
    window->getMainCanvas()->slotMenuSelect(1, true);
    EXPECT_EQ(3u, window->cells().size());
}

TEST(IndexMainTest, ButtonSitsAtTheCornerOfThePaneBelowIt)
{
    IndexMainPtr window = makeWindow(9121, "1");
    const QRect shown = window->toggleButton()->geometry();
    ASSERT_FALSE(shown.isEmpty());
    // QRect's right edge is its last column, so the added 1 puts the button's right edge one pixel
    // beyond the plot. Shown, it hangs from the second pane's top; hidden, it stands on the main
    // pane's bottom.
    EXPECT_EQ(window->panes()[1]->getPlotRect().topRight() + QPoint(1, 0), shown.topRight());
    window->slotClicked(0);
    const QRect hidden = window->toggleButton()->geometry();
    EXPECT_EQ(window->getMainCanvas()->getPlotRect().bottomRight() + QPoint(1, 0), hidden.bottomRight());

    // Its picture is in the window's background too, at its place.
    QImage background(window->geometry().size(), QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::black);
    {
        QPainter painter(&background);
        window->paintBackground(painter, window->geometry(), true);
    }
    const QPixmap *picture = canvas::manager::ImageManager::instance().pixmap(228);
    ASSERT_NE(nullptr, picture);
    const QImage expected = picture->toImage();
    const QPoint centre(expected.width() / 2, expected.height() / 2);
    // An opaque centre pixel is required, because a translucent one would blend with the black
    // fill and no longer equal the picture's own colour.
    ASSERT_EQ(255, qAlpha(expected.pixel(centre)));
    EXPECT_EQ(expected.pixel(centre), background.pixel(hidden.topLeft() + centre));
}

TEST(IndexMainTest, OnlyTheMainPanesTradeListChangeIsRelayed)
{
    IndexMainPtr window = makeWindow(9131);
    // A spy records just the signals emitted after it is made, so it has to exist before either
    // pane notifies.
    QSignalSpy relayed(window.get(), &IndexMain::sigTradeListChange);
    window->panes()[1]->notifyTradeListChange();
    EXPECT_EQ(0, relayed.count());
    window->getMainCanvas()->notifyTradeListChange();
    EXPECT_EQ(1, relayed.count());
}
