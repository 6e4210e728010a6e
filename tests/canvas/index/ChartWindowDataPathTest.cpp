// Chart windows of the intraday and minute-bar pages against the real
// commander and the local quote peer: the points and bars are the market's,
// a push moves the last one, and a window opened after another page's
// window fills as well.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "MarketSessionFixture.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexMain.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/MetaIdTable.h"

namespace {

using canvas::index::IndexCanvas;
using canvas::index::IndexMain;
using canvas::index::IndexPoint;
using canvas::manager::DataManager;
using canvas::manager::TimeAxisManager;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long))
        return static_cast<double>(boost::any_cast<long>(value));
    if (value.type() == typeid(long long))
        return static_cast<double>(boost::any_cast<long long>(value));
    if (value.type() == typeid(float))
        return boost::any_cast<float>(value);
    return boost::any_cast<double>(value);
}

constexpr int kIntradayPage = 100;
constexpr int kDayPage = 101;
constexpr int kMinutePage = 102;
constexpr int kDailyBar = 10001;
constexpr int kMinuteBar = 3;

class ChartWindowDataPathTest : public kxtest::MarketSessionTest
{
protected:
    ChartWindowDataPathTest()
    {
        installHistoryTable();
        // More day bars than a window shows.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        if (name.find("DayBarPane") != std::string::npos)
            useTradeDays(160);
    }

    void SetUp() override
    {
        MarketSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        login();
        // A stock of its own per test: the client's data layer keeps today's
        // series for the process, and other tests push other peers' days.
        std::vector<std::string> codes;
        for (const auto &stock : m_peer->market().stocks("SH"))
            if (!stock.index)
                codes.push_back(stock.code);
        ASSERT_GE(codes.size(), 4u);
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::size_t back = name.find("Minute") != std::string::npos ? 2 : 1;
        if (name.find("Period") != std::string::npos)
            back = 3;
        if (name.find("DayBarPane") != std::string::npos)
            back = 4;
        m_code = codes[codes.size() - back];
        // The user configuration restores its stock selection when it
        // loads: load it before choosing the stock.
        canvas::manager::UserConfManager::getInstance();
        auto &selection = canvas::manager::StockSelection::getInstance();
        selection.setStock(selection.currentChannel(), "SH", m_code);
    }

    void userReady() override
    {
        int sender = 0;
        ui::pubdef::MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED,
                                                &sender);
        m_center->sendMsg(&installed);
        ASSERT_FALSE(m_mgr->bridge()->metaIds()->empty());
    }

    void TearDown() override
    {
        for (const auto &window : m_windows) {
            window->setVisible(false);
            window->deactivate();
        }
        m_windows.clear();
        auto &data = DataManager::getInstance();
        for (int page : {kIntradayPage, kMinutePage})
            data.setDayList(page, {});
        TimeAxisManager::getInstance().setDays(kMinutePage, {});
        MarketSessionTest::TearDown();
    }

    std::shared_ptr<IndexMain> open(int page, const IndexCanvas::Choices &choices,
                                    const IndexCanvas::Choices &overlays = {})
    {
        auto window = std::make_shared<IndexMain>();
        window->setPage(std::make_shared<kxtest::FixedPage>(page));
        window->setup(choices, overlays);
        window->setViewRange(window->getViewRange());
        const auto range = window->getViewRange();
        if (page == kIntradayPage)
            range->setIntradayMode();
        else if (page == kMinutePage)
            range->setMinuteBarMode();
        else
            range->setDayBarMode();
        window->setGeometry(QRect(0, 0, 1000, 700));
        window->setVisible(true);
        window->activate();
        m_windows.push_back(window);
        return window;
    }

    bool subscribed(int meta)
    {
        return waitUntil([&] {
            for (const auto &open : m_peer->openSubscriptions())
                if (open.meta == meta && open.codes == std::vector<std::string> {m_code})
                    return true;
            return false;
        });
    }

    // Pushes rounds until the check holds: a push can reach the client
    // before the route of its new subscription is ready there.
    bool followsPushes(const std::function<bool(int round)> &check)
    {
        for (int i = 0; i < 60; ++i) {
            const int round = m_peer->pushRound();
            if (waitUntil([&] { return check(round); }, 500))
                return true;
        }
        return false;
    }

    std::vector<std::shared_ptr<IndexMain>> m_windows;
    std::string m_code;
};

// The intraday window over two days, opened after a day-bar window: each
// point is the market's price at its minute, yesterday's and today's, and
// a push moves the last point.
TEST_F(ChartWindowDataPathTest, IntradayWindowOverTwoDaysFollowsTheMarket)
{
    const auto day = open(kDayPage, {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}});
    const auto &bars = day->getMainCanvas()->getMainIndex()->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    // The day-bar window's real-time leaf has fetched today's newest price
    // and followed the market for a while.
    ASSERT_TRUE(subscribed(1));
    const double openingClose = asDouble(m_peer->dayBarValue(kDailyBar, 4, m_code, m_today));
    ASSERT_TRUE(followsPushes([&](int) {
        const double close = asDouble(m_peer->dayBarValue(kDailyBar, 4, m_code, m_today));
        return close != openingClose && kxtest::nearlyEqual(close, bars.back().values[3]);
    }));

    const std::vector<int> days = DataManager::getInstance().rebuildDayList(kIntradayPage, 2);
    ASSERT_EQ(2u, days.size());
    ASSERT_EQ(m_today, days.front());
    const auto window = open(kIntradayPage, {{"分时", "rt_main_ms_quote"}, {"成交量", "rt_ms_vol"}});
    const auto main = window->getMainCanvas();
    ASSERT_EQ(1u, window->panes()[1]->indexes().size());
    EXPECT_EQ(window->getViewRange(), window->panes()[1]->getViewRange());
    // One data set a day, today's first.
    ASSERT_EQ(2u, main->getMainIndex()->getDataSets().size());
    const auto &points = main->getMainIndex()->getDataSet(0).results;
    const auto &earlier = main->getMainIndex()->getDataSet(1).results;
    const auto &volume = window->panes()[1]->getMainIndex()->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !points.empty() && earlier.size() >= 240u; }))
        << points.size() << " " << earlier.size();
    ASSERT_TRUE(waitUntil([&] { return volume.size() == points.size(); }));
    for (const auto *day : {&points, &earlier})
        for (const IndexPoint &point : *day) {
            ASSERT_TRUE(
                kxtest::nearlyEqual(asDouble(m_peer->fieldValue(1, 1, m_code, point.time)), point.values[0]))
                << point.time;
        }
    EXPECT_GE(points.front().time, m_today);
    EXPECT_GE(earlier.front().time, days.back());
    EXPECT_LT(earlier.back().time, m_today);
    window->paint();
    EXPECT_TRUE(main->getDrawer()->isRangeValid());

    ASSERT_TRUE(subscribed(1));
    EXPECT_TRUE(followsPushes([&](int round) {
        const qint32 tick = m_peer->tickTime(round);
        return points.back().time == tick
            && kxtest::nearlyEqual(asDouble(m_peer->fieldValue(1, 1, m_code, tick)), points.back().values[0]);
    })) << points.back().time;
}

// The minute-bar window: once the page has published its days and their
// minute stamps, as the minute-bar page does, the 1-minute candles are the
// market's minutes over two days and a push moves the last candle.
TEST_F(ChartWindowDataPathTest, MinuteBarWindowShowsThePeersMinutes)
{
    TimeAxisManager::getInstance().setPeriodKind(kMinutePage, 61);
    const auto window = open(kMinutePage, {{"K线", "mk_main_si_quote"}, {"成交量", "mk_main_si_vol"}},
                             {{"MA", "mk_main_si_ma"}});
    const auto main = window->getMainCanvas();

    // The page's part: the days (newest first), the stamps of their
    // trading minutes, the new list announced, the page activated again.
    const std::vector<int> trade = DataManager::getInstance().tradeDays(kMinutePage);
    ASSERT_GE(trade.size(), 2u);
    ASSERT_EQ(m_today, trade.back());
    const std::vector<int> days {trade[trade.size() - 1], trade[trade.size() - 2]};
    DataManager::getInstance().setDayList(kMinutePage, days);
    std::vector<int> stamps;
    for (auto day = days.rbegin(); day != days.rend(); ++day)
        for (int k = 0; k < 240; ++k)
            stamps.push_back(*day + (k < 120 ? 34200 + k * 60 : 46800 + (k - 120) * 60));
    TimeAxisManager::getInstance().setDays(kMinutePage, stamps);
    window->notifyData({}, days);
    canvas::index::Index &index = *main->getMainIndex();
    EXPECT_EQ(days, index.dayList());
    EXPECT_EQ(2u, index.getDataSets().size());
    window->activate();

    ASSERT_EQ(2u, index.getDataSets().size());
    const auto &today = index.getDataSet(0).results;
    const auto &yesterday = index.getDataSet(1).results;
    const auto &volume = window->panes()[1]->getMainIndex()->getDataSet(1).results;
    ASSERT_TRUE(waitUntil([&] {
        return !today.empty() && yesterday.size() == 240u && volume.size() == 240u;
    })) << today.size()
        << " " << yesterday.size() << " " << volume.size();
    // The minute in progress may move before it is compared: the pushes
    // below check the newest candle.
    for (const auto *bars : {&yesterday, &today})
        for (std::size_t i = 0; i + (bars == &today ? 1 : 0) < bars->size(); ++i) {
            const IndexPoint &bar = (*bars)[i];
            const double price = asDouble(m_peer->fieldValue(kMinuteBar, 1, m_code, bar.time));
            ASSERT_TRUE(kxtest::nearlyEqual(price, bar.values[3])) << bar.time << " " << bar.values[3];
        }
    // The market's minutes carry the volume since the open; a candle's is
    // what its own minute traded.
    for (std::size_t i = 0; i < volume.size(); ++i) {
        EXPECT_EQ(yesterday[i].time, volume[i].time);
        const double before
            = i == 0 ? 0 : asDouble(m_peer->fieldValue(kMinuteBar, 2, m_code, volume[i - 1].time));
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->fieldValue(kMinuteBar, 2, m_code, volume[i].time)) - before,
                                volume[i].values[0]))
            << i;
    }
    window->paint();
    EXPECT_TRUE(main->getDrawer()->isRangeValid());

    ASSERT_TRUE(waitUntil([&] { return !m_peer->openSubscriptions().empty(); }));
    EXPECT_TRUE(followsPushes([&](int round) {
        const qint32 tick = m_peer->tickTime(round);
        return today.back().time >= tick - 59
            && kxtest::nearlyEqual(asDouble(m_peer->fieldValue(kMinuteBar, 1, m_code, today.back().time)),
                                   today.back().values[3]);
    })) << today.back().time;
}

// The minute-bar window with the averaged volume as its second pane, over
// four days and a morning of trading: after a change to 5-minute bars,
// recomputed as the indicator panel does, the window ends at today's newest
// candle in both panes.
TEST_F(ChartWindowDataPathTest, FiveMinutePeriodKeepsTheNewestBarInView)
{
    for (int i = 0; i < 90; ++i)
        m_peer->pushRound();
    TimeAxisManager::getInstance().setPeriodKind(kMinutePage, 61);
    const auto window = open(kMinutePage, {{"K线", "mk_main_si_quote"}, {"VOL", "mk_si_vol"}});
    const auto main = window->getMainCanvas();
    const std::vector<int> trade = DataManager::getInstance().tradeDays(kMinutePage);
    ASSERT_GE(trade.size(), 4u);
    const std::vector<int> days(trade.rbegin(), trade.rbegin() + 4);
    DataManager::getInstance().setDayList(kMinutePage, days);
    std::vector<int> stamps;
    for (auto day = days.rbegin(); day != days.rend(); ++day)
        for (int k = 0; k < 240; ++k)
            stamps.push_back(*day + (k < 120 ? 34200 + k * 60 : 46800 + (k - 120) * 60));
    TimeAxisManager::getInstance().setDays(kMinutePage, stamps);
    window->notifyData({}, days);
    window->activate();

    canvas::index::Index &candles = *main->getMainIndex();
    canvas::index::Index &volume = *window->panes()[1]->getMainIndex();
    const auto &today = candles.getDataSet(0).results;
    const auto &averaged = volume.getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] {
        return today.size() >= 10u && candles.getDataSet(3).results.size() == 240u
            && averaged.size() == today.size();
    })) << today.size()
        << " " << averaged.size();

    main->slotMenuSelect(65, true);
    window->clearPaneResults();
    window->recalcPanes(nullptr);
    ASSERT_EQ(48u, candles.getDataSet(1).results.size());
    ASSERT_GE(today.size(), 2u);
    ASSERT_EQ(today.size(), averaged.size());
    const auto range = window->getViewRange();
    EXPECT_EQ(today.back().key, range->last);
    EXPECT_EQ(today.back().key, averaged.back().key);
    EXPECT_GE(today.back().key - range->first, 100);
    window->paint();
}

// The day-bar window with MACD as its second pane: the MACD pane, answered
// or recomputed, leaves the window at the newest candle, and its lines are
// those of the candles' closes from the first bar the market holds.
TEST_F(ChartWindowDataPathTest, DayBarPaneKeepsTheNewestBarInView)
{
    TimeAxisManager::getInstance().setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    const auto window = open(kDayPage, {{"K线", "af_main_ds_quote"}, {"MACD", "af_dsi_macd"}});
    const auto &bars = window->getMainCanvas()->getMainIndex()->getDataSet(0).results;
    const auto &macd = window->panes()[1]->getMainIndex()->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return bars.size() > 100u && macd.size() == bars.size(); }))
        << bars.size() << " " << macd.size();
    const auto range = window->getViewRange();
    EXPECT_EQ(bars.back().key, macd.back().key);
    EXPECT_EQ(bars.back().key, range->last);
    EXPECT_EQ(bars.back().key, range->dataEnd);
    // Not the oldest bars.
    EXPECT_GT(range->first, 0);

    // Recomputed from no results, as a parameter change does: the window
    // stays at the newest candle.
    const int newest = bars.back().key;
    window->panes()[1]->recalcIndexes(nullptr);
    ASSERT_EQ(bars.size(), macd.size());
    EXPECT_EQ(newest, range->last);
    EXPECT_EQ(newest, range->dataEnd);
    EXPECT_GT(range->first, 0);

    // MACD(12, 26, 9): exponential averages seeded with the first close.
    double shortEma = 0;
    double longEma = 0;
    double dea = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double close = bars[i].values[3];
        shortEma = i == 0 ? close : (11 * shortEma + 2 * close) / 13;
        longEma = i == 0 ? close : (25 * longEma + 2 * close) / 27;
        const double dif = shortEma - longEma;
        dea = i == 0 ? dif : (8 * dea + 2 * dif) / 10;
        ASSERT_NEAR(dif, macd[i].values[1], 1e-6) << i;
        ASSERT_NEAR(dea, macd[i].values[2], 1e-6) << i;
    }
    window->paint();
}

} // namespace
