// Time and sales over scripted answers: the tick state's arrows and colours,
// the volume filter, one row per second, replacing answers, records the
// columns do not all hold, and the settings with their requests.
#include "canvas/components/TsTransactions.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "FakeQuoteDataMgr.h"
#include "canvas/data/DataRequest.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"

namespace {

using canvas::components::TickState;
using canvas::components::TsTransactions;
using canvas::data::DataRequest;
using canvas::grid::GridCtrl;
using canvas::manager::DataManager;
using ui::manager::StocklySeries;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

constexpr int kChannel = 1003;
// 10:00:00 of 2012-02-15 at UTC+8.
const int kTen = kxtest::dayTag(2012, 2, 15) + 10 * 3600;

TEST(TickStateUpdate, ArrowsAndColoursFollowTheTurnsOfThePrice)
{
    struct Step
    {
        double price;
        int trendMark;
        int volumeColor;
        int direction;
    };
    const std::vector<Step> steps {
        {10.00, 0, 4, 1}, {10.01, 0, 4, 1}, {10.02, 0, 4, 1}, {10.01, -1, 5, -1}, {10.03, 1, 4, 1}};
    TickState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        state.update(kTen + static_cast<int>(i), steps[i].price, 0);
        EXPECT_EQ(state.trendMark, steps[i].trendMark);
        EXPECT_EQ(state.volumeColor, steps[i].volumeColor);
        EXPECT_EQ(state.direction, steps[i].direction);
        EXPECT_EQ(state.lots, 1);
    }

    // Within one second every trade is compared with the second before.
    TickState second;
    second.reference = 10.0;
    second.update(kTen, 10.00, 100);
    EXPECT_EQ(second.priceColor, 6);
    EXPECT_EQ(second.direction, 1);
    second.update(kTen + 1, 9.99, 100);
    EXPECT_EQ(second.trendMark, -1);
    second.update(kTen + 1, 10.02, 100);
    EXPECT_EQ(second.previousPrice, 10.00);
    EXPECT_EQ(second.trendMark, 1);
    EXPECT_EQ(second.priceColor, 4);
    // Lower than the trade before but above the previous second: no turn.
    second.update(kTen + 1, 10.01, 100);
    EXPECT_EQ(second.trendMark, 0);
    EXPECT_EQ(second.direction, 1);
    EXPECT_EQ(second.volumeColor, 4);
}

class TsTransactionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        quotes().setDays(kxtest::weekdays(QDate(2012, 1, 2), QDate(2012, 2, 15)));
        quotes().stocklyRequests.clear();
        DataManager::getInstance().setQuoteDataMgr(&quotes());
        canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", "600000");
        m_ts = std::make_shared<TsTransactions>(kChannel);
        m_ts->layout();
        m_ts->setGeometry(QRect(0, 0, 200, 300));
        // As the page does: the requests take the stock and their range, then start.
        m_ts->refreshRequests();
        m_ts->activate();
    }
    void TearDown() override { m_ts->deactivate(); }

    static kxtest::FakeQuoteDataMgr &quotes()
    {
        static kxtest::FakeQuoteDataMgr fake;
        return fake;
    }

    DataRequest &trades() const { return dynamic_cast<DataRequest &>(*m_ts->requests().at(1)); }

    // Trades at the given seconds after 10:00: prices and volumes (shares).
    void answer(int mergeType, const std::vector<int> &seconds, const std::vector<double> &prices,
                const std::vector<double> &volumes)
    {
        StocklySeries series;
        for (const int s : seconds)
            series.times.push_back(kTen + s);
        series.columns.resize(3);
        for (const double p : prices)
            series.columns[0].push_back(p);
        for (const double v : volumes)
            series.columns[1].push_back(v);
        for (std::size_t i = 0; i < seconds.size(); ++i)
            series.columns[2].push_back(0);
        DataManager::getInstance().onStocklyData(trades().requestId(), mergeType, series);
    }

    std::vector<std::string> row(int second) const
    {
        const GridCtrl &grid = *m_ts->grid();
        const int r = grid.findRow({kTen + second, std::string()});
        std::vector<std::string> texts;
        for (int column = 0; r >= 0 && column < 3; ++column) {
            const auto item = grid.cellAt(r, column);
            texts.push_back(item ? item->text().toStdString() : "<none>");
        }
        return texts;
    }

    std::shared_ptr<TsTransactions> m_ts;
};

TEST_F(TsTransactionsTest, BuildsItsRequestsAndShowsEveryTradeByDefault)
{
    ASSERT_EQ(m_ts->requests().size(), 2u);
    EXPECT_EQ(trades().endMark(), 1000);
    ASSERT_FALSE(quotes().stocklyRequests.empty());
    const auto &asked = quotes().stocklyRequests.back();
    ASSERT_EQ(asked.subParams.size(), 3u);
    EXPECT_EQ(asked.subParams[0].metaId, 84);
    EXPECT_EQ(asked.subParams[1].fieldId, 2);
    EXPECT_EQ(asked.subParams[2].code, "600000");
    // The last thousand trades only.
    EXPECT_EQ(asked.start, -1000);
    // Before the settings load, the default filter shows everything.
    answer(0, {0, 1, 1, 2}, {10.00, 10.01, 10.02, 10.03}, {50, 1000000, 200, 0});
    EXPECT_EQ(m_ts->grid()->rowCount(), 3);
    EXPECT_EQ(row(0), (std::vector<std::string> {"10:00 00", "10.00", "1"}));
    // The later trade of one second is the one shown.
    EXPECT_EQ(row(1), (std::vector<std::string> {"10:00 01", "10.02", "2"}));
    EXPECT_EQ(row(2)[2], "1");
    EXPECT_TRUE(m_ts->grid()->testFlag(GridCtrl::FlagFollowEnd));

    // Appended trades add rows; a replacing answer empties the list first.
    answer(2, {5}, {10.04}, {300});
    EXPECT_EQ(m_ts->grid()->rowCount(), 4);
    answer(0, {7}, {10.05}, {300});
    EXPECT_EQ(m_ts->grid()->rowCount(), 1);
    EXPECT_EQ(row(7)[1], "10.05");

    // Only records every column holds: a price without a volume is not a trade.
    answer(2, {8, 9}, {10.06, 10.07}, {400});
    EXPECT_EQ(m_ts->grid()->rowCount(), 2);
    EXPECT_TRUE(row(9).empty());
}

TEST_F(TsTransactionsTest, TheFilterHidesRowsButNotTheirTurns)
{
    m_ts->setVisible(true);
    EXPECT_EQ(m_ts->settings(), (std::vector<double> {0, 10000000}));
    QSignalSpy changes(m_ts.get(), &TsTransactions::sigRequestChange);
    // A wrong count of values changes nothing.
    m_ts->onSettingChange("TsTransactions", {1, 2, 3});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(trades().endMark(), 1000);

    const std::size_t asked = quotes().stocklyRequests.size();
    m_ts->onSettingChange("TsTransactions", {100, 9999});
    EXPECT_EQ(changes.count(), 1);
    // A new filter asks for the whole day again.
    EXPECT_EQ(trades().endMark(), 0);
    ASSERT_EQ(quotes().stocklyRequests.size(), asked + 1);
    EXPECT_GE(quotes().stocklyRequests.back().start, 0);
    // Asking for all again does nothing more.
    m_ts->onEvent(TsTransactions::kEventLoadAll, 0, 0, 0);
    EXPECT_EQ(quotes().stocklyRequests.size(), asked + 1);

    answer(0, {0, 1, 2, 3}, {10.00, 10.02, 10.01, 10.03}, {10000, 5000, 20000, 1000000});
    // 50 lots and 10000 lots are hidden; the hidden fall still turns the arrow.
    EXPECT_EQ(m_ts->grid()->rowCount(), 2);
    EXPECT_TRUE(row(1).empty());
    EXPECT_EQ(row(2)[2], "200");
    EXPECT_TRUE(row(3).empty());
    EXPECT_EQ(m_ts->tickState().trendMark, 1);
    const auto priceCell = m_ts->grid()->cellAt(m_ts->grid()->findRow({kTen + 2, std::string()}), 1);
    EXPECT_EQ(priceCell->trendMark(), -1);
    EXPECT_EQ(priceCell->colorIndex(), 4);

    // Hidden, the component goes back to the most recent records.
    m_ts->setVisible(false);
    EXPECT_EQ(trades().endMark(), 1000);
    m_ts->onEvent(TsTransactions::kEventLoadAll, 0, 0, 0);
    EXPECT_EQ(trades().endMark(), 0);
}

} // namespace
