#include "control/quotecommander/QuoteCommander.h"

#include <algorithm>
#include <set>
#include <thread>
#include <type_traits>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <log4cxx/level.h>

#include "CommanderHarness.h"
#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "global/Compressor.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxException.h"
#include "kxlib/KxThreadPool.h"
#include "peers/MarketPeer.h"
#include "support/CapturingAppender.h"
#include "support/FloatCompare.h"
#include "support/SignalWaiter.h"

namespace {

using client2::control::KxControlModule;
using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteInitData;
using client2::control::quote::States;
using kxpeer::MarketPeer;
using kxpeer::SyntheticMarket;
using kxtest::CommanderHarness;
using kxtest::waitUntil;
namespace quote = client2::control::quote;

const std::vector<std::string> kReferenceMarkets = {"SH", "SZ", "IF", "BK"};

// A loading step's time-out no answered step misses, however slow the
// machine, with room left for the wait for the login's end.
constexpr int kLongestStepMs = kxtest::kEventTimeoutMs / 4;

std::shared_ptr<const SyntheticMarket> smallMarket()
{
    static const auto market = std::make_shared<const SyntheticMarket>();
    return market;
}

// The extra status messages after the first one of a login are undefined in
// the loading states; they are left out where a sequence is compared.
const std::vector<std::string> kNoise = {"Exception", "Monitor"};

// Every reference request the peer received on one connection.
std::vector<MarketPeer::QuoteRequest> referenceRequests(const MarketPeer &peer, int connection)
{
    std::vector<MarketPeer::QuoteRequest> out;
    for (const MarketPeer::QuoteRequest &request : peer.quoteRequests()) {
        const bool reference = request.meta == 20001 || request.meta == 20002 || request.meta == 20003
            || request.meta == 10007;
        if (reference && request.connection == connection)
            out.push_back(request);
    }
    return out;
}

// A loopback port that refuses every connection: bound, never listening,
// and held, so no other server (of a test running beside this one) can take
// it over while a test counts the refusals.
class ClosedPort
{
public:
    ClosedPort()
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd;
    quint16 m_port = 0;
};

class QuoteCommanderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        kxtest::initControlModuleOnce();
        m_peer.reset(new MarketPeer(smallMarket(), kxtest::shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
    }

    void TearDown() override
    {
        m_harness.reset();
        m_peer.reset();
    }

    CommanderHarness &harness(const quote::QuoteCommanderTiming &timing = CommanderHarness::shortTiming())
    {
        m_harness.reset(new CommanderHarness(timing));
        return *m_harness;
    }

    // Logs in and waits for WORKING.
    void loginToWorking(const std::string &user = "trader")
    {
        if (!m_harness)
            harness();
        m_harness->login(m_peer->port(), user);
        ASSERT_TRUE(m_harness->events().waitFor("Startworking"))
            << testing::PrintToString(m_harness->events().names());
    }

    std::unique_ptr<MarketPeer> m_peer;
    std::unique_ptr<CommanderHarness> m_harness;
};

TEST_F(QuoteCommanderTest, LoginPassesEveryStateAndDeliversTheReferenceData)
{
    loginToWorking();
    kxtest::CommanderEvents &events = m_harness->events();
    EXPECT_EQ(events.names(kNoise),
              (std::vector<std::string> {"Connecting", "Connected", "Logining", "Logined", "Tradelist",
                                         "Stocklist", "Sectorlist", "Lastclose", "Startworking"}));
    EXPECT_EQ(m_harness->state(), quote::WORKING);

    const SyntheticMarket &market = m_peer->market();
    const qint32 today = market.currentDay();
    const QSharedPointer<QuoteInitData> init = events.starts().at(0);
    ASSERT_TRUE(init);

    // Trade days: the peer's list with the current day appended; BK takes SH's.
    for (const std::string code : {"SH", "SZ", "IF"}) {
        SCOPED_TRACE(code);
        std::vector<int> expected = market.tradeDaysBefore(code, today);
        ASSERT_FALSE(expected.empty());
        expected.push_back(today);
        EXPECT_EQ(init->tradeDaysByMarket.at(code), expected);
    }
    EXPECT_EQ(init->tradeDaysByMarket.at("BK"), init->tradeDaysByMarket.at("SH"));
    for (const std::string &code : kReferenceMarkets)
        EXPECT_EQ(init->currentDayByMarket.at(code), today) << code;

    // Stocks with both texts and all five previous-close values.
    for (const std::string &code : kReferenceMarkets) {
        SCOPED_TRACE(code);
        const auto &loaded = init->stocksByMarket.at(code);
        ASSERT_EQ(loaded.size(), market.stocks(code).size());
        for (const kxpeer::SyntheticStock &stock : market.stocks(code)) {
            SCOPED_TRACE(stock.code);
            const auto found = loaded.find(stock.code);
            ASSERT_NE(found, loaded.end());
            EXPECT_EQ(found->second.name, stock.name);
            EXPECT_EQ(found->second.secondText, stock.shortName);
            EXPECT_NEARLY(stock.previousClose, found->second.previousClose);
            EXPECT_NEARLY(stock.limitUp, found->second.value2);
            EXPECT_NEARLY(stock.limitDown, found->second.value3);
            EXPECT_NEARLY(stock.totalShares, found->second.value6);
            EXPECT_NEARLY(stock.floatShares, found->second.value7);
        }
    }

    // The sector tree of BK, and its levels below the root.
    const auto &sectors = init->sectorsByMarket.at("BK");
    ASSERT_EQ(sectors.size(), market.sectors("BK").size());
    for (const kxpeer::SyntheticSector &sector : market.sectors("BK")) {
        SCOPED_TRACE(sector.code);
        const auto found = sectors.find(sector.code);
        ASSERT_NE(found, sectors.end());
        EXPECT_EQ(found->second.name, sector.name);
        EXPECT_EQ(found->second.children, sector.children);
        EXPECT_EQ(found->second.stocks, sector.stocks);
    }
    EXPECT_EQ(init->sectorLevels.at(0),
              (std::set<std::string> {"B10000", "B20000", "B30000", "B00101", "B00100", "B00103"}));

    // The data store received the trade days and the sector members.
    client2::data::KxDataHelper *helper = client2::control::dataInstance()->getHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->getDate("SZ"), today);
    std::set<std::string> industryStocks;
    for (const kxpeer::SyntheticSector &sector : market.sectors("BK")) {
        if (sector.code.compare(0, 3, "B10") == 0)
            industryStocks.insert(sector.stocks.begin(), sector.stocks.end());
    }
    EXPECT_EQ(helper->getStockList("BK", "B10000"), industryStocks);
}

// Each login is announced as taken, with the serial its caller gave it,
// before any state of it; a logout's end and everything before come before
// the next login's announcement.
TEST_F(QuoteCommanderTest, ALoginIsAnnouncedAsTakenBeforeItsStates)
{
    CommanderHarness &h = harness();
    QMutex lock;
    std::vector<std::string> seen;
    const auto note = [&](const std::string &what) {
        QMutexLocker locker(&lock);
        seen.push_back(what);
    };
    const auto seenNow = [&] {
        QMutexLocker locker(&lock);
        return seen;
    };
    QuoteCommander *commander = h.commander();
    const Qt::ConnectionType direct = Qt::DirectConnection;
    QObject::connect(
        commander, &QuoteCommander::sigLoginTaken, commander,
        [&](qint32 serial) { note("Taken " + std::to_string(serial)); }, direct);
    QObject::connect(
        commander, &QuoteCommander::sigFsmConnecting, commander, [&] { note("Connecting"); }, direct);
    QObject::connect(
        commander, &QuoteCommander::sigStartworking, commander,
        [&](QSharedPointer<QuoteInitData>) { note("Startworking"); }, direct);
    QObject::connect(
        commander, &QuoteCommander::sigFsmLogouted, commander, [&](qint32, std::string) { note("Logouted"); },
        direct);

    commander->asyncLoginQuoter("127.0.0.1", m_peer->port(), "trader", "secret", 1, 7);
    ASSERT_TRUE(h.events().waitFor("Startworking"));
    commander->asyncLogoutQuoter("again");
    commander->asyncLoginQuoter("127.0.0.1", m_peer->port(), "trader", "secret", 1, 8);
    ASSERT_TRUE(h.events().waitFor("Startworking", 2)) << testing::PrintToString(seenNow());
    const std::vector<std::string> all = seenNow();
    ASSERT_GE(all.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 6),
              (std::vector<std::string> {"Taken 7", "Connecting", "Startworking", "Logouted", "Taken 8",
                                         "Connecting"}));
    // The second login's own states follow (a connection made while the
    // old one closes may be tried again).
    EXPECT_EQ(std::count(all.begin(), all.end(), "Taken 8"), 1);
    EXPECT_EQ(all.back(), "Startworking");
}

TEST_F(QuoteCommanderTest, ReferenceRequestsCarryTheirExactParameters)
{
    loginToWorking();
    const qint32 today = m_peer->market().currentDay();
    const std::vector<MarketPeer::QuoteRequest> requests = referenceRequests(*m_peer, 1);

    // meta, field -> markets asked, each request checked on the way.
    std::map<std::pair<int, int>, std::multiset<std::string>> asked;
    std::set<int> seqs;
    for (const MarketPeer::QuoteRequest &request : requests) {
        SCOPED_TRACE(request.market + " " + std::to_string(request.meta) + "/"
                     + std::to_string(request.field));
        asked[{request.meta, request.field}].insert(request.market);
        EXPECT_TRUE(seqs.insert(request.seq).second) << "sequence number used twice";
        EXPECT_FALSE(request.subscribe);
        EXPECT_EQ(request.codes, std::vector<std::string> {"XXXXXX"});
        if (request.meta == 20003) {
            EXPECT_EQ(request.type, 0x3001);
            EXPECT_EQ(request.start, 0);
            EXPECT_EQ(request.end, 2147483632);
        } else {
            EXPECT_EQ(request.type, 0x3003);
            EXPECT_EQ(request.start, request.meta == 10007 ? 0 : today);
        }
    }
    const std::multiset<std::string> all(kReferenceMarkets.begin(), kReferenceMarkets.end());
    const std::map<std::pair<int, int>, std::multiset<std::string>> expected = {
        {{20003, 1}, {"SH", "SZ", "IF"}},
        {{20002, 1}, all},
        {{20002, 2}, all},
        {{10007, 1}, all},
        {{10007, 2}, all},
        {{10007, 3}, all},
        {{20001, 1}, all},
        {{20001, 2}, all},
        {{20001, 3}, all},
        {{20001, 6}, all},
        {{20001, 7}, all},
    };
    EXPECT_EQ(asked, expected);

    // The user configuration was asked for the account before the trade days.
    const std::vector<MarketPeer::MonitorMessage> monitor = m_peer->monitorMessages();
    ASSERT_EQ(monitor.size(), 1u);
    EXPECT_EQ(monitor[0].values, (std::map<int, std::string> {{2, "30"}, {12, ""}, {13, "trader"}}));
}

// The ways a login ends at the server's word: the code and text reach the
// GUI and the commander rests in LOGOUTED without trying again.
TEST_F(QuoteCommanderTest, RefusedAndKickedOutLoginsEndWithTheServersCode)
{
    const std::string kickText = utils::utf8ToGbk("账号在别处登录");
    struct Case
    {
        const char *name;
        std::function<void(MarketPeer &)> prepare;
        bool kickInWorking;
        qint32 code;
        std::string text;
    };
    const Case cases[] = {
        {"login refused", [](MarketPeer &peer) { peer.quote().setLoginResult(7); }, false, 7, ""},
        {"kicked out at login",
         [&](MarketPeer &peer) { peer.quote().setKickoutOnLogin(3, kickText.c_str()); }, false, 3, kickText},
        {"kicked out while working", [](MarketPeer &) {}, true, 9, kickText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        kxtest::LogCapture capture;
        c.prepare(*m_peer);
        CommanderHarness &h = harness();
        if (c.kickInWorking) {
            loginToWorking();
            m_peer->quote().kickout(c.code, QByteArray::fromStdString(c.text));
        } else {
            h.login(m_peer->port());
        }
        ASSERT_TRUE(h.events().waitFor("Logouted"));
        const auto logouts = h.events().entriesNamed("Logouted");
        ASSERT_EQ(logouts.size(), 1u);
        EXPECT_EQ(logouts[0].numbers, std::vector<qint64> {c.code});
        EXPECT_EQ(logouts[0].text, c.text);
        EXPECT_TRUE(waitUntil([&] { return h.state() == quote::LOGOUTED; }));
        // No second attempt follows, once the commander has seen the close
        // and settled.
        ASSERT_TRUE(h.events().waitFor("Disconnected"));
        h.settle();
        EXPECT_EQ(capture.matching("Doing Connect to").size(), 1u);
        EXPECT_EQ(m_peer->quote().frames().connectionCount(), 1);
        TearDown();
    }
}

// Ends asked for by the GUI: each sends the logout message with its reason
// and leaves the machine in INIT, ready for the next login.
TEST_F(QuoteCommanderTest, LogoutAndResetEndWithTheirCodes)
{
    struct Case
    {
        const char *name;
        std::function<void(QuoteCommander *)> end;
        qint32 code;
        std::string reasonSent;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"logout",
         [](QuoteCommander *c) { c->asyncLogoutQuoter("user quit"); },
         1001,
         "user quit",
         {"Logouted"}},
        {"reset",
         [](QuoteCommander *c) { c->asyncReset(); },
         1005,
         QuoteCommander::kDefaultLogoutReason,
         {"Logouted", "ResetFinished"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        loginToWorking();
        kxtest::CommanderEvents &events = m_harness->events();
        const std::size_t before = events.entries().size();
        c.end(m_harness->commander());
        ASSERT_TRUE(events.waitFor(c.tail.back()));
        ASSERT_TRUE(waitUntil([&] { return !m_peer->logoutTexts().empty(); }));
        // The connection is dropped after the logout has left; INIT lets the
        // close pass.
        ASSERT_TRUE(events.waitFor("Disconnected"));
        m_harness->settle();
        EXPECT_EQ(m_peer->logoutTexts(), std::vector<std::string> {c.reasonSent});
        std::vector<std::string> after;
        for (std::size_t i = before; i < events.entries().size(); ++i)
            after.push_back(events.entries()[i].name);
        after.erase(std::remove(after.begin(), after.end(), "Disconnected"), after.end());
        EXPECT_EQ(after, c.tail);
        EXPECT_EQ(events.entriesNamed("Logouted").at(0).numbers, std::vector<qint64> {c.code});
        EXPECT_EQ(m_harness->state(), quote::INIT);
        EXPECT_EQ(std::count(after.begin(), after.end(), "Exception"), 0);
        TearDown();
    }
}

// A login taken while the socket of the session before is still open (its
// logout's drop not made yet, or nobody logged it out) drops that socket and
// connects once its close has come: that close is no failure of the new
// login, which works.
TEST_F(QuoteCommanderTest, ALoginTakenWhileTheSocketBeforeIsOpenWorksAfterItsClose)
{
    const struct
    {
        const char *name;
        bool logout;
    } cases[] = {{"right after a logout", true}, {"over a session nobody logged out", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        quote::QuoteCommanderTiming timing = CommanderHarness::shortTiming();
        // A close taken for the new login's would end it at once.
        timing.reconnectBudget = 0;
        // The logout's drop is still to come, whatever the machine's speed.
        timing.logoutFlushMs = kxtest::kEventTimeoutMs;
        harness(timing);
        loginToWorking();
        kxtest::CommanderEvents &events = m_harness->events();
        const std::size_t before = events.entries().size();
        if (c.logout)
            m_harness->commander()->asyncLogoutQuoter("switch");
        m_harness->login(m_peer->port(), "bob");
        ASSERT_TRUE(events.waitFor("Startworking", 2) || events.waitFor("Logouted", c.logout ? 2 : 1))
            << testing::PrintToString(events.names());
        m_harness->settle();
        std::vector<std::string> after;
        for (std::size_t i = before; i < events.entries().size(); ++i)
            after.push_back(events.entries()[i].name);
        EXPECT_EQ(std::count(after.begin(), after.end(), "Startworking"), 1) << testing::PrintToString(after);
        EXPECT_EQ(std::count(after.begin(), after.end(), "Logouted"), c.logout ? 1 : 0);
        EXPECT_EQ(std::count(after.begin(), after.end(), "Disconnected"), 1);
        // The close of the socket before is told before the new login's
        // connecting: whoever counts the connection's opens and closes (the
        // quote data manager, which waits for a logout's close) finds the new
        // connection open.
        const auto closed = std::find(after.begin(), after.end(), "Disconnected");
        EXPECT_EQ(std::count(closed, after.end(), "Connecting"), 1) << testing::PrintToString(after);
        EXPECT_EQ(m_harness->state(), quote::WORKING);
        TearDown();
    }
}

// Every thread of the control's pool but the commander's held until
// release: the network thread takes nothing from the commander meanwhile,
// as when it is held up or gone. Each is held once it has come to the hold.
class HeldNetworkThreads
{
public:
    explicit HeldNetworkThreads(QThread *commanderThread)
    {
        const auto pool = client2::control::threadPoolInstance();
        for (int i = 0; QThread *thread = pool->threadAt(i); ++i) {
            if (thread == commanderThread)
                continue;
            auto *anchor = new QObject;
            anchor->moveToThread(thread);
            QMetaObject::invokeMethod(
                anchor,
                [this, anchor] {
                    m_entered.release();
                    m_gate.acquire();
                    anchor->deleteLater();
                },
                Qt::QueuedConnection);
            ++m_held;
        }
        m_holding = m_entered.tryAcquire(m_held, kxtest::kEventTimeoutMs);
    }
    ~HeldNetworkThreads() { release(); }
    bool holding() const { return m_holding; }
    void release()
    {
        m_gate.release(m_held);
        m_held = 0;
    }

private:
    QSemaphore m_entered;
    QSemaphore m_gate;
    int m_held = 0;
    bool m_holding = false;
};

// A login taken while the socket before is open waits for that socket's
// close, but not for ever: when the close does not come (the network thread
// held up or gone) the login ends with its own code, which the dialog shows;
// the close coming later starts nothing. A logout while it waits ends the
// wait, and the close then connects nobody; a second login while it waits
// takes the first one's place, and the close connects it once.
TEST_F(QuoteCommanderTest, ALoginWaitingForTheCloseBeforeEndsWhenItDoesNotComeOrIsWithdrawn)
{
    enum class Meanwhile { Nothing, Logout, SecondLogin };
    const struct
    {
        const char *name;
        Meanwhile meanwhile;
        int closeWaitMs;
        const char *worksAs; // nullptr: no login works
    } cases[] = {{"the close does not come", Meanwhile::Nothing, 200, nullptr},
                 {"logged out while it waits", Meanwhile::Logout, kxtest::kEventTimeoutMs, nullptr},
                 {"another login while it waits", Meanwhile::SecondLogin, kxtest::kEventTimeoutMs, "carol"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        quote::QuoteCommanderTiming timing = CommanderHarness::shortTiming();
        timing.reconnectBudget = 0;
        timing.socketCloseWaitMs = c.closeWaitMs;
        harness(timing);
        loginToWorking();
        kxtest::CommanderEvents &events = m_harness->events();
        const std::size_t before = events.entries().size();
        HeldNetworkThreads held(m_harness->commander()->thread());
        ASSERT_TRUE(held.holding());
        m_harness->login(m_peer->port(), "bob");
        if (c.meanwhile == Meanwhile::Nothing) {
            ASSERT_TRUE(events.waitFor("Logouted")) << testing::PrintToString(events.names());
            EXPECT_EQ(events.entriesNamed("Logouted").back().numbers,
                      std::vector<qint64> {QuoteCommander::PreviousConnectionNotClosed});
        } else if (c.meanwhile == Meanwhile::Logout) {
            m_harness->commander()->asyncLogoutQuoter("switch");
        } else {
            m_harness->login(m_peer->port(), "carol");
        }
        // The commander has handled what it was asked before the close (a
        // round through its thread; the pool's others are held).
        QMetaObject::invokeMethod(
            m_harness->commander(), [] {}, Qt::BlockingQueuedConnection);
        held.release();
        ASSERT_TRUE(events.waitFor("Disconnected")) << testing::PrintToString(events.names());
        if (c.worksAs)
            ASSERT_TRUE(events.waitFor("Startworking", 2)) << testing::PrintToString(events.names());
        m_harness->settle();
        std::vector<std::string> after;
        for (std::size_t i = before; i < events.entries().size(); ++i)
            after.push_back(events.entries()[i].name);
        const auto closed = std::find(after.begin(), after.end(), "Disconnected");
        EXPECT_EQ(std::count(closed, after.end(), "Connecting"), c.worksAs ? 1 : 0)
            << testing::PrintToString(after);
        EXPECT_EQ(std::count(after.begin(), after.end(), "Startworking"), c.worksAs ? 1 : 0)
            << testing::PrintToString(after);
        if (c.worksAs) {
            EXPECT_EQ(m_harness->state(), quote::WORKING);
            std::vector<std::string> named;
            for (const MarketPeer::MonitorMessage &message : m_peer->monitorMessages())
                named.push_back(message.values.count(13) ? message.values.at(13) : std::string());
            EXPECT_EQ(named.back(), c.worksAs);
        } else {
            // The socket is closed now: the next login connects at once.
            m_harness->login(m_peer->port(), "dave");
            ASSERT_TRUE(events.waitFor("Startworking", 2)) << testing::PrintToString(events.names());
        }
        TearDown();
    }
}

TEST_F(QuoteCommanderTest, EmptyPasswordEndsTheLoginBeforeItIsSent)
{
    CommanderHarness &h = harness();
    h.login(m_peer->port(), "trader", "");
    ASSERT_TRUE(h.events().waitFor("Error"));
    // The close that ends the connection then meets LOGOUTED, which reports it.
    ASSERT_TRUE(h.events().waitFor("Exception"));
    EXPECT_EQ(h.events().names(),
              (std::vector<std::string> {"Connecting", "Connected", "Logouted", "Error", "Disconnected",
                                         "Exception"}));
    EXPECT_EQ(h.events().entriesNamed("Exception")[0].numbers,
              (std::vector<qint64> {quote::LOGOUTED, quote::CONNECTFAIL}));
    EXPECT_EQ(h.events().entriesNamed("Logouted")[0].numbers, std::vector<qint64> {1002});
    EXPECT_EQ(h.events().entriesNamed("Error")[0].numbers, (std::vector<qint64> {0, quote::LOGOUTED, 3}));
    EXPECT_TRUE(m_peer->quote().requestsOfType(0x0001).empty());
}

// Outages while working: each one reconnects and logs in again without
// reloading, re-sends what is recorded, and refills the reconnect budget on
// reaching WORKING, so more outages than the budget never end the session.
TEST_F(QuoteCommanderTest, OutagesInWorkingReconnectWithoutReloadingAndResendRequests)
{
    // Both requests stay unanswered, so each reconnect sends them again.
    m_peer->withhold(10001, 4);
    m_peer->withhold(1, 1);
    loginToWorking();
    const qint32 today = m_peer->market().currentDay();
    QuoteCommander *commander = m_harness->commander();
    const int onceSeq
        = commander->asyncRequestDailyByStockList("SH", {"600000", "600001"}, 10001, 4, today, false);
    const int subSeq = commander->asyncRequestStockly("SZ", "000001", 1, 1, today, today + 3600, true);
    // Both recorded: they reached the server on the first connection.
    ASSERT_TRUE(waitUntil([&] {
        std::set<int> sent;
        for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests()) {
            if (request.connection == 1)
                sent.insert(request.seq);
        }
        return sent.count(onceSeq) && sent.count(subSeq);
    }));

    const int outages = CommanderHarness::shortTiming().reconnectBudget + 2;
    kxtest::CommanderEvents &events = m_harness->events();
    for (int i = 1; i <= outages; ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = events.entries().size();
        m_peer->quote().abortConnection();
        ASSERT_TRUE(events.waitFor("Startworking", i + 1)) << testing::PrintToString(events.names());
        std::vector<std::string> cycle;
        for (std::size_t k = before; k < events.entries().size(); ++k)
            cycle.push_back(events.entries()[k].name);
        EXPECT_EQ(cycle,
                  (std::vector<std::string> {"Disconnected", "Connected", "Logining", "Startworking"}));

        const int connection = i + 1;
        ASSERT_TRUE(waitUntil([&] {
            int resent = 0;
            for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests())
                resent += request.connection == connection ? 1 : 0;
            return resent >= 2;
        }));
        EXPECT_TRUE(referenceRequests(*m_peer, connection).empty());
        for (const MarketPeer::MonitorMessage &message : m_peer->monitorMessages())
            EXPECT_EQ(message.connection, 1);
        std::vector<MarketPeer::QuoteRequest> resent;
        for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests()) {
            if (request.connection == connection)
                resent.push_back(request);
        }
        ASSERT_EQ(resent.size(), 2u);
        std::sort(resent.begin(), resent.end(), [](const auto &a, const auto &b) { return a.seq < b.seq; });
        EXPECT_EQ(resent[0].seq, onceSeq);
        EXPECT_EQ(resent[0].type, 0x3002);
        EXPECT_EQ(resent[0].codes, (std::vector<std::string> {"600000", "600001"}));
        EXPECT_FALSE(resent[0].subscribe);
        EXPECT_EQ(resent[1].seq, subSeq);
        EXPECT_EQ(resent[1].type, 0x3001);
        EXPECT_TRUE(resent[1].subscribe);
    }
    EXPECT_EQ(events.count("Logouted"), 0);
    // Every entry into WORKING hands over a record of its own.
    std::set<const QuoteInitData *> records;
    for (const auto &start : events.starts())
        records.insert(start.data());
    EXPECT_EQ(int(records.size()), outages + 1);
    EXPECT_EQ(events.starts().back()->tradeDaysByMarket.at("SZ"),
              events.starts().front()->tradeDaysByMarket.at("SZ"));
}

// A server that cannot be reached: five attempts with growing pauses, then
// the login ends with 1004.
TEST_F(QuoteCommanderTest, UnreachableServerUsesTheBudgetWithGrowingDelays)
{
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    const quint16 port = closed.port();

    quote::QuoteCommanderTiming timing = CommanderHarness::shortTiming();
    timing.reconnectDelayMs = 40;
    timing.reconnectDelayMaxMs = 1000;
    CommanderHarness &h = harness(timing);
    kxtest::LogCapture capture({"KxStdFile"});
    h.login(port);
    ASSERT_TRUE(h.events().waitFor("Logouted"));
    const auto logouts = h.events().entriesNamed("Logouted");
    EXPECT_EQ(logouts[0].numbers, std::vector<qint64> {1004});
    EXPECT_EQ(h.state(), quote::LOGOUTED);

    // The login's own attempt and five reconnects, each refused. The pause
    // lies between a refusal and the next attempt, so the refusals show it.
    EXPECT_EQ(h.events().count("Connecting"), 6) << testing::PrintToString(h.events().names());
    const std::vector<qint64> attempts = h.events().times("Disconnected");
    ASSERT_EQ(attempts.size(), 6u);
    // The first reconnect goes out at once, then after 40, 80, 160 and 320
    // ms. That the pauses grow is read from the plan the commander logs for
    // each one it waits, not from the clock, which a busy machine stretches;
    // the clock only shows that no pause is cut short.
    const std::vector<qint64> planned {0, 40, 80, 160, 320};
    std::vector<qint64> logged {0};
    const std::string announced = "Reconnect to 127.0.0.1:" + std::to_string(port) + " in ";
    for (const kxtest::CapturedEvent &event : capture.matching(announced))
        logged.push_back(std::stoll(event.message.substr(announced.size())));
    EXPECT_EQ(logged, planned);
    for (std::size_t i = 1; i < attempts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(attempts[i] - attempts[i - 1], planned[i - 1] * 9 / 10);
    }
}

TEST_F(QuoteCommanderTest, TradeDayChangeReloadsEverything)
{
    loginToWorking();
    const qint32 today = m_peer->market().currentDay();
    const qint32 tomorrow = SyntheticMarket::dayStart(20140617);
    // A one-time request that stays unanswered, so that it stays recorded.
    m_peer->withhold(10001, 4);
    const int onceSeq
        = m_harness->commander()->asyncRequestDailyByStockList("SH", {"600000"}, 10001, 4, today, false);
    ASSERT_TRUE(waitUntil([&] {
        for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests()) {
            if (request.seq == onceSeq)
                return true;
        }
        return false;
    }));

    kxtest::CommanderEvents &events = m_harness->events();
    m_peer->announceNewDay(tomorrow);
    ASSERT_TRUE(events.waitFor("Startworking", 2)) << testing::PrintToString(events.names());

    // Every market announces the day; the change is told once.
    const auto statuses = events.entriesNamed("MarketStatus");
    ASSERT_EQ(statuses.size(), 1u) << testing::PrintToString(events.names());
    EXPECT_EQ(statuses[0].text, "SH");
    EXPECT_EQ(statuses[0].numbers, (std::vector<qint64> {tomorrow, 1}));

    // The whole load ran again on the same connection.
    EXPECT_EQ(referenceRequests(*m_peer, 1).size(), 2 * (3 + 8 + 12 + 20u));
    EXPECT_EQ(m_peer->monitorMessages().size(), 2u);
    const QSharedPointer<QuoteInitData> init = events.starts().back();
    std::vector<int> expected = m_peer->market().tradeDaysBefore("SH", tomorrow);
    expected.push_back(tomorrow);
    EXPECT_EQ(init->tradeDaysByMarket.at("SH"), expected);
    EXPECT_EQ(init->currentDayByMarket.at("SZ"), tomorrow);
    EXPECT_EQ(client2::control::dataInstance()->getHelper()->getDate("SH"), tomorrow);
    // The registry was emptied: the recorded request is not sent again.
    int sent = 0;
    for (const MarketPeer::QuoteRequest &request : m_peer->quoteRequests())
        sent += request.seq == onceSeq ? 1 : 0;
    EXPECT_EQ(sent, 1);
}

// A client away over the change of day (a laptop asleep at midnight, a
// dropped network) logs in again by itself; the server tells it the new day
// only as the status of now. The lists and closes it holds are the day
// before's: the whole load runs again for the new day.
TEST_F(QuoteCommanderTest, AReconnectAcrossTheChangeOfDayReloadsForTheNewDay)
{
    loginToWorking();
    const qint32 tomorrow = SyntheticMarket::dayStart(20140617);
    kxtest::CommanderEvents &events = m_harness->events();
    m_peer->startDay(tomorrow);
    m_peer->quote().abortConnection();
    // Back to work on the day held, then the new day's load.
    ASSERT_TRUE(events.waitFor("Startworking", 3)) << testing::PrintToString(events.names());

    const auto statuses = events.entriesNamed("MarketStatus");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses[0].numbers, (std::vector<qint64> {tomorrow, MarketPeer::kStatusOpen}));
    EXPECT_EQ(referenceRequests(*m_peer, 2).size(), 3 + 8 + 12 + 20u);
    const QSharedPointer<QuoteInitData> init = events.starts().back();
    std::vector<int> expected = m_peer->market().tradeDaysBefore("SH", tomorrow);
    expected.push_back(tomorrow);
    EXPECT_EQ(init->tradeDaysByMarket.at("SH"), expected);
    for (const std::string &market : kReferenceMarkets)
        EXPECT_EQ(init->currentDayByMarket.at(market), tomorrow) << market;
    EXPECT_EQ(events.count("Logouted"), 0);
}

// The markets announce a new day in any order, some twice: the first one
// starts the reload and is the one change told; the others are part of it.
TEST_F(QuoteCommanderTest, ANewDayAnnouncedByEveryMarketInAnyOrderIsToldAndLoadedOnce)
{
    const qint32 tomorrow = SyntheticMarket::dayStart(20140617);
    const std::vector<std::vector<std::string>> orders = {
        {"SZ", "IF", "SZ", "SH", "BK"}, {"BK", "IF", "SH", "SZ"}, {"IF", "IF", "BK", "SZ", "SH"}};
    for (std::size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(orders[i]));
        m_harness.reset();
        loginToWorking();
        const qint32 day = tomorrow + qint32(i) * 86400;
        m_peer->startDay(day);
        kxtest::CommanderEvents &events = m_harness->events();
        const int connection = int(i) + 1;
        for (const std::string &market : orders[i])
            m_peer->pushMarketStatus(market, day, MarketPeer::kStatusNewDay);
        for (const std::string &market : orders[i])
            m_peer->pushMarketStatus(market, day, MarketPeer::kStatusOpen);
        ASSERT_TRUE(events.waitFor("Startworking", 2)) << testing::PrintToString(events.names());
        // Every status was sent before the answers that ended the reload.
        const auto statuses = events.entriesNamed("MarketStatus");
        ASSERT_EQ(statuses.size(), 1u) << testing::PrintToString(events.names());
        EXPECT_EQ(statuses[0].text, orders[i].front());
        EXPECT_EQ(statuses[0].numbers, (std::vector<qint64> {day, MarketPeer::kStatusNewDay}));
        EXPECT_EQ(events.count("Startworking"), 2);
        EXPECT_EQ(referenceRequests(*m_peer, connection).size(), 2 * (3 + 8 + 12 + 20u));
        for (const std::string &market : kReferenceMarkets)
            EXPECT_EQ(events.starts().back()->currentDayByMarket.at(market), day) << market;
    }
}

// One address before several servers of a group, one of them still on the
// day before: reconnects that land on them in turn keep the day the data
// was loaded for, and never reload.
TEST_F(QuoteCommanderTest, ReconnectsToServersADayApartKeepTheDayLoadedWithoutReloading)
{
    const qint32 today = m_peer->market().currentDay();
    const qint32 yesterday = m_peer->market().tradeDaysBefore("SH", today).back();
    const auto statusOf = [](qint32 day) {
        std::vector<MarketPeer::StatusEntry> script;
        for (const std::string &market : kReferenceMarkets)
            script.push_back({market, day, MarketPeer::kStatusOpen});
        return script;
    };
    loginToWorking();
    kxtest::CommanderEvents &events = m_harness->events();
    const qint32 days[] = {yesterday, today, yesterday, today};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        m_peer->setStatusScript(statusOf(days[i]));
        m_peer->quote().abortConnection();
        ASSERT_TRUE(events.waitFor("Startworking", i + 2)) << testing::PrintToString(events.names());
    }
    // A reload would have begun at a reconnect's first status, before it
    // worked again.
    EXPECT_EQ(events.count("MarketStatus"), 0) << testing::PrintToString(events.names());
    EXPECT_EQ(events.count("Startworking"), 5);
    for (int connection = 2; connection <= 5; ++connection)
        EXPECT_TRUE(referenceRequests(*m_peer, connection).empty()) << connection;
    for (const auto &start : events.starts())
        for (const std::string &market : kReferenceMarkets)
            EXPECT_EQ(start->currentDayByMarket.at(market), today) << market;
}

// A login (the login dialog, the reconnect box) to a server of the group
// still on the day before the one the session had reached loads that
// server's day: its closes, its lists and its trade days, which end there.
TEST_F(QuoteCommanderTest, ALoginToAServerADayBehindLoadsThatServersDay)
{
    const qint32 today = m_peer->market().currentDay();
    const qint32 tomorrow = SyntheticMarket::dayStart(20140617);
    m_peer->startDay(tomorrow);
    loginToWorking();
    ASSERT_EQ(m_harness->events().starts().back()->currentDayByMarket.at("SH"), tomorrow);
    m_peer->startDay(today);
    m_harness->login(m_peer->port());
    kxtest::CommanderEvents &events = m_harness->events();
    ASSERT_TRUE(events.waitFor("Startworking", 2)) << testing::PrintToString(events.names());
    const QSharedPointer<QuoteInitData> init = events.starts().back();
    for (const std::string &market : kReferenceMarkets)
        EXPECT_EQ(init->currentDayByMarket.at(market), today) << market;
    EXPECT_EQ(init->tradeDaysByMarket.at("SH").back(), today);
    ASSERT_EQ(referenceRequests(*m_peer, 2).size(), 3 + 8 + 12 + 20u);
    for (const MarketPeer::QuoteRequest &request : referenceRequests(*m_peer, 2)) {
        if (request.meta == 20002 || request.meta == 20001)
            EXPECT_EQ(request.start, today) << request.market << " " << request.meta;
    }
    EXPECT_EQ(events.count("MarketStatus"), 0);
}

TEST_F(QuoteCommanderTest, StatusOfAnUnknownMarketDoesNotStallTheLogin)
{
    const qint32 today = m_peer->market().currentDay();
    m_peer->setStatusScript(
        {{"HK", today, 2}, {"SH", today, 2}, {"SZ", today, 2}, {"IF", today, 2}, {"BK", today, 2}});
    kxtest::LogCapture capture;
    loginToWorking();
    const QSharedPointer<QuoteInitData> init = m_harness->events().starts().at(0);
    EXPECT_EQ(init->marketTable->size(), 4);
    EXPECT_FALSE(init->marketTable->contains("HK"));
    EXPECT_TRUE(capture.contains("unknown market HK"));
}

// A loading step without a complete answer ends the login with a code the
// GUI can show, instead of waiting for ever.
TEST_F(QuoteCommanderTest, LoadingStepWithoutAnswerTimesOut)
{
    struct Case
    {
        const char *name;
        int meta;
        int field;
        std::vector<std::string> reached;
    };
    const Case cases[] = {
        {"trade days", 20003, 1, {"Connecting", "Connected", "Logining", "Logined", "Logouted"}},
        {"previous close",
         20001,
         7,
         {"Connecting", "Connected", "Logining", "Logined", "Tradelist", "Stocklist", "Sectorlist",
          "Logouted"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The time-out is one for every step, so a short one can also run out
        // at an answered step before the withheld one on a loaded machine. A
        // try that ended elsewhere than at the withheld step is made again
        // with four times the time-out, up to one no answered step misses;
        // that try's verdict stands.
        for (int timeoutMs = 300;; timeoutMs = std::min(timeoutMs * 4, kLongestStepMs)) {
            SCOPED_TRACE(timeoutMs);
            SetUp();
            m_peer->withhold(c.meta, c.field);
            quote::QuoteCommanderTiming timing = CommanderHarness::shortTiming();
            timing.loadStepTimeoutMs = timeoutMs;
            CommanderHarness &h = harness(timing);
            h.login(m_peer->port());
            ASSERT_TRUE(h.events().waitFor("Logouted"));
            // The close that follows in LOGOUTED is reported, not acted on.
            const std::vector<std::string> reached
                = h.events().names({"Exception", "Monitor", "Disconnected"});
            if (reached != c.reached && timeoutMs < kLongestStepMs) {
                TearDown();
                continue;
            }
            EXPECT_EQ(h.events().entriesNamed("Logouted")[0].numbers,
                      std::vector<qint64> {QuoteCommander::LoadTimedOut});
            EXPECT_EQ(reached, c.reached);
            EXPECT_TRUE(waitUntil([&] { return h.state() == quote::LOGOUTED; }));
            EXPECT_TRUE(waitUntil([&] { return m_peer->logoutTexts().size() == 1; }));
            TearDown();
            break;
        }
    }
}

// Command 31 installs the data definitions it carries only for the logged-in
// account (letter case aside) and only when they parse.
TEST_F(QuoteCommanderTest, DataDefinitionsOfTheUserConfigurationAreChecked)
{
    struct Case
    {
        const char *name;
        std::string user;
        std::string account; // empty: the peer repeats the request's
        std::vector<MarketPeer::ConfigFile> files;
        bool reachesWorking;
        int probeMeta; // 0: the parser in use must stay the same object
        bool installed;
    };
    const Case cases[] = {
        {"broken text refused", "trader", "", {{"datadef.xml", "<MarketData><Structs>"}}, true, 0, false},
        {"account in other letter case",
         "Trader",
         "TRADER",
         {{"datadef.xml", kxtest::dataDefWithExtraMeta(12345)}},
         true,
         12345,
         true},
        {"name cut at the colon and lower-cased",
         "trader",
         "",
         {{"notes.txt", "hello"}, {"DataDef.XML:private", kxtest::dataDefWithExtraMeta(12346)}},
         true,
         12346,
         true},
        {"another account ignored",
         "trader",
         "someone",
         {{"datadef.xml", kxtest::dataDefWithExtraMeta(12347)}},
         false,
         12347,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A login that must time out waits for its step's time-out: a short
        // one first, and while it ran out before the configuration came (at
        // an answered step, on a loaded machine), again with four times it.
        // The others get one no answered step misses.
        int timeoutMs = c.reachesWorking ? kLongestStepMs : 500;
        std::decay_t<decltype(getDataDefParser())> parserBefore;
        std::decay_t<decltype(client2::control::dataInstance()->getHelper()->getParser())> storeParserBefore;
        for (;; timeoutMs = std::min(timeoutMs * 4, kLongestStepMs)) {
            SetUp();
            m_peer->setConfigFiles(c.files);
            m_peer->setConfigAccount(c.account);
            parserBefore = getDataDefParser();
            storeParserBefore = client2::control::dataInstance()->getHelper()->getParser();
            quote::QuoteCommanderTiming timing = CommanderHarness::shortTiming();
            timing.loadStepTimeoutMs = timeoutMs;
            CommanderHarness &h = harness(timing);
            h.login(m_peer->port(), c.user);
            if (c.reachesWorking) {
                ASSERT_TRUE(h.events().waitFor("Startworking")) << testing::PrintToString(h.events().names());
                break;
            }
            // Nothing moves the login on: it ends by the step's time-out.
            ASSERT_TRUE(h.events().waitFor("Logouted"));
            if (h.events().count("Monitor") == 0 && timeoutMs < kLongestStepMs) {
                TearDown();
                continue;
            }
            EXPECT_EQ(h.events().entriesNamed("Logouted")[0].numbers,
                      std::vector<qint64> {QuoteCommander::LoadTimedOut});
            EXPECT_EQ(h.events().count("Monitor"), 1);
            break;
        }
        if (c.probeMeta == 0) {
            EXPECT_EQ(getDataDefParser(), parserBefore);
            EXPECT_EQ(client2::control::dataInstance()->getHelper()->getParser(), storeParserBefore);
        } else {
            int category = 0;
            int unit = 0;
            int precision = 0;
            bool found = true;
            try {
                KxControlModule::getFieldDataType(c.probeMeta, 2, category, unit, precision);
            } catch (const kxexception::KxException &) {
                found = false;
            }
            EXPECT_EQ(found, c.installed);
        }
        TearDown();
    }
}

TEST_F(QuoteCommanderTest, MonitorAndECommerceMessagesPassThrough)
{
    loginToWorking();
    kxtest::CommanderEvents &events = m_harness->events();
    const std::size_t exceptionsBefore = std::size_t(events.count("Exception"));

    // Command 29 is only handed on; the machine is not touched.
    m_peer->quote().push(0x0028, QByteArray("2=29|13=trader|$"));
    const std::string text("\xC4\xE3\x00\x01 end|$", 9);
    m_peer->quote().push(0x1031, QByteArray::fromStdString(text));
    ASSERT_TRUE(events.waitFor("ECommerce"));
    ASSERT_EQ(events.count("Monitor"), 2); // the configuration answer, then 29
    EXPECT_EQ(events.monitor().back().command(), 29);
    EXPECT_EQ(events.entriesNamed("ECommerce")[0].text, text);
    EXPECT_EQ(std::size_t(events.count("Exception")), exceptionsBefore);
    EXPECT_EQ(m_harness->state(), quote::WORKING);

    // A message from the GUI reaches the server.
    monitor::MonitorMsg outgoing;
    outgoing.setCommand(28);
    outgoing.setValue(monitor::MonitorMsg::KeyAccount, "trader");
    m_harness->commander()->asyncSendMonitorMsg(outgoing);
    ASSERT_TRUE(waitUntil([&] { return m_peer->monitorMessages().size() == 2; }));
    EXPECT_EQ(m_peer->monitorMessages()[1].values, (std::map<int, std::string> {{2, "28"}, {13, "trader"}}));
}

// Once invoked, the statistics report writes its record and re-arms itself.
TEST_F(QuoteCommanderTest, StatisticsReportRepeatsAtItsInterval)
{
    CommanderHarness &h = harness();
    kxtest::LogCapture capture({"KxStdFile"});
    QMetaObject::invokeMethod(h.commander(), "slotReportQuoteStatistics", Qt::QueuedConnection);
    auto reports = [&capture] {
        int n = 0;
        for (const kxtest::CapturedEvent &event : capture.events())
            n += event.level == log4cxx::Level::INFO_INT && event.message.empty() ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(waitUntil([&] { return reports() >= 3; }));
}

TEST(QuoteCommanderSequenceTest, NumbersStartAtTwoAndNeverRepeatAcrossThreads)
{
    kxtest::initControlModuleOnce();
    QuoteCommander commander(log4cxx::Logger::getRootLogger(), client2::control::dataInstance());
    EXPECT_EQ(commander.genSeq(), 2);
    constexpr int kPerThread = 2000;
    std::vector<int> first;
    std::vector<int> second;
    std::thread a([&] {
        for (int i = 0; i < kPerThread; ++i)
            first.push_back(commander.genSeq());
    });
    std::thread b([&] {
        for (int i = 0; i < kPerThread; ++i)
            second.push_back(commander.genSeq());
    });
    a.join();
    b.join();
    std::set<int> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all.size(), std::size_t(2 * kPerThread));
    EXPECT_EQ(*all.begin(), 3);
    EXPECT_EQ(*all.rbegin(), 2 + 2 * kPerThread);
}

} // namespace
