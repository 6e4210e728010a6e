// The chart window over the indicator list on the day-bar page, against the
// real commander and the local quote peer: candles, VOL and the list's MACD
// and KDJ fill for a peer stock on the same bars, a scroll of the time bar
// moves every pane, a push moves the last bar everywhere and a weekly period
// chosen in the main pane recalculates the list too.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "CanvasFixtures.h"
#include "IndicatorsUser.h"
#include "MarketSessionFixture.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/index/TimeBar.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/MetaIdTable.h"

namespace {

using canvas::index::IndexPoint;
using canvas::manager::TimeAxisManager;
using kxtest::waitUntil;

// Drives one long scenario through the market session fixture: setup logs in, the installed user
// configuration fills the meta id table, and the test then builds the chart area on the day page
// and lets it request its bars. Each stage compares what the panes hold with what the peer reports
// for the same stock and day. Fills and pushes arrive asynchronously, so those stages poll with
// waitUntil, while scrolling and the period change are checked at once. The time axis, stock
// selection and user pages are singletons, so the stages build on each other in the order written.
const testing::Environment *const kUser = testing::AddGlobalTestEnvironment(new kxtest::IndicatorsUser);

constexpr int kDayPage = 101;
constexpr int kDailyBar = 10001;

// A boost::any_cast needs the exact stored type and does not convert, so the integer types are
// tested first: a stored int 12 comes back as 12.0. Anything that is neither int, long long nor
// double throws bad_any_cast.
double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long long))
        return double(boost::any_cast<long long>(value));
    return boost::any_cast<double>(value);
}

class IndicatorsDataPathTest : public kxtest::MarketSessionTest
{
protected:
    // Done in the constructor so that the history table is in place before SetUp runs.
    IndicatorsDataPathTest() { installHistoryTable(); }

    void SetUp() override
    {
        MarketSessionTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the login would run on a half-started session.
        if (HasFatalFailure())
            return;
        login();
    }

    // The installed user configuration loads the history-to-real-time table.
    void userReady() override
    {
        int sender = 0;
        ui::pubdef::MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED,
                                                &sender);
        // The table is checked right after the send with no wait, so the message has to be handled
        // inside sendMsg. The message and its sender are locals and end with this method.
        m_center->sendMsg(&installed);
        ASSERT_FALSE(m_mgr->bridge()->metaIds()->empty());
    }

    void TearDown() override
    {
        // The axis is a singleton that outlives the test, and the test ends on weekly bars.
        // Without the reset, a later test in the same process would start from this page's old
        // days and period.
        auto &axis = TimeAxisManager::getInstance();
        axis.setDays(kDayPage, {});
        axis.setAdjustMode(kDayPage, 1);
        axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
        MarketSessionTest::TearDown();
    }

    // Asks the peer anew on each call, so after a pushRound it gives the moved price, not the one
    // the chart was filled with.
    double close(const std::string &code, qint32 t)
    {
        return asDouble(m_peer->dayBarValue(kDailyBar, 4, code, t));
    }
};

} // namespace

TEST_F(IndicatorsDataPathTest, ChartWindowAndListShowThePeersBarsTogether)
{
    std::string code;
    // Takes the first SH entry that is a real stock; index entries are skipped.
    for (const auto &stock : m_peer->market().stocks("SH"))
        if (!stock.index) {
            code = stock.code;
            break;
        }
    ASSERT_FALSE(code.empty());
    auto &selection = canvas::manager::StockSelection::getInstance();
    // The user configuration restores its stock selection when it loads.
    auto &conf = canvas::manager::UserConfManager::getInstance();
    selection.setStock(selection.currentChannel(), "SH", code);
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    // No adjustment, because the candles are compared directly with the closes the peer reports.
    axis.setAdjustMode(kDayPage, TimeAxisManager::AdjustNone);

    auto &page = conf.page(kDayPage);
    page.groups().clear();
    page.addGroup(0, "自选");
    // One entry per indicator: these two become the two panes expected in the list, MACD at 0 and
    // KDJ at 1.
    for (const char *id : {"af_dsi_macd", "af_dsi_kdj"}) {
        canvas::manager::UserIndex entry;
        entry.indexs = {id};
        page.addIndex(0, entry, -1, "自选");
    }

    auto view = std::make_shared<canvas::index::IndicatorsShowView>(
        canvas::index::IndexCanvas::Choices {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}},
        canvas::index::IndexCanvas::Choices {{"MA", "af_main_dsi_ma"}});
    view->setPage(std::make_shared<kxtest::FixedPage>(kDayPage));
    view->layout();
    const auto window = view->chartWindow();
    const auto list = view->indicatorList();
    window->getViewRange()->setDayBarMode();
    view->setGeometry(QRect(0, 0, 1000, 900));
    view->setVisible(true);
    view->activate();

    const auto main = window->getMainCanvas();
    ASSERT_EQ(2u, list->panes().size());
    // References into the live data sets, not copies: the waits and all later checks see whatever
    // the indices hold at that moment.
    const auto &bars = main->getMainIndex()->getDataSet(0).results;
    const auto &vol = window->panes()[1]->getMainIndex()->getDataSet(0).results;
    const auto &macd = list->panes()[0]->getMainIndex()->getDataSet(0).results;
    const auto &kdj = list->panes()[1]->getMainIndex()->getDataSet(0).results;
    // The candles have to arrive first. While nothing is loaded all four sizes are 0, and the size
    // comparison below would pass at once.
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    ASSERT_TRUE(waitUntil([&] {
        return vol.size() == bars.size() && macd.size() == bars.size() && kdj.size() == bars.size();
    })) << bars.size()
        << " bars, " << vol.size() << " " << macd.size() << " " << kdj.size();
    // A nearly empty series would let the loops below pass without proving much.
    ASSERT_GT(bars.size(), 30u);
    for (const IndexPoint &bar : bars)
        ASSERT_TRUE(kxtest::nearlyEqual(close(code, bar.time), bar.values[3])) << bar.time;
    // Equal sizes alone would not show a shift, so each position must carry the same day in the
    // candles and in both indicators.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        ASSERT_EQ(bars[i].time, macd[i].time) << i;
        ASSERT_EQ(bars[i].time, kdj[i].time) << i;
    }
    EXPECT_EQ(m_today, macd.back().time);

    // One range for every pane: a scroll of the time bar moves all of them.
    const auto range = window->getViewRange();
    // Compares the pointers: the panes must share one range object, not merely hold equal numbers.
    for (const auto &pane : list->panes())
        ASSERT_EQ(range, pane->getViewRange());
    view->paint();
    const int last = range->last;
    window->timeBar()->scrollBy(-5);
    // Scrolling by -5 lowers the last visible bar by five, for example from 119 to 114, and each
    // list pane must report the same bounds.
    EXPECT_EQ(last - 5, range->last);
    for (const auto &pane : list->panes()) {
        EXPECT_EQ(range->first, pane->getFirst());
        EXPECT_EQ(range->last, pane->getLast());
    }
    view->paint();
    window->timeBar()->scrollToEnd();

    // A push moves the last bar of the window and of the list.
    ASSERT_TRUE(waitUntil([&] {
        // Pushing before the subscription for exactly this stock is open could lose the rounds, so
        // the test waits for it first.
        for (const auto &open : m_peer->openSubscriptions())
            if (open.meta == 1 && open.codes == std::vector<std::string> {code})
                return true;
        return false;
    }));
    // Both starting values are taken before the first push; the loop below needs them to tell a
    // real move from the initial fill.
    const double openingClose = close(code, m_today);
    const double openingDif = macd.back().values.at(1);
    bool followed = false;
    // A round that leaves this stock's close at its opening value does not count, so up to 60 are
    // tried. One succeeds when the peer's close has moved, the last candle matches it and the MACD
    // value has changed too.
    for (int i = 0; i < 60 && !followed; ++i) {
        m_peer->pushRound();
        followed = waitUntil(
            [&] {
                const double now = close(code, m_today);
                return now != openingClose && kxtest::nearlyEqual(now, bars.back().values[3])
                    && macd.back().values.at(1) != openingDif;
            },
            500);
    }
    EXPECT_TRUE(followed) << "the market's close " << close(code, m_today) << ", the candle's "
                          << bars.back().values[3];
    EXPECT_EQ(bars.back().time, macd.back().time);
    EXPECT_EQ(bars.back().time, kdj.back().time);

    // Weekly bars from the main pane's menu: the view relays the trade-list
    // change, and the list follows the window.
    main->slotMenuSelect(15, true);
    // There is no wait here: the period, the regrouped bars and the list's recalculation must all
    // be finished when slotMenuSelect returns. The candle count must equal the number of weekly
    // segments on the axis.
    EXPECT_EQ(TimeAxisManager::PeriodWeek, axis.periodKind(kDayPage));
    EXPECT_EQ(axis.segments(kDayPage).size(), bars.size());
    EXPECT_EQ(bars.size(), macd.size());
    EXPECT_EQ(bars.size(), kdj.size());
    EXPECT_EQ(bars.back().time, macd.back().time);
    view->paint();

    view->setVisible(false);
    view->deactivate();
}
