// The float-share records of the cost chart against the real commander and
// the local quote peer: its second index, "af_main_float_dsi", asks for the
// whole history of meta 20001 field 7 and gets one record a trade day, each
// holding the stock's float shares.
#include <string>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "CostChartPage.h"
#include "MarketSessionFixture.h"
#include "canvas/components/CostCanvas.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"

namespace {

using canvas::index::IndexPoint;
using canvas::manager::DataManager;
using canvas::manager::TimeAxisManager;
using kxtest::waitUntil;

const std::string kCode = "600004";

class FloatShareDataPathTest : public kxtest::MarketSessionTest
{
protected:
    void SetUp() override
    {
        MarketSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        login();
        // The process keeps the days of every page; other tests left theirs.
        DataManager::getInstance().setCurrentDate(kxtest::CostChartPage::kPage, m_today);
    }

    void TearDown() override
    {
        TimeAxisManager::getInstance().setDays(kxtest::CostChartPage::kPage, {});
        MarketSessionTest::TearDown();
    }
};

TEST_F(FloatShareDataPathTest, TheFloatShareRecordsReachTheCostChartsIndex)
{
    auto &selection = canvas::manager::StockSelection::getInstance();
    canvas::manager::UserConfManager::getInstance();
    selection.setStock(selection.currentChannel(), "SH", kCode);
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kxtest::CostChartPage::kPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kxtest::CostChartPage::kPage, TimeAxisManager::AdjustNone);

    kxtest::CostChartPage page;
    page.activate();
    ASSERT_EQ(2u, page.cost->indexes().size());
    const auto &bars = page.pricePane()->getMainIndex()->getDataSet(0).results;
    const auto &records = page.cost->indexes()[1]->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    ASSERT_TRUE(waitUntil([&] { return !records.empty(); }));

    double floatShares = 0;
    for (const auto &stock : m_peer->market().stocks("SH"))
        if (stock.code == kCode)
            floatShares = stock.floatShares;
    ASSERT_GT(floatShares, 0);
    // One record a trade day, oldest first, as the market's day bars.
    ASSERT_EQ(records.size(), bars.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].time);
        EXPECT_EQ(records[i].time, bars[i].time);
        EXPECT_TRUE(kxtest::nearlyEqual(floatShares, records[i].at(0)));
    }
}

} // namespace
