#include "control/quotecommander/QuoteCommander.h"

#include <algorithm>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "CommanderHarness.h"
#include "control/ControlInstances.h"
#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "support/SignalWaiter.h"

namespace {

using client2::control::quote::QuoteCommander;
using client2::data::RequestParam;
using kxpeer::MarketPeer;
using kxpeer::SyntheticMarket;
using kxtest::CommanderHarness;
using kxtest::waitUntil;
namespace quote = client2::control::quote;
namespace data = client2::data;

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

class QuoteRequestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        kxtest::initControlModuleOnce();
        m_peer.reset(new MarketPeer(smallMarket(), kxtest::shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
        m_harness.reset(new CommanderHarness());
        m_harness->login(m_peer->port());
        ASSERT_TRUE(events().waitFor("Startworking")) << testing::PrintToString(events().names());
        m_today = m_peer->market().currentDay();
        // The store's days: a request must find what the answer stored.
        data::KxDataHelper *helper = client2::control::dataInstance()->getHelper();
        ASSERT_TRUE(waitUntil([&] { return helper->getDate("SH") == m_today; }));
    }

    void TearDown() override
    {
        m_harness.reset();
        m_peer.reset();
        // Each test starts from an empty store.
        client2::control::dataInstance()->clearRTData(0, "XX");
    }

    QuoteCommander *commander() { return m_harness->commander(); }
    kxtest::CommanderEvents &events() { return m_harness->events(); }

    // The requests the peer received under seq.
    std::vector<MarketPeer::QuoteRequest> requestsOf(int seq) const
    {
        std::vector<MarketPeer::QuoteRequest> out;
        for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests()) {
            if (request.seq == seq)
                out.push_back(request);
        }
        return out;
    }

    bool waitHistory(int seq, int times = 1)
    {
        return waitUntil([&] { return events().historiesOf(seq) >= times; });
    }

    // A code may be a stock in one market and the index of another.
    template<typename T>
    T value(int meta, int field, const std::string &code, qint32 time, const std::string &market = {}) const
    {
        return boost::any_cast<T>(m_peer->fieldValue(meta, field, code, time, market));
    }

    std::unique_ptr<MarketPeer> m_peer;
    std::unique_ptr<CommanderHarness> m_harness;
    qint32 m_today = 0;
};

// One-time day-bar requests by stock list, by sector and for the whole
// market: the peer gets the exact fields, the answer lands in the store, the
// history signal names the number, and the request is not kept.
TEST_F(QuoteRequestTest, OneTimeDayBarRequestsReachTheStore)
{
    const qint32 day = m_peer->market().tradeDaysBefore("SH", m_today).back();
    struct Case
    {
        const char *name;
        data::REQUEST_TYPE type;
        std::string market;
        std::vector<std::string> codes;
        int field;
        quint16 wireType;
    };
    const Case cases[] = {
        {"two stocks, double field", data::DAILY_STOCKLIST, "SH", {"600000", "600001"}, 4, 0x3002},
        {"two stocks, int field", data::DAILY_STOCKLIST, "SZ", {"000001", "000005"}, 5, 0x3002},
        {"sector with sectors below it", data::DAILY_SECTORLIST, "BK", {"B10000"}, 4, 0x3003},
        {"whole market", data::DAILY_SECTORLIST, "SH", {"XXXXXX"}, 6, 0x3003},
    };
    std::set<int> answered;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int seq = c.type == data::DAILY_STOCKLIST
            ? commander()->asyncRequestDailyByStockList(c.market, c.codes, 10001, c.field, day, false)
            : commander()->asyncRequestDailyBySector(c.market, c.codes, 10001, c.field, day, false);
        ASSERT_TRUE(waitHistory(seq));
        EXPECT_EQ(events().entriesNamed("History").back().numbers, std::vector<qint64> {seq});

        const std::vector<MarketPeer::QuoteRequest> sent = requestsOf(seq);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.wireType);
        EXPECT_EQ(sent[0].market, c.market);
        EXPECT_EQ(sent[0].codes, c.codes);
        EXPECT_EQ(sent[0].meta, 10001);
        EXPECT_EQ(sent[0].field, c.field);
        EXPECT_EQ(sent[0].start, day);
        EXPECT_FALSE(sent[0].subscribe);

        const RequestParam param(c.type, c.market, c.codes, 10001, c.field, day);
        const std::vector<std::string> covered = m_peer->dailyCodes(sent[0]);
        ASSERT_FALSE(covered.empty());
        if (c.field == 5) {
            std::vector<std::pair<std::string, int>> stored;
            client2::control::dataInstance()->requestData(param, stored);
            ASSERT_EQ(stored.size(), covered.size());
            for (const auto &row : stored)
                EXPECT_EQ(row.second, value<int>(10001, c.field, row.first, day, c.market)) << row.first;
        } else {
            std::vector<std::pair<std::string, double>> stored;
            client2::control::dataInstance()->requestData(param, stored);
            ASSERT_EQ(stored.size(), covered.size());
            for (const auto &row : stored)
                EXPECT_NEARLY(value<double>(10001, c.field, row.first, day, c.market), row.second)
                    << row.first;
        }
        answered.insert(seq);
    }

    // Answered once: not kept, so a reconnect does not ask again.
    m_peer->quote().abortConnection();
    ASSERT_TRUE(events().waitFor("Startworking", 2));
    settle();
    for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests())
        EXPECT_FALSE(request.connection > 1 && answered.count(request.seq)) << request.seq;
}

TEST_F(QuoteRequestTest, OneTimeIntradayRequestStoresTheSeries)
{
    // A whole day: the current one ends at the market's clock.
    const qint32 day = m_peer->market().tradeDaysBefore("SZ", m_today).back();
    const qint32 end = day + 86399;
    const int seq = commander()->asyncRequestStockly("SZ", "000002", 3, 2, day, end, false);
    ASSERT_TRUE(waitHistory(seq));
    const std::vector<MarketPeer::QuoteRequest> sent = requestsOf(seq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 0x3001);
    EXPECT_EQ(sent[0].codes, std::vector<std::string> {"000002"});
    EXPECT_EQ(sent[0].start, day);
    EXPECT_EQ(sent[0].end, end);
    EXPECT_FALSE(sent[0].subscribe);

    std::vector<data::TStocklyDataItem<int>> stored;
    client2::control::dataInstance()->requestData(RequestParam("SZ", "000002", 3, 2, day, end), stored);
    const std::vector<qint32> times = m_peer->seriesTimes(3, day, end);
    ASSERT_EQ(times.size(), 240u);
    ASSERT_EQ(stored.size(), times.size());
    for (std::size_t i = 0; i < times.size(); i += 37) {
        EXPECT_EQ(stored[i].time, times[i]);
        EXPECT_EQ(stored[i].value, value<int>(3, 2, "000002", times[i]));
    }
}

// An intraday subscription gets its history, then pushed points; a second
// subscriber of the same series sends nothing, is told at once and shares
// the pushes; the leader leaving first cancels nothing, and the cancel that
// follows the last holder names the number the server knows.
TEST_F(QuoteRequestTest, IntradaySubscriptionSharesPushesAndCancelsWithTheServersNumber)
{
    const qint32 end = m_today + 86399;
    const int leader = commander()->asyncRequestStockly("SH", "600003", 1, 1, m_today, end, true);
    ASSERT_TRUE(waitHistory(leader));
    ASSERT_EQ(requestsOf(leader).size(), 1u);
    EXPECT_TRUE(requestsOf(leader)[0].subscribe);
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 1; }));

    const int follower = commander()->asyncRequestStockly("SH", "600003", 1, 1, m_today, end, true);
    ASSERT_TRUE(waitHistory(follower));
    EXPECT_EQ(events().entriesNamed("History").back().numbers, std::vector<qint64> {follower});
    settle();
    EXPECT_TRUE(requestsOf(follower).empty());

    // A tick carries every field of the meta; only the subscribed one goes
    // out, to both subscribers.
    const int round = m_peer->pushRound();
    ASSERT_TRUE(events().waitFor("MetaComplete"));
    ASSERT_EQ(events().count("RealTime"), 1);
    EXPECT_EQ(events().entriesNamed("RealTime")[0].numbers,
              (std::vector<qint64> {quote::KxRealTimeStockly2::kKind, leader, follower}));
    EXPECT_EQ(events().entriesNamed("MetaComplete")[0].numbers, (std::vector<qint64> {leader, follower}));
    const auto tick = events().realTimes()[0].dynamicCast<quote::KxRealTimeStockly2>();
    ASSERT_TRUE(tick);
    const qint32 time = m_peer->tickTime(round);
    EXPECT_EQ(tick->fieldId, 1);
    EXPECT_EQ(tick->item.time, time);
    EXPECT_NEARLY(value<double>(1, 1, "600003", time), tick->item.value);
    // The tick extends the stored series.
    std::vector<data::TStocklyDataItem<double>> prices;
    client2::control::dataInstance()->requestData(RequestParam("SH", "600003", 1, 1, time, time), prices);
    ASSERT_EQ(prices.size(), 1u);
    EXPECT_NEARLY(tick->item.value, prices[0].value);

    // The leader leaves first: the follower still holds the series.
    commander()->asyncUnscribe(leader);
    m_peer->pushRound();
    ASSERT_TRUE(events().waitFor("RealTime", 2));
    EXPECT_EQ(events().entriesNamed("RealTime")[1].numbers,
              (std::vector<qint64> {quote::KxRealTimeStockly2::kKind, follower}));
    EXPECT_TRUE(m_peer->cancels().empty());

    commander()->asyncUnscribe(follower);
    ASSERT_TRUE(waitUntil([&] { return !m_peer->cancels().empty(); }));
    ASSERT_EQ(m_peer->cancels().size(), 1u);
    EXPECT_EQ(m_peer->cancels()[0].seq, leader);
    EXPECT_TRUE(m_peer->openSubscriptions().empty());
    m_peer->pushRound();
    settle();
    EXPECT_EQ(events().count("RealTime"), 2);
}

// Two subscriptions asked for back to back, before the first one's history
// is in: one message, and the answer names both.
TEST_F(QuoteRequestTest, SecondSubscriberBeforeTheHistoryIsToldWithTheLeader)
{
    const qint32 end = m_today + 86399;
    int first = 0;
    int second = 0;
    kxtest::runInThreadOf(commander(), [&] {
        first = commander()->asyncRequestStockly("SZ", "000003", 1, 4, m_today, end, true);
        second = commander()->asyncRequestStockly("SZ", "000003", 1, 4, m_today, end, true);
    });
    ASSERT_TRUE(waitHistory(first));
    EXPECT_EQ(events().entriesNamed("History").back().numbers, (std::vector<qint64> {first, second}));
    EXPECT_EQ(requestsOf(first).size(), 1u);
    EXPECT_TRUE(requestsOf(second).empty());
}

// Day-bar increases of int and double fields: the container carries the
// store's totals (the day's history plus every increase so far), which are
// the market's values at its clock.
TEST_F(QuoteRequestTest, DayBarIncreasesCarryTheStoresTotals)
{
    const std::vector<std::string> codes = {"600010", "600011"};
    struct Case
    {
        const char *name;
        int field;
        int kind;
    };
    const Case cases[] = {{"int volume", 2, quote::KxRealTimeDaily1::kKind},
                          {"double amount", 3, quote::KxRealTimeDaily2::kKind}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = events().realTimes().size();
        const int seq = commander()->asyncRequestDailyByStockList("SH", codes, 1, c.field, m_today, true);
        ASSERT_TRUE(waitHistory(seq));
        const std::vector<MarketPeer::QuoteRequest> sent = requestsOf(seq);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, 0x3002);
        EXPECT_TRUE(sent[0].subscribe);
        ASSERT_TRUE(waitUntil([&] { return !m_peer->openSubscriptions().empty(); }));

        m_peer->pushRound();
        m_peer->pushRound();
        ASSERT_TRUE(waitUntil([&] { return events().realTimes().size() >= before + 2; }));
        const auto last = events().realTimes()[before + 1];
        EXPECT_EQ(last->kind, c.kind);
        EXPECT_EQ(last->seqs, std::vector<int> {seq});
        for (const std::string &code : codes) {
            SCOPED_TRACE(code);
            if (c.field == 2) {
                const auto container = last.dynamicCast<quote::KxRealTimeDaily1>();
                ASSERT_TRUE(container);
                const int expected = boost::any_cast<int>(m_peer->dayBarValue(1, c.field, code, m_today));
                const auto found = std::find_if(container->values.begin(), container->values.end(),
                                                [&](const auto &row) { return row.first == code; });
                ASSERT_NE(found, container->values.end());
                EXPECT_EQ(found->second, expected);
            } else {
                const auto container = last.dynamicCast<quote::KxRealTimeDaily2>();
                ASSERT_TRUE(container);
                const double expected
                    = boost::any_cast<double>(m_peer->dayBarValue(1, c.field, code, m_today));
                const auto found = std::find_if(container->values.begin(), container->values.end(),
                                                [&](const auto &row) { return row.first == code; });
                ASSERT_NE(found, container->values.end());
                EXPECT_NEARLY(expected, found->second);
            }
        }
        commander()->asyncUnscribe(seq);
        ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
    }
}

// A stock that a stock-list and a sector subscription both cover: each
// package reaches both numbers in one container.
TEST_F(QuoteRequestTest, DayBarPackageReachesStockListAndSectorSubscribers)
{
    // B10001 holds 600000 (the first industry).
    const int byList = commander()->asyncRequestDailyByStockList("BK", {"600000"}, 1, 2, m_today, true);
    const int bySector = commander()->asyncRequestDailyBySector("BK", {"B10000"}, 1, 2, m_today, true);
    ASSERT_TRUE(waitHistory(byList));
    ASSERT_TRUE(waitHistory(bySector));
    ASSERT_EQ(requestsOf(bySector).size(), 1u);
    EXPECT_EQ(requestsOf(bySector)[0].codes, std::vector<std::string> {"B10000"});
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));
    m_peer->pushRound();
    ASSERT_TRUE(events().waitFor("RealTime", 2));
    for (const auto &entry : events().entriesNamed("RealTime"))
        EXPECT_EQ(entry.numbers, (std::vector<qint64> {quote::KxRealTimeDaily1::kKind, byList, bySector}));
}

// Refusals: outside WORKING, and a request without a code. Nothing is
// recorded or sent.
TEST_F(QuoteRequestTest, RequestsAreRefusedOutsideWorkingAndWithoutCodes)
{
    const int empty = commander()->asyncRequestDailyByStockList("SH", {}, 10001, 4, m_today, false);
    const int emptyIntraday = commander()->asyncRequestStockly(RequestParam(), true);
    ASSERT_TRUE(events().waitFor("Error", 2));
    const auto errors = events().entriesNamed("Error");
    EXPECT_EQ(errors[0].numbers,
              (std::vector<qint64> {empty, quote::WORKING, QuoteCommander::EmptyCodeList}));
    EXPECT_EQ(errors[1].numbers,
              (std::vector<qint64> {emptyIntraday, quote::WORKING, QuoteCommander::EmptyCodeList}));

    commander()->asyncLogoutQuoter("bye");
    ASSERT_TRUE(events().waitFor("Logouted"));
    ASSERT_TRUE(waitUntil([&] { return m_harness->state() != quote::WORKING; }));
    const quote::States state = m_harness->state();
    const int late = commander()->asyncRequestStockly("SH", "600000", 1, 1, m_today, m_today + 100, true);
    ASSERT_TRUE(events().waitFor("Error", 3));
    EXPECT_EQ(events().entriesNamed("Error")[2].numbers,
              (std::vector<qint64> {late, state, QuoteCommander::RefusedOutsideWorking}));
    settle();
    EXPECT_TRUE(requestsOf(empty).empty());
    EXPECT_TRUE(requestsOf(emptyIntraday).empty());
    EXPECT_TRUE(requestsOf(late).empty());
}

// A lost connection in WORKING: the open subscriptions are asked for again
// under their numbers, and pushes on the new connection reach them.
TEST_F(QuoteRequestTest, ReconnectInWorkingResendsOpenSubscriptions)
{
    const qint32 end = m_today + 86399;
    const int intraday = commander()->asyncRequestStockly("SZ", "000007", 1, 1, m_today, end, true);
    const int daily
        = commander()->asyncRequestDailyByStockList("SZ", {"000008", "000009"}, 1, 2, m_today, true);
    ASSERT_TRUE(waitHistory(intraday));
    ASSERT_TRUE(waitHistory(daily));

    m_peer->quote().abortConnection();
    ASSERT_TRUE(events().waitFor("Startworking", 2)) << testing::PrintToString(events().names());
    ASSERT_TRUE(waitHistory(intraday, 2));
    ASSERT_TRUE(waitHistory(daily, 2));
    std::map<int, MarketPeer::QuoteRequest> resent;
    for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests()) {
        if (request.connection == 2)
            resent[request.seq] = request;
    }
    ASSERT_EQ(resent.size(), 2u);
    EXPECT_EQ(resent[intraday].type, 0x3001);
    EXPECT_TRUE(resent[intraday].subscribe);
    EXPECT_EQ(resent[intraday].end, end);
    EXPECT_EQ(resent[daily].type, 0x3002);
    EXPECT_EQ(resent[daily].codes, (std::vector<std::string> {"000008", "000009"}));
    EXPECT_TRUE(resent[daily].subscribe);

    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() == 2; }));
    const std::size_t before = events().realTimes().size();
    m_peer->pushRound();
    ASSERT_TRUE(waitUntil([&] { return events().realTimes().size() >= before + 2; }));
    std::set<int> reached;
    for (std::size_t i = before; i < events().realTimes().size(); ++i)
        reached.insert(events().realTimes()[i]->seqs.begin(), events().realTimes()[i]->seqs.end());
    EXPECT_EQ(reached, (std::set<int> {intraday, daily}));
}

// A client that was away over the change of day comes back working on what
// it had loaded; the status of the new day only follows the login, as the
// status of now. What it had loaded is the day before's: the status makes it
// load the new day, and what was asked for meanwhile goes with the old
// day's requests. A subscription to the new day asked once the new day is
// loaded gets its pushes.
TEST_F(QuoteRequestTest, TheNewDaysStatusAfterAReconnectLoadsTheNewDayWhoseSubscriptionsGetTheirPushes)
{
    const qint32 tomorrow = SyntheticMarket::dayStart(20140617);
    m_peer->setStatusScript({});
    m_peer->quote().abortConnection();
    ASSERT_TRUE(events().waitFor("Startworking", 2)) << testing::PrintToString(events().names());
    m_peer->startDay(tomorrow);

    const int early = commander()->asyncRequestStockly("SZ", "000011", 1, 1, tomorrow, tomorrow + 86399, true);
    ASSERT_TRUE(waitHistory(early));
    for (const std::string &market : SyntheticMarket::marketCodes())
        m_peer->pushMarketStatus(market, tomorrow, MarketPeer::kStatusOpen);
    ASSERT_TRUE(events().waitFor("Startworking", 3)) << testing::PrintToString(events().names());
    const auto statuses = events().entriesNamed("MarketStatus");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses[0].numbers, (std::vector<qint64> {tomorrow, MarketPeer::kStatusOpen}));
    EXPECT_EQ(events().starts().back()->currentDayByMarket.at("SZ"), tomorrow);

    const int seq = commander()->asyncRequestStockly("SZ", "000011", 1, 1, tomorrow, tomorrow + 86399, true);
    ASSERT_TRUE(waitHistory(seq));
    const std::size_t before = events().realTimes().size();
    const int round = m_peer->pushRound();
    ASSERT_TRUE(waitUntil([&] { return events().realTimes().size() > before; }));
    const auto tick = events().realTimes()[before].dynamicCast<quote::KxRealTimeStockly2>();
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->seqs, std::vector<int> {seq});
    const qint32 time = m_peer->tickTime(round);
    EXPECT_EQ(tick->item.time, time);
    EXPECT_NEARLY(value<double>(1, 1, "000011", time), tick->item.value);
}

// With a push interval the peer pushes on its own while a subscription is
// open, and stops once it is cancelled.
TEST_F(QuoteRequestTest, TimedPushesFlowWhileSubscribed)
{
    const int seq = commander()->asyncRequestStockly("SH", "600030", 1, 2, m_today, m_today + 86399, true);
    ASSERT_TRUE(waitHistory(seq));
    m_peer->setPushInterval(10);
    ASSERT_TRUE(events().waitFor("RealTime", 3));
    commander()->asyncUnscribe(seq);
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().empty(); }));
    settle(50);
    const int count = events().count("RealTime");
    settle(100);
    EXPECT_EQ(events().count("RealTime"), count);
    EXPECT_GE(m_peer->pushedRounds(), 3);
}

} // namespace

namespace {

// Packages the commander cannot fully use: none of them may stop it, and
// the ones that still carry something are handed on as they should be.
TEST_F(QuoteRequestTest, OddPackagesAreHandledWithoutStoppingTheCommander)
{
    // An answer of a field the definitions lack: told all the same.
    const int unknownField
        = commander()->asyncRequestDailyByStockList("SH", {"600000"}, 10001, 99, m_today, false);
    ASSERT_TRUE(waitHistory(unknownField));

    // An intraday tick nobody subscribed: stored nowhere visible, no
    // container, an empty completion.
    MarketPeer::QuoteRequest nobody;
    nobody.type = 0x3001;
    nobody.market = "SH";
    nobody.codes = {"600040"};
    nobody.meta = 1;
    nobody.field = 1;
    nobody.start = m_today + 9 * 3600 + 30 * 60;
    nobody.end = nobody.start;
    const QByteArray tick = m_peer->dataBody(nobody);
    m_peer->quote().push(0x4003, kxpeer::QuotePeer::realtimeStocklyPayload("SH", "600040", 1, {1}, tick));
    ASSERT_TRUE(events().waitFor("MetaComplete"));
    EXPECT_TRUE(events().entriesNamed("MetaComplete")[0].numbers.empty());

    // A tick whose body is cut short, and a day-bar package of an unknown
    // meta: dropped.
    m_peer->quote().push(0x4003,
                         kxpeer::QuotePeer::realtimeStocklyPayload("SH", "600040", 1, {1, 2}, tick.left(1)));
    m_peer->quote().push(0x4002, kxpeer::QuotePeer::realtimeDailyPayload("SH", 99999, 1, tick));
    ASSERT_TRUE(events().waitFor("MetaComplete", 2));

    // A string day-bar package: the received pairs go out even without a
    // subscriber.
    MarketPeer::QuoteRequest names;
    names.type = 0x3002;
    names.market = "BK";
    names.codes = {"B10001", "B10002"};
    names.meta = 10006;
    names.field = 1;
    names.start = m_today;
    m_peer->quote().push(0x4002,
                         kxpeer::QuotePeer::realtimeDailyPayload("BK", 10006, 1, m_peer->dataBody(names)));
    ASSERT_TRUE(events().waitFor("RealTime"));
    EXPECT_EQ(events().count("RealTime"), 1);
    const auto texts = events().realTimes()[0].dynamicCast<quote::KxRealTimeDaily3>();
    ASSERT_TRUE(texts);
    EXPECT_TRUE(texts->seqs.empty());
    const std::vector<std::pair<std::string, std::string>> expected
        = {{"B10001", value<std::string>(10006, 1, "B10001", m_today)},
           {"B10002", value<std::string>(10006, 1, "B10002", m_today)}};
    EXPECT_EQ(texts->values, expected);
    EXPECT_EQ(m_harness->state(), quote::WORKING);
}

} // namespace
