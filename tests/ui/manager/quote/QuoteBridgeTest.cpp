// The bridge, the request trees and their data managers against the real
// commander on its thread and the local quote peer.
#include "ui/manager/quote/KxQuoterBridge.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "QuoteRequestCalls.h"
#include "RecordingReceiver.h"
#include "SpyBridge.h"
#include "control/ControlInstances.h"
#include "control/quotecommander/CommanderHarness.h"
#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "peers/MarketPeer.h"
#include "support/CapturingAppender.h"
#include "support/FloatCompare.h"
#include "support/SignalWaiter.h"
#include "ui/manager/quote/IDailyDataNotifiedObject.h"
#include "ui/manager/quote/KxQuoterStocklyDataMgrImp.h"
#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "ui/manager/quote/RequestIdCounter.h"
#include "ui/manager/quote/SeriesAlignment.h"

namespace {

using client2::data::RequestParam;
using kxpeer::MarketPeer;
using kxpeer::SyntheticMarket;
using kxtest::dailyParam;
using kxtest::RecordingReceiver;
using kxtest::SpyBridge;
using kxtest::waitUntil;
using ui::manager::DailyRequestParam;
using ui::manager::DailyRows;
using ui::manager::StocklyRequestParam;
using ui::manager::StocklySeries;

std::shared_ptr<const SyntheticMarket> smallMarket()
{
    static const auto market = std::make_shared<const SyntheticMarket>();
    return market;
}

// Lets queued deliveries arrive that must not come.
void settle(int ms = 100)
{
    waitUntil([] { return false; }, ms);
}

// Today's price of a stock at half its value, its volume as it is.
const char *const kHalfPriceTable = R"(<Configs><Special><Item phMetaId="10001">
    <Field rtMetaId="1" phField="Close" rtField="Price" stockType="stock" factor="0.5"/>
    <Field rtMetaId="1" phField="Volume" rtField="Volume"/>
</Item></Special></Configs>)";

class QuoteBridgeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        kxtest::initControlModuleOnce();
        client2::control::dataInstance()->clearRTData(0, "XX");
        m_peer.reset(new MarketPeer(smallMarket(), kxtest::shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
        m_today = m_peer->market().currentDay();
        m_harness.reset(new kxtest::CommanderHarness());
        m_bridge.reset(new SpyBridge(m_harness->controller(), std::string()));
        m_daily.reset(new ui::manager::KxQuoterdailyDataMgrImp(&m_ids, m_bridge.get()));
        m_stockly.reset(new ui::manager::KxQuoterStocklyDataMgrImp(&m_ids, m_bridge.get()));
    }

    void TearDown() override
    {
        m_stockly.reset();
        m_daily.reset();
        m_bridge.reset();
        m_harness.reset();
        m_peer.reset();
        client2::control::dataInstance()->clearRTData(0, "XX");
        EXPECT_EQ(m_receiver.offGuiThread, 0);
    }

    void login()
    {
        m_harness->login(m_peer->port());
        ASSERT_TRUE(m_harness->events().waitFor("Startworking"));
        client2::data::KxDataHelper *helper = m_bridge->dataHelper();
        ASSERT_TRUE(waitUntil([&] { return helper->getDate("SH") == m_today; }));
    }

    qint32 pastDay(std::size_t back = 1) const
    {
        const std::vector<qint32> days = m_peer->market().tradeDaysBefore("SH", m_today);
        return days[days.size() - back];
    }

    int requestDaily(const DailyRequestParam &param, DailyRows *rows = nullptr, bool *complete = nullptr)
    {
        return kxtest::requestDaily(*m_daily, m_receiver, param, rows, complete);
    }

    int requestStockly(const StocklyRequestParam &param, StocklySeries *series = nullptr,
                       bool *complete = nullptr)
    {
        return kxtest::requestStockly(*m_stockly, m_receiver, param, series, complete);
    }

    std::vector<MarketPeer::QuoteRequest> peerRequests(int meta, int field) const
    {
        std::vector<MarketPeer::QuoteRequest> out;
        for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests()) {
            if (request.meta == meta && request.field == field)
                out.push_back(request);
        }
        return out;
    }

    std::vector<RecordingReceiver::Stockly> stocklyOf(int id) const
    {
        std::vector<RecordingReceiver::Stockly> out;
        for (const RecordingReceiver::Stockly &s : m_receiver.stockly) {
            if (s.id == id)
                out.push_back(s);
        }
        return out;
    }

    // The value of a field of the peer's market, as the store hands it on.
    // A code may be a stock in one market and the index of another.
    QVariant peerValue(int meta, int field, const std::string &code, qint32 time,
                       const std::string &market = {}) const
    {
        const boost::any value = m_peer->fieldValue(meta, field, code, time, market);
        if (value.type() == typeid(int))
            return boost::any_cast<int>(value);
        return boost::any_cast<double>(value);
    }
    QVariant peerDayBar(int meta, int field, const std::string &code, qint32 day) const
    {
        const boost::any value = m_peer->dayBarValue(meta, field, code, day);
        if (value.type() == typeid(int))
            return boost::any_cast<int>(value);
        return boost::any_cast<double>(value);
    }

    static bool sameValue(const QVariant &expected, const QVariant &actual)
    {
        if (expected.type() == QVariant::Double)
            return actual.isValid() && kxtest::nearlyEqual(expected.toDouble(), actual.toDouble());
        return expected == actual;
    }

    std::unique_ptr<MarketPeer> m_peer;
    std::unique_ptr<kxtest::CommanderHarness> m_harness;
    ui::manager::RequestIdCounter m_ids;
    std::unique_ptr<SpyBridge> m_bridge;
    std::unique_ptr<ui::manager::KxQuoterdailyDataMgrImp> m_daily;
    std::unique_ptr<ui::manager::KxQuoterStocklyDataMgrImp> m_stockly;
    RecordingReceiver m_receiver;
    qint32 m_today = 0;
};

// Three fields of every stock of a market (the sector list "XXXXXX") on a
// past day: after the history answers, one complete table in the GUI
// thread, one row per stock with the market's values; asked again, the
// table comes from the store at once and nothing goes to the server.
TEST_F(QuoteBridgeTest, SectorDayBarsAfterTheHistoryAndThenFromTheStore)
{
    login();
    const qint32 day = pastDay();
    const DailyRequestParam param
        = dailyParam(3, {"XXXXXX"}, {{10001, 1, day, false}, {10001, 4, day, false}, {10001, 5, day, false}});
    bool complete = true;
    const int id = requestDaily(param, nullptr, &complete);
    EXPECT_FALSE(complete);
    ASSERT_TRUE(waitUntil([&] { return m_receiver.dailyOf(ui::manager::DailyComplete).size() == 1; }));
    const RecordingReceiver::Daily answer = m_receiver.daily.back();
    EXPECT_EQ(answer.id, id);

    std::vector<std::string> expected;
    for (const kxpeer::SyntheticStock &stock : m_peer->market().stocks("SH"))
        expected.push_back(stock.code);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> codes;
    for (const auto &row : answer.rows)
        codes.push_back(row.first);
    EXPECT_EQ(codes, expected);
    const int fields[] = {1, 4, 5};
    for (const auto &row : answer.rows) {
        SCOPED_TRACE(row.first);
        ASSERT_EQ(row.second.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_TRUE(sameValue(peerValue(10001, fields[j], row.first, day, "SH"), row.second[j])) << j;
    }
    EXPECT_EQ(m_bridge->sent.size(), 3u);

    const std::size_t asked = m_peer->quoteRequests().size();
    DailyRows rows;
    complete = false;
    requestDaily(param, &rows, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(rows, answer.rows);
    settle();
    EXPECT_EQ(m_peer->quoteRequests().size(), asked);
    EXPECT_EQ(m_receiver.daily.size(), 1u);
}

// A field whose missing part comes as two server requests completes once,
// when both have answered, with the values of both.
TEST_F(QuoteBridgeTest, TwoMissingPartsTwoServerRequestsOneCompletion)
{
    login();
    const qint32 day = pastDay(2);
    const std::vector<std::string> codes = {"600000", "600001", "600002", "600003"};
    m_bridge->missingParts = [&](const RequestParam &param, const SpyBridge::Parts &parts) {
        if (parts.empty())
            return parts;
        return SpyBridge::Parts {RequestParam(client2::data::DAILY_STOCKLIST, "SH", {codes[0], codes[1]},
                                              param.metaId, param.fieldId, day),
                                 RequestParam(client2::data::DAILY_STOCKLIST, "SH", {codes[2], codes[3]},
                                              param.metaId, param.fieldId, day)};
    };
    requestDaily(dailyParam(2, codes, {{10001, 4, day, false}}));
    ASSERT_TRUE(waitUntil([&] { return !m_receiver.daily.empty(); }));
    settle();
    const std::vector<MarketPeer::QuoteRequest> sent = peerRequests(10001, 4);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].codes, (std::vector<std::string> {codes[0], codes[1]}));
    EXPECT_EQ(sent[1].codes, (std::vector<std::string> {codes[2], codes[3]}));
    ASSERT_EQ(m_receiver.daily.size(), 1u);
    const DailyRows &rows = m_receiver.daily[0].rows;
    ASSERT_EQ(rows.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(rows[i].first, codes[i]);
        EXPECT_TRUE(sameValue(peerValue(10001, 4, codes[i], day), rows[i].second[0])) << codes[i];
    }
}

// Today's day bars of two stocks, subscribed: the market's pushes reach the
// request per field, only for its stocks (another request's package that
// shares one stock names this one too), carrying the store's totals; the
// cancel reaches the peer under the numbers it was sent.
TEST_F(QuoteBridgeTest, DayBarIncrementsPerFieldForTheRequestsStocks)
{
    login();
    const std::vector<std::string> codes = {"600010", "600011"};
    const int id = requestDaily(dailyParam(2, codes, {{1, 2, m_today, true}, {1, 3, m_today, true}}));
    ASSERT_TRUE(waitUntil([&] { return m_receiver.dailyOf(ui::manager::DailyComplete).size() == 1; }));
    const int other = requestDaily(dailyParam(2, {"600010", "600012"}, {{1, 2, m_today, true}}));
    ASSERT_TRUE(waitUntil([&] { return m_receiver.dailyOf(ui::manager::DailyComplete).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 3; }));

    m_peer->pushRound();
    m_peer->pushRound();
    const auto incrementsOf = [&](std::size_t column) {
        std::vector<DailyRows> out;
        for (const RecordingReceiver::Daily &d : m_receiver.dailyOf(ui::manager::DailyIncrement)) {
            if (d.id == id && !d.rows.empty() && d.rows.front().second[column].isValid())
                out.push_back(d.rows);
        }
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return incrementsOf(0).size() >= 2 && incrementsOf(1).size() >= 2; }));
    for (const RecordingReceiver::Daily &d : m_receiver.dailyOf(ui::manager::DailyIncrement)) {
        if (d.id != id)
            continue;
        for (const auto &row : d.rows) {
            EXPECT_TRUE(std::count(codes.begin(), codes.end(), row.first)) << row.first;
            ASSERT_EQ(row.second.size(), 2u);
            EXPECT_NE(row.second[0].isValid(), row.second[1].isValid());
        }
    }
    // The newest value of each stock and field is the market's total now;
    // 600010's volume is left out, as the other request's package adds its
    // increase to the store a second time.
    for (std::size_t column = 0; column < 2; ++column) {
        std::map<std::string, QVariant> newest;
        for (const DailyRows &rows : incrementsOf(column)) {
            for (const auto &row : rows)
                newest[row.first] = row.second[column];
        }
        ASSERT_EQ(newest.size(), codes.size());
        for (const auto &value : newest) {
            if (column == 0 && value.first == "600010")
                continue;
            EXPECT_TRUE(sameValue(peerDayBar(1, int(2 + column), value.first, m_today), value.second))
                << value.first;
        }
    }

    std::set<int> subscribed;
    for (const SpyBridge::Sent &sent : m_bridge->sent) {
        if (sent.param.codes == codes)
            subscribed.insert(sent.seq);
    }
    ASSERT_EQ(subscribed.size(), 2u);
    EXPECT_TRUE(m_daily->cancelRequest(other));
    EXPECT_TRUE(m_daily->cancelRequest(id));
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
    std::set<int> cancelled;
    for (const MarketPeer::Cancel &cancel : m_peer->cancels())
        cancelled.insert(cancel.seq);
    for (const int seq : subscribed)
        EXPECT_TRUE(cancelled.count(seq)) << seq;
}

// A history series up to today: the full answer on the day axis with the
// market's values; each push round of today's real-time meta gives one
// aligned point, today's price at half (the table's factor) and the volume
// as it is.
TEST_F(QuoteBridgeTest, IntradayHistoryAlignedAndMovedByTheRealTimeMeta)
{
    login();
    ASSERT_TRUE(m_bridge->metaIds()->loadFromText(kHalfPriceTable));
    const std::string code = "600003";
    StocklyRequestParam param;
    param.start = pastDay(5);
    param.end = m_today + 86399;
    param.subParams.push_back({"SH", code, 10001, 4, false});
    param.subParams.push_back({"SH", code, 10001, 5, false});
    const int id = requestStockly(param);
    ASSERT_TRUE(waitUntil([&] { return stocklyOf(id).size() == 1; }));
    const StocklySeries full = stocklyOf(id)[0].series;
    EXPECT_EQ(stocklyOf(id)[0].mergeType, ui::manager::MergeReplace);

    const std::vector<qint32> times = m_peer->seriesTimes(10001, param.start, param.end);
    ASSERT_FALSE(times.empty());
    std::vector<int> axis;
    for (const qint32 time : times)
        axis.push_back(ui::manager::alignmentBucket(time, 86400));
    EXPECT_EQ(full.times, axis);
    ASSERT_EQ(full.columns.size(), 2u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_TRUE(sameValue(peerValue(10001, 4, code, times[i]), full.columns[0][i])) << i;
        EXPECT_TRUE(sameValue(peerValue(10001, 5, code, times[i]), full.columns[1][i])) << i;
    }

    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));
    for (int n = 1; n <= 2; ++n) {
        const int round = m_peer->pushRound();
        ASSERT_TRUE(waitUntil([&] { return stocklyOf(id).size() == std::size_t(1 + n); }));
        settle(50);
        ASSERT_EQ(stocklyOf(id).size(), std::size_t(1 + n));
        const RecordingReceiver::Stockly point = stocklyOf(id).back();
        const qint32 time = m_peer->tickTime(round);
        EXPECT_EQ(point.mergeType, ui::manager::MergeUpdateLast);
        EXPECT_EQ(point.series.times, std::vector<int> {m_today});
        ASSERT_EQ(point.series.columns.size(), 2u);
        EXPECT_NEARLY(peerValue(1, 1, code, time).toDouble() * 0.5, point.series.columns[0][0].toDouble());
        EXPECT_EQ(point.series.columns[1][0], peerValue(1, 2, code, time));
    }
}

// Today's real-time series of two fields on the minute axis, as the store
// holds them after the answer; a round's point keeps its time and updates
// or appends by its minute.
TEST_F(QuoteBridgeTest, IntradayRealTimeSeriesOnTheMinuteAxis)
{
    login();
    // Some of the session first, so the day has several minutes.
    for (int i = 0; i < 20; ++i)
        m_peer->pushRound();
    const std::string code = "600004";
    StocklyRequestParam param;
    param.start = m_today;
    param.end = m_today + 86399;
    param.subParams.push_back({"SH", code, 1, 1, true});
    param.subParams.push_back({"SH", code, 1, 2, true});
    const int id = requestStockly(param);
    ASSERT_TRUE(waitUntil([&] { return stocklyOf(id).size() == 1; }));
    const StocklySeries full = stocklyOf(id)[0].series;
    StocklySeries stored;
    m_bridge->pullStocklyRows(RequestParam("SH", code, 1, 1, param.start, param.end), stored);
    ASSERT_GE(stored.times.size(), 3u);
    ASSERT_EQ(full.times.size(), stored.times.size());
    ASSERT_EQ(full.columns.size(), 2u);
    for (std::size_t i = 0; i < stored.times.size(); ++i) {
        EXPECT_EQ(full.times[i], ui::manager::alignmentBucket(stored.times[i], 60));
        EXPECT_TRUE(sameValue(peerValue(1, 1, code, stored.times[i]), full.columns[0][i])) << i;
        EXPECT_TRUE(sameValue(peerValue(1, 2, code, stored.times[i]), full.columns[1][i])) << i;
    }

    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));
    const int round = m_peer->pushRound();
    ASSERT_TRUE(waitUntil([&] { return stocklyOf(id).size() == 2; }));
    const RecordingReceiver::Stockly point = stocklyOf(id).back();
    const qint32 time = m_peer->tickTime(round);
    const bool sameMinute = time / 60 == full.times.back() / 60;
    EXPECT_EQ(point.mergeType, sameMinute ? ui::manager::MergeUpdateLast : ui::manager::MergeAppend);
    EXPECT_EQ(point.series.times, std::vector<int> {time});
    EXPECT_TRUE(sameValue(peerValue(1, 1, code, time), point.series.columns[0][0]));
    EXPECT_TRUE(sameValue(peerValue(1, 2, code, time), point.series.columns[1][0]));
}

// A price header's last point and a chart's day of the same series hold
// one subscription at the server; a past day of it subscribes nothing. Both
// holders hear its pushes, and the one left after the other is withdrawn
// keeps hearing them until it goes too.
TEST_F(QuoteBridgeTest, OneSeriesOverSeveralRangesHoldsOneSubscription)
{
    login();
    for (int i = 0; i < 5; ++i)
        m_peer->pushRound();
    const std::string code = "600005";
    auto seriesParam = [&](int start, int end) {
        StocklyRequestParam param;
        param.start = start;
        param.end = end;
        param.subParams.push_back({"SH", code, 1, 1, true});
        return param;
    };
    const int chart = requestStockly(seriesParam(m_today, m_today + 86399));
    ASSERT_TRUE(waitUntil([&] { return stocklyOf(chart).size() == 1; }));
    const int header = requestStockly(seriesParam(-1, m_today + 86399));
    const int earlier = requestStockly(seriesParam(pastDay(), pastDay() + 86399));
    ASSERT_TRUE(waitUntil([&] { return stocklyOf(header).size() == 1 && stocklyOf(earlier).size() == 1; }));
    settle();
    EXPECT_EQ(m_peer->openSubscriptions().size(), 1u);
    ASSERT_EQ(stocklyOf(header)[0].series.times.size(), 1u);
    const int lastTime = stocklyOf(header)[0].series.times[0];
    EXPECT_TRUE(sameValue(peerValue(1, 1, code, lastTime), stocklyOf(header)[0].series.columns[0][0]));

    auto pushReaches = [&](const std::vector<int> &ids) {
        std::vector<std::size_t> before;
        for (int id : ids)
            before.push_back(stocklyOf(id).size());
        const int round = m_peer->pushRound();
        const qint32 time = m_peer->tickTime(round);
        // A round that leaves a minute may first close it with a tick of
        // its own: the round's point is the one at the round's time.
        const auto atRound = [time](const StocklySeries &point) {
            return point.times == std::vector<int> {time} || point.times == std::vector<int> {time / 60 * 60};
        };
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!waitUntil([&] {
                    const auto points = stocklyOf(ids[i]);
                    return points.size() > before[i] && atRound(points.back().series);
                }))
                return false;
            const StocklySeries point = stocklyOf(ids[i]).back().series;
            if (!sameValue(peerValue(1, 1, code, time), point.columns[0][0]))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(pushReaches({chart, header}));

    EXPECT_TRUE(m_stockly->cancelRequest(chart));
    settle();
    EXPECT_EQ(m_peer->openSubscriptions().size(), 1u);
    EXPECT_TRUE(pushReaches({header}));

    EXPECT_TRUE(m_stockly->cancelRequest(header));
    EXPECT_TRUE(m_stockly->cancelRequest(earlier));
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
}

// Requests made before the commander works are refused there; once it
// works they go out again, are answered, and their cancels carry the
// numbers the peer knows.
TEST_F(QuoteBridgeTest, RequestsBeforeLoginAreAnsweredOnceWorking)
{
    const int daily = requestDaily(dailyParam(2, {"600020", "600021"}, {{10001, 4, m_today, true}}));
    StocklyRequestParam param;
    param.start = m_today;
    param.end = m_today + 86399;
    param.subParams.push_back({"SH", "600022", 1, 1, true});
    const int intraday = requestStockly(param);
    ASSERT_TRUE(m_harness->events().waitFor("Error", 2));
    settle();

    login();
    ASSERT_TRUE(waitUntil([&] { return m_receiver.dailyOf(ui::manager::DailyComplete).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return stocklyOf(intraday).size() == 1; }));
    EXPECT_EQ(m_receiver.daily.back().id, daily);
    EXPECT_EQ(m_receiver.daily.back().rows.size(), 2u);
    EXPECT_FALSE(stocklyOf(intraday)[0].series.empty());

    // The peer knows the numbers of the second sending, not those the leaves
    // were given.
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));
    std::set<int> given;
    for (const SpyBridge::Sent &sent : m_bridge->sent)
        given.insert(sent.seq);
    std::set<int> known;
    for (const MarketPeer::QuoteRequest &open : m_peer->openSubscriptions()) {
        known.insert(open.seq);
        EXPECT_FALSE(given.count(open.seq)) << open.seq;
    }
    EXPECT_TRUE(m_daily->cancelRequest(daily));
    EXPECT_TRUE(m_stockly->cancelRequest(intraday));
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
    std::set<int> cancelled;
    for (const MarketPeer::Cancel &cancel : m_peer->cancels())
        cancelled.insert(cancel.seq);
    EXPECT_EQ(cancelled, known);
}

// A request the working commander refuses for good is not sent again, and
// the log says so.
TEST_F(QuoteBridgeTest, RequestRefusedForGoodIsLogged)
{
    struct Waiter : ui::manager::IDailyDataNotifiedObject
    {
        void onComplete(int) override { ++completed; }
        void onData(int, const ui::manager::DailyColumn &) override { }
        int completed = 0;
    } waiter;
    login();
    kxtest::LogCapture log;
    int seq = -1;
    const RequestParam noCode(client2::data::DAILY_STOCKLIST, "SH", {}, 1, 1, m_today);
    m_bridge->requestDaily(client2::data::RequestSubParam(noCode, true), &waiter, &seq);
    ASSERT_TRUE(m_harness->events().waitFor("Error"));
    ASSERT_TRUE(waitUntil([&] { return log.contains("refused by the commander"); }));
    m_peer->quote().abortConnection();
    ASSERT_TRUE(m_harness->events().waitFor("Startworking", 2));
    settle();
    EXPECT_TRUE(peerRequests(1, 1).empty());
    EXPECT_EQ(m_harness->events().count("Error"), 1);
    EXPECT_EQ(waiter.completed, 0);
    m_bridge->cancel(seq);
}

// Trees the data managers still hold when they go take their server
// subscriptions with them.
TEST_F(QuoteBridgeTest, DestroyedManagersEndTheirSubscriptionsAtThePeer)
{
    login();
    StocklyRequestParam param;
    param.start = m_today;
    param.end = m_today + 86399;
    param.subParams.push_back({"SH", "600030", 1, 1, true});
    requestStockly(param);
    requestDaily(dailyParam(2, {"600031"}, {{10001, 5, m_today, true}}));
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));

    m_stockly.reset();
    m_daily.reset();
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
}

} // namespace
