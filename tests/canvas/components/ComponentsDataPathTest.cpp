// The quote components against the real commander and the local quote peer:
// what they show is what the market holds.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "CanvasFixtures.h"
#include "MarketSessionFixture.h"
#include "canvas/components/BuySaleQueue.h"
#include "canvas/components/MutiGridDailyRequest.h"
#include "canvas/components/TsTransactions.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/ColorRateItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/ScrollBarCanvas.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "kxlib/TimeHelpers.h"
#include "peers/MarketClock.h"
#include "peers/MarketPeer.h"
#include "peers/PricePath.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "KxTestPaths.h"

namespace {

using canvas::components::BuySaleQueue;
using canvas::manager::DataManager;
using kxtest::waitUntil;

const std::string kCode = "600004";
constexpr int kChannel = 1002;

class ComponentsDataPathTest : public kxtest::MarketSessionTest
{
protected:
    void SetUp() override
    {
        MarketSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(login());
        canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", kCode);
        // The process keeps the date of every key; the scripted tests left theirs.
        DataManager::getInstance().setCurrentDate(-1, m_today);
    }

    std::vector<double> peerVector(int meta, int field, qint32 time) const
    {
        const boost::any value = m_peer->fieldValue(meta, field, kCode, time, "SH");
        if (value.type() == typeid(std::vector<double>))
            return boost::any_cast<std::vector<double>>(value);
        std::vector<double> out;
        if (value.type() == typeid(std::vector<int>)) {
            for (const int v : boost::any_cast<std::vector<int>>(value))
                out.push_back(v);
        }
        return out;
    }

    double peerNumber(int meta, int field, qint32 time) const
    {
        const boost::any value = m_peer->fieldValue(meta, field, kCode, time, "SH");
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
};

TEST_F(ComponentsDataPathTest, OrderQueueShowsTheMarketsBooks)
{
    auto queue = std::make_shared<BuySaleQueue>(kChannel);
    queue->layout();
    queue->refreshRequests();
    queue->activate();
    const auto bidRequest = std::dynamic_pointer_cast<canvas::data::StocklyRequest>(queue->requests().at(1));
    const auto askRequest = std::dynamic_pointer_cast<canvas::data::StocklyRequest>(queue->requests().at(2));
    ASSERT_TRUE(bidRequest && askRequest);
    const auto &book = queue->book();
    ASSERT_TRUE(waitUntil(
        [&] { return book.series[0].size() == 5 && book.series[2].size() == 5 && book.reference > 0; }));

    auto expectOrdered = [&] {
        // Bids lie below asks, best first on both sides.
        EXPECT_LT(book.series[0].front(), book.series[2].front());
        for (std::size_t i = 1; i < 5; ++i) {
            EXPECT_LT(book.series[0][i], book.series[0][i - 1]);
            EXPECT_GT(book.series[2][i], book.series[2][i - 1]);
        }
        QString price;
        utils::formatFixed(book.series[0][0], price, 2);
        const auto &grid = *queue->bidGrid();
        EXPECT_EQ(grid.cellAt(grid.findRow({0, std::string()}), 1)->text(), price);
    };
    // The first answer of the latest snapshot comes without its time: the
    // books lie a tick from the last price, the reference of the queue.
    expectOrdered();
    EXPECT_NEAR(book.series[0][0] + 0.01, book.reference, 1e-6);
    EXPECT_NEAR(book.series[2][0] - 0.01, book.reference, 1e-6);

    auto expectBook = [&](const char *when) {
        SCOPED_TRACE(when);
        expectOrdered();
        const qint32 bidTime = bidRequest->cache().times.back();
        const qint32 askTime = askRequest->cache().times.back();
        EXPECT_EQ(book.series[0], peerVector(5, 1, bidTime));
        EXPECT_EQ(book.series[2], peerVector(6, 1, askTime));
        const std::vector<double> bidVolumes = peerVector(5, 2, bidTime);
        ASSERT_EQ(bidVolumes.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(book.series[1][i], std::max(1.0, std::trunc(bidVolumes[i] / 100))) << i;
    };

    // Pushes move the book; somewhere a level keeps its price and changes its lots.
    bool sawChange = false;
    for (int i = 0; i < 30 && !sawChange; ++i) {
        const int round = m_peer->pushRound();
        const qint32 tick = m_peer->tickTime(round);
        ASSERT_TRUE(waitUntil([&] {
            return bidRequest->cache().times.back() == tick && askRequest->cache().times.back() == tick;
        })) << i;
        expectBook("after a push");
        for (const auto &side : book.changes) {
            for (const int change : side)
                sawChange = sawChange || change != 0;
        }
    }
    EXPECT_TRUE(sawChange);
    queue->deactivate();
}

TEST_F(ComponentsDataPathTest, TimeAndSalesShowsTheMarketsTradesAndFollowsTheEnd)
{
    auto ts = std::make_shared<canvas::components::TsTransactions>(kChannel);
    ts->layout();
    ts->setGeometry(QRect(0, 0, 220, 400));
    ts->refreshRequests();
    ts->setVisible(true);
    ts->activate();
    const auto &grid = *ts->grid();
    ASSERT_TRUE(waitUntil([&] { return grid.rowCount() > 0 && ts->tickState().reference > 0; }));

    // A minute in progress is shown as far as it had traded at each answer,
    // while the peer gives it as at the clock (or, once over, whole): its
    // earlier rows are not compared. Every other row is a trade of the
    // market's, its lots what traded since the row before.
    const qint32 firstClock = grid.getRowKey(grid.rowCount() - 1).first;
    // The market's volume since the open at a row's time: a minute stamped
    // at its start whole, but the minute in progress at the first answer as
    // far as the clock had come.
    const kxpeer::PricePath &path = *m_peer->market().path("SH", kCode);
    const auto volumeAt = [&](qint32 time) {
        const qint32 day = utils::dayStartSeconds(time);
        if (time < day + 9 * 3600 + 30 * 60)
            return 0.0;
        int second = kxpeer::MarketClock::sessionSecondAt(day, time);
        if (time % 60 == 0 && time != firstClock)
            second = second / 60 * 60 + 59;
        return double(path.reading(path.dayIndex(day), second).volume);
    };
    auto expectRows = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_GT(grid.rowCount(), 10);
        for (int r = 0; r < grid.rowCount(); ++r) {
            const qint32 time = grid.getRowKey(r).first;
            const qint32 clock = grid.getRowKey(grid.rowCount() - 1).first;
            if ((time % 60 == 0 && time / 60 == firstClock / 60)
                || (time != clock && time / 60 == clock / 60))
                continue;
            QString price;
            utils::formatFixed(peerNumber(84, 1, time), price, 2);
            // A trade's lots: what traded since the row before on its day
            // (the first row, a minute of the answer: since the minute
            // before), by the market's volume since the open at the two
            // moments.
            const qint32 previous = r == 0 ? 0 : grid.getRowKey(r - 1).first;
            double traded = volumeAt(time);
            if (r == 0)
                traded -= volumeAt(time - time % 60 - 1);
            else if (utils::dayStartSeconds(previous) == utils::dayStartSeconds(time))
                traded -= volumeAt(previous);
            QString lots;
            utils::formatFixed(utils::volumeToLots(traded), lots, 0);
            EXPECT_EQ(grid.cellAt(r, 1)->text(), price) << time;
            EXPECT_EQ(grid.cellAt(r, 2)->text(), lots) << time;
        }
        // Rows run in time order.
        for (int r = 1; r < grid.rowCount(); ++r)
            EXPECT_LT(grid.getRowKey(r - 1).first, grid.getRowKey(r).first);
    };
    expectRows("first answer");
    // More trades than the list shows: following the end means scrolling.
    ASSERT_GT(grid.rowCount(), 20);

    for (int i = 0; i < 3; ++i) {
        const int round = m_peer->pushRound();
        const qint32 tick = m_peer->tickTime(round);
        ASSERT_TRUE(waitUntil([&] { return grid.getRowKey(grid.rowCount() - 1).first == tick; })) << i;
        expectRows("after a push");
        // The view keeps to the end while the user looks at it.
        ASSERT_TRUE(grid.hasScrollBar(1));
        EXPECT_GT(grid.scrollBar(1)->value(), 0);
        EXPECT_TRUE(grid.isLastRowVisible());
    }
    ts->deactivate();
}

TEST_F(ComponentsDataPathTest, GridColumnsShowTheMarketsPricesAndFollowPushes)
{
    auto &definitions = canvas::grid::BrowseDefManager::instance();
    auto grid = std::make_shared<canvas::grid::GridCtrl>();
    for (const int id : {1, 2, 7}) {
        canvas::gridItem::HeaderItem header;
        header.loadColumn(id);
        grid->addColumn(header);
    }
    grid->rebuildColumns();
    const std::vector<std::string> codes {"600000", kCode};
    auto owner = std::make_shared<canvas::components::BuySaleQueue>(kChannel);
    canvas::components::MutiGridDailyRequest request(owner, grid, definitions.getColumn(1));
    for (int i = 0; i < 2; ++i) {
        request.requestAt(i).setParam(2, "SH", nullptr);
        request.requestAt(i).setCodes(codes);
        request.requestAt(i).addSubRequest(i == 0 ? 1 : 20001, 1, 0, i == 0);
    }
    request.request();

    auto price = [&](const std::string &code) {
        const int row = grid->findRow({1, code});
        return row < 0 ? nullptr
                       : std::dynamic_pointer_cast<canvas::gridItem::ColorPriceItem>(
                           grid->cellAt(row, grid->getColumnPos(1)));
    };
    auto market = [&](int meta, const std::string &code) {
        const boost::any value = m_peer->dayBarValue(meta, 1, code, m_today);
        return value.type() == typeid(double) ? boost::any_cast<double>(value) : -1.0;
    };
    ASSERT_TRUE(waitUntil([&] { return price("600000") && price(kCode); }));
    for (const std::string &code : codes) {
        SCOPED_TRACE(code);
        const double last = market(1, code);
        // The previous close reaches the client with the reference data; the
        // peer holds it as the first field of the day's factor record.
        const double close = market(10002, code);
        ASSERT_GT(close, 0);
        EXPECT_DOUBLE_EQ(price(code)->value(), last);
        EXPECT_DOUBLE_EQ(price(code)->reference(), close);
        const int row = grid->findRow({1, code});
        const auto change = std::dynamic_pointer_cast<canvas::gridItem::DoubleTagItem>(
            grid->cellAt(row, grid->getColumnPos(2)));
        const auto rate = std::dynamic_pointer_cast<canvas::gridItem::ColorRateItem>(
            grid->cellAt(row, grid->getColumnPos(7)));
        ASSERT_TRUE(change && rate);
        EXPECT_NEAR(change->value(), last / close * 100 - 100, 1e-9);
        EXPECT_NEAR(rate->value(), last / close - 1, 1e-12);
    }

    // Pushes move the price; the cell that changed is marked for its highlight.
    bool moved = false;
    for (int i = 0; i < 20 && !moved; ++i) {
        const double before = price(kCode)->value();
        m_peer->pushRound();
        const double now = market(1, kCode);
        ASSERT_TRUE(waitUntil([&] { return std::fabs(price(kCode)->value() - now) < 1e-9; })) << i;
        if (std::fabs(now - before) > 1e-9) {
            moved = true;
            EXPECT_TRUE(price(kCode)->isChanged());
        }
    }
    EXPECT_TRUE(moved);
    request.unrequest();
}

} // namespace
