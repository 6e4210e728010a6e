// The whole way from a canvas to the quote server and back: a hosted canvas
// owning a day-bar and an intraday request, the data manager, the quote data
// manager with its bridge, the real commander on its thread and the local
// quote peer.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "QuoteServicesFixture.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "data/KxDataHelper.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/quote/KxQuoterBridge.h"

namespace {

using canvas::data::DailyRequest;
using canvas::data::GetCode;
using canvas::data::StocklyRequest;
using canvas::manager::DataManager;
using kxpeer::MarketPeer;
using kxtest::waitUntil;
using ui::manager::DailyRows;
using ui::manager::StocklySeries;

std::shared_ptr<const kxpeer::SyntheticMarket> market()
{
    static const auto shared = std::make_shared<const kxpeer::SyntheticMarket>();
    return shared;
}

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

const std::string kCode = "600003";
const QColor kFill(200, 30, 30);

// A chart-like canvas that keeps what its requests hand it.
class DataCanvas : public kxtest::RecordingCanvas,
                   public canvas::command::ISingleNotify,
                   public canvas::command::IStocklyNotify
{
public:
    explicit DataCanvas(std::vector<std::string> &log)
        : RecordingCanvas("chart", log)
    {
    }

    void onSingleNotify(int, int date, int, const DailyRows &answer, const std::vector<DailyRows> &) override
    {
        rows = answer;
        rowDate = date;
    }
    void onStocklyNotify(int, const StocklySeries &merged, const StocklySeries &, bool) override
    {
        series = merged;
    }

    DailyRows rows;
    int rowDate = 0;
    StocklySeries series;
};

// An owner that keeps every series its request hands it.
struct SeriesLog : canvas::command::INotify, canvas::command::IStocklyNotify
{
    void notify() override { }
    void onStocklyNotify(int, const StocklySeries &merged, const StocklySeries &, bool) override
    {
        answers.push_back(merged);
    }
    std::vector<StocklySeries> answers;
};

class CanvasDataPathTest : public kxtest::QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        m_peer.reset(new MarketPeer(market(), kxtest::shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
        m_today = m_peer->market().currentDay();
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
        DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
    }

    void TearDown() override
    {
        DataManager::getInstance().setQuoteDataMgr(nullptr);
        m_mgr.reset();
        m_peer.reset();
        QuoteServicesTest::TearDown();
    }

    void login()
    {
        m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
        ASSERT_TRUE(waitUntil([&] { return m_mgr->isWorking() == 1; }));
        client2::data::KxDataHelper *helper = m_mgr->bridge()->dataHelper();
        ASSERT_TRUE(waitUntil([&] { return helper->getDate("SH") == m_today; }));
    }

    std::unique_ptr<MarketPeer> m_peer;
    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    qint32 m_today = 0;
};

TEST_F(CanvasDataPathTest, AHostedCanvasIsAnsweredRepaintedAndWithdrawnWithItsRequests)
{
    // Before the reference data the canvas side knows no trade date.
    EXPECT_EQ(DataManager::getInstance().tradeDate("SH"), DataManager::kUnknownDate);
    m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
    ASSERT_TRUE(waitUntil([&] { return m_mgr->isWorking() == 1; }));
    client2::data::KxDataHelper *helper = m_mgr->bridge()->dataHelper();
    ASSERT_TRUE(waitUntil([&] { return helper->getDate("SH") == m_today; }));
    const int key = 2101;
    EXPECT_EQ(DataManager::getInstance().currentDate(key), m_today);

    std::vector<std::string> log;
    auto hosted = std::make_unique<kxtest::HostedPanel>();
    auto chart = std::make_shared<DataCanvas>(log);
    chart->fill = kFill;
    const std::weak_ptr<canvas::command::INotify> owner = chart;

    auto daily = std::make_shared<DailyRequest>(owner);
    daily->setParam(2, "SH", nullptr);
    daily->setCodes({kCode});
    daily->addSubRequest(1, 2, 0, true);
    daily->setNotify(std::weak_ptr<canvas::command::ISingleNotify>(chart));
    auto stockly = std::make_shared<StocklyRequest>(owner, true);
    stockly->setTimeRange(0, 0);
    stockly->addSubRequest(1, 1, true, std::make_shared<GetCode>("SH", kCode));
    stockly->setNotify(std::weak_ptr<canvas::command::IStocklyNotify>(chart));
    chart->addRequest(daily);
    chart->addRequest(stockly);
    hosted->place(chart, QRect(20, 20, 100, 80));
    chart->setPage(std::make_shared<kxtest::FixedPage>(key));
    EXPECT_EQ(daily->dateKey(), key);
    EXPECT_EQ(stockly->param()->start, m_today);
    EXPECT_EQ(stockly->param()->end, m_today + 86399);

    const std::size_t pendingBefore = DataManager::getInstance().pendingCount();
    ASSERT_TRUE(waitUntil([&] { return chart->paints > 0; }));
    const int paintsBefore = chart->paints;
    chart->activate();
    ASSERT_TRUE(daily->isIssued());
    ASSERT_TRUE(stockly->isIssued());
    EXPECT_NE(daily->requestId(), stockly->requestId());
    EXPECT_EQ(DataManager::getInstance().pendingCount(), pendingBefore + 2);

    ASSERT_TRUE(waitUntil([&] { return !chart->rows.empty() && !chart->series.empty(); }));
    ASSERT_EQ(chart->rows.size(), 1u);
    EXPECT_EQ(chart->rows[0].first, kCode);
    ASSERT_EQ(chart->rows[0].second.size(), 1u);
    EXPECT_TRUE(chart->rows[0].second[0].isValid());
    EXPECT_EQ(chart->rowDate, m_today);
    for (const int t : chart->series.times) {
        EXPECT_GE(t, m_today);
        EXPECT_LE(t, m_today + 86399);
    }
    // The answers marked the canvas dirty; the host's tick painted it and
    // cleared the mark. An answer or push read after a paint marks it again
    // until the next tick, so the wait is for a paint that left it clean.
    EXPECT_TRUE(waitUntil(
        [&] { return chart->paints > paintsBefore && !chart->testFlag(canvas::Canvas::FlagDirty); }));
    const QImage buffer = hosted->backBuffer();
    EXPECT_PIXEL_NEAR(buffer, 30, 30, kFill, 2);
    EXPECT_PIXEL_NEAR(buffer, 110, 90, kFill, 2);

    // Both subscriptions stand at the peer until the canvas goes.
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() >= 2; }));
    daily.reset();
    stockly.reset();
    chart.reset();
    hosted.reset();
    EXPECT_EQ(DataManager::getInstance().pendingCount(), pendingBefore);
    EXPECT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
    EXPECT_FALSE(m_peer->cancels().empty());
}

// One chart asks for the day's factor records with the factor alone, a
// second one for the factor and the close: every answer the second one gets,
// the first included, holds the market's closes, none that the store lacked.
TEST_F(CanvasDataPathTest, FieldsTheStoreLacksAreNeverAnsweredEmpty)
{
    ASSERT_NO_FATAL_FAILURE(login());
    auto factorRequest = [&](const std::shared_ptr<SeriesLog> &log, const std::vector<int> &fields) {
        auto request = std::make_shared<StocklyRequest>(std::weak_ptr<canvas::command::INotify>(log), true);
        request->setNotify(std::weak_ptr<canvas::command::IStocklyNotify>(log));
        request->setTimeRange(2, 3);
        for (const int field : fields)
            request->addSubRequest(10002, field, false, std::make_shared<GetCode>("SH", kCode));
        request->request();
        return request;
    };
    auto factorOnly = std::make_shared<SeriesLog>();
    auto first = factorRequest(factorOnly, {9});
    ASSERT_TRUE(waitUntil([&] { return !factorOnly->answers.empty(); }));

    auto withClose = std::make_shared<SeriesLog>();
    auto second = factorRequest(withClose, {9, 2});
    ASSERT_TRUE(waitUntil([&] { return !withClose->answers.empty(); }));
    waitUntil([] { return false; }, 200);
    for (const StocklySeries &answer : withClose->answers) {
        ASSERT_EQ(answer.columns.size(), 2u);
        ASSERT_FALSE(answer.times.empty());
        ASSERT_EQ(answer.columns[1].size(), answer.times.size());
        for (std::size_t i = 0; i < answer.times.size(); ++i) {
            const boost::any close = m_peer->fieldValue(10002, 2, kCode, answer.times[i]);
            ASSERT_EQ(close.type(), typeid(double));
            EXPECT_TRUE(answer.columns[1][i].isValid()) << answer.times[i];
            EXPECT_NEARLY(boost::any_cast<double>(close), answer.columns[1][i].toDouble()) << answer.times[i];
        }
    }
    first->unrequest();
    second->unrequest();
}

} // namespace
