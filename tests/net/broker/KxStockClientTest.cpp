/*
 * Runs the broker client against a scripted peer on the loopback address and checks what each side
 * receives. A test connects, negotiates so that both sides share a session key, sends requests,
 * then compares the entries the peer recorded and the answers that reached the owner. The client
 * is given a network thread and a client thread, while its signals are delivered in the test's
 * thread, where the counters and the response list are read. That something was not sent or not
 * delivered is shown by order: a later heartbeat or answer has arrived and the earlier item has
 * not.
 */
#include "net/broker/KxStockClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include "kxlib/KxThreadPool.h"
#include "net/NetTestSupport.h"
#include "peers/broker/BrokerPeer.h"
#include "peers/broker/BrokerTestValues.h"
#include "platform/AdapterAddress.h"
#include "platform/LocalAddress.h"
#include "support/CapturingAppender.h"
#include "support/HexBytes.h"
#include "support/SignalWaiter.h"

using client2::control::stockcommander::UserInfo;
using client2::net::KxStockClient;
using kxtest::PeerEntries;
using kxtest::PeerRequest;
using kxtest::PeerValue;

namespace {

using KxPackagePtr = KxStockClient::KxPackagePtr;

using namespace kxtest::brokervalues;

// The user record every request here is sent for.
boost::shared_ptr<UserInfo> makeUser()
{
    // The values come back in the expected entries: 31 under 0x0801, 77 under 0x0001, '1' under
    // 0x0B04, "E-text" under 0x0E05 and "N-text" under 0x0905. The two texts differ so that a
    // mix-up of the fields shows.
    auto user = boost::make_shared<UserInfo>(31, 77, '1', kAccount, kPassword, "E-text");
    user->tag0900 = "N-text";
    return user;
}

// Entries of the account block, with or without the password.
PeerEntries accountBlock(bool withPassword)
{
    // The low byte of a tag goes with the helper that makes its value throughout these tests: 01
    // with I, 03 with D, 04 with B and 05 with T. A new entry should keep to that pairing.
    PeerEntries entries {{0x0001, I(77)}, {0x0B04, B('1')}, {0x4505, T(kAccount)}, {0x0905, T("N-text")}};
    if (withPassword)
        entries[0x0705] = T(kPassword);
    return entries;
}

// Joins two sets of entries; where both hold a tag, the value from more wins. The base is taken by
// value, so the caller's set stays as it was.
PeerEntries merged(PeerEntries base, const PeerEntries &more)
{
    for (const auto &entry : more)
        base[entry.first] = entry.second;
    return base;
}

// Owns the peer, both threads and one started client for each test. The client is started but not
// connected, so a test can set up the peer or the adapters first and then choose connectClient or
// connectAndNegotiate.
class KxStockClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the hardware address the client reports, whatever machine runs the test. The entry
        // flagged true is passed over, so 001A2B3C4D5E is the address expected in the terminal
        // information.
        platform::setAdapterLister([] {
            return std::vector<platform::NetworkAdapter> {{true, {0, 0, 0, 0, 0, 0}},
                                                          {false, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}};
        });
        ASSERT_TRUE(m_peer.listen());
        client2::kxlib::endThreadInOrder(&m_netThread);
        client2::kxlib::endThreadInOrder(&m_clientThread);
        m_netThread.start();
        m_clientThread.start();

        // Made without a parent, because the client is later deleted by deleteLater in its own
        // thread and not by the fixture.
        m_client = new KxStockClient(log4cxx::Logger::getRootLogger());
        client2::net::KxNetTiming timing;
        // Short waits keep the tests quick, and they are set before start so that the client
        // begins with them.
        timing.releaseWaitMs = 100;
        timing.trafficReportMs = 200;
        m_client->setTiming(timing);
        // The signals are hooked before start, so none is missed. With m_context as receiver the
        // lambdas run in the test's thread, while waitUntil lets its events through.
        QObject::connect(m_client, &KxStockClient::sigBrokerResponse, &m_context,
                         [this](KxPackagePtr package) { m_responses.push_back(package); });
        QObject::connect(m_client, &KxStockClient::sigConnectionEstablish, &m_context,
                         [this] { ++m_established; });
        QObject::connect(m_client, &KxStockClient::sigConnectionClose, &m_context, [this] { ++m_closed; });
        m_client->start(&m_netThread, &m_clientThread);
    }

    void TearDown() override
    {
        // Gone in its own thread, as the owners let it go, and so are the
        // connection, socket, timers and traffic watch it hands on to the
        // threads' deferred deletions, before the threads end.
        EXPECT_TRUE(kxtest::destroyLater(m_client));
        // The client must be gone before the threads are drained, since its destruction is what
        // posts the deletions of its parts. The client thread ends before the network thread.
        kxtest::drainThreads({&m_clientThread, &m_netThread});
        m_clientThread.quit();
        m_clientThread.wait();
        m_netThread.quit();
        m_netThread.wait();
        // The lister is global to the process, so it is reset here and does not leak into the next
        // test.
        platform::setAdapterLister(nullptr);
    }

    void connectClient()
    {
        // Compares with the count before the call, so the helper also works for a test that has
        // been connected earlier.
        const int before = m_established;
        m_client->connect("127.0.0.1", m_peer.port());
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_established > before; }));
    }

    // Sends a negotiate request and waits for the client's answer to it.
    KxPackagePtr negotiate(int userNumber = 77)
    {
        // Answers from an earlier negotiation stay in m_responses, so the search begins behind
        // them. Without this a second call would return the first answer at once.
        const std::size_t before = m_responses.size();
        m_client->sendNegotiate(userNumber);
        KxPackagePtr answer;
        kxtest::waitUntil([&] {
            for (std::size_t i = before; i < m_responses.size() && !answer; ++i) {
                int command = 0;
                if (m_responses[i]->getCommand(command) && command == 1)
                    answer = m_responses[i];
            }
            return answer != nullptr;
        });
        // Null when no answer came in time. A function with a result cannot use the ASSERT macros,
        // so the callers check the pointer.
        return answer;
    }

    void connectAndNegotiate()
    {
        connectClient();
        KxPackagePtr answer = negotiate();
        ASSERT_TRUE(answer);
        // Return code 0 means the key text was accepted; a malformed one gives -1 and leaves the
        // client without a new session.
        ASSERT_EQ(answer->getReturnCode(), 0);
    }

    // The next request of a command the peer records.
    bool waitForRequest(int command, PeerRequest &request, int timeoutMs = kxtest::kEventTimeoutMs)
    {
        const bool arrived
            = kxtest::waitUntil([&] { return !m_peer.requestsOf(command).empty(); }, timeoutMs);
        // Takes the earliest recorded request of the command. A test that sends the same command
        // repeatedly clears the peer's record in between, or it would get the old one again. On a
        // time-out the request is left untouched.
        if (arrived)
            request = m_peer.requestsOf(command).front();
        return arrived;
    }

    // Both the command and the request number must match, since different requests may share
    // either one: 302 is sent under numbers 21 and 22, and the heartbeat and terminal information
    // both use number 0. Null when nothing matches.
    KxPackagePtr responseFor(int command, int requestId) const
    {
        for (const KxPackagePtr &package : m_responses) {
            int c = 0;
            if (package->getCommand(c) && c == command && package->requestId() == requestId)
                return package;
        }
        return KxPackagePtr();
    }

    // A heartbeat travels behind everything sent before it, so once it has
    // arrived nothing sent earlier is still under way.
    void fence()
    {
        // Heartbeats go out plain and need no session, so the fence works before a negotiation
        // too. It proves arrival at the peer and says nothing about answers still on their way
        // back.
        const std::size_t before = m_peer.requestsOf(3).size();
        m_client->sendHeartBeat();
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_peer.requestsOf(3).size() > before; }));
    }

    kxtest::BrokerPeer m_peer;
    QThread m_netThread;
    QThread m_clientThread;
    KxStockClient *m_client = nullptr;
    // Receiver of the client's signals; the thread it lives in decides where the lambdas run.
    QObject m_context;
    // Grows during the whole test and is not cleared, so tests tell answers apart by request
    // number or by position. It needs no lock, because it is filled and read in the test's thread.
    std::vector<KxPackagePtr> m_responses;
    int m_established = 0;
    int m_closed = 0;
};

// Walks through a whole session: two negotiations, then terminal information, login and logout
// enciphered with the key obtained. Both the bytes the peer sees and the answers the owner gets
// are checked.
TEST_F(KxStockClientTest, NegotiationHandsOutTheSessionKeyAndLoginFollows)
{
    kxtest::LogCapture logs;
    connectClient();
    // A user number other than the default 77 shows that the argument itself ends up under 0x0001.
    KxPackagePtr answer = negotiate(4242);
    ASSERT_TRUE(answer);

    PeerRequest request;
    ASSERT_TRUE(waitForRequest(1, request));
    EXPECT_EQ(request.type, 0x0027);
    EXPECT_EQ(request.flags, 0);
    EXPECT_EQ(request.checksum, 0u);
    EXPECT_EQ(request.service, 0);
    EXPECT_EQ(request.requestId, 0u);
    ASSERT_TRUE(request.decoded);
    ASSERT_EQ(request.entries.count(0x4605), 1u);
    // A fresh 1024-bit modulus of minimal length, high bit set.
    const std::string modulus = request.entries.at(0x4605).s;
    // 128 bytes are 1024 bits. A leading zero byte would make 129 and a short key fewer, and the
    // top bit shows that the full length is used.
    ASSERT_EQ(modulus.size(), 128u);
    EXPECT_NE(static_cast<unsigned char>(modulus[0]) & 0x80, 0);
    // The modulus is random, so the received one is put into the expected set and the comparison
    // covers the other entries, including that there are no extra ones.
    const PeerEntries expected {{0x5501, I(1)}, {0x1000001, I(0)},    {0x5F01, I(15)},
                                {0x0D04, B(5)}, {0x4605, T(modulus)}, {0x0001, I(4242)}};
    EXPECT_EQ(request.entries, expected) << kxtest::describe(request.entries);

    // The answer reaches the owner with the deciphered key text.
    int command = 0;
    EXPECT_TRUE(answer->getCommand(command));
    EXPECT_EQ(command, 1);
    EXPECT_EQ(answer->getReturnCode(), 0);
    std::string keyText;
    ASSERT_TRUE(answer->getKeyText(keyText));
    // The key text is the 32-byte key followed by the 16-byte initialisation vector, 48 bytes in
    // all.
    EXPECT_EQ(keyText, m_peer.sessionKey() + m_peer.sessionIv());
    EXPECT_TRUE(logs.contains("===>Receive negotiate response."));
    EXPECT_TRUE(logs.contains("===>Get private key success."));

    // A second negotiation makes a new key pair.
    ASSERT_TRUE(negotiate());
    ASSERT_EQ(m_peer.requestsOf(1).size(), 2u);
    // Equal moduli would mean that the key pair of the first negotiation had been reused.
    EXPECT_NE(m_peer.requestsOf(1)[1].entries.at(0x4605).s, modulus);

    // Terminal information, login and logout, each deciphered by the peer
    // with the key it handed out.
    auto user = makeUser();
    m_client->sendUserInfo(user);
    m_client->sendLogin(user, 11);
    m_client->sendLogout(user, 12);
    PeerRequest info;
    PeerRequest login;
    PeerRequest logout;
    // The three requests must have arrived before the table below is built, as it refers to these
    // objects and does not copy them.
    ASSERT_TRUE(waitForRequest(2, info));
    ASSERT_TRUE(waitForRequest(200, login));
    ASSERT_TRUE(waitForRequest(299, logout));

    // The expected address is looked up in the same way on the machine running the test, with the
    // loopback address standing in when the host has no IPv4 address.
    std::string ip = platform::firstIPv4Address(platform::localHostName());
    if (ip.empty())
        ip = "127.0.0.1";
    struct Case
    {
        const char *name;
        // A reference, so the request objects have to outlive the table.
        const PeerRequest &request;
        std::uint32_t requestId;
        PeerEntries entries;
    };
    // The entries are compared as whole sets, so a missing tag fails as well as an extra one.
    // Login carries the password and "E-text" but not "N-text", and logout names no account.
    // Terminal information is sent under request number 0.
    const Case cases[] = {
        {"terminal information", info, 0,
         PeerEntries {{0x5501, I(2)},
                      {0x0001, I(77)},
                      {0x0B04, B('1')},
                      {0x4505, T(kAccount)},
                      {0x5205, T("001A2B3C4D5E")},
                      {0x5305, T(ip)},
                      {0x5405, T(KxStockClient::kDiskSerial)}}},
        {"login", login, 11,
         PeerEntries {{0x5501, I(200)},
                      {0x1000001, I(0)},
                      {0x0801, I(31)},
                      {0x0001, I(77)},
                      {0x0B04, B('1')},
                      {0x4505, T(kAccount)},
                      {0x0705, T(kPassword)},
                      {0x0E05, T("E-text")}}},
        {"logout", logout, 12, PeerEntries {{0x5501, I(299)}, {0x1000001, I(0)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.type, 0x0027);
        // 2 is the kind used for requests enciphered with the session key; a plain package has
        // flags 0.
        EXPECT_EQ(c.request.encryption(), 2);
        EXPECT_EQ(c.request.checksum, 0u);
        ASSERT_TRUE(c.request.deciphered);
        ASSERT_TRUE(c.request.decoded);
        EXPECT_EQ(c.request.requestId, c.requestId);
        EXPECT_EQ(c.request.entries, c.entries) << kxtest::describe(c.request.entries);
    }

    // The answers come back enciphered and reach the owner by request number.
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(299, 12) != nullptr; }));
    EXPECT_TRUE(responseFor(200, 11));
    EXPECT_TRUE(responseFor(2, 0));
    // Just the last four characters of the account are legible in the log.
    EXPECT_EQ(logs.matching("===>Login, account = *********6789.").size(), 1u);
    EXPECT_EQ(logs.matching("===>Logout, account = *********6789.").size(), 1u);
}

TEST_F(KxStockClientTest, TerminalInformationFallsBackWithoutAdapter)
{
    // Replaces the fixture's lister after the client has been started, so the test relies on the
    // adapters not being read at start. The single adapter is flagged true and is passed over
    // although its address is not zero.
    platform::setAdapterLister([] {
        return std::vector<platform::NetworkAdapter> {{true, {1, 2, 3, 4, 5, 6}}};
    });
    connectAndNegotiate();
    m_client->sendUserInfo(makeUser());
    PeerRequest info;
    ASSERT_TRUE(waitForRequest(2, info));
    ASSERT_TRUE(info.decoded);
    EXPECT_EQ(info.entries.at(0x5205), T(KxStockClient::kFallbackMacAddress));
    const std::string fallback = KxStockClient::kFallbackMacAddress;
    // The fallback must have the shape of a real address: twelve upper-case hex digits without
    // separators, like 001A2B3C4D5E.
    EXPECT_EQ(fallback.size(), 12u);
    EXPECT_EQ(fallback.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// No negotiation is made here, which shows that the heartbeat does not depend on a session.
TEST_F(KxStockClientTest, HeartbeatIsAPlainSixteenBytePackage)
{
    connectClient();
    m_client->sendHeartBeat();
    PeerRequest heartbeat;
    ASSERT_TRUE(waitForRequest(3, heartbeat));
    EXPECT_EQ(heartbeat.type, 0x0027);
    EXPECT_EQ(heartbeat.flags, 0);
    EXPECT_EQ(heartbeat.checksum, 0u);
    // The last eight of the sixteen bytes are the tag 0x00005501 and the value 3, the command
    // number under which the peer files the request.
    EXPECT_EQ(kxtest::toHex(heartbeat.payload), "00000000000000010000550100000003");
    // Its answer comes back plain too and reaches the owner.
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(3, 0) != nullptr; }));
}

TEST_F(KxStockClientTest, NothingEncipheredLeavesBeforeTheNegotiation)
{
    connectClient();
    auto user = makeUser();
    // Without a session key these requests are dropped and not sent in plain form, which would
    // show the password on the wire.
    m_client->sendLogin(user, 1);
    m_client->sendUserInfo(user);
    m_client->sendQueryFund(user, 2);
    fence();
    // The heartbeat was sent last, so a request that had slipped out would have been recorded
    // before it and the count would be above 1.
    ASSERT_EQ(m_peer.requests().size(), 1u);
    EXPECT_EQ(m_peer.requests()[0].command(), 3);
}

// A client that was not started has no connection to write to. The test passes if the calls and
// the destructor return; there is nothing else to compare.
TEST_F(KxStockClientTest, SendersBeforeStartDoNothing)
{
    KxStockClient idle(log4cxx::Logger::getRootLogger());
    auto user = makeUser();
    idle.sendHeartBeat();
    idle.sendLogin(user, 1);
    idle.stop();
    SUCCEED();
}

// One row of the sender table: a call, the request the peer must see for it and the log line it
// leaves. Two tests share the rows, one to check the entries and one to search the log for
// secrets.
struct SenderCase
{
    const char *name;
    // The client is a parameter and not captured, because the table is built without a fixture.
    std::function<void(KxStockClient &, boost::shared_ptr<UserInfo>)> send;
    int command;
    // Must be the number passed inside send. It differs from row to row, since answers of earlier
    // rows remain in the response list.
    int requestId;
    PeerEntries entries; // everything the request carries
    const char *log; // the INFO line after sending, or null
};

// Builds a fresh table for each call. The arguments of a row mostly differ from each other, so
// that two swapped parameters show up as wrong entries.
std::vector<SenderCase> senderCases()
{
    auto request = [&](int command, const PeerEntries &own, bool password = true) {
        // Layers the account block, then the command under 0x5501 with 0x1000001 = 0, then the
        // row's own entries, which win on a shared tag. Passing false for password leaves out
        // 0x0705.
        return merged(merged(accountBlock(password), {{0x5501, I(command)}, {0x1000001, I(0)}}), own);
    };
    return {
        {"modify password",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // Spelled out in full because this request lacks the 0x0905 entry of the account
             // block. The old password goes under 0x0705 and the new one under 0x5605. Its log
             // line is checked in NoLogLineHoldsAWholeSecret.
             c.sendModifyPassword(u, 'x', kPassword, kNewPassword, 9);
         },
         201, 9,
         PeerEntries {{0x5501, I(201)},
                      {0x1000001, I(0)},
                      {0x0001, I(77)},
                      {0x0B04, B('1')},
                      {0x4505, T(kAccount)},
                      {0x5A04, B('x')},
                      {0x0705, T(kPassword)},
                      {0x5605, T(kNewPassword)}},
         nullptr},
        {"order confirm",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The arguments do not follow the order of the tags: '0' goes to 0x1604 and picks the
             // "[but]" wording of the log, 'q' goes to 0x1504 and the last argument '1' to 0x1004.
             // The amount 300 travels as a D value like the price.
             c.sendOrderConfirm(u, "600000", 10.25, 300, '0', 'q', 21, '1');
         },
         302, 21,
         request(302,
                 {{0x1004, B('1')},
                  {0x1205, T("600000")},
                  {0x1403, D(10.25)},
                  {0x1303, D(300)},
                  {0x1504, B('q')},
                  {0x1604, B('0')},
                  {0x6004, B(0)}}),
         "===>Confirm an order[but], code = 600000, price =10.25, amount = 300."},
        {"order confirm sells, no exchange check",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // '0' as the last argument makes the queries refuse to send, yet an order with it
             // goes out, with 0x1004 = '0'. The '1' before it gives 0x1604 = '1' and the "[sell]"
             // wording.
             c.sendOrderConfirm(u, "000001", 1.5, 2, '1', 0, 22, '0');
         },
         302, 22,
         request(302,
                 {{0x1004, B('0')},
                  {0x1205, T("000001")},
                  {0x1403, D(1.5)},
                  {0x1303, D(2)},
                  {0x1504, B(0)},
                  {0x1604, B('1')},
                  {0x6004, B(0)}}),
         "===>Confirm an order[sell], code = 000001, price =1.5, amount = 2."},
        {"order removal",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The stock code appears in the log line but not among the entries; the peer
             // identifies the order by the text under 0x2705.
             c.sendOrderRemoval(u, "E-881", "600000", 23, '2');
         },
         304, 23, request(304, {{0x1004, B('2')}, {0x2705, T("E-881")}}),
         "===>Remove an order, entrust no = E-881, code = 600000."},
        {"query order",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // Four distinct letters tell the one-byte parameters apart: 'a' to 0x2204, 'b' to
             // 0x2304, 'c' to 0x2104 and 'd' to 0x3B04. 0x1105 has no argument of its own and is
             // sent as an empty text.
             c.sendQueryOrder(u, "600000", "E-7", 'a', 'b', 'c', 'd', 50, "pos-1", 24, '1');
         },
         401, 24,
         request(401,
                 {{0x1105, T("")},
                  {0x1205, T("600000")},
                  {0x2204, B('a')},
                  {0x2304, B('b')},
                  {0x2005, T("E-7")},
                  {0x2104, B('c')},
                  {0x3B04, B('d')},
                  {0x2401, I(50)},
                  {0x2505, T("pos-1")},
                  {0x1004, B('1')}}),
         "===>Query order, entrust no = E-7, positon string = pos-1, seq no = 24."},
        {"query transaction",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // Here the first small number goes to 0x2204 and the second to 0x3B04; the position
             // query below takes them the other way round.
             c.sendQueryTransaction(u, "600001", 1, 2, 20, "p2", 25, '1');
         },
         402, 25,
         request(402,
                 {{0x1105, T("")},
                  {0x1205, T("600001")},
                  {0x2204, B(1)},
                  {0x3B04, B(2)},
                  {0x2401, I(20)},
                  {0x2505, T("p2")},
                  {0x1004, B('1')}}),
         "===>QueryTransaction:code = 600001, position string = p2, seq no = 25."},
        {"query position",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The two one-byte arguments are swapped compared with the transaction query: 1 goes
             // to 0x3B04 and 2 to 0x2204. This request also has no 0x1105 entry.
             c.sendQueryPosition(u, "600002", 1, 2, 30, "p3", 26, '1');
         },
         403, 26,
         request(403,
                 {{0x1205, T("600002")},
                  {0x3B04, B(1)},
                  {0x2204, B(2)},
                  {0x2401, I(30)},
                  {0x2505, T("p3")},
                  {0x1004, B('1')}}),
         "===QueryPosition:code = 600002, positon string = p3, seq no = 26."},
        {"query fund", [](KxStockClient &c, boost::shared_ptr<UserInfo> u) { c.sendQueryFund(u, 27); }, 405,
         27, request(405, {}), "===>Query fund."},
        {"query stock account",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // "SH" is passed in the place of a stock code and is sent under the same tag, 0x1205.
             c.sendQueryStockAccount(u, "SH", 40, "p4", 'z', 28, '2');
         },
         407, 28,
         request(407,
                 {{0x1205, T("SH")}, {0x2204, B('z')}, {0x2505, T("p4")}, {0x2401, I(40)}, {0x1004, B('2')}}),
         "===>Query stock account, stock code = SH, positon string = p4, seq no = 28."},
        {"query history transaction",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The interval is forwarded as it is, even backwards.
             c.sendQueryHistoryTransaction(u, "600003", 3, 4, 60, "p5", 20240131, 20240101, 29, '1');
         },
         411, 29,
         request(411,
                 {{0x1105, T("")},
                  {0x1205, T("600003")},
                  {0x2204, B(3)},
                  {0x3B04, B(4)},
                  {0x2401, I(60)},
                  {0x2505, T("p5")},
                  {0x4F01, I(20240131)},
                  {0x5001, I(20240101)},
                  {0x1004, B('1')}}),
         "===>Query history transaction,date interval[20240131--20240101], position string = p5, seq no = "
         "29."},
        {"query history order",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // Three one-byte arguments in a row: 5 goes to 0x2204, 6 to 0x3B04 and 7 to 0x2104.
             // The dates are whole numbers in year, month, day form and go to 0x4F01 and 0x5001.
             c.sendQueryHistoryOrder(u, "600004", 5, 6, 7, 70, "p6", 20230101, 20231231, 30, '1');
         },
         421, 30,
         request(421,
                 {{0x1105, T("")},
                  {0x1205, T("600004")},
                  {0x2204, B(5)},
                  {0x3B04, B(6)},
                  {0x2104, B(7)},
                  {0x2401, I(70)},
                  {0x2505, T("p6")},
                  {0x4F01, I(20230101)},
                  {0x5001, I(20231231)},
                  {0x1004, B('1')}}),
         "===>Query history order,date interval[20230101--20231231],positon string = p6, seq no = 30."},
        {"bank query", [](KxStockClient &c, boost::shared_ptr<UserInfo> u) { c.sendBankQuery(u, 31); }, 452,
         31, request(452, {}), "===>Query bank info"},
        {"query bank", [](KxStockClient &c, boost::shared_ptr<UserInfo> u) { c.sendQueryBank(u, 32); }, 452,
         32, request(452, {}), nullptr},
        {"fund transfer",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The one row built without the password entry. As whole sets are compared, the test
             // would fail if the account password were sent along here.
             c.sendFundTrans(u, "t1", "t2", 'm', kBankNumber, 'n', 1234.5, 33);
         },
         500, 33,
         request(500,
                 {{0x8205, T("t1")},
                  {0x8005, T("t2")},
                  {0x4904, B('m')},
                  {0x1705, T(kBankNumber)},
                  {0x7F04, B('n')},
                  {0x7E03, D(1234.5)}},
                 false),
         "===>银证转账操作"},
        {"query fund transfer",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The dates come before the bank number in the call. Unlike the transfer itself, this
             // query carries the password and just one of the two short texts, "t2" under 0x8005.
             c.sendQueryFundTrans(u, "t2", 20240101, 20240201, kBankNumber, "E-9", 'k', 80, "p7", 34);
         },
         501, 34,
         request(501,
                 {{0x8005, T("t2")},
                  {0x4F01, I(20240101)},
                  {0x5001, I(20240201)},
                  {0x1705, T(kBankNumber)},
                  {0x2705, T("E-9")},
                  {0x2204, B('k')},
                  {0x2401, I(80)},
                  {0x2505, T("p7")}}),
         "===>Query fund trans record."},
        {"query bank balance",
         [](KxStockClient &c, boost::shared_ptr<UserInfo> u) {
             // The expected log line shows the last four digits of the bank number and masks the
             // rest.
             c.sendQueryBankAvailable(u, "t1", "t2", 'm', kBankNumber, "E-10", 35);
         },
         502, 35,
         request(502,
                 {{0x8205, T("t1")},
                  {0x8005, T("t2")},
                  {0x4904, B('m')},
                  {0x1705, T(kBankNumber)},
                  {0x2705, T("E-10")}}),
         "===>查询银行余额,银行号码=************2233"},
    };
}

// Sends the rows one after another over a single session and follows each to its answer, so a
// sender that upset the session would make the rows behind it fail as well.
TEST_F(KxStockClientTest, EverySenderWritesItsTagsAndIsAnswered)
{
    kxtest::LogCapture logs;
    connectAndNegotiate();
    auto user = makeUser();
    for (const SenderCase &c : senderCases()) {
        SCOPED_TRACE(c.name);
        // Two rows share command 452 and two share 302. Without clearing, waitForRequest would
        // hand back the request of the earlier row.
        m_peer.clearRequests();
        logs.clear();
        c.send(*m_client, user);
        PeerRequest request;
        ASSERT_TRUE(waitForRequest(c.command, request));
        EXPECT_EQ(request.type, 0x0027);
        EXPECT_EQ(request.encryption(), 2);
        EXPECT_EQ(request.checksum, 0u);
        ASSERT_TRUE(request.decoded);
        EXPECT_EQ(request.requestId, static_cast<std::uint32_t>(c.requestId));
        EXPECT_EQ(request.entries, c.entries) << kxtest::describe(request.entries);

        // The answer is matched by request number too, which keeps an answer to an earlier row of
        // the same command from counting.
        ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(c.command, c.requestId) != nullptr; }));
        // A null log means that this table expects no particular line; it does not claim that
        // nothing is logged.
        if (c.log) {
            EXPECT_TRUE(logs.contains(c.log)) << c.log;
        }
    }
}

TEST_F(KxStockClientTest, NoLogLineHoldsAWholeSecret)
{
    // Capturing begins before the connection is made, so the lines of connecting and negotiating
    // are searched as well.
    kxtest::LogCapture logs;
    connectAndNegotiate();
    auto user = makeUser();
    m_client->sendUserInfo(user);
    m_client->sendLogin(user, 1);
    for (const SenderCase &c : senderCases())
        c.send(*m_client, user);
    m_client->sendLogout(user, 2);
    // The logout is sent behind the others, so its answer shows that the requests before it have
    // been written and their log lines exist.
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(299, 2) != nullptr; }));

    // With no captured lines the loop below would pass without having checked anything.
    ASSERT_FALSE(logs.events().empty());
    for (const kxtest::CapturedEvent &event : logs.events()) {
        SCOPED_TRACE(event.message);
        // Looks for the full text of each secret, so a masked form such as *********6789 is
        // allowed.
        for (const char *secret : {kAccount, kPassword, kNewPassword, kBankNumber})
            EXPECT_EQ(event.message.find(secret), std::string::npos);
    }
    EXPECT_TRUE(logs.contains("===>Modify password, account = *********6789."));
}

// The last argument '0' stands for an unknown exchange type, and these queries are refused for it.
// How a refusal is logged differs by sender, which is why the table gives a line and a level for
// each.
TEST_F(KxStockClientTest, QueriesWithoutExchangeTypeAreNotSent)
{
    kxtest::LogCapture logs;
    connectAndNegotiate();
    auto user = makeUser();
    struct Case
    {
        const char *name;
        std::function<void()> send;
        const char *log; // null: refused silently
        // Compared when log is set; the silent rows hold 0 as a filler.
        int level;
    };
    // The position query reports its refusal at INFO level and with an arrow in front, unlike the
    // ERROR lines of its neighbours. Two senders refuse without a line.
    const Case cases[] = {
        {"order", [&] { m_client->sendQueryOrder(user, "c", "e", 1, 2, 3, 4, 5, "p", 40, '0'); },
         "QueryOrder:exchange type unknown.", log4cxx::Level::ERROR_INT},
        {"transaction", [&] { m_client->sendQueryTransaction(user, "c", 1, 2, 5, "p", 41, '0'); },
         "QueryTransaction:exchange type unknown.", log4cxx::Level::ERROR_INT},
        {"position", [&] { m_client->sendQueryPosition(user, "c", 1, 2, 5, "p", 42, '0'); },
         "===>QueryPosition:exchange type unknown.", log4cxx::Level::INFO_INT},
        {"stock account", [&] { m_client->sendQueryStockAccount(user, "c", 5, "p", 1, 43, '0'); }, nullptr,
         0},
        {"history transaction",
         [&] { m_client->sendQueryHistoryTransaction(user, "c", 1, 2, 5, "p", 1, 2, 44, '0'); },
         "QueryHistoryTransaction:exchange type unknown.", log4cxx::Level::ERROR_INT},
        {"history order", [&] { m_client->sendQueryHistoryOrder(user, "c", 1, 2, 3, 5, "p", 1, 2, 45, '0'); },
         nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.clearRequests();
        logs.clear();
        c.send();
        fence();
        // The one request is the fence's heartbeat; a query that had been sent would have arrived
        // before it and made two.
        EXPECT_EQ(m_peer.requests().size(), 1u);
        if (c.log) {
            const auto lines = logs.matching(c.log);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, c.level);
        } else {
            // When they do send, the two silent senders write a line containing "seq no", so its
            // absence shows that they stopped before that point.
            EXPECT_TRUE(logs.matching("seq no").empty());
        }
    }
}

// A return code the peer gives to a login, and whether the client must take its connection down
// for it.
struct ReturnCodeCase
{
    int code;
    bool closes;
};

class KxStockClientReturnCodeTest : public KxStockClientTest,
                                    public testing::WithParamInterface<ReturnCodeCase>
{
};

// A closing code is handled inside the client: it logs the code with its message and stops, and
// the owner sees the close instead of the answer. Other codes are handed on and the connection
// stays.
TEST_P(KxStockClientReturnCodeTest, ReconnectCodesStopTheClient)
{
    const ReturnCodeCase c = GetParam();
    kxtest::LogCapture logs;
    connectAndNegotiate();
    // The peer sends the message as GBK bytes while the expected log line is UTF-8, so the test
    // also covers the conversion.
    m_peer.setReply(200, c.code, "\xD5\xCB\xBB\xA7\xD2\xEC\xB3\xA3"); // GBK "账户异常"
    // Taken after connecting, so that just closes caused by the answer count.
    const int closedBefore = m_closed;
    m_client->sendLogin(makeUser(), 5);
    PeerRequest login;
    ASSERT_TRUE(waitForRequest(200, login));
    if (c.closes) {
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_closed > closedBefore; }));
        const std::string line = "==>Broker异常[" + std::to_string(c.code) + "=账户异常].";
        ASSERT_TRUE(kxtest::waitUntil([&] { return logs.contains(line); })) << line;
        // The connection went down: the peer sees its socket close, and the
        // answer never reached the owner.
        EXPECT_TRUE(kxtest::waitUntil([&] { return m_peer.disconnects() > 0; }));
        // Checked after the close, the log line and the peer's disconnect have been seen, so the
        // answer had its chance to arrive.
        EXPECT_FALSE(responseFor(200, 5));
    } else {
        ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(200, 5) != nullptr; }));
        EXPECT_EQ(responseFor(200, 5)->getReturnCode(), c.code);
        EXPECT_EQ(m_closed, closedBefore);
    }
}

// 262 lies between closing codes and -2 next to -1, so a client that tested for a range or for
// negative numbers would fail these rows.
INSTANTIATE_TEST_SUITE_P(Codes, KxStockClientReturnCodeTest,
                         testing::Values(ReturnCodeCase {260, true}, ReturnCodeCase {261, true},
                                         ReturnCodeCase {264, true}, ReturnCodeCase {265, true},
                                         ReturnCodeCase {-1, true}, ReturnCodeCase {1, false},
                                         ReturnCodeCase {262, false}, ReturnCodeCase {-2, false}),
                         [](const testing::TestParamInfo<ReturnCodeCase> &info) {
                             // A parameterised test name may hold letters, digits and underscores
                             // but no minus sign, so -1 becomes "minus1".
                             const int code = info.param.code;
                             return code < 0 ? "minus" + std::to_string(-code) : std::to_string(code);
                         });

// A good session is set up first; each bad key text must then be refused without replacing the key
// already in use.
TEST_F(KxStockClientTest, MalformedKeyTextIsRefusedAndTheSessionStays)
{
    kxtest::LogCapture logs;
    connectAndNegotiate();
    // Kept to make sure that the scripted key texts change the peer's answer alone and not the key
    // it deciphers with.
    const std::string goodKey = m_peer.sessionKey();
    auto user = makeUser();

    struct Case
    {
        const char *name;
        std::function<void()> script;
    };
    // The one accepted length is 48 bytes, so the rows sit at 47 and 49 and further away on both
    // sides, with an empty and an absent text as the extremes.
    const Case cases[] = {
        {"key alone", [&] { m_peer.setNegotiatePlainKeyText(std::string(32, 'k')); }},
        {"one byte short", [&] { m_peer.setNegotiatePlainKeyText(std::string(47, 'k')); }},
        {"one byte long", [&] { m_peer.setNegotiatePlainKeyText(std::string(49, 'k')); }},
        {"short text", [&] { m_peer.setNegotiatePlainKeyText("abc"); }},
        {"long text", [&] { m_peer.setNegotiatePlainKeyText(std::string(80, 'k')); }},
        {"empty text", [&] { m_peer.setNegotiatePlainKeyText(std::string()); }},
        {"no key text", [&] { m_peer.setNegotiateWithoutKeyText(); }},
    };
    int requestId = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        logs.clear();
        KxPackagePtr answer = negotiate();
        ASSERT_TRUE(answer);
        // The answer is still delivered, with -1 as its return code, so the owner learns that the
        // negotiation failed.
        EXPECT_EQ(answer->getReturnCode(), -1);
        EXPECT_TRUE(logs.contains("===>Get private key failed"));
        EXPECT_FALSE(logs.contains("===>Get private key success."));

        // The earlier session still enciphers: the peer reads the login with
        // the key it handed out first.
        ASSERT_EQ(m_peer.sessionKey(), goodKey);
        m_peer.clearRequests();
        // Numbers run from 101 upwards, one for each row, so the logins stay distinct.
        m_client->sendLogin(user, ++requestId);
        PeerRequest login;
        ASSERT_TRUE(waitForRequest(200, login));
        // The peer can decode the login just when the client enciphered it with the key from the
        // first negotiation.
        EXPECT_TRUE(login.decoded);
    }
}

// Without an earlier session to fall back on, a refused key text must leave the client as it was
// before: unable to send enciphered requests.
TEST_F(KxStockClientTest, MalformedKeyTextLeavesAFreshClientWithoutSession)
{
    connectClient();
    m_peer.setNegotiatePlainKeyText(std::string(40, 'k'));
    KxPackagePtr answer = negotiate();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->getReturnCode(), -1);
    m_client->sendLogin(makeUser(), 1);
    // The heartbeat follows the login, so when it has arrived the login was dropped and is not
    // merely late.
    fence();
    EXPECT_TRUE(m_peer.requestsOf(200).empty());
}

// Differs from a malformed key text: there the text deciphers but has the wrong length and the
// owner gets -1, while here deciphering itself fails and the owner gets no answer.
TEST_F(KxStockClientTest, UndecipherableKeyTextIsDropped)
{
    kxtest::LogCapture logs;
    connectClient();
    // 128 bytes match the length of the modulus, so the failure comes from the content and not
    // from a wrong size.
    m_peer.setNegotiateRawKeyText(std::string(128, '\x5A'));
    // Called directly, because the negotiate helper would wait for an answer that does not come.
    m_client->sendNegotiate(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return logs.contains("==>Decrypt negotiate response failed."); }));
    fence();
    // Answers arrive in the order sent, so the heartbeat's answer shows that a negotiation answer
    // would have been delivered by now.
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(3, 0) != nullptr; }));
    EXPECT_FALSE(responseFor(1, 0));
}

// Sends one foreign frame, five undecodable ones and then a good answer over the same connection.
// The good one must still get through, so a bad frame may cost neither the stream position nor the
// session.
TEST_F(KxStockClientTest, ForeignAndBrokenResponsesAreDropped)
{
    kxtest::LogCapture logs;
    connectAndNegotiate();
    // An otherwise good answer: command 405 under 0x5501 and return code 0 under 0x3901. The same
    // entries are reused below, so just the frame type or the encryption kind makes the
    // difference.
    const PeerEntries answer {{0x5501, I(405)}, {0x3901, I(0)}};

    // Another frame type is ignored without a word.
    m_peer.sendPackage(70, answer, 2, 0x0027);
    // Cipher text that does not decipher (not a whole block), cipher text
    // that deciphers to a broken package, and encryption kinds the broker
    // never uses all count as undecodable.
    m_peer.sendFrame({0x00, 0x00, 0x00, 0x0D, 0, 0, 0, 0, 0, 0x08, 0x10, 0x3C, 1, 2, 3, 4, 5});
    // Five bytes enciphered with the right key: deciphering works, and the failure comes one step
    // later, when the result is read as a package.
    std::vector<unsigned char> garbage;
    ASSERT_TRUE(
        kxtest::BrokerPeer::aesCbc(true, m_peer.sessionKey(), m_peer.sessionIv(), {0, 0, 0, 9, 0}, garbage));
    // The length counts the 8 head bytes behind it plus the payload: one 16-byte cipher block
    // gives 8 + 16 = 24. It fits the last length byte while the payload stays below 248 bytes.
    std::vector<unsigned char> frame {
        0x00, 0x00, 0x00, static_cast<unsigned char>(8 + garbage.size()), 0, 0, 0, 0, 0, 0x08, 0x10, 0x3C};
    for (unsigned char b : garbage)
        frame.push_back(b);
    m_peer.sendFrame(frame);
    m_peer.sendPackage(71, answer, 1);
    m_peer.sendPackage(72, answer, 3);
    // A plain package that does not decode.
    m_peer.sendFrame({0x00, 0x00, 0x00, 0x0C, 0, 0, 0, 0, 0, 0x00, 0x10, 0x3C, 0, 0, 0, 1});
    // Sent last as a marker: when number 73 has reached the owner, the frames before it have been
    // handled.
    m_peer.sendPackage(73, answer, 2);

    ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(405, 73) != nullptr; }));
    EXPECT_FALSE(responseFor(405, 70));
    EXPECT_FALSE(responseFor(405, 71));
    EXPECT_FALSE(responseFor(405, 72));
    // Five lines: the partial block, the broken package, kinds 1 and 3, and the plain package. The
    // foreign frame type adds none.
    EXPECT_EQ(logs.matching("==>Decode response failed.").size(), 5u);
}

TEST_F(KxStockClientTest, OtherFailureCodesReachTheOwnerUnchanged)
{
    connectAndNegotiate();
    // Nothing was asked under number 80; the answer is passed on by its contents alone. 0x3901
    // gives the return code and 0x3A05 the message.
    m_peer.sendPackage(80, {{0x5501, I(302)}, {0x3901, I(1)}, {0x3A05, T("no money")}}, 2);
    ASSERT_TRUE(kxtest::waitUntil([&] { return responseFor(302, 80) != nullptr; }));
    EXPECT_EQ(responseFor(302, 80)->getReturnCode(), 1);
    EXPECT_EQ(responseFor(302, 80)->getReturnMessage(), "no money");
    EXPECT_EQ(m_closed, 0);
}

// An owner may let the client go in another thread than the client's own
// while the network thread still counts the peer's stream into the traffic
// watch: the client detaches from its connection before the watch may go.
// The sanitizer builds see any use of the freed watch or race on it.
TEST(KxStockClientShutdownTest, DestroyedWhileThePeerStreams)
{
    // Destroyed in reverse order, so the client thread ends first and the peer's thread last.
    kxtest::RunningThread peerThread("peer");
    kxtest::RunningThread netThread("network");
    kxtest::RunningThread clientThread("client");
    // The peer pushes plain heartbeat answers to whichever client is
    // connected, as fast as its thread goes.
    auto *peer = new kxtest::BrokerPeer;
    // Moved before it listens, so that its sockets are created in the thread that will serve them.
    peer->moveToThread(peerThread.get());
    quint16 port = 0;
    QMetaObject::invokeMethod(
        peer,
        [&] {
            if (peer->listen())
                port = peer->port();
        },
        Qt::BlockingQueuedConnection);
    // The blocking call has returned, so port can be read here without a race; 0 means that
    // listening failed.
    ASSERT_NE(port, 0);
    auto *pump = new QTimer;
    pump->moveToThread(peerThread.get());
    // With the peer as context the lambda runs in the peer's thread, the one allowed to use its
    // sockets.
    QObject::connect(pump, &QTimer::timeout, peer, [peer] {
        peer->sendPackage(0, {{0x5501, I(3)}, {0x3901, I(0)}}, 0);
    });
    // A timer has to be started in its own thread. An interval of 0 fires on each turn of the
    // event loop, which keeps the stream as dense as possible.
    QMetaObject::invokeMethod(pump, [pump] { pump->start(0); });

    QThread *home = QThread::currentThread();
    QObject context;
    int established = 0;
    // Whether the destruction overlaps with the network thread's counting is a matter of timing,
    // so it is repeated 40 times. A fatal failure ends the loop early.
    for (int round = 0; round < 40 && !testing::Test::HasFatalFailure(); ++round) {
        SCOPED_TRACE(round);
        auto *client = new KxStockClient(log4cxx::Logger::getRootLogger());
        client2::net::KxNetTiming timing;
        timing.releaseWaitMs = 100;
        timing.trafficReportMs = 50;
        client->setTiming(timing);
        QObject::connect(client, &KxStockClient::sigConnectionEstablish, &context, [&] { ++established; });
        client->start(netThread.get(), clientThread.get());
        client->connect("127.0.0.1", port);
        // The counter runs on over the rounds, so round 0 waits for 1 and round 39 for 40.
        EXPECT_TRUE(kxtest::waitUntil([&] { return established == round + 1; }));
        // Heartbeats keep the network thread counting in the other direction.
        for (int i = 0; i < 16; ++i)
            client->sendHeartBeat();
        // An object can be moved away just from the thread it lives in, so the move is run there.
        // Blocking makes sure it is finished before the delete below.
        QMetaObject::invokeMethod(
            client, [client, home] { client->moveToThread(home); }, Qt::BlockingQueuedConnection);
        // Runs in the test's thread while the network thread is still receiving the peer's stream,
        // the overlap this test is about.
        delete client;
    }
    EXPECT_EQ(established, 40);
    // The pump goes before the peer, because its lambda uses the peer on each tick. destroyLater
    // waits, so the order holds.
    EXPECT_TRUE(kxtest::destroyLater(pump));
    EXPECT_TRUE(kxtest::destroyLater(peer));
}

} // namespace
