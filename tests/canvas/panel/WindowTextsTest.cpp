// Every text the main window's canvases draw, recorded as they draw it, at
// the window sizes a user meets (the default, wide and 5:4 laptop screens,
// 1080p and 1440p), over the local market: on every page (title and status
// bars, charts with their indicator tabs and time bars, the side lists),
// with the browse window and in a chart window, no two texts of one window
// overlap and none is cut.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "CanvasFixtures.h"
#include "MainPanelHost.h"
#include "DrawnTexts.h"
#include "FixedPage.h"
#include "MarketSessionFixture.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/popview/SelectView.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/PopView.h"
#include "canvas/skin/FontManager.h"

namespace {

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// The main window's frame around its host.
constexpr int kMargin = 2;

std::string sizeName(const QSize &size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

class WindowTextsTest : public kxtest::LoggedInPagesTest, public testing::WithParamInterface<QSize>
{
protected:
    void TearDown() override
    {
        LoggedInPagesTest::TearDown();
        canvas::manager::FontManager::instance().setScreenSize(QSize(1024, 768));
    }

    // The main window's host at the window size, as the main window sizes
    // it: fonts and layout scaled to the window, the host inside the frame.
    void openMainWindow(const QSize &window)
    {
        canvas::manager::FontManager::instance().setScreenSize(window);
        m_panel = std::make_shared<GlobalPanel>(m_center.get());
        m_panel->layout();
        m_host.reset(new canvas::WidgetCanvas);
        m_host->setBackgroundImage(117, QRect(17, 17, 17, 17));
        m_host->canvas()->setContent(m_panel);
        m_host->canvas()->applyScale();
        m_host->resize(window - QSize(2 * kMargin, 2 * kMargin));
        m_host->canvas()->setVisible(true);
        m_host->show();
        m_host->canvas()->activate();
        ASSERT_TRUE(waitUntil([&] { return m_panel->currentPage() != nullptr; }));
    }

    void trade(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            m_peer->pushRound();
            QTest::qWait(30);
        }
    }

    // What one full paint of the host draws, the pointer away: the charts
    // then draw their cursor's overlay (titles at the cursor) nowhere, and
    // what each canvas paints stays as it is painted.
    std::vector<kxtest::DrawnText> paintHost(canvas::WidgetCanvas &host)
    {
        QApplication::processEvents();
        canvas::setScreenshotMode(true);
        kxtest::DrawnTexts texts;
        host.canvas()->repaint();
        canvas::setScreenshotMode(false);
        return texts.on(host.canvas()->paintDevice());
    }

    static void expectReadable(const std::vector<kxtest::DrawnText> &texts)
    {
        EXPECT_GT(texts.size(), 3u);
        for (const std::string &pair : kxtest::overlappingTexts(texts))
            ADD_FAILURE() << "overlap: " << pair;
        for (const std::string &text : kxtest::cutTexts(texts))
            ADD_FAILURE() << "cut: " << text;
    }

};

TEST_P(WindowTextsTest, NoTwoTextsOfAWindowOverlapAndNoneIsCut)
{
    const QSize window = GetParam();
    openMainWindow(window);
    if (HasFatalFailure())
        return;
    const int pages[] = {201, 200, 202, 203, 100, 101, 102};
    for (const int pageId : pages) {
        SCOPED_TRACE("page " + std::to_string(pageId) + " at " + sizeName(window));
        m_panel->showPage(pageId - pageId % 100, pageId % 100);
        m_panel->setGeometry(m_panel->geometry());
        m_panel->setVisible(true);
        m_panel->activate();
        const auto page = m_panel->currentPage();
        ASSERT_EQ(page->pageIdOfPanel(), pageId);
        waitUntil([&] { return !page->pendingActivation(); });
        trade(10);
        const std::vector<kxtest::DrawnText> texts = paintHost(*m_host);
        expectReadable(texts);
        // The status bar shows both entries of each navigation bar: the page's
        // layout scales with the window as the bars' tabs do, so they fit.
        for (const char *entry : {"个人", "分享", "登录", "商店"}) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const kxtest::DrawnText &text) {
                return text.text == QString::fromUtf8(entry);
            })) << entry;
        }
    }

    // The browse window over the stock page.
    SCOPED_TRACE("browse window at " + sizeName(window));
    m_panel->showPage(100, 0);
    m_panel->setGeometry(m_panel->geometry());
    m_panel->setVisible(true);
    m_panel->activate();
    const auto live = m_panel->currentPage();
    live->slotBrowseShow(0);
    trade(10);
    expectReadable(paintHost(*m_host));

    // The browse list's header menu, opened by hovering a movable column's
    // title: its delete item and its two-line hint.
    const auto browse = std::dynamic_pointer_cast<canvas::panel::BrowsePanel>(BasePanel::browseWindowPanel());
    ASSERT_TRUE(browse && browse->list());
    const auto list = browse->list();
    const int y = list->gridRect().top() + list->headerHeight() / 2;
    // Over each such title in turn: each opens its own menu.
    int hovered = -1;
    for (int x = list->gridRect().left(); x < list->gridRect().right(); x += 4) {
        const int position = list->hitTestHeader(QPoint(x, y));
        if (position != hovered && position > list->lastFrozenColumn()
            && canvas::grid::BrowseDefManager::isMovableColumn(list->getColumnId(position))) {
            list->mouseHover(QPoint(x, y));
            hovered = position;
        }
    }
    QApplication::processEvents();
    QList<canvas::popview::SelectView *> menus;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *menu = qobject_cast<canvas::popview::SelectView *>(widget);
        if (menu && menu->isVisible())
            menus.append(menu);
    }
    ASSERT_EQ(menus.size(), 1);
    SCOPED_TRACE("header menu at " + sizeName(window));
    std::vector<kxtest::DrawnText> menuTexts;
    for (canvas::WidgetCanvas *host : menus.front()->findChildren<canvas::WidgetCanvas *>()) {
        for (const kxtest::DrawnText &text : paintHost(*host))
            menuTexts.push_back(text);
    }
    std::vector<std::string> seen;
    for (const kxtest::DrawnText &text : menuTexts)
        seen.push_back(text.text.toStdString());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "删除"), seen.end()) << ::testing::PrintToString(seen);
    for (const std::string &text : kxtest::cutTexts(menuTexts))
        ADD_FAILURE() << "cut: " << text;
    menus.front()->close();
    live->setBrowseChecked(false);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, WindowTextsTest,
                         testing::Values(QSize(1024, 768), QSize(1280, 800), QSize(1280, 1024), QSize(1366, 768),
                                         QSize(1920, 1080), QSize(2560, 1440)),
                         [](const testing::TestParamInfo<QSize> &info) { return sizeName(info.param); });

} // namespace
