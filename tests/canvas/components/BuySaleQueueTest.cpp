// The order queue over scripted answers: reference price from the day-bar
// request, book snapshots of both sides, changes of lots, levels that go
// away and snapshots too long or inconsistent.
#include "canvas/components/BuySaleQueue.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "FakeQuoteDataMgr.h"
#include "canvas/data/DataRequest.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"

namespace {

using canvas::components::BuySaleQueue;
using canvas::components::OrderBook;
using canvas::data::DataRequest;
using canvas::grid::GridCtrl;
using canvas::manager::DataManager;
using ui::manager::DailyRows;
using ui::manager::StocklySeries;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

constexpr int kChannel = 1000;

struct Cell
{
    std::string text;
    int color;
    bool changed;
};

class BuySaleQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        quotes().setDays(kxtest::weekdays(QDate(2012, 1, 2), QDate(2012, 2, 15)));
        DataManager::getInstance().setQuoteDataMgr(&quotes());
        canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", "600000");
        m_queue = std::make_shared<BuySaleQueue>(kChannel);
        m_queue->layout();
        m_queue->refreshRequests();
        m_queue->activate();
    }
    void TearDown() override { m_queue->deactivate(); }

    static kxtest::FakeQuoteDataMgr &quotes()
    {
        static kxtest::FakeQuoteDataMgr fake;
        return fake;
    }

    int requestId(int position) const
    {
        return std::dynamic_pointer_cast<DataRequest>(m_queue->requests().at(position))->requestId();
    }

    // A snapshot of one side (position 1 bids, 2 asks) as the server sends it.
    void snapshot(int position, const std::vector<double> &prices, const std::vector<double> &volumes)
    {
        StocklySeries series;
        series.times = {1328000000};
        series.columns = {{QVariant::fromValue(prices)}, {QVariant::fromValue(volumes)}};
        DataManager::getInstance().onStocklyData(requestId(position), 0, series);
    }

    Cell cell(const GridCtrl &grid, int level, int column) const
    {
        const int row = grid.findRow({level, std::string()});
        const auto item = row < 0 ? nullptr : grid.cellAt(row, grid.getColumnPos(column));
        return item ? Cell {item->text().toStdString(), item->colorIndex(), item->isChanged()}
                    : Cell {"<none>", -1, false};
    }

    std::shared_ptr<BuySaleQueue> m_queue;
};

TEST_F(BuySaleQueueTest, BuildsLabelsAndThreeRequests)
{
    ASSERT_EQ(m_queue->requests().size(), 3u);
    const std::vector<std::string> bids {"买一", "买二", "买三", "买四", "买五"};
    const std::vector<std::string> asks {"卖一", "卖二", "卖三", "卖四", "卖五"};
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(cell(*m_queue->bidGrid(), level, 0).text, bids[level]);
        EXPECT_EQ(cell(*m_queue->askGrid(), level, 0).text, asks[level]);
    }
    // The asks read 卖五 down to 卖一 from the top.
    EXPECT_EQ(m_queue->askGrid()->findRow({4, std::string()}), 0);
    EXPECT_EQ(m_queue->bidGrid()->findRow({0, std::string()}), 0);
    // A layout again adds no requests.
    m_queue->layout();
    EXPECT_EQ(m_queue->requests().size(), 3u);
}

TEST_F(BuySaleQueueTest, ChangesOfLotsShowAgainstThePreviousSnapshot)
{
    const auto &bids = *m_queue->bidGrid();
    snapshot(1, {10.01, 10.00}, {5000, 1200});
    // First snapshot of a side: no changes; with no reference every price is up.
    EXPECT_EQ(cell(bids, 0, 1).text, "10.01");
    EXPECT_EQ(cell(bids, 0, 1).color, 4);
    EXPECT_EQ(cell(bids, 0, 2).text, "50");
    EXPECT_EQ(cell(bids, 0, 2).color, 17);
    EXPECT_EQ(cell(bids, 0, 3).text, "--");
    EXPECT_EQ(cell(bids, 1, 3).text, "--");

    snapshot(1, {10.01, 10.00}, {5300, 1200});
    EXPECT_EQ(cell(bids, 0, 2).text, "53");
    EXPECT_EQ(cell(bids, 0, 3).text, "+3");
    EXPECT_EQ(cell(bids, 0, 3).color, 4);
    EXPECT_EQ(cell(bids, 1, 2).text, "12");
    EXPECT_EQ(cell(bids, 1, 3).text, "--");

    // The reference arrives: prices are coloured against it from the next snapshot.
    m_queue->onSingleNotify(requestId(0), 0, 1, DailyRows {{"600000", {QVariant(10.0)}}},
                            {DailyRows(), DailyRows {{"600000", {QVariant(10.0)}}}});
    EXPECT_DOUBLE_EQ(m_queue->book().reference, 10.0);
    // A price that moved away loses its change; a fallen lot count shows -n.
    snapshot(1, {10.00, 9.99}, {1000, 0});
    EXPECT_EQ(cell(bids, 0, 1).text, "10.00");
    EXPECT_EQ(cell(bids, 0, 1).color, 6);
    EXPECT_EQ(cell(bids, 0, 3).text, "-2");
    EXPECT_EQ(cell(bids, 0, 3).color, 5);
    EXPECT_EQ(cell(bids, 1, 1).color, 5);
    EXPECT_EQ(cell(bids, 1, 2).text, "1");
    EXPECT_EQ(cell(bids, 1, 3).text, "--");

    // The same text in a new colour is marked changed, so the grid paints it anew.
    m_queue->onSingleNotify(requestId(0), 0, 0, DailyRows {{"600000", {QVariant(9.99)}}},
                            {DailyRows {{"600000", {QVariant(9.99)}}}});
    snapshot(1, {10.00, 9.99}, {1100, 0});
    EXPECT_EQ(cell(bids, 1, 1).text, "9.99");
    EXPECT_EQ(cell(bids, 1, 1).color, 6);
    EXPECT_TRUE(cell(bids, 1, 1).changed);
    // And a new text in the same colour.
    EXPECT_EQ(cell(bids, 0, 2).text, "11");
    EXPECT_EQ(cell(bids, 0, 2).color, 17);
    EXPECT_TRUE(cell(bids, 0, 2).changed);
}

TEST_F(BuySaleQueueTest, MissingAndBrokenLevels)
{
    const auto &asks = *m_queue->askGrid();
    snapshot(2, {10.02, 10.03, 10.04, 10.05, 10.06}, {100, 200, 300, 400, 500});
    EXPECT_EQ(cell(asks, 4, 1).text, "10.06");
    // Lists of different lengths leave everything as it was.
    snapshot(2, {10.02}, {100, 200});
    EXPECT_EQ(cell(asks, 4, 1).text, "10.06");
    // A side that shrinks: the levels it lost show empty, not stale.
    snapshot(2, {10.02, 0}, {100, 0});
    EXPECT_EQ(cell(asks, 0, 1).text, "10.02");
    for (int level = 1; level < 5; ++level) {
        SCOPED_TRACE(level);
        for (int column = 1; column <= 3; ++column)
            EXPECT_EQ(cell(asks, level, column).text, "--");
    }
    // Bids and asks keep their own books.
    EXPECT_EQ(cell(*m_queue->bidGrid(), 0, 1).text, "<none>");

    // A snapshot of eleven levels takes ten.
    std::vector<double> prices;
    std::vector<double> volumes;
    for (int i = 0; i < 11; ++i) {
        prices.push_back(10.1 + i * 0.01);
        volumes.push_back(100.0 * (i + 1));
    }
    snapshot(2, prices, volumes);
    snapshot(2, prices, volumes);
    EXPECT_EQ(m_queue->book().series[2].size(), 10u);
    EXPECT_EQ(cell(asks, 4, 1).text, "10.14");

    // A change of stock clears the book and the values; the labels stay.
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", "600004");
    EXPECT_TRUE(m_queue->refreshRequests());
    EXPECT_TRUE(m_queue->book().series[2].empty());
    EXPECT_EQ(cell(asks, 0, 1).text, "<none>");
    EXPECT_EQ(cell(asks, 0, 0).text, "卖一");
}

TEST(OrderBookUpdate, ChangesAreOnlyKeptForPricesSeenBefore)
{
    OrderBook book;
    EXPECT_TRUE(BuySaleQueue::updateBook(book, 0, {10.0, 9.99}, {1000, 300}));
    EXPECT_EQ(book.changes[0][0], 0);
    EXPECT_FALSE(BuySaleQueue::updateBook(book, 0, {10.0, 9.99}, {1000, 300}));
    EXPECT_TRUE(BuySaleQueue::updateBook(book, 0, {9.99, 9.98}, {500, 300}));
    EXPECT_EQ(book.changes[0][0], 2);
    EXPECT_EQ(book.changes[0][1], 0);
    EXPECT_FALSE(BuySaleQueue::updateBook(book, 0, {9.99}, {}));
    EXPECT_FALSE(book.seen[1]);
}

// Volumes from the peer that give no change an int can hold, or no number
// at all, show no change; the largest one an int holds still shows.
TEST(OrderBookUpdate, HostileVolumesGiveNoChange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char *what;
        double before;
        double after;
        int change;
    } cases[] = {
        {"the largest int", 100, 214748364800.0, 2147483647},
        {"one more", 100, 214748364900.0, 0},
        {"the smallest int", 214748364900.0, 100, -2147483647 - 1},
        {"one less", 215000000000.0, 100, 0},
        {"far beyond", 100, 1e300, 0},
        {"from far beyond", 1e300, 100, 0},
        {"infinite", 100, inf, 0},
        {"from infinite", inf, 100, 0},
        {"not a number", 100, nan, 0},
        {"both infinite", inf, inf, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OrderBook book;
        BuySaleQueue::updateBook(book, 2, {10.02, 10.03}, {c.before, 500});
        BuySaleQueue::updateBook(book, 2, {10.02, 10.03}, {c.after, 700});
        EXPECT_EQ(book.changes[1][0], c.change);
        EXPECT_EQ(book.changes[1][1], 2);
    }
}

} // namespace
