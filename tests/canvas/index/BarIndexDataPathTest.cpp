// The shipped day-bar and minute-bar definitions against the real commander
// and the local quote peer: candles and a MACD of a stock with an ex-rights
// day fill from history as the market holds them, the period and the
// adjustment recompute, 5-minute bars fold the peer's minutes and a push
// moves their last bar.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "MarketSessionFixture.h"
#include "canvas/arithmetic/CalcFactory.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/AfIndex.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "peers/MarketPeer.h"
#include "peers/PricePath.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "KxTestPaths.h"

namespace {

using canvas::index::IndexPoint;
using canvas::index::IndexPtr;
using canvas::manager::DataManager;
using canvas::manager::TimeAxisManager;
using kxtest::waitUntil;

// The initialiser registers the runtime before main runs, so it is set up ahead of the first test;
// googletest owns and deletes the object. The constant itself is never read and exists only to
// carry the call.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// any_cast needs the exact stored type and does not convert, so int and long long are tried first.
// Anything else must be a double: an empty value or another type throws bad_any_cast and fails the
// test.
double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    if (value.type() == typeid(long long))
        return double(boost::any_cast<long long>(value));
    return boost::any_cast<double>(value);
}

// Constants the tests share. The pages are the keys under which TimeAxisManager keeps period,
// adjustment and days, so the day and minute tests do not touch each other's settings.
constexpr int kChannel = 1000;
constexpr int kDayPage = 101;
constexpr int kMinutePage = 102;
// Series ids for the peer. In the daily series fields 1 to 5 are read as open, high, low, close
// and volume. In the factor series field 9 is the adjustment factor and field 6 the adjusted
// close. The minute series orders its fields differently: 5 open, 6 high, 7 low, 1 last price, 8
// volume.
constexpr int kDailyBar = 10001;
constexpr int kDayFactor = 10002;
constexpr int kMinuteBar = 3;

class BarIndexDataPathTest : public kxtest::MarketSessionTest
{
protected:
    // Done in the constructor, which googletest runs before SetUp, so the history table is in
    // place before the session starts.
    BarIndexDataPathTest() { installHistoryTable(); }

    void SetUp() override
    {
        MarketSessionTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before logging in on a half-built session.
        if (HasFatalFailure())
            return;
        login();
    }

    // The installed user configuration loads the table.
    void userReady() override
    {
        int sender = 0;
        // The ids are asserted straight after sendMsg with no wait, so the table has to be loaded
        // by the time the call returns. The message refers to a local sender, which lives just as
        // long as this function.
        ui::pubdef::MsgCenterBaseData installed(ui::pubdef::MSG_USERCONFIG, ui::pubdef::USERCONFIG_INSTALLED,
                                                &sender);
        m_center->sendMsg(&installed);
        ASSERT_FALSE(m_mgr->bridge()->metaIds()->empty());
    }

    void TearDown() override
    {
        // The axis manager is a singleton, so what a test sets on a page would leak into the next
        // one. Empty day lists, adjustment mode 1 and daily periods are put back before the base
        // class ends the session.
        auto &axis = TimeAxisManager::getInstance();
        for (int page : {kDayPage, kMinutePage}) {
            axis.setDays(page, {});
            axis.setAdjustMode(page, 1);
        }
        axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
        MarketSessionTest::TearDown();
    }

    const canvas::manager::IndexDesc &definition(const char *id)
    {
        // A function-local static: the XML is parsed on the first call and then serves all tests
        // of the process, which also keeps the returned references usable after the call.
        static canvas::manager::IndexDefManager definitions(QStringLiteral(KX_BUILD_RUNTIME_DIR)
                                                            + QStringLiteral("/conf/index_desc_qt.xml"));
        return definitions.find(id);
    }

    // Builds an index from its shipped definition and wires it to the pane's view range, a drawer
    // and the page id, ready for start(). The stock must already be selected on kChannel, as the
    // tests do before calling this.
    IndexPtr makeIndex(const char *id, kxtest::TestPane &pane, bool main)
    {
        const auto &desc = definition(id);
        // EXPECT and not ASSERT, because ASSERT returns void and cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(desc.isValid()) << id;
        IndexPtr index = canvas::index::createIndex(desc, {kChannel, kChannel});
        index->setMain(main);
        index->setViewRange(pane.getViewRange());
        auto drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
        // The fixture holds its own reference, so each drawer lives until the fixture is
        // destroyed, whatever the index keeps.
        m_drawers.push_back(drawer);
        index->setDrawer(drawer);
        index->setRequestValue(pane.pageId());
        return index;
    }

    // Reads the peer at the moment of the call, not a stored copy. After a push the same call
    // gives the new value, and expectations built on it never depend on what the client received.
    double day(int meta, int field, const std::string &code, qint32 t)
    {
        return asDouble(m_peer->dayBarValue(meta, field, code, t));
    }

    std::vector<std::shared_ptr<kxtest::LinearDrawer>> m_drawers;
};

// A stock of SH whose ex-rights day lies in its history.
std::string exRightsStock(const kxpeer::SyntheticMarket &m, qint32 today)
{
    // Returns the first match, or an empty string if there is none, which the callers assert
    // against. An ex-rights index below 1 is skipped because the stock then has no earlier day to
    // compare with.
    for (const auto &stock : m.stocks("SH")) {
        const kxpeer::PricePath *path = m.path("SH", stock.code);
        if (stock.index || !path || path->exRightsDay() < 1)
            continue;
        // Strictly before today, so the history holds days on both sides of the factor change.
        if (path->days()[std::size_t(path->exRightsDay())] < today)
            return stock.code;
    }
    return std::string();
}

TEST_F(BarIndexDataPathTest, DayBarsAndMacdFollowThePeerAcrossPeriodsAndAdjustments)
{
    const std::string code = exRightsStock(m_peer->market(), m_today);
    ASSERT_FALSE(code.empty());
    const kxpeer::PricePath *path = m_peer->market().path("SH", code);
    const qint32 exDay = path->days()[std::size_t(path->exRightsDay())];
    // Stock, period and adjustment are set before the indexes are made and started, so the first
    // request already uses them.
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", code);
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kDayPage, TimeAxisManager::AdjustNone);

    kxtest::TestPane pane(kDayPage);
    pane.getViewRange()->setDayBarMode();
    const IndexPtr candles = makeIndex("af_main_ds_quote", pane, true);
    const IndexPtr macd = makeIndex("af_dsi_macd", pane, false);
    candles->start();
    macd->start();
    // References to the live result vectors, not copies: the waits below see them fill, and after
    // each recalc the same names show the new bars.
    const auto &bars = candles->getDataSet(0).results;
    const auto &lines = macd->getDataSet(0).results;
    // History arrives asynchronously, so the test waits for today's bar and then for the MACD to
    // have one point per candle. Comparing earlier could meet a half-filled series.
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    ASSERT_TRUE(waitUntil([&] { return lines.size() == bars.size(); }));
    ASSERT_GT(bars.size(), 3u);
    // The main index published the days: one bar per day, the newest in view.
    EXPECT_EQ(axis.segments(kDayPage).size(), bars.size());
    // The view's end never falls below 100: a last key of 40 gives 100, a last key of 249 gives
    // 249.
    EXPECT_EQ(pane.getViewRange()->last, std::max<int>(100, bars.back().key));

    // Each bar under a mode: the peer's day scaled by the mode's factor.
    auto scaleOf = [&](int mode, qint32 t) {
        // Mode 0 leaves prices raw, 1 adjusts forward and 2 backward. With a factor of 1.0 on an
        // old day and 1.25 today, the old day scales by 0.8 forward and 1.0 backward, while today
        // scales by 1.0 forward and 1.25 backward. Forward adjustment therefore never changes
        // today's prices.
        const double f = day(kDayFactor, 9, code, t);
        const double latest = day(kDayFactor, 9, code, m_today);
        return mode == 0 ? 1.0 : mode == 1 ? f / latest : f;
    };
    // Fields count from 1 and bar values from 0, hence field - 1. An ASSERT inside a lambda ends
    // only the lambda; the test itself goes on.
    auto expectBars = [&](int mode) {
        for (const IndexPoint &bar : bars) {
            const double s = scaleOf(mode, bar.time);
            for (int field = 1; field <= 4; ++field)
                ASSERT_TRUE(
                    kxtest::nearlyEqual(day(kDailyBar, field, code, bar.time) * s, bar.values[field - 1]))
                    << mode << " " << bar.time << " field " << field << " " << bar.values[field - 1];
            // Volume is divided where prices are multiplied, which keeps their product: at a scale
            // of 0.8, a price of 10 and a volume of 1000 become 8 and 1250.
            ASSERT_TRUE(kxtest::nearlyEqual(day(kDailyBar, 5, code, bar.time) / s, bar.values[4]));
        }
    };
    auto expectMacd = [&](const std::vector<double> &closes) {
        ASSERT_EQ(lines.size(), closes.size());
        // A fresh calculator from the same definition gives the reference. MACD rests on
        // exponential averages, so each point depends on the closes before it: they must be fed
        // from index 0 in order, and a calculator already used for another mode would carry over
        // its state.
        const auto reference = canvas::arithmetic::createCalc(definition("af_dsi_macd").drawerDesc.calc.at(0),
                                                              definition("af_dsi_macd").params, 0, 1);
        ASSERT_TRUE(reference);
        for (std::size_t i = 0; i < closes.size(); ++i) {
            const std::vector<double> expected = reference->results(int(i), {closes[i]});
            ASSERT_EQ(lines[i].values.size(), expected.size());
            for (std::size_t v = 0; v < expected.size(); ++v)
                ASSERT_TRUE(kxtest::nearlyEqual(expected[v], lines[i].values[v])) << i << " " << v;
        }
    };
    // Takes only the dates from the bars and the prices from the peer, so a wrong close in a
    // candle cannot slip into the expected MACD.
    auto closesOf = [&](int mode) {
        std::vector<double> closes;
        for (const IndexPoint &bar : bars)
            closes.push_back(day(kDailyBar, 4, code, bar.time) * scaleOf(mode, bar.time));
        return closes;
    };

    expectBars(0);
    expectMacd(closesOf(0));
    // Before today's factor is in, the base comes from yesterday's factor
    // scaled by its close over today's reference close.
    double preClose = 0;
    for (const auto &stock : m_peer->market().stocks("SH"))
        if (stock.code == code)
            preClose = stock.previousClose;
    ASSERT_GT(preClose, 0);
    // A copy, so that clearing today's factor in slot 6 does not disturb the live series. Zero
    // stands for a factor that has not arrived.
    std::vector<IndexPoint> missingToday = candles->getDataSet(0).merged;
    missingToday.back().values[6] = 0;
    // With a close of 10 yesterday, a reference close of 8 today and yesterday's factor at 1.0,
    // the expected base is 10 / 8 * 1.0 = 1.25. The reference points into the copy, which must not
    // be resized while it is in use.
    const IndexPoint &yesterday = missingToday[missingToday.size() - 2];
    EXPECT_TRUE(
        kxtest::nearlyEqual(yesterday.values[3] / preClose * yesterday.values[6],
                            static_cast<canvas::index::AfIndex &>(*candles).rightsBaseFactor(missingToday)));
    for (const IndexPoint &bar : bars)
        EXPECT_TRUE(kxtest::nearlyEqual(day(kDayFactor, 9, code, bar.time), bar.values[6]));

    // Forward and backward adjustment differ around the ex-rights day.
    const auto before
        = std::find_if(bars.rbegin(), bars.rend(), [&](const IndexPoint &b) { return b.time < exDay; });
    ASSERT_NE(before, bars.rend());
    // Searching from the back found the last trading day before the ex-rights day. Its time is
    // copied because the recalc calls below rebuild the bars, after which the iterator may no
    // longer be used.
    const qint32 beforeTime = before->time;
    double forwardClose = 0;
    // Forward has to come first: the backward pass compares its close with the forwardClose stored
    // by that pass.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        axis.setAdjustMode(kDayPage, mode);
        // A new mode on the axis shows in the results only after recalc. The checks follow without
        // a wait, so both indexes must be done when the calls return.
        candles->recalc();
        macd->recalc();
        expectBars(mode);
        expectMacd(closesOf(mode));
        const auto at = std::find_if(bars.begin(), bars.end(),
                                     [&](const IndexPoint &b) { return b.time == beforeTime; });
        ASSERT_NE(at, bars.end());
        if (mode == 1) {
            // The factor changes between this day and today, so the forward-adjusted close must
            // differ from the raw one. Equality would mean the mode had no effect.
            EXPECT_FALSE(kxtest::nearlyEqual(day(kDailyBar, 4, code, beforeTime), at->values[3]));
            forwardClose = at->values[3];
        } else {
            EXPECT_FALSE(kxtest::nearlyEqual(forwardClose, at->values[3]));
            // Backward: the close times the day's factor, as the market's
            // adjusted close (which it rounds to the cent).
            for (const IndexPoint &bar : bars)
                EXPECT_NEAR(day(kDayFactor, 6, code, bar.time), bar.values[3], 0.0051) << bar.time;
        }
    }

    // Weekly bars of backward-adjusted days.
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodWeek);
    // The axis is still in mode 2 from the last pass of the loop. From here bars holds weeks,
    // while the MACD is not recalculated and is no longer compared.
    candles->recalc();
    const auto &weeks = axis.segments(kDayPage);
    ASSERT_EQ(bars.size(), weeks.size());
    ASSERT_GT(weeks.size(), 1u);
    // The merged series keeps the single days even when results holds weeks, so each week can be
    // folded again from its days.
    const auto &days = candles->getDataSet(0).merged;
    for (std::size_t w = 0; w < weeks.size(); ++w) {
        // The extremes start far outside any price, so the first day of the week always replaces
        // them.
        double open = 0, high = -1e300, low = 1e300, close = 0, volume = 0;
        bool first = true;
        for (const IndexPoint &d : days) {
            // A week is half open: a day equal to end belongs to the next week, so no day is
            // counted twice.
            if (d.time < weeks[w].first || d.time >= weeks[w].end)
                continue;
            // Each day is scaled by its own factor before the fold, which matters in a week that
            // spans the ex-rights day. Highs of 12 at factor 1.0 and 10 at 1.25 give 12 and 12.5,
            // so the second day sets the high, though its raw price is lower.
            const double s = scaleOf(2, d.time);
            if (first)
                open = day(kDailyBar, 1, code, d.time) * s;
            first = false;
            high = std::max(high, day(kDailyBar, 2, code, d.time) * s);
            low = std::min(low, day(kDailyBar, 3, code, d.time) * s);
            close = day(kDailyBar, 4, code, d.time) * s;
            volume += day(kDailyBar, 5, code, d.time) / s;
        }
        // Every segment must contain at least one day; an empty one would leave the start values
        // in the expectation.
        ASSERT_FALSE(first);
        const std::vector<double> expected {open, high, low, close, volume};
        for (std::size_t c = 0; c < expected.size(); ++c)
            ASSERT_TRUE(kxtest::nearlyEqual(expected[c], bars[w].values[c])) << w << " " << c;
        EXPECT_EQ(bars[w].key, int(w));
    }

    candles->stop();
    macd->stop();
}

// Today's bar follows the market: the real-time leaf of the day-bar series
// brings each push, and the bar matches the day the peer holds after it.
TEST_F(BarIndexDataPathTest, APushMovesTheLastDayBar)
{
    const std::string code = "600000";
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", code);
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kDayPage, TimeAxisManager::AdjustNone);

    kxtest::TestPane pane(kDayPage);
    pane.getViewRange()->setDayBarMode();
    const IndexPtr candles = makeIndex("af_main_ds_quote", pane, true);
    candles->start();
    const auto &bars = candles->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    // A round pushed before the subscription is open would not be delivered, so the test waits
    // until the peer lists one for exactly this code.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &open : m_peer->openSubscriptions())
            if (open.meta == 1 && open.codes == std::vector<std::string> {code})
                return true;
        return false;
    }));
    const std::size_t count = bars.size();
    // Fetches the last bar and the peer's values anew on each call, since both change while
    // waitUntil polls it.
    auto matchesPeer = [&] {
        const IndexPoint &bar = bars.back();
        for (int field = 1; field <= 5; ++field)
            if (!kxtest::nearlyEqual(day(kDailyBar, field, code, m_today),
                                     bar.values[std::size_t(field - 1)]))
                return false;
        return true;
    };
    const double openingClose = day(kDailyBar, 4, code, m_today);
    const double openingVolume = day(kDailyBar, 5, code, m_today);
    // Rounds go on while either close or volume still equals its opening value, as one round may
    // leave one of them unmoved. The cap of 60 keeps a still market from looping forever, and the
    // two asserts after it report that case.
    for (int i = 0; i < 60
         && (day(kDailyBar, 4, code, m_today) == openingClose
             || day(kDailyBar, 5, code, m_today) == openingVolume);
         ++i)
        m_peer->pushRound();
    ASSERT_NE(day(kDailyBar, 4, code, m_today), openingClose);
    ASSERT_NE(day(kDailyBar, 5, code, m_today), openingVolume);
    EXPECT_TRUE(waitUntil(matchesPeer));
    // Repeats the comparison field by field so that a failure names the field and value, which the
    // single yes or no of the wait cannot.
    for (int field = 1; field <= 5; ++field)
        EXPECT_TRUE(kxtest::nearlyEqual(day(kDailyBar, field, code, m_today), bars.back().values[field - 1]))
            << field << " " << bars.back().values[field - 1];
    // The push must change today's bar in place: an unchanged count and date rule out an appended
    // bar.
    EXPECT_EQ(bars.size(), count);
    EXPECT_EQ(bars.back().time, m_today);

    candles->stop();
}

TEST_F(BarIndexDataPathTest, FiveMinuteBarsFoldThePeersMinutesAndAPushMovesTheLast)
{
    const std::string code = "600000";
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", code);
    DataManager::getInstance().setDayList(kMinutePage, {m_today});
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kMinutePage, 65);

    kxtest::TestPane pane(kMinutePage);
    pane.getViewRange()->setMinuteBarMode();
    const IndexPtr candles = makeIndex("mk_main_si_quote", pane, true);
    candles->start();
    const auto &set = candles->getDataSet(0);
    ASSERT_TRUE(waitUntil([&] { return !set.merged.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return !m_peer->openSubscriptions().empty(); }));
    // Pushes run the session on past the first 5-minute bar.
    for (int i = 0; i < 60 && set.merged.size() < 7; ++i) {
        // Each round is awaited before the next is pushed, so the minutes arrive one by one and
        // the size in the loop condition is current.
        const qint32 tick = m_peer->tickTime(m_peer->pushRound());
        ASSERT_TRUE(waitUntil([&] { return set.merged.back().time >= tick; })) << i;
    }
    ASSERT_GE(set.merged.size(), 7u);

    // The page publishes the minutes' times, as the minute-bar page does.
    auto publish = [&] {
        // The folding follows the segments the axis derives from these times, so a minute that
        // came with a push reaches the 5-minute bars only after the times are set again and recalc
        // has run. Hence publish is called before each expectFolded.
        std::vector<int> times;
        for (const IndexPoint &m : set.merged)
            times.push_back(m.time);
        axis.setDays(kMinutePage, times);
        candles->recalc();
    };
    auto expectFolded = [&] {
        const auto &segments = axis.segments(kMinutePage);
        ASSERT_EQ(set.results.size(), segments.size());
        // Asks the peer for the minute's value, so the merged minutes supply only the times and
        // not the expected prices.
        auto market = [&](int field, const IndexPoint &m) {
            return asDouble(m_peer->fieldValue(kMinuteBar, field, code, m.time));
        };
        for (std::size_t b = 0; b < segments.size(); ++b) {
            double open = 0, high = -1e300, low = 1e300, close = 0, volume = 0;
            bool first = true;
            // The market's own minutes: the first one's open, the highest
            // high, the lowest low, the last price and what they traded.
            for (const IndexPoint &m : set.merged) {
                // Half open, as with the weeks: a minute equal to end goes into the next bar.
                if (m.time < segments[b].first || m.time >= segments[b].end)
                    continue;
                if (first)
                    open = market(5, m);
                first = false;
                high = std::max(high, market(6, m));
                low = std::min(low, market(7, m));
                close = market(1, m);
                volume += market(8, m);
            }
            const IndexPoint &bar = set.results[b];
            EXPECT_EQ(bar.key, int(b));
            const std::vector<double> expected {open, high, low, close, volume};
            for (std::size_t c = 0; c < expected.size(); ++c)
                ASSERT_TRUE(kxtest::nearlyEqual(expected[c], bar.values[c])) << b << " " << c;
        }
    };
    publish();
    ASSERT_FALSE(set.results.empty());
    expectFolded();

    const int lastTime = set.merged.back().time;
    const qint32 tick = m_peer->tickTime(m_peer->pushRound());
    // The pushed tick must lie after the last known time; otherwise the wait below would be
    // satisfied by the old data.
    ASSERT_GT(tick, lastTime);
    ASSERT_TRUE(waitUntil([&] { return set.merged.back().time >= tick; }));
    publish();
    // A folded bar carries the time of its last minute, not that of its start, so it moves along
    // with the push.
    EXPECT_EQ(set.results.back().time, set.merged.back().time);
    expectFolded();

    candles->stop();
}

} // namespace

// The chart window on the day-bar page: candles with the MA overlay in the
// main pane and VOL in the second, fed by the real commander; the bars are
// the peer's, a push moves the last one, and a period or adjustment chosen
// in the menu redraws from the same days.
TEST_F(BarIndexDataPathTest, ChartWindowShowsThePeersDayBars)
{
    const std::string code = exRightsStock(m_peer->market(), m_today);
    ASSERT_FALSE(code.empty());
    auto &selection = canvas::manager::StockSelection::getInstance();
    // The user configuration restores its stock selection when it loads:
    // load it before choosing the stock.
    canvas::manager::UserConfManager::getInstance();
    // The window is given no channel here, so the stock goes on the selection's current channel
    // and not on kChannel.
    selection.setStock(selection.currentChannel(), "SH", code);
    auto &axis = TimeAxisManager::getInstance();
    axis.setPeriodKind(kDayPage, TimeAxisManager::PeriodDay);
    axis.setAdjustMode(kDayPage, TimeAxisManager::AdjustNone);

    auto window = std::make_shared<canvas::index::IndexMain>();
    window->setPage(std::make_shared<kxtest::FixedPage>(kDayPage));
    window->setup({{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}}, {{"MA", "af_main_dsi_ma"}});
    // Hands the window its own range back. The panes must share that one object, which the check
    // on the second pane confirms, so the day-bar mode set next applies to both.
    window->setViewRange(window->getViewRange());
    window->getViewRange()->setDayBarMode();
    window->setGeometry(QRect(0, 0, 1000, 700));
    window->setVisible(true);
    window->activate();
    const auto main = window->getMainCanvas();
    main->slotMenuSelect(30000, true); // the MA overlay from the menu
    // The main index sits at position 0 and the overlay at 1, which is where the MA results are
    // taken from below.
    ASSERT_EQ(2u, main->indexes().size());
    ASSERT_EQ(1u, window->panes()[1]->indexes().size());
    EXPECT_EQ(window->getViewRange(), window->panes()[1]->getViewRange());

    const auto &bars = main->getMainIndex()->getDataSet(0).results;
    const auto &ma = main->indexes()[1]->getDataSet(0).results;
    const auto &vol = window->panes()[1]->getMainIndex()->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && bars.back().time == m_today; }));
    ASSERT_TRUE(waitUntil([&] { return ma.size() == bars.size() && vol.size() == bars.size(); }));
    ASSERT_GT(bars.size(), 3u);
    // Guards against a restored selection having replaced the stock: the price checks would then
    // compare two different stocks.
    ASSERT_EQ(code, main->getMainIndex()->firstStockRef()->code());
    for (const IndexPoint &bar : bars)
        for (int field = 1; field <= 5; ++field)
            ASSERT_TRUE(kxtest::nearlyEqual(day(kDailyBar, field, code, bar.time), bar.values[field - 1]))
                << bar.time << " field " << field;
    for (std::size_t i = 0; i < vol.size(); ++i)
        EXPECT_EQ(bars[i].time, vol[i].time);
    // The 5-day average of the peer's closes.
    const std::size_t last = bars.size() - 1;
    double sum = 0;
    // Takes the last five bars: with last = 9 they are bars 5 to 9, and closes of 10, 11, 12, 13
    // and 14 give an average of 12.
    for (std::size_t i = last - 4; i <= last; ++i)
        sum += day(kDailyBar, 4, code, bars[i].time);
    EXPECT_TRUE(kxtest::nearlyEqual(sum / 5, ma[last].values.at(0))) << ma[last].values.at(0);

    // The window paints its panes with the data in.
    window->paint();
    EXPECT_TRUE(main->getDrawer()->isRangeValid());

    // A push moves the last candle, once the real-time leaf subscribed.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &open : m_peer->openSubscriptions())
            if (open.meta == 1 && open.codes == std::vector<std::string> {code})
                return true;
        return false;
    }));
    // A push can reach the client before the route of its new subscription
    // is ready there, so rounds go on until the candle follows a close that
    // has moved.
    const double openingClose = day(kDailyBar, 4, code, m_today);
    bool followed = false;
    for (int i = 0; i < 60 && !followed; ++i) {
        m_peer->pushRound();
        followed = waitUntil(
            [&] {
                const double close = day(kDailyBar, 4, code, m_today);
                // The first condition is essential: before any push arrives the candle already
                // equals the opening close, so a plain comparison would succeed at once and prove
                // nothing.
                return close != openingClose && kxtest::nearlyEqual(close, bars.back().values[3]);
            },
            500);
    }
    EXPECT_TRUE(followed) << "the market's close " << day(kDailyBar, 4, code, m_today) << ", the candle's "
                          << bars.back().values[3];

    // Backward adjustment and weekly bars from the menu, as the panel
    // recalculates on the trade-list signal.
    QObject::connect(window.get(), &canvas::index::IndexMain::sigTradeListChange,
                     [&](canvas::index::Index *) { window->recalcPanes(nullptr); });
    // The mode and the bars are checked with no wait, so the menu action, its signal and the
    // recalculation connected above must all run within this call.
    main->slotMenuSelect(13, true);
    EXPECT_EQ(2, axis.adjustMode(kDayPage));
    // The peer's adjusted close is rounded to the cent, so it can be off by up to 0.005; the
    // tolerance adds a little for floating point.
    for (const IndexPoint &bar : bars)
        EXPECT_NEAR(day(kDayFactor, 6, code, bar.time), bar.values[3], 0.0051) << bar.time;
    main->slotMenuSelect(15, true);
    EXPECT_EQ(TimeAxisManager::PeriodWeek, axis.periodKind(kDayPage));
    EXPECT_EQ(axis.segments(kDayPage).size(), bars.size());
    // VOL must follow the change to weeks too: a pane left out of the recalculation would still
    // hold one point per day.
    EXPECT_EQ(bars.size(), vol.size());
    window->paint();

    window->setVisible(false);
    window->deactivate();
}
