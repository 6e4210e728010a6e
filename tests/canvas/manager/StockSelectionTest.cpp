/*
 * Checks how a selection maps channel numbers to stocks: the default a channel gets when first
 * read, the market index that follows a stock onto a linked channel, and the text form that saves
 * and restores both. Tests put stocks in through setStock or deserialize and read them back
 * through stock, serialize or the S_SELF list of the sector tree. That list takes up browsed
 * stocks only after loadSectors has run, so tests that look at it load the tree first.
 */
#include "canvas/manager/StockSelection.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/manager/SectorManager.h"
#include "canvas/manager/UserConfManager.h"
#include "SectorFixture.h"
#include "support/TempDir.h"

using namespace canvas::manager;

namespace {

struct Stock
{
    std::string market;
    std::string code;
};

void expectStock(const std::shared_ptr<canvas::data::GetCode> &stock, const std::string &market,
                 const std::string &code)
{
    // Fatal only within this helper: it returns before the null pointer is used, while the calling
    // test goes on to its next check.
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->market(), market);
    EXPECT_EQ(stock->code(), code);
}

// A selection whose recently browsed stocks go to a loaded sector tree.
class StockSelectionTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_conf = std::make_unique<UserConfManager>(filePath("index_user.xml"), &m_selection, &m_sectors);
        // The two objects refer to each other, so the link back can only be set once the
        // configuration manager exists.
        m_sectors.setUserConfManager(m_conf.get());
        m_sectors.setCardImages({});
    }

    // The declaration order matters: the selection takes the address of the sectors, and m_conf,
    // which points to both, is destroyed before them.
    SectorManager m_sectors;
    StockSelection m_selection {&m_sectors};
    std::unique_ptr<UserConfManager> m_conf;
};

TEST_F(StockSelectionTest, ChannelsWithoutAStockGetTheirDefault)
{
    struct Case
    {
        int channel;
        const char *market;
        const char *code;
    };
    // Numbers below 1000, negative ones included, fall back to the Shanghai index and 1000 to 1999
    // to a stock, except 1024 and 1025, which have defaults of their own.
    const Case cases[] = {
        {1024, "BK", "B00100"}, {1025, "SH", "000001"}, {0, "SH", "000001"},    {999, "SH", "000001"},
        {-7, "SH", "000001"},   {1000, "SH", "600000"}, {1999, "SH", "600000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        expectStock(m_selection.stock(c.channel), c.market, c.code);
    }
    EXPECT_FALSE(m_selection.stock(2000));
    EXPECT_FALSE(m_selection.stock(5000));
    // Channels without a default get no entry either.
    EXPECT_EQ(m_selection.serialize().find("2000,"), std::string::npos);
    // A board's linked channel holds its market and no index.
    expectStock(m_selection.stock(-11024), "BK", "");
}

TEST_F(StockSelectionTest, SettingAStockSetsItsMarketsIndexOnTheLinkedChannel)
{
    // The linked channel is -(10000 + channel), so 1000 writes to -11000. The result tells whether
    // anything changed: setting the same stock again gives false.
    EXPECT_TRUE(m_selection.setStock(1000, "SZ", "000002"));
    expectStock(m_selection.stock(-11000), "SZ", "399001");
    EXPECT_FALSE(m_selection.setStock(1000, "SZ", "000002"));

    // Holders see later changes of their channel.
    const auto held = m_selection.stock(1000);
    // The entry is changed in place, not replaced, which is why the pointer taken before this call
    // shows the new stock.
    EXPECT_TRUE(m_selection.setStock(1000, "SH", "510050"));
    expectStock(held, "SH", "510050");
    expectStock(m_selection.stock(-11000), "SH", "000001");

    EXPECT_EQ(m_selection.currentPrecision(), 2);
    m_selection.setCurrentChannel(1000);
    EXPECT_EQ(m_selection.currentPrecision(), 3);
    expectStock(m_selection.stock(StockSelection::kCurrentChannel), "SH", "510050");
    expectStock(m_selection.stock(StockSelection::kCurrentLinkedChannel), "SH", "000001");

    m_selection.setCurrentChannel(1);
    expectStock(m_selection.stock(-1), "SH", "000001");
    EXPECT_TRUE(m_selection.setStock(1, "SZ", "399006"));
    // -2 reaches the index by way of the current channel, now 1, and -10001 names the same linked
    // channel directly.
    expectStock(m_selection.stock(-2), "SZ", "399001");
    expectStock(m_selection.stock(-10001), "SZ", "399001");
}

TEST_F(StockSelectionTest, SetIfUnsetKeepsAStockAlreadyThere)
{
    // A piece is channel, market, code and a fourth field, separated by commas; pieces are
    // separated by bars.
    m_selection.deserialize("1000,SZ,000002,0");
    EXPECT_FALSE(m_selection.setStockIfUnset(1000, "SH", "600000"));
    expectStock(m_selection.stock(1000), "SZ", "000002");
    EXPECT_TRUE(m_selection.setStockIfUnset(1001, "SH", "600036"));
    expectStock(m_selection.stock(1001), "SH", "600036");
}

TEST_F(StockSelectionTest, ChannelsLinkedChannelsAndRecentStocksSurviveSerialising)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, Stock>> set;
        std::string text;
    };
    // The expected texts list channels in ascending number, not in the order they were set, so
    // linked channels come first. A board's linked entry keeps an empty code between its commas.
    const Case cases[] = {
        {"one stock page", {{1000, {"SH", "600000"}}}, "-11000,SH,000001,0|1000,SH,600000,0"},
        {"pages of every kind",
         {{1000, {"SZ", "000002"}}, {0, {"SH", "000300"}}, {1, {"SZ", "399006"}}, {1024, {"BK", "B00200"}}},
         "-11024,BK,,0|-11000,SZ,399001,0|-10001,SZ,399001,0|-10000,SH,000001,0|0,SH,000300,0|1,SZ,399006,0|"
         "1000,SZ,000002,0|1024,BK,B00200,0"},
        {"nothing selected", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own tree and selection, so stocks from an earlier case cannot turn up
        // in its text or its recent list.
        SectorManager sectors;
        sectors.setUserConfManager(m_conf.get());
        sectors.setCardImages({});
        sectors.loadSectors(kxtest::fixtureSectorRows());
        StockSelection selection(&sectors);
        for (const auto &entry : c.set)
            selection.setStock(entry.first, entry.second.market, entry.second.code);
        EXPECT_EQ(selection.serialize(), c.text);

        SectorManager restoredSectors;
        restoredSectors.setUserConfManager(m_conf.get());
        restoredSectors.setCardImages({});
        // Has to come before deserialize, or the restored stocks would not reach the recent list
        // checked below.
        restoredSectors.loadSectors(kxtest::fixtureSectorRows());
        StockSelection restored(&restoredSectors);
        restored.deserialize(c.text);
        EXPECT_EQ(restored.serialize(), c.text);
        for (const auto &entry : c.set) {
            expectStock(restored.stock(entry.first), entry.second.market, entry.second.code);
            // Every stock of a stock market is recently browsed again.
            if (entry.second.market != "BK") {
                const auto recent = restoredSectors.stockList("S_SELF");
                EXPECT_NE(std::find(recent.begin(), recent.end(),
                                    StockPair(entry.second.market, entry.second.code)),
                          recent.end());
            }
        }
    }
}

TEST_F(StockSelectionTest, MalformedPiecesAreSkippedAndTheOthersRead)
{
    // Skipped are 1000 with two fields, 1002 with five, and the empty piece between the two bars.
    m_selection.deserialize("1000,SH|1001,SZ,000002,0|1002,SH,600036,0,extra||x,SH,600519,0");
    expectStock(m_selection.stock(1001), "SZ", "000002");
    // A channel that is no number reads as 0.
    expectStock(m_selection.stock(0), "SH", "600519");
    // The linked channels -11001 and -10000 were not in the input; reading 1001 and 0 derived
    // them.
    EXPECT_EQ(m_selection.serialize(),
              "-11001,SZ,399001,0|-10000,SH,000001,0|0,SH,600519,0|1001,SZ,000002,0");
}

TEST_F(StockSelectionTest, DefaultsAndSelectionsAreRecentlyBrowsedOnceTheTreeIsThere)
{
    m_selection.stock(1500);
    EXPECT_TRUE(m_sectors.stockList("S_SELF").empty());
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    m_selection.stock(1501);
    // The board given by default on 1024 is not added, so the list below holds only the stock from
    // channel 1501.
    m_selection.stock(1024);
    EXPECT_EQ(m_sectors.stockList("S_SELF"), (std::vector<StockPair> {{"SH", "600000"}}));
    m_selection.setStock(1000, "SZ", "000002");
    EXPECT_EQ(m_sectors.stockList("S_SELF"), (std::vector<StockPair> {{"SH", "600000"}, {"SZ", "000002"}}));
}

} // namespace
