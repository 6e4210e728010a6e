// The shipped intraday volume, cost line and MACD definitions of one stock
// against the real commander and the local quote peer: the bars are the
// market's minute volumes, the cost line its amount over volume since the
// open, and pushes grow the last bar.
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
#include "canvas/index/ComplexIndex.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/index/RtVol.h"
#include "canvas/index/StockCbjxIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "KxTestPaths.h"

namespace {

using canvas::index::IndexPoint;
using canvas::index::IndexPtr;
using canvas::manager::DataManager;
using kxtest::waitUntil;

// Constructed during static initialisation, so the environment is registered before any test runs.
// googletest takes ownership of the pointer; it must not be deleted here.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// boost::any_cast by value needs the exact stored type, so each numeric type is asked for in turn.
// Whatever is left is cast to double, and a value of another type, or an empty one, throws
// bad_any_cast.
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

const std::string kCode = "600004";
constexpr int kChannel = 1001;
constexpr int kPage = 2102;

class IntradayDataPathTest : public kxtest::MarketSessionTest
{
protected:
    // The checks below use field 1 as the price, 2 as the cumulative volume and 3 as the
    // cumulative amount, each as of the given time.
    double peer(int field, int time) const { return asDouble(m_peer->fieldValue(1, field, kCode, time)); }
};

TEST_F(IntradayDataPathTest, VolumeCostLineAndMacdFollowTheMarket)
{
    // An ASSERT inside login() would leave just that function; the macro ends the test as well.
    ASSERT_NO_FATAL_FAILURE(login());

    canvas::manager::IndexDefManager definitions(QStringLiteral(KX_BUILD_RUNTIME_DIR)
                                                 + QStringLiteral("/conf/index_desc_qt.xml"));
    // The indexes are made for a channel, not a stock, so the stock has to be set on it before
    // they start.
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", kCode);
    kxtest::TestPane pane(kPage);
    // One range object is shared by the three indexes, so they cover the same bars.
    const auto range = pane.getViewRange();
    range->setIntradayMode();
    range->first = 0;
    range->last = 240;
    // Range, drawer and request value are set before start(). The validity check is an EXPECT
    // because ASSERT needs a function returning void, and this one returns the index.
    auto make = [&](const char *id) {
        const auto &desc = definitions.find(id);
        EXPECT_TRUE(desc.isValid()) << id;
        const IndexPtr index = canvas::index::createIndex(desc, {kChannel, kChannel});
        index->setViewRange(range);
        index->setDrawer(std::make_shared<kxtest::LinearDrawer>(&pane));
        index->setRequestValue(kPage);
        index->start();
        return index;
    };
    const IndexPtr volume = make("rt_ms_vol");
    const IndexPtr cost = make("rt_main_ms_cbjx");
    const IndexPtr macd = make("rt_ms_macd");
    ASSERT_TRUE(std::dynamic_pointer_cast<canvas::index::RtVol>(volume));
    ASSERT_TRUE(std::dynamic_pointer_cast<canvas::index::StockCbjxIndex>(cost));
    ASSERT_TRUE(std::dynamic_pointer_cast<canvas::index::ComplexIndex>(macd));

    // References, not copies: the checks below have to see what later pushes do to the results.
    auto &bars = volume->getDataSet(0).results;
    auto &line = cost->getDataSet(0).results;
    auto &dif = macd->getDataSet(0).results;
    // The loop below calls back() on the three lists, which is undefined on an empty one.
    ASSERT_TRUE(waitUntil([&] { return !bars.empty() && !line.empty() && !dif.empty(); }));
    // A push sent before all three subscriptions are open could miss an index, and the wait for
    // its tick would then fail.
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() >= 3; }));

    // Pushes: the last bar follows the clock and grows within its minute.
    for (int i = 0; i < 40 && (i < 3 || bars.size() < 4); ++i) {
        // At least three rounds run, then more until there are four bars, with 40 as the ceiling.
        // Count and volume are taken ahead of the push to tell a grown bar from a new one.
        const std::size_t count = bars.size();
        const double before = bars.back().values[0];
        const int round = m_peer->pushRound();
        const qint32 tick = m_peer->tickTime(round);
        ASSERT_TRUE(waitUntil([&] {
            return bars.back().time == tick && line.back().time == tick && dif.back().time == tick;
        })) << i;
        EXPECT_TRUE(kxtest::nearlyEqual(peer(2, tick), bars.back().values[2]));
        // A new bar starts its own count and may well be smaller, so the volumes compare only when
        // no bar was added.
        if (bars.size() == count)
            EXPECT_GE(bars.back().values[0], before) << i;
    }
    // The loop may also have ended at its ceiling with too few bars.
    ASSERT_GE(bars.size(), 4u);

    // Each bar is the volume the market traded since the bar before.
    double previousClose = 0;
    for (const auto &stock : m_peer->market().stocks("SH"))
        if (stock.code == kCode)
            previousClose = stock.previousClose;
    // The price stays 0 if the stock is not on the list, which would make the first bar's
    // direction meaningless.
    ASSERT_GT(previousClose, 0);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const IndexPoint &bar = bars[i];
        // Cumulative volumes of 1000 and then 1500 give bars of 1000 and 500; the first bar counts
        // from 0.
        const double traded = peer(2, bar.time) - (i == 0 ? 0.0 : peer(2, bars[i - 1].time));
        EXPECT_TRUE(kxtest::nearlyEqual(traded, bar.values[0])) << i;
        EXPECT_GE(bar.values[0], 0) << i;
        const double price = peer(1, bar.time);
        const double against = i == 0 ? previousClose : peer(1, bars[i - 1].time);
        // The first bar is measured against the previous close, later ones against the price at
        // the bar before. A difference within 1e-6 counts as unchanged.
        const double direction = std::fabs(price - against) <= 1e-6 ? 0 : (price > against ? 1 : -1);
        EXPECT_EQ(direction, bar.values[1]) << i;
    }

    // The market traded: a minute just begun may not have a whole lot yet,
    // the ones before it have.
    EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [](const IndexPoint &bar) { return bar.values[0] > 0; }));

    // The cost line is the amount over the volume since the open, not the
    // price.
    ASSERT_EQ(bars.size(), line.size());
    EXPECT_GT(std::fabs(line.back().values[0] - peer(1, line.back().time)), 1e-6);
    for (const IndexPoint &point : line) {
        const double traded = peer(2, point.time);
        // Before the first trade there is no volume to divide by, and the line is expected at the
        // price.
        const double expected = traded > 0 ? peer(3, point.time) / traded : peer(1, point.time);
        EXPECT_TRUE(kxtest::nearlyEqual(expected, point.values[0], 1e-7)) << point.time;
    }

    // Rules out a DIF stuck at 0 on the newest bar.
    EXPECT_NE(0, dif.back().values[1]);
    // The MACD of the market's prices at the bar times, each gap weighted by
    // its seconds.
    const auto &params = macd->desc().params;
    ASSERT_EQ(3u, params.size());
    double shortAverage = 0;
    double longAverage = 0;
    double dea = 0;
    for (std::size_t i = 0; i < dif.size(); ++i) {
        const double x = peer(1, dif[i].time);
        double d = 0;
        // The first price seeds both averages, so DIF and DEA start at 0.
        if (i == 0) {
            shortAverage = longAverage = x;
        } else {
            // Keys count seconds, so dt is the gap in seconds between two bars.
            const double dt = dif[i].key - dif[i - 1].key;
            // The factor is 1 - 2 / (n + 1) for n = 60 * minutes, the share an exponential average
            // keeps per second, raised to the seconds passed. For 12 minutes it is 719 / 721, and
            // over 60 seconds about 0.846 of the old average remains.
            auto decay
                = [&](double minutes) { return std::pow((60 * minutes - 1) / (60 * minutes + 1), dt); };
            shortAverage = decay(params[0]) * shortAverage + (1 - decay(params[0])) * x;
            longAverage = decay(params[1]) * longAverage + (1 - decay(params[1])) * x;
            d = shortAverage - longAverage;
            // DEA smooths the DIF of this same bar, so d has to be computed first.
            dea = decay(params[2]) * dea + (1 - decay(params[2])) * d;
        }
        EXPECT_TRUE(kxtest::nearlyEqual(d, dif[i].values[1], 1e-7, 1e-9)) << i;
        EXPECT_TRUE(kxtest::nearlyEqual(dea, dif[i].values[2], 1e-7, 1e-9)) << i;
        EXPECT_TRUE(kxtest::nearlyEqual(2 * (d - dea), dif[i].values[0], 1e-7, 1e-9)) << i;
    }

    volume->stop();
    cost->stop();
    macd->stop();
}

} // namespace
