// The browse window over the real commander and the local market: its first
// start, the column choice, the double click through the main panel and the
// rename of a user sector's tab.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>

#include "BrowseSessionFixture.h"
#include "CanvasFixtures.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/index/ImageBar.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/panel/GlobalPanel.h"

namespace {

using canvas::browse::StockPairs;
using canvas::manager::SectorManager;
using canvas::manager::UserConfManager;
using canvas::panel::BrowsePanel;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Adds the browse panel to the session of the base fixture, which supplies the host, the main
// panel, the user file and the collected messages. Tests drive the panel by calling its slots
// directly rather than through mouse events.
class BrowsePanelTest : public kxtest::BrowseSessionTest
{
protected:
    void TearDown() override
    {
        // The panel goes before the base fixture takes down the session it works on.
        m_panel.reset();
        BrowseSessionTest::TearDown();
    }

    // The panel takes its stored tabs and columns from the user configuration, so a test that
    // needs particular values has to set them before calling this.
    void showPanel()
    {
        m_panel = std::make_shared<BrowsePanel>();
        host(m_panel, QSize(1024, 600));
        m_panel->layout();
        m_panel->setGeometry(QRect(0, 0, 1024, 600));
    }

    std::vector<std::string> tabTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &item : m_panel->tabBar()->items())
            texts.push_back(item.getText().toStdString());
        return texts;
    }

    std::shared_ptr<BrowsePanel> m_panel;
};

TEST_F(BrowsePanelTest, FirstStartShowsAllSharesAndBothListsAndStoresThem)
{
    UserConfManager &conf = UserConfManager::getInstance();
    // The first-start defaults are what is tested here, so no group may be stored for this page
    // yet.
    ASSERT_TRUE(conf.page(BrowsePanel::kPageId).groups().empty());
    showPanel();
    const SectorManager &sectors = SectorManager::getInstance();
    EXPECT_EQ(tabTexts(), (std::vector<std::string> {"沪深A股", "深证A股", "上证A股"}));
    EXPECT_EQ(sectors.sectorName("S00930"), "深证A股");
    EXPECT_EQ(sectors.sectorName("S00764"), "上证A股");
    EXPECT_EQ(m_panel->tabBar()->currentId(), SectorManager::sectorId("S_HS_A"));

    std::vector<std::pair<int, std::string>> groups;
    for (const auto &group : conf.page(BrowsePanel::kPageId).groups())
        groups.emplace_back(group.id, group.name);
    EXPECT_EQ(groups,
              (std::vector<std::pair<int, std::string>> {{SectorManager::sectorId("S_HS_A"), "沪深A股"},
                                                         {SectorManager::sectorId("S00930"), "深证A股"},
                                                         {SectorManager::sectorId("S00764"), "上证A股"}}));
    // The first tab joins both markets, so its row count is the sum of the two share lists.
    EXPECT_EQ(m_panel->list()->rowCount(), int(shares("SH").size() + shares("SZ").size()));

    // Another tab shows its own list.
    m_panel->tabBar()->setCurrentId(SectorManager::sectorId("S00930"));
    m_panel->slotSelect(1, SectorManager::sectorId("S00930"));
    EXPECT_EQ(m_panel->list()->sortedRowStocks(), shares("SZ"));
}

TEST_F(BrowsePanelTest, ChosenColumnGoesAfterRateElseNameElseCodeElseFirstAndIsStored)
{
    struct Case
    {
        const char *shown;
        const char *expected;
    };
    // The new column, 13, goes behind 7 if that is shown, else behind 5, else behind 3, else to
    // position 1. The first case holds both 5 and 7, and 7 wins: 0,4,5,1,7,8 becomes
    // 0,4,5,1,7,13,8.
    const Case cases[] = {
        {"0,4,5,1,7,8", "0,4,5,1,7,13,8"}, // after 涨跌幅
        {"0,4,5,1,8", "0,4,5,13,1,8"}, // after 名称
        {"0,3,1,8", "0,3,13,1,8"}, // after 代码
        {"0,1,8", "0,13,1,8"}, // at 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        UserConfManager::getInstance().setGlobalValue("browsecol", c.shown);
        showPanel();
        std::string shown;
        canvas::manager::joinIntList(m_panel->list()->getColumnIds(), shown, ",");
        ASSERT_EQ(shown, c.shown);
        const std::vector<int> candidates = m_panel->columnCandidates();
        // A column already shown is not offered again: 13 is missing from every case and so is a
        // candidate, while 8 is in every case and is not.
        EXPECT_TRUE(std::find(candidates.begin(), candidates.end(), 13) != candidates.end());
        EXPECT_TRUE(std::find(candidates.begin(), candidates.end(), 8) == candidates.end());
        m_panel->slotMenuSelectIndex("13");
        std::string now;
        canvas::manager::joinIntList(m_panel->list()->getColumnIds(), now, ",");
        EXPECT_EQ(now, c.expected);
        // The choice is stored at once as the same comma-separated list, without waiting for the
        // panel to close.
        EXPECT_EQ(UserConfManager::getInstance().globalValue("browsecol"), c.expected);
        // Panel and host are dropped so that the next case builds a new panel, which reads the
        // newly set columns.
        m_panel.reset();
        m_host.reset();
    }
}

TEST_F(BrowsePanelTest, RemovingTheSortColumnLeavesTheListUnsortedAndStoresTheColumns)
{
    UserConfManager::getInstance().setGlobalValue("browsecol", "0,4,5,1,2,8,13");
    showPanel();
    auto list = m_panel->list();
    // Sorting and the del_ command work on positions, not column ids. In 0,4,5,1,2,8,13 the id 8
    // stands at position 5, so the command is del_5.
    const int position = list->getColumnPos(8);
    list->setSort(position, 1);
    list->slotMenuSelect("del_" + std::to_string(position));
    EXPECT_EQ(list->getColumnPos(8), -1);
    EXPECT_EQ(list->sortColumn(), -1);
    EXPECT_EQ(UserConfManager::getInstance().globalValue("browsecol"), "0,4,5,1,2,13");

    // A column that is not sorted keeps the sort where it moved.
    list->setSort(list->getColumnPos(13), 1);
    // Positions are looked up afresh because the first removal shifted them. Column 13 is now at
    // 5; taking out id 2 at position 4 moves it to 4, and the sort has to follow it there.
    list->slotMenuSelect("del_" + std::to_string(list->getColumnPos(2)));
    EXPECT_EQ(list->sortColumn(), list->getColumnPos(13));
}

TEST_F(BrowsePanelTest, DoubleClickOpensTheStockThroughTheMainPanelWithTheRows)
{
    showPanel();
    auto list = m_panel->list();
    const canvas::grid::RowKey stock = list->getRowKey(3);
    ASSERT_FALSE(stock.second.empty());
    // Emitting the list's signal stands in for the double click, so the path tested is the one
    // from the list through the panel to the main panel.
    emit list->sigLDClicked(0, stock);
    EXPECT_EQ(m_main->currentGroup(), 100);
    canvas::panel::GlobalPanel::StockList rows;
    // The main panel must receive the rows in the order the list shows them, so the expected list
    // is built from the rows rather than from the market.
    for (const auto &pair : list->rowStocks())
        rows.push_back(pair);
    EXPECT_EQ(m_main->browseStocks(), rows);

    // An index row: the index pages.
    list->showStocks({{"SH", "000001"}});
    emit list->sigLDClicked(0, list->getRowKey(0));
    EXPECT_EQ(m_main->currentGroup(), 200);
    EXPECT_EQ(m_main->browseStocks(), (canvas::panel::GlobalPanel::StockList {{"SH", "000001"}}));
}

// Tabs of the market's boards carry the names the market gave, decoded.
TEST_F(BrowsePanelTest, TabOfAMarketBoardShowsItsChineseName)
{
    showPanel();
    for (const char *code : {"B10005", "B10001", "B20004"}) {
        SCOPED_TRACE(code);
        // Each chosen sector is appended as the last tab, which is why the last three texts below
        // follow the order of the codes.
        m_panel->slotMenuSelectSector(code);
        EXPECT_EQ(m_panel->tabBar()->items().back().getId(), SectorManager::sectorId(code));
    }
    const std::vector<std::string> texts = tabTexts();
    // Fatal, because the range starting at end() - 3 is invalid for a shorter list.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string> {"钢铁", "银行", "高铁"}));
}

TEST_F(BrowsePanelTest, RenamedTabRenamesTheSectorAndIsWrittenAndRefusedNameKeepsTheOld)
{
    SectorManager &sectors = SectorManager::getInstance();
    const StockPairs some(1, shares("SH").front());
    // The user sector has to exist before its tab can be opened and renamed.
    ASSERT_TRUE(sectors.saveSector("M00001", "观察", some, false));
    showPanel();
    m_panel->slotMenuSelectSector("M00001");
    const int id = SectorManager::sectorId("M00001");
    EXPECT_EQ(tabTexts().back(), "观察");
    EXPECT_TRUE(m_panel->tabBar()->items().back().isRenamable());

    m_panel->slotEditName(id, "重点");
    EXPECT_EQ(sectors.sectorName("M00001"), "重点");
    EXPECT_EQ(tabTexts().back(), "重点");
    // The group keeps the name it was stored with.
    EXPECT_EQ(UserConfManager::getInstance().page(BrowsePanel::kPageId).groups().back().name, "观察");
    // The sector is written after the rename returns. Reading the file while the saver is still
    // pending could show the old name.
    ASSERT_TRUE(waitUntil([] { return !canvas::manager::UserSectorSaver::instance().isPending(); }));
    canvas::manager::StockSelection selection;
    // A second manager on the same file shows what was really written; the shared instance could
    // answer from memory.
    UserConfManager fresh(userFile(), &selection);
    EXPECT_NE(fresh.globalValue("B00011").find("M00001%重点%"), std::string::npos);

    // In the stored text checked above, % ends the code and the name of a sector, so a name
    // containing it could not be read back unambiguously.
    for (const char *bad : {"重%点", "重~点", "重|点", "重,点"}) {
        SCOPED_TRACE(bad);
        // Cleared for every name, so that the comparison below demands exactly one message for
        // each refusal.
        m_messages.clear();
        // The bar shows what was typed until the panel answers.
        m_panel->slotEditName(id, bad);
        EXPECT_EQ(m_messages, std::vector<QString> {QString::fromUtf8("板块名称不能包含 % ~ | , 等字符")});
        EXPECT_EQ(sectors.sectorName("M00001"), "重点");
        EXPECT_EQ(tabTexts().back(), "重点");
    }
}

} // namespace
