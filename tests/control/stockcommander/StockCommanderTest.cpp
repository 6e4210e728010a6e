/*
 * Runs a StockCommander over its real client connection against a broker peer on the local host
 * and checks what arrives there, what is refused and what changes in the account store. The
 * fixture brings a session up in steps: connect, negotiate, install store and handler, drive the
 * state machine to working, log in. Tests stop at the step they need. Requests are matched by the
 * event's number, which travels as the request id, and a heartbeat serves as a fence before
 * anything is counted as not sent. One table of request kinds, with the tags each must carry,
 * feeds both the test that sends them and the test that sees them refused.
 */
#include "control/stockcommander/StockCommander.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <QThread>

#include "control/stockcommander/OrderEventFundTrans.h"
#include "control/stockcommander/OrderEventLogin.h"
#include "control/stockcommander/OrderEventLogout.h"
#include "control/stockcommander/OrderEventModifyPassword.h"
#include "control/stockcommander/OrderEventOrderConfirm.h"
#include "control/stockcommander/OrderEventOrderRemoval.h"
#include "control/stockcommander/OrderEventQueryBank.h"
#include "control/stockcommander/OrderEventQueryBankAvailable.h"
#include "control/stockcommander/OrderEventQueryFund.h"
#include "control/stockcommander/OrderEventQueryFundTrans.h"
#include "control/stockcommander/OrderEventQueryHistoryOrder.h"
#include "control/stockcommander/OrderEventQueryHistoryTransaction.h"
#include "control/stockcommander/OrderEventQueryOrder.h"
#include "control/stockcommander/OrderEventQueryPosition.h"
#include "control/stockcommander/OrderEventQueryStockAccount.h"
#include "control/stockcommander/OrderEventQueryTransaction.h"
#include "kxlib/KxThreadPool.h"
#include "peers/broker/BrokerPeer.h"
#include "peers/broker/BrokerTestValues.h"
#include "support/CapturingAppender.h"
#include "support/SignalWaiter.h"

namespace {

using namespace client2::control::stockcommander;
using client2::net::KxStockClient;
using kxtest::PeerEntries;
using kxtest::PeerRequest;
using kxtest::PeerValue;
using KxPackagePtr = KxStockClient::KxPackagePtr;

using namespace kxtest::brokervalues;

// The tags that are missing, extra or different, one by one.
std::string diffEntries(const PeerEntries &actual, const PeerEntries &expected)
{
    // The first pass finds missing and differing tags, the second finds those nobody expected. An
    // empty result therefore means the two maps are equal.
    std::ostringstream text;
    // The hex setting stays on the stream, so each tag below prints in base 16 as it is written in
    // the tables.
    text << std::hex;
    for (const auto &entry : expected) {
        const auto found = actual.find(entry.first);
        if (found == actual.end())
            text << "missing 0x" << entry.first << "; ";
        else if (found->second != entry.second)
            text << "0x" << entry.first << " differs; ";
    }
    for (const auto &entry : actual)
        if (!expected.count(entry.first))
            text << "extra 0x" << entry.first << "; ";
    return text.str();
}

// The base is taken by value, so the caller's map stays as it is. Where both maps hold a tag, the
// value from the second one wins, which lets a kind override part of the common block.
PeerEntries merged(PeerEntries base, const PeerEntries &more)
{
    for (const auto &entry : more)
        base[entry.first] = entry.second;
    return base;
}

// Command, extension flag and the account block of the logged-in user.
PeerEntries request(int command, const PeerEntries &own, bool withPassword = true)
{
    // The values repeat what logIn() sets up: 77, '1' and the account come from the login event,
    // and "N-text" is written into the store afterwards. Change one side and the other has to
    // follow.
    PeerEntries entries {{0x5501, I(command)}, {0x1000001, I(0)},     {0x0001, I(77)},
                         {0x0B04, B('1')},     {0x4505, T(kAccount)}, {0x0905, T("N-text")}};
    // Left out for the fund transfer, which must go without this tag. As the comparison also
    // reports extra tags, a password sent there would fail the test.
    if (withPassword)
        entries[0x0705] = T(kPassword);
    return merged(entries, own);
}

// Pairs the two arguments of signalException so that a whole list of refusals can be compared in
// one expectation, which checks their number and order too.
struct Refusal
{
    int type;
    StockError error;
    bool operator==(const Refusal &other) const { return type == other.type && error == other.error; }
};

// GoogleTest uses this to print a refusal when a comparison fails. The switch back to decimal
// matters because the base persists on the stream and would otherwise affect the error and
// anything printed later.
std::ostream &operator<<(std::ostream &out, const Refusal &refusal)
{
    return out << "(0x" << std::hex << refusal.type << std::dec << ", " << refusal.error << ")";
}

// Holds one peer, one commander and the two threads its client works with. The commander and
// m_context live in the test thread. Signals from the client's side are queued to that thread and
// run when waitUntil() lets its events through, so the recording vectors need no lock.
class StockCommanderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The peer has to listen before anything connects, since connectAndNegotiate() asks it for
        // its port.
        ASSERT_TRUE(m_peer.listen());
        client2::kxlib::endThreadInOrder(&m_netThread);
        client2::kxlib::endThreadInOrder(&m_clientThread);
        m_netThread.start();
        m_clientThread.start();
        m_store = boost::make_shared<AccountDataStore>();
        m_commander.reset(new StockCommander(log4cxx::Logger::getRootLogger()));

        client2::net::KxNetTiming timing;
        timing.releaseWaitMs = 100;
        timing.trafficReportMs = 200;
        client().setTiming(timing);
        // Connected after the commander's own connection, so an answer seen
        // here has passed the commander already.
        QObject::connect(&client(), &KxStockClient::sigBrokerResponse, &m_context,
                         [this](KxPackagePtr package) { m_responses.push_back(package); });
        QObject::connect(&client(), &KxStockClient::sigConnectionEstablish, &m_context,
                         [this] { ++m_established; });
        // The commander and the context share a thread, so a signal raised inside sendRequest() is
        // recorded before that call returns. Tests rely on this when they check m_refusals on the
        // very next line.
        QObject::connect(m_commander.get(), &StockCommander::signalException, &m_context,
                         [this](int type, StockError error) {
                             m_refusals.push_back({type, error});
                         });
        QObject::connect(m_commander.get(), &StockCommander::signalBrokerResponse, &m_context,
                         [this](int bit) { m_bookings.push_back(bit); });
        // From here on the client no longer belongs to the test thread, so TearDown() has to fetch
        // it back before the commander is destroyed.
        client().start(&m_netThread, &m_clientThread);
    }

    void TearDown() override
    {
        // The client is a member of the commander: bring it home before the
        // commander goes, while its threads still run.
        KxStockClient *c = &client();
        QThread *home = QThread::currentThread();
        // A QObject can only be pushed to another thread from the thread it lives in, so the move
        // runs there. The blocking connection holds this thread until it is done. It would
        // deadlock if the client already lived here, and it needs the client's event loop to be
        // running.
        QMetaObject::invokeMethod(
            c, [c, home] { c->moveToThread(home); }, Qt::BlockingQueuedConnection);
        m_commander.reset();
        // quit() only asks the event loop to end, and wait() makes sure the thread has finished.
        // Destroying a QThread that is still running aborts the program, and both are members of
        // the fixture.
        m_clientThread.quit();
        m_clientThread.wait();
        m_netThread.quit();
        m_netThread.wait();
    }

    // The reference is valid only until TearDown() resets the commander that contains the client.
    KxStockClient &client() { return m_commander->client(); }

    // Connected, with a session key, store and handler set.
    void connectAndNegotiate()
    {
        client().connect("127.0.0.1", m_peer.port());
        // The flag is set by a queued call, so the wait has to process events of this thread as
        // well as let time pass.
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_established > 0; }));
        client().sendNegotiate(77);
        ASSERT_TRUE(kxtest::waitUntil([&] { return responseOf(1) != nullptr; }));
        ASSERT_EQ(responseOf(1)->getReturnCode(), 0);
        // Store and handler come last and the machine gets no event here, so the commander is left
        // in STOCK_INIT. The test for requests outside the working state depends on that.
        m_commander->setStore(m_store);
        m_commander->setFsmHandler(m_commander.get());
        // Drops the negotiation request, so that later counts start from zero.
        m_peer.clearRequests();
    }

    void driveToWorking()
    {
        // The events are fired by hand in the order of a successful session. The connection is
        // already up, so this moves the commander's state machine without waiting for the network.
        // A handler must be set first, or the state stays where it is.
        for (StockEvent event :
             {STOCK_EV_CONNECT, STOCK_EV_CONNECT_OKAY, STOCK_EV_NEGOTIATE, STOCK_EV_NEGOTIATE_OKAY,
              STOCK_EV_USERINFO, STOCK_EV_USERINFO_OKAY, STOCK_EV_LOGIN, STOCK_EV_LOGIN_OKAY})
            m_commander->fireFsmEvent(event);
        ASSERT_EQ(m_commander->getState(), STOCK_WORKING);
    }

    // Logged in as the user of every expected request below.
    void logIn()
    {
        const OrderEventLogin login(31, 77, '1', kAccount, kPassword, "E-text");
        m_commander->sendRequest(login);
        // Has to follow sendRequest(): a login replaces the user in the store, and a text set
        // before it would be lost.
        m_store->setTag0900("N-text");
        PeerRequest sent;
        // Waiting for the login to arrive before clearing keeps it from turning up later and being
        // counted against the test's own requests.
        ASSERT_TRUE(waitForRequest(login.seqNo, sent));
        m_peer.clearRequests();
    }

    void readyToWork()
    {
        // The order is fixed: the state machine needs the handler that the first step installs,
        // and the login needs the session agreed there.
        connectAndNegotiate();
        driveToWorking();
        logIn();
    }

    // Returns the earliest recorded answer to a command, or a null pointer if there is none. A
    // negative request id matches any answer, so a test that sends the same command twice must
    // pass the id to tell the answers apart.
    KxPackagePtr responseOf(int command, int requestId = -1) const
    {
        for (const KxPackagePtr &package : m_responses) {
            int c = 0;
            if (package->getCommand(c) && c == command
                && (requestId < 0 || package->requestId() == requestId))
                return package;
        }
        return KxPackagePtr();
    }

    bool waitForRequest(int requestId, PeerRequest &out, int timeoutMs = kxtest::kEventTimeoutMs)
    {
        return kxtest::waitUntil(
            [&] {
                // Scans everything received since the last clear and skips what could not be
                // decoded. Heartbeats, command 3, are passed over too, so one that carries the
                // same id is not taken for the request. The result is copied out only on a match.
                for (const PeerRequest &request : m_peer.requests()) {
                    if (request.decoded && request.requestId == static_cast<std::uint32_t>(requestId)
                        && request.command() != 3) {
                        out = request;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
    }

    // A heartbeat goes behind everything sent before it: once the peer has
    // it, nothing sent earlier is still under way.
    void fence()
    {
        // Earlier heartbeats may still be in the peer's list, so the wait is for one more than
        // before. Waiting for any heartbeat could end at once and prove nothing.
        const std::size_t before = m_peer.requestsOf(3).size();
        client().sendHeartBeat();
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_peer.requestsOf(3).size() > before; }));
    }

    // Requests other than heartbeats since the last clear.
    std::size_t requestsSent() const { return m_peer.requests().size() - m_peer.requestsOf(3).size(); }

    kxtest::BrokerPeer m_peer;
    QThread m_netThread;
    QThread m_clientThread;
    boost::shared_ptr<AccountDataStore> m_store;
    std::unique_ptr<StockCommander> m_commander;
    // Receiver for the recording lambdas. It exists to tie them to the test thread, which decides
    // where they run.
    QObject m_context;
    std::vector<KxPackagePtr> m_responses;
    std::vector<Refusal> m_refusals;
    // Bits reported through signalBrokerResponse. In these tests a sent sell reports 0x8 and a
    // sent buy 0x10, the same bits the position and fund queries have as their type.
    std::vector<int> m_bookings;
    int m_established = 0;
};

struct KindCase
{
    const char *name;
    // A factory instead of a finished event: each call builds a new one with a number of its own,
    // so a request can be matched without confusion with an earlier run of the table.
    std::function<OrderEventPtr()> make;
    PeerEntries entries; // everything the request carries
};

std::vector<KindCase> everyKind()
{
    // The four flags get different letters so that a mix-up of tags shows. They must come out as
    // 'a' in 0x2204, 'b' in 0x3B04, 'c' in 0x2104 and 'd' in 0x2304. The code 200002 gives the
    // exchange type 'H' in 0x1004.
    auto queryOrder = [] {
        auto e = boost::make_shared<OrderEventQueryOrder>("E-7");
        e->code = "200002";
        e->flagA = 'a';
        e->flagB = 'b';
        e->flagC = 'c';
        e->flagD = 'd';
        return e;
    };
    // Sets count and position away from their defaults, so 0x2401 must carry 20 instead of 50 and
    // 0x2505 must carry "p9". This shows that both are read from the event and not written as
    // constants.
    auto historyOrder = [] {
        auto e = boost::make_shared<OrderEventQueryHistoryOrder>(20240201, 20240229);
        e->code = "510050";
        e->flagA = 'a';
        e->flagB = 'b';
        e->flagC = 'c';
        e->count = 20;
        e->positionStr = "p9";
        return e;
    };
    // Count and position are left at their defaults here, so this kind expects 50 in 0x2401. The
    // code 900901 covers the exchange type 'D'.
    auto historyTransaction = [] {
        auto e = boost::make_shared<OrderEventQueryHistoryTransaction>(20240101, 20240131);
        e->code = "900901";
        e->flagA = 'a';
        e->flagB = 'b';
        return e;
    };
    auto stockAccount = [] {
        auto e = boost::make_shared<OrderEventQueryStockAccount>("159915");
        e->flagA = 'k';
        e->count = 10;
        e->positionStr = "p3";
        return e;
    };
    // Login, password change and logout spell out their tags instead of using request(), because
    // their common part differs: the first two lack 0x0905, and the logout carries only the
    // command and the extension flag. The order removal sends its code only indirectly, as the
    // exchange type derived from it.
    return {
        {"login",
         [] { return boost::make_shared<OrderEventLogin>(31, 77, '1', kAccount, kPassword, "E-text"); },
         PeerEntries {{0x5501, I(200)},
                      {0x1000001, I(0)},
                      {0x0801, I(31)},
                      {0x0001, I(77)},
                      {0x0B04, B('1')},
                      {0x4505, T(kAccount)},
                      {0x0705, T(kPassword)},
                      {0x0E05, T("E-text")}}},
        {"modify password",
         [] { return boost::make_shared<OrderEventModifyPassword>('x', kPassword, kNewPassword); },
         PeerEntries {{0x5501, I(201)},
                      {0x1000001, I(0)},
                      {0x0001, I(77)},
                      {0x0B04, B('1')},
                      {0x4505, T(kAccount)},
                      {0x5A04, B('x')},
                      {0x0705, T(kPassword)},
                      {0x5605, T(kNewPassword)}}},
        // With the defaults a position and a transaction query carry the
        // same two flags, written under swapped tags.
        {"query position", [] { return boost::make_shared<OrderEventQueryPosition>("600000"); },
         request(403,
                 {{0x1205, T("600000")},
                  {0x3B04, B('0')},
                  {0x2204, B('1')},
                  {0x2401, I(50)},
                  {0x2505, T("")},
                  {0x1004, B('1')}})},
        {"query fund", [] { return boost::make_shared<OrderEventQueryFund>(); }, request(405, {})},
        {"order confirm",
         [] { return boost::make_shared<OrderEventOrderConfirm>("000001", "t28", 10.5, 200, 'q', '0'); },
         request(302,
                 {{0x1004, B('2')},
                  {0x1205, T("000001")},
                  {0x1403, D(10.5)},
                  {0x1303, D(200)},
                  {0x1504, B('q')},
                  {0x1604, B('0')},
                  {0x6004, B(0)}})},
        {"order removal", [] { return boost::make_shared<OrderEventOrderRemoval>("E-881", "600000"); },
         request(304, {{0x1004, B('1')}, {0x2705, T("E-881")}})},
        {"query transaction", [] { return boost::make_shared<OrderEventQueryTransaction>("300001"); },
         request(402,
                 {{0x1105, T("")},
                  {0x1205, T("300001")},
                  {0x2204, B('1')},
                  {0x3B04, B('0')},
                  {0x2401, I(50)},
                  {0x2505, T("")},
                  {0x1004, B('2')}})},
        {"query history transaction", historyTransaction,
         request(411,
                 {{0x1105, T("")},
                  {0x1205, T("900901")},
                  {0x2204, B('a')},
                  {0x3B04, B('b')},
                  {0x2401, I(50)},
                  {0x2505, T("")},
                  {0x4F01, I(20240101)},
                  {0x5001, I(20240131)},
                  {0x1004, B('D')}})},
        {"query order", queryOrder,
         request(401,
                 {{0x1105, T("")},
                  {0x1205, T("200002")},
                  {0x2204, B('a')},
                  {0x2304, B('d')},
                  {0x2005, T("E-7")},
                  {0x2104, B('c')},
                  {0x3B04, B('b')},
                  {0x2401, I(50)},
                  {0x2505, T("")},
                  {0x1004, B('H')}})},
        {"query history order", historyOrder,
         request(421,
                 {{0x1105, T("")},
                  {0x1205, T("510050")},
                  {0x2204, B('a')},
                  {0x3B04, B('b')},
                  {0x2104, B('c')},
                  {0x2401, I(20)},
                  {0x2505, T("p9")},
                  {0x4F01, I(20240201)},
                  {0x5001, I(20240229)},
                  {0x1004, B('1')}})},
        {"logout", [] { return boost::make_shared<OrderEventLogout>(); },
         PeerEntries {{0x5501, I(299)}, {0x1000001, I(0)}}},
        {"query stock account", stockAccount,
         request(407,
                 {{0x1205, T("159915")},
                  {0x2204, B('k')},
                  {0x2505, T("p3")},
                  {0x2401, I(10)},
                  {0x1004, B('2')}})},
        {"query bank", [] { return boost::make_shared<OrderEventQueryBank>(); }, request(452, {})},
        {"fund transfer",
         [] { return boost::make_shared<OrderEventFundTrans>("t82", "t80", 'm', kBankNumber, 'n', 1234.5); },
         request(500,
                 {{0x8205, T("t82")},
                  {0x8005, T("t80")},
                  {0x4904, B('m')},
                  {0x1705, T(kBankNumber)},
                  {0x7F04, B('n')},
                  {0x7E03, D(1234.5)}},
                 false)},
        {"query fund transfer",
         [] {
             // The last two texts are easy to swap: "E-9" belongs in 0x2705 and "p7" in 0x2505.
             // The flag '1' and the count 50 in the expected tags are not passed here and come
             // from the event's defaults.
             return boost::make_shared<OrderEventQueryFundTrans>("t80", 20240101, 20240201, kBankNumber,
                                                                 "E-9", "p7");
         },
         request(501,
                 {{0x8005, T("t80")},
                  {0x4F01, I(20240101)},
                  {0x5001, I(20240201)},
                  {0x1705, T(kBankNumber)},
                  {0x2705, T("E-9")},
                  {0x2204, B('1')},
                  {0x2401, I(50)},
                  {0x2505, T("p7")}})},
        {"query bank balance",
         [] {
             return boost::make_shared<OrderEventQueryBankAvailable>("t82", "t80", 'm', kBankNumber, "E-10");
         },
         request(502,
                 {{0x8205, T("t82")},
                  {0x8005, T("t80")},
                  {0x4904, B('m')},
                  {0x1705, T(kBankNumber)},
                  {0x2705, T("E-10")}})},
    };
}

TEST_F(StockCommanderTest, EveryKindSendsOneRequestWithItsTags)
{
    // Starts before the session is set up, so that what is logged during the fixture's login is
    // searched for secrets as well.
    kxtest::LogCapture logs;
    readyToWork();
    const std::vector<KindCase> kinds = everyKind();
    // Keeps the table honest: a kind dropped from it by accident would otherwise go untested
    // without notice.
    ASSERT_EQ(kinds.size(), 16u);
    // The kinds share one session and run in table order. The logout stands in the middle, and the
    // kinds behind it must still go out, so sending it does not by itself end the working state.
    for (const KindCase &c : kinds) {
        SCOPED_TRACE(c.name);
        m_peer.clearRequests();
        OrderEventPtr event = c.make();
        m_commander->sendRequest(*event);
        PeerRequest sent;
        ASSERT_TRUE(waitForRequest(event->seqNo, sent));
        EXPECT_EQ(sent.type, 0x0027);
        EXPECT_EQ(sent.encryption(), 2);
        // Compares the complete set of tags, so an extra one fails as surely as a missing one.
        const std::string diff = diffEntries(sent.entries, c.entries);
        EXPECT_TRUE(diff.empty()) << diff << "\n" << kxtest::describe(sent.entries);
        // The request has already arrived, but a second one could still be on its way. Behind the
        // fence, a count of one really means one.
        fence();
        EXPECT_EQ(requestsSent(), 1u);
        // The login replaced the user the others go out for; put its
        // fourth text back.
        m_store->setTag0900("N-text");
    }
    EXPECT_TRUE(m_refusals.empty());

    // Without this check the search below would pass on an empty log and show nothing.
    ASSERT_FALSE(logs.events().empty());
    for (const kxtest::CapturedEvent &event : logs.events()) {
        SCOPED_TRACE(event.message);
        for (const char *secret : {kAccount, kPassword, kNewPassword, kBankNumber})
            EXPECT_EQ(event.message.find(secret), std::string::npos);
    }
}

TEST_F(StockCommanderTest, OutsideWorkingOnlyTheLoginGoesAndNothingIsTouched)
{
    connectAndNegotiate();
    ASSERT_EQ(m_commander->getState(), STOCK_INIT);
    auto fund = boost::make_shared<Fund>();
    // Each list gets exactly one entry. Sizes that are still 1 at the end show that a refused
    // request neither cleared a list nor added to it.
    fund->availableBalance = 1000;
    m_store->addFund(fund);
    auto position = boost::make_shared<Position>();
    position->code = "000001";
    position->enableAmount = 500;
    m_store->setPosition(position);
    m_store->updateHistoryOrder(boost::make_shared<Order>());
    m_store->addHistoryTransaction(boost::make_shared<Transaction>());
    m_store->addFundTransRecord(boost::make_shared<FundTransRecord>());
    m_store->addBank(boost::make_shared<Bank>());
    m_store->addBankBalance(boost::make_shared<FundTransRecord>());

    for (const KindCase &c : everyKind()) {
        if (std::string(c.name) == "login")
            continue;
        SCOPED_TRACE(c.name);
        m_refusals.clear();
        OrderEventPtr event = c.make();
        m_commander->sendRequest(*event);
        // The refusal carries the type bit of the event that caused it, which is how a listener
        // can tell which request failed.
        EXPECT_EQ(m_refusals, std::vector<Refusal>({{event->type, STOCK_ERROR_NOT_WORKING}}));
    }
    // One fence after the loop is enough, because it covers everything sent before it.
    fence();
    EXPECT_EQ(requestsSent(), 0u);
    EXPECT_TRUE(m_bookings.empty());
    EXPECT_FALSE(m_commander->passwordChangePending());

    // The store saw nothing of the refused requests.
    std::vector<AccountDataStore::FundPtr> funds;
    std::vector<AccountDataStore::OrderPtr> historyOrders;
    std::vector<AccountDataStore::TransactionPtr> historyTransactions;
    std::vector<AccountDataStore::FundTransRecordPtr> transfers;
    std::vector<AccountDataStore::BankPtr> banks;
    std::vector<AccountDataStore::FundTransRecordPtr> balances;
    m_store->getFunds(funds);
    m_store->getHistoryOrders(historyOrders);
    m_store->getHistoryTransactions(historyTransactions);
    m_store->getFundTransRecords(transfers);
    m_store->getBanks(banks);
    m_store->getBankBalances(balances, "");
    EXPECT_EQ(funds.size(), 1u);
    // The table's buy of 200 at 10.5 would have taken 2100 from this fund had it been booked.
    EXPECT_EQ(fund->availableBalance, 1000);
    EXPECT_EQ(position->enableAmount, 500);
    EXPECT_EQ(historyOrders.size(), 1u);
    EXPECT_EQ(historyTransactions.size(), 1u);
    EXPECT_EQ(transfers.size(), 1u);
    EXPECT_EQ(banks.size(), 1u);
    EXPECT_EQ(balances.size(), 1u);

    // The login needs no working state; it replaces the store's user.
    m_refusals.clear();
    const OrderEventLogin login(31, 77, '1', kAccount, kPassword, "E-text");
    m_commander->sendRequest(login);
    PeerRequest sent;
    ASSERT_TRUE(waitForRequest(login.seqNo, sent));
    EXPECT_EQ(sent.command(), 200);
    EXPECT_EQ(m_store->getUserInfo()->account, kAccount);
    EXPECT_EQ(m_store->getUserInfo()->tag0800, 31);
    EXPECT_TRUE(m_refusals.empty());
}

TEST_F(StockCommanderTest, WithoutStoreOrHandlerEveryRequestIsRefused)
{
    kxtest::LogCapture logs;
    // Repeats the first half of connectAndNegotiate() by hand, because that helper would also
    // install the store and the handler whose absence is tested here.
    client().connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_established > 0; }));
    client().sendNegotiate(77);
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseOf(1) != nullptr; }));
    m_peer.clearRequests();

    const OrderEventLogin login(31, 77, '1', kAccount, kPassword, "E-text");
    const OrderEventQueryFund fund;
    // Neither store nor handler is set at this point. Even the login, which needs no working
    // state, is refused without them.
    m_commander->sendRequest(login);
    m_commander->setStore(m_store);
    // The store is there now, so this refusal is due to the handler alone. The state is still
    // STOCK_INIT, yet the error is STOCK_ERROR_NOT_READY, so readiness is checked before the
    // working state.
    m_commander->sendRequest(fund);
    // The machine does not move without a handler either.
    m_commander->fireFsmEvent(STOCK_EV_CONNECT);
    EXPECT_EQ(m_commander->getState(), STOCK_INIT);

    fence();
    EXPECT_EQ(requestsSent(), 0u);
    EXPECT_EQ(m_refusals,
              std::vector<Refusal>({{0x2, STOCK_ERROR_NOT_READY}, {0x10, STOCK_ERROR_NOT_READY}}));
    EXPECT_TRUE(logs.contains("refused: the commander has no account store"));
    EXPECT_TRUE(logs.contains("refused: the commander has no state-machine handler"));
    EXPECT_EQ(m_store->getUserInfo()->account, "");

    m_commander->setFsmHandler(m_commander.get());
    // The same event under the same number goes through once both are set, so a refusal leaves
    // nothing behind that would block a second try.
    m_commander->sendRequest(login);
    PeerRequest sent;
    ASSERT_TRUE(waitForRequest(login.seqNo, sent));
}

TEST_F(StockCommanderTest, OrdersBookOnlyWhatWasSent)
{
    readyToWork();
    auto yuan = boost::make_shared<Fund>();
    yuan->availableBalance = 10000;
    // A second fund with another money type and the same balance. It must stay at 10000
    // throughout, which shows that a buy is charged to the matching fund only.
    auto dollars = boost::make_shared<Fund>();
    dollars->moneyType = '1';
    dollars->availableBalance = 10000;
    m_store->addFund(yuan);
    m_store->addFund(dollars);
    auto bond = boost::make_shared<Position>();
    bond->code = "511880";
    bond->enableAmount = 1000;
    auto bank = boost::make_shared<Position>();
    bank->code = "600000";
    bank->enableAmount = 500;
    m_store->setPosition(bond);
    m_store->setPosition(bank);

    // The cases run one after another on the same holdings, so the amounts expected in a row
    // include the effect of the rows above it. Inserting or reordering rows means working the
    // later ones out again.
    struct Case
    {
        const char *name;
        OrderEventOrderConfirm order;
        std::vector<Refusal> refusals;
        bool sent;
        std::vector<int> bookings;
        double bondLeft;
        double bankLeft;
        double yuanLeft;
    };
    // The sell of 100 takes 600000 from 500 to 400, and the buy of 200 at 10.5 costs 2100 and
    // takes the fund from 10000 to 7900. An empty code gets its own error instead of the missing
    // exchange type. A sell without a position still reports its bit, and a flag other than '0' or
    // '1' is sent but books nothing.
    const Case cases[] = {
        // 511 matches no exchange: refused, and nothing is held for it.
        {"sell without exchange",
         OrderEventOrderConfirm("511880", "", 1, 100, '0', '1'),
         {{0x20, STOCK_ERROR_NO_EXCHANGE_TYPE}},
         false,
         {},
         1000,
         500,
         10000},
        {"buy without exchange",
         OrderEventOrderConfirm("511880", "", 10, 100, '0', '0'),
         {{0x20, STOCK_ERROR_NO_EXCHANGE_TYPE}},
         false,
         {},
         1000,
         500,
         10000},
        {"empty code",
         OrderEventOrderConfirm("", "", 10, 100, '0', '0'),
         {{0x20, STOCK_ERROR_EMPTY_CODE}},
         false,
         {},
         1000,
         500,
         10000},
        {"sell", OrderEventOrderConfirm("600000", "", 9, 100, '0', '1'), {}, true, {0x8}, 1000, 400, 10000},
        {"buy", OrderEventOrderConfirm("000001", "", 10.5, 200, '0', '0'), {}, true, {0x10}, 1000, 400, 7900},
        {"sell without a position",
         OrderEventOrderConfirm("300001", "", 9, 100, '0', '1'),
         {},
         true,
         {0x8},
         1000,
         400,
         7900},
        {"neither buy nor sell",
         OrderEventOrderConfirm("600000", "", 9, 100, '0', 'x'),
         {},
         true,
         {},
         1000,
         400,
         7900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.clearRequests();
        m_refusals.clear();
        m_bookings.clear();
        m_commander->sendRequest(c.order);
        // Needed for the refused rows above all: a count of zero means something only once a late
        // request would have arrived.
        fence();
        EXPECT_EQ(m_refusals, c.refusals);
        EXPECT_EQ(requestsSent(), c.sent ? 1u : 0u);
        EXPECT_EQ(m_bookings, c.bookings);
        EXPECT_EQ(bond->enableAmount, c.bondLeft);
        EXPECT_EQ(bank->enableAmount, c.bankLeft);
        EXPECT_EQ(yuan->availableBalance, c.yuanLeft);
        EXPECT_EQ(dollars->availableBalance, 10000);
    }
}

TEST_F(StockCommanderTest, QueriesWithoutExchangeTypeAreRefusedBeforeTheStoreIsTouched)
{
    readyToWork();
    // The history queries take only dates in their constructors, so the code is set afterwards.
    // The return type turns the different event classes into the one pointer type the table holds.
    auto withCode = [](auto event, const char *code) {
        event->code = code;
        return OrderEventPtr(event);
    };
    struct Case
    {
        const char *name;
        OrderEventPtr event;
    };
    const Case cases[] = {
        {"position, all codes", boost::make_shared<OrderEventQueryPosition>()},
        {"position, unknown code", boost::make_shared<OrderEventQueryPosition>("511880")},
        {"transaction", boost::make_shared<OrderEventQueryTransaction>()},
        {"history transaction", withCode(boost::make_shared<OrderEventQueryHistoryTransaction>(1, 2), "")},
        {"order", boost::make_shared<OrderEventQueryOrder>("E-1")},
        {"history order", withCode(boost::make_shared<OrderEventQueryHistoryOrder>(1, 2), "511880")},
        {"stock account", boost::make_shared<OrderEventQueryStockAccount>("")},
    };
    // A history query that is sent empties its list, as the next test shows. One entry in each
    // list is therefore enough to prove that the refusal came before the clearing.
    m_store->updateHistoryOrder(boost::make_shared<Order>());
    m_store->addHistoryTransaction(boost::make_shared<Transaction>());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_refusals.clear();
        m_commander->sendRequest(*c.event);
        EXPECT_EQ(m_refusals, std::vector<Refusal>({{c.event->type, STOCK_ERROR_NO_EXCHANGE_TYPE}}));
        std::string code;
        StockRequestMarks::DateInterval interval;
        // Marks are looked up by the event's number, so a mark left by a refused query would be
        // found here.
        EXPECT_FALSE(m_commander->marks().findTransactionMark(c.event->seqNo, code));
        EXPECT_FALSE(m_commander->marks().findHistoryOrderMark(c.event->seqNo, interval));
    }
    fence();
    EXPECT_EQ(requestsSent(), 0u);
    std::vector<AccountDataStore::OrderPtr> historyOrders;
    std::vector<AccountDataStore::TransactionPtr> historyTransactions;
    m_store->getHistoryOrders(historyOrders);
    m_store->getHistoryTransactions(historyTransactions);
    EXPECT_EQ(historyOrders.size(), 1u);
    EXPECT_EQ(historyTransactions.size(), 1u);
}

TEST_F(StockCommanderTest, SentRequestsLeaveTheirMarksAndClearTheirLists)
{
    readyToWork();
    m_store->addFund(boost::make_shared<Fund>());
    m_store->updateHistoryOrder(boost::make_shared<Order>());
    m_store->addHistoryTransaction(boost::make_shared<Transaction>());
    m_store->addFundTransRecord(boost::make_shared<FundTransRecord>());
    m_store->addBank(boost::make_shared<Bank>());
    m_store->addBankBalance(boost::make_shared<FundTransRecord>());

    const OrderEventQueryTransaction transaction("600000");
    OrderEventQueryHistoryOrder historyOrder(20240101, 20240131);
    historyOrder.code = "000001";
    OrderEventQueryHistoryTransaction historyTransaction(20240101, 20240131);
    historyTransaction.code = "000001";
    const OrderEventOrderRemoval removal("E-5", "300001");
    const OrderEventFundTrans transfer("t82", "t80", '0', kBankNumber, 'n', 10);
    OrderEventQueryFundTrans transferQuery("t80", 1, 2, kBankNumber, "E-9", "first");
    OrderEventQueryBankAvailable balance("t82", "t80", '0', kBankNumber, "first");
    const OrderEventQueryFund fund;
    const OrderEventQueryBank bank;
    // Pointers keep the derived classes intact. The nine events are local variables that outlive
    // the list.
    const std::vector<const IOrderEvent *> events {&transaction, &historyOrder, &historyTransaction,
                                                   &removal,     &transfer,     &transferQuery,
                                                   &balance,     &fund,         &bank};
    for (const IOrderEvent *event : events)
        m_commander->sendRequest(*event);
    // The same requests again under the same numbers: the first transfer
    // query copy stays, the balance query copy is replaced.
    transferQuery.positionStr = "second";
    balance.entrustNo = "second";
    m_commander->sendRequest(transferQuery);
    m_commander->sendRequest(balance);
    fence();
    // Nine events plus two repeats. A repeated number does not hold a request back, and only the
    // mark kept for it is treated differently.
    EXPECT_EQ(requestsSent(), 11u);
    EXPECT_TRUE(m_refusals.empty());

    const StockRequestMarks &marks = m_commander->marks();
    std::string code;
    ASSERT_TRUE(marks.findTransactionMark(transaction.seqNo, code));
    EXPECT_EQ(code, "600000");
    StockRequestMarks::DateInterval interval;
    ASSERT_TRUE(marks.findHistoryOrderMark(historyOrder.seqNo, interval));
    EXPECT_EQ(interval, StockRequestMarks::DateInterval(20240101, 20240131));
    // Removals are filed under the entrust number, unlike the other marks here, which go by the
    // event's number. The order stored there takes the removal's number as its id.
    auto removed = marks.findRemoval("E-5");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->code, "300001");
    EXPECT_EQ(removed->tag5100, '2');
    EXPECT_EQ(removed->getId(), removal.seqNo);
    EXPECT_TRUE(marks.isAutoCheck(transfer.seqNo));
    YZZZMark mark;
    ASSERT_TRUE(marks.findFundTransMark(transfer.seqNo, mark));
    EXPECT_EQ(mark.bankNo, kBankNumber);
    // Checked before the next line dereferences the result, as the lookup gives a null pointer for
    // an unknown number.
    ASSERT_TRUE(marks.findFundTransQuery(transferQuery.seqNo));
    EXPECT_EQ(marks.findFundTransQuery(transferQuery.seqNo)->positionStr, "first");
    ASSERT_TRUE(marks.findBankAvailable(balance.seqNo));
    EXPECT_EQ(marks.findBankAvailable(balance.seqNo)->entrustNo, "second");

    std::vector<AccountDataStore::FundPtr> funds;
    std::vector<AccountDataStore::OrderPtr> historyOrders;
    std::vector<AccountDataStore::TransactionPtr> historyTransactions;
    std::vector<AccountDataStore::FundTransRecordPtr> transfers;
    std::vector<AccountDataStore::BankPtr> banks;
    std::vector<AccountDataStore::FundTransRecordPtr> balances;
    m_store->getFunds(funds);
    m_store->getHistoryOrders(historyOrders);
    m_store->getHistoryTransactions(historyTransactions);
    m_store->getFundTransRecords(transfers);
    m_store->getBanks(banks);
    m_store->getBankBalances(balances, "");
    // Each list had one entry before the requests went out, so an empty list is the work of the
    // queries and not just its starting state.
    EXPECT_TRUE(funds.empty());
    EXPECT_TRUE(historyOrders.empty());
    EXPECT_TRUE(historyTransactions.empty());
    EXPECT_TRUE(transfers.empty());
    EXPECT_TRUE(banks.empty());
    EXPECT_TRUE(balances.empty());
}

TEST_F(StockCommanderTest, ARequestFromAnotherThreadArrivesWhole)
{
    readyToWork();
    // The numbers are copied out because the events that own them end with the thread's function,
    // while the test still needs them to find the requests.
    int confirmSeq = 0;
    int transferSeq = 0;
    std::thread caller([&] {
        // Both events are gone before the commander's thread looks at them.
        OrderEventOrderConfirm order("600000", "t28", 12.75, 300, 'q', '0');
        OrderEventQueryFundTrans query("t80", 20240101, 20240131, kBankNumber, "E-3", "p5");
        confirmSeq = order.seqNo;
        transferSeq = query.seqNo;
        m_commander->sendRequest(order);
        m_commander->sendRequest(query);
    });
    // This thread is also the commander's, and it is blocked here while the other one sends.
    // sendRequest() must therefore not wait for the commander's thread, or neither side could go
    // on.
    caller.join();

    PeerRequest sent;
    ASSERT_TRUE(waitForRequest(confirmSeq, sent));
    EXPECT_EQ(sent.command(), 302);
    EXPECT_EQ(sent.entries.at(0x1205), T("600000"));
    EXPECT_EQ(sent.entries.at(0x1403), D(12.75));
    EXPECT_EQ(sent.entries.at(0x1303), D(300));
    EXPECT_EQ(sent.entries.at(0x1504), B('q'));
    EXPECT_EQ(sent.entries.at(0x1604), B('0'));
    ASSERT_TRUE(waitForRequest(transferSeq, sent));
    EXPECT_EQ(sent.command(), 501);
    EXPECT_EQ(sent.entries.at(0x2505), T("p5"));
    // The stored query has to be a copy with the original's number and fields, since the event it
    // came from no longer exists.
    auto copy = m_commander->marks().findFundTransQuery(transferSeq);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->seqNo, transferSeq);
    EXPECT_EQ(copy->bankNo, kBankNumber);
    EXPECT_EQ(copy->beginDate, 20240101);
    // Just the buy books something. The transfer query adds no bit of its own.
    EXPECT_EQ(m_bookings, std::vector<int>({0x10}));
}

TEST_F(StockCommanderTest, TheNewPasswordIsForgottenOnceItsChangeIsAnswered)
{
    readyToWork();
    // Keeps the peer from answering password changes on its own, so the test decides when an
    // answer comes and which id it bears.
    m_peer.setSilent(201);
    const OrderEventModifyPassword change('x', kPassword, kNewPassword);
    m_commander->sendRequest(change);
    EXPECT_TRUE(m_commander->passwordChangePending());
    PeerRequest sent;
    ASSERT_TRUE(waitForRequest(change.seqNo, sent));

    // Another change's answer leaves this one pending.
    m_peer.sendPackage(change.seqNo + 1000, {{0x5501, I(201)}, {0x3901, I(0)}}, 2);
    // The recording slot was connected after the commander's own, so once the answer shows up here
    // the commander has dealt with it. The check that follows therefore tests a decision and not a
    // delay.
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseOf(201, change.seqNo + 1000) != nullptr; }));
    EXPECT_TRUE(m_commander->passwordChangePending());

    // A refusal answers the change as well as a success does.
    m_peer.sendPackage(change.seqNo, {{0x5501, I(201)}, {0x3901, I(1)}, {0x3A05, T("bad")}}, 2);
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseOf(201, change.seqNo) != nullptr; }));
    EXPECT_FALSE(m_commander->passwordChangePending());

    m_peer.setSilent(201, false);
    const OrderEventModifyPassword again('x', kPassword, kNewPassword);
    m_commander->sendRequest(again);
    // The peer answers by itself again, but its answer is handled by events of this thread, and
    // none have run since sendRequest(). The change is therefore still pending at this line,
    // however fast the peer is.
    EXPECT_TRUE(m_commander->passwordChangePending());
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseOf(201, again.seqNo) != nullptr; }));
    EXPECT_FALSE(m_commander->passwordChangePending());

    // An answer that closes the connection never reaches the commander;
    // the close ends the change all the same.
    m_peer.setReply(201, 260);
    const OrderEventModifyPassword closing('x', kPassword, kNewPassword);
    m_commander->sendRequest(closing);
    EXPECT_TRUE(m_commander->passwordChangePending());
    // Waits on the flag itself, because no answer will be recorded that could be waited for
    // instead.
    EXPECT_TRUE(kxtest::waitUntil([&] { return !m_commander->passwordChangePending(); }));
    EXPECT_FALSE(responseOf(201, closing.seqNo));
}

TEST_F(StockCommanderTest, BitsOutsideTheTableAndMismatchedEventsDoNothing)
{
    kxtest::LogCapture logs;
    readyToWork();
    // Zero, three single bits that no event kind uses, and one above the highest bit in use,
    // 0x40000.
    for (int bit : {0x0, 0x1, 0x1000, 0x20000, 0x80000}) {
        IOrderEvent event;
        event.type = bit;
        m_commander->sendRequest(event);
    }
    // Has to be checked before the impostor is sent, since the log is kept and the message is
    // expected from then on. Unknown bits are passed over without that message.
    EXPECT_FALSE(logs.contains("is not of its class"));
    // A bare event that claims to be an order has no order fields to send.
    IOrderEvent impostor;
    impostor.type = eventbit::ORDER_CONFIRM;
    // The type bit picks the kind of request, but the event's real class must agree before its
    // fields are read. Trusting the bit alone would read order fields that this object does not
    // have.
    m_commander->sendRequest(impostor);
    fence();
    EXPECT_EQ(requestsSent(), 0u);
    // A mismatched event is only logged. No refusal is signalled, so a listener waiting for one
    // hears nothing.
    EXPECT_TRUE(m_refusals.empty());
    EXPECT_TRUE(m_bookings.empty());
    EXPECT_TRUE(logs.contains("is not of its class, dropped."));
}

// Needs no connection, because the exchange type is computed from the code alone. The plain TEST
// leaves out the fixture with its threads and peer.
TEST(StockCommanderExchangeTest, ExchangeTypeFromTheCodesLeadingCharacters)
{
    struct Case
    {
        const char *code;
        unsigned char exchangeType;
    };
    // '0' stands for no match, and order and query codes with that result are refused in the tests
    // above. Three characters can matter: 510050 gives '1' but 511880 gives '0'. 799999 matches
    // while its neighbour 799998 does not. Codes that are too short or carry a letter prefix such
    // as SH also end at '0', so callers must pass the bare number.
    const Case cases[] = {
        {"600000", '1'}, {"500001", '1'},   {"510050", '1'}, {"511880", '0'}, {"000001", '2'},
        {"300750", '2'}, {"180101", '2'},   {"159915", '2'}, {"160105", '2'}, {"900901", 'D'},
        {"200002", 'H'}, {"799999", '1'},   {"799998", '0'}, {"", '0'},       {"6", '0'},
        {"400001", '0'}, {"SH600000", '0'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StockCommander::getExchangeType(c.code), c.exchangeType) << "code '" << c.code << "'";
}

} // namespace
