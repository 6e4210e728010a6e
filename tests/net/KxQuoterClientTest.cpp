/*
 * Runs a KxQuoterClient against a scripted QuotePeer over a loopback socket and checks both
 * directions: the bytes that requests become, and the signals that pushed frames become. The
 * client works in threads of its own; its signals are handed to a context object in the test's
 * thread, which fills one Received record that the assertions read. A test connects, sends a
 * request or pushes a frame, and then waits: for the request at the peer, for a recorded signal,
 * or for a marker frame that proves earlier pushes were handled. The last two fixtures change the
 * keep-alive times to test when a quiet or silent server is dropped.
 */
#include "net/KxQuoterClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "NetTestSupport.h"
#include "global/Compressor.h"
#include "net/KxNetModule.h"
#include "peers/PeerCodec.h"
#include "peers/QuotePeer.h"
#include "support/CapturingAppender.h"

using client2::net::KxNetTiming;
using client2::net::KxQuoterClient;
using kxpeer::QuotePeer;
using kxtest::waitUntil;
using Bytes = std::vector<unsigned char>;

namespace {

// Produced once outside this code (Python's hashlib, struct and zlib, and the
// openssl command line with the derived key and IV): whole frames as the
// client must send them.
const char *kLoginAbcEmpty = "00000048000000795F0800018582724C57CB27274FA6037E94FC8DEAD929EBC7DAA932A54182DE3"
                             "0E5F96868193ED4AB8AF96944F146F37E521514DE90F728430FDAE5844C8ED0A27D76A522";
const char *kStocklyRequest = "00000038000000E5CC08300175F3696E369FD8E172530F0E8F76B1FFC2112732C1F7C46C6BBFD1"
                              "A31C423789B1F161FFE270D430527CCCEBCDA812B0";
const char *kDailyRequestZipped
    = "000000880000004E3D093002C30E983C0B0125565C5DCD99D19D9A14C95E0EE64604BD35435E8FAB55C482406CFDDCD02456BB"
      "C6CA736DEA9DF7D72DF2E3606641D223A5938E3370B2CCEA1F9C19EB9660C8B5BC8AF044E4446F943DC7E3AA89537B9F959EED"
      "4"
      "46854A7AE91666C924E2C6A2EFA79703A39251913B01F5CDC9E5EBCDE8503B44AA3B9D79DE6";
// Pushed to the client by GoldenHistoryFrameIsDecoded, which expects id 42 and a block of 300
// bytes counting i % 7. The frame and that loop belong together: a change to one needs the other
// produced again.
const char *kHistory42 = "0000003800000059D9094001C049E11B67AB8A2EF505942F8B03DAFB1A72106987B448770D6368"
                         "2A3059FD05F2F5A89E2C5E4DBE4CB78F6416ECD82C";

Bytes bytesOf(const QByteArray &array)
{
    // Converts each char by value, so a negative char keeps its bit pattern: -71 becomes 185
    // (0xB9).
    return Bytes(array.begin(), array.end());
}

// What the client signalled, collected in the test's thread.
struct Received
{
    // Counts rather than flags, so a test can tell a single connection from one that was followed
    // by a reconnect.
    int established = 0;
    int closed = 0;
    int loginSuccess = 0;
    std::vector<qint32> loginFailed;
    std::vector<std::pair<qint32, std::string>> kickouts;
    std::vector<std::pair<qint32, Bytes>> history;
    struct Daily
    {
        std::string market;
        qint32 meta;
        qint32 field;
        Bytes block;
    };
    std::vector<Daily> daily;
    struct Stockly
    {
        std::string market;
        std::string code;
        qint32 meta;
        std::vector<qint32> fields;
        Bytes block;
    };
    std::vector<Stockly> stockly;
    std::vector<std::tuple<QString, qint32, qint32>> marketStatus;
    std::vector<std::string> monitor;
    std::vector<std::string> ecommerce;

    int total() const
    {
        // Leaves out established and closed, so the sum covers messages from the server alone. A
        // test that compares it with an exact number also catches signals it did not expect.
        return loginSuccess
            + int(loginFailed.size() + kickouts.size() + history.size() + daily.size() + stockly.size()
                  + marketStatus.size() + monitor.size() + ecommerce.size());
    }
};

class QuoterClientTest : public testing::Test
{
protected:
    // Virtual so that the keep-alive fixtures can put in their own times; SetUp() calls it, by
    // which time the derived object is complete. The 50 ms traffic report lets the traffic test
    // see its log lines quickly.
    virtual KxNetTiming timing() const
    {
        KxNetTiming timing;
        timing.keepAliveIntervalMs = 1000;
        timing.releaseWaitMs = 100;
        timing.trafficReportMs = 50;
        return timing;
    }

    void SetUp() override
    {
        // The peer has to listen first, because connectClient() asks it for its port.
        ASSERT_TRUE(m_peer.start());
        m_client = new KxQuoterClient;
        // The timing is set before start(), while the client still belongs to this thread and
        // nothing runs on it.
        m_client->setTiming(timing());
        m_client->start(m_network.get(), m_clientThread.get());
        hook();
    }
    // The client lives in m_clientThread, so it is not deleted directly from here. This has to
    // happen while both threads still run, which holds because the fixture's members are destroyed
    // after TearDown().
    void TearDown() override { EXPECT_TRUE(kxtest::destroyLater(m_client)); }

    void hook()
    {
        // The context object lives in the test's thread, so each lambda is queued there and runs
        // when that thread handles its events. That is why m_got needs no lock, and why a test
        // must wait for a signal instead of reading the record straight after a call.
        QObject *r = &m_context;
        Received *got = &m_got;
        QObject::connect(m_client, &KxQuoterClient::sigConnectionEstablish, r, [got] { ++got->established; });
        QObject::connect(m_client, &KxQuoterClient::sigConnectionClose, r, [got] { ++got->closed; });
        QObject::connect(m_client, &KxQuoterClient::sigLoginSuccess, r, [got] { ++got->loginSuccess; });
        QObject::connect(m_client, &KxQuoterClient::sigLoginFailed, r,
                         [got](qint32 result) { got->loginFailed.push_back(result); });
        QObject::connect(m_client, &KxQuoterClient::sigKickout, r, [got](qint32 code, std::string text) {
            got->kickouts.emplace_back(code, text);
            // The kick-out is signalled while the connection still stands.
            EXPECT_EQ(got->closed, 0);
        });
        QObject::connect(
            m_client, &KxQuoterClient::sigHistoryPackage, r,
            [got](qint32 id, std::vector<quint8> block) { got->history.emplace_back(id, block); });
        QObject::connect(m_client, &KxQuoterClient::sigRealtimeDaily, r,
                         [got](std::string market, qint32 meta, qint32 field, std::vector<quint8> block) {
                             got->daily.push_back({market, meta, field, block});
                         });
        QObject::connect(m_client, &KxQuoterClient::sigRealtimeStockly, r,
                         [got](std::string market, std::string code, qint32 meta, std::vector<qint32> fields,
                               std::vector<quint8> block) {
                             got->stockly.push_back({market, code, meta, fields, block});
                         });
        QObject::connect(
            m_client, &KxQuoterClient::sigMarketStatus, r,
            [got](QString market, qint32 a, qint32 b) { got->marketStatus.emplace_back(market, a, b); });
        QObject::connect(m_client, &KxQuoterClient::sigRecvMonitorMsg, r,
                         [got](monitor::MonitorMsg msg) { got->monitor.push_back(msg.toText()); });
        QObject::connect(m_client, &KxQuoterClient::sigRecvECommerceMsg, r,
                         [got](std::string text) { got->ecommerce.push_back(text); });
    }

    // Usable once per test, since it waits for established to be exactly 1. A failed ASSERT in
    // here returns from this helper and not from the calling test.
    void connectClient()
    {
        m_client->connect("127.0.0.1", m_peer.port());
        ASSERT_TRUE(waitUntil([&] { return m_got.established == 1; }));
        // The client can report its connection before the peer's thread has taken it up. Without
        // this second wait, a push right after connecting might find no connection to go out on.
        ASSERT_TRUE(waitUntil([&] { return m_peer.frames().openConnections() == 1; }));
    }

    // The peer's frames of a type, once count of them have arrived.
    std::vector<QuotePeer::Request> waitForRequests(quint16 type, std::size_t count = 1)
    {
        // EXPECT and not ASSERT, because the ASSERT macros can't be used in a function that
        // returns a value. The count is of all requests of the type since the peer started, so a
        // second request is awaited with count 2.
        EXPECT_TRUE(waitUntil([&] { return m_peer.requestsOfType(type).size() >= count; }));
        return m_peer.requestsOfType(type);
    }

    // Pushes, then waits until the peer's later marker frame has come back as
    // a signal, so that everything before it has been handled.
    void pushAndSettle(const QByteArray &frame)
    {
        // An empty frame sends the marker alone, which settles whatever the test has already
        // pushed itself.
        if (!frame.isEmpty())
            m_peer.sendRaw(frame);
        // The number makes each marker different, so a late signal from an earlier call can't be
        // taken for this one.
        const std::string mark = "mark " + std::to_string(++m_marks);
        m_peer.push(0x1031, QByteArray::fromStdString(mark));
        // The marker proves something because frames on one connection arrive in order and queued
        // signals to one receiver keep their order: once it is recorded, the signals of earlier
        // frames are recorded too.
        ASSERT_TRUE(waitUntil([&] { return !m_got.ecommerce.empty() && m_got.ecommerce.back() == mark; }));
        // Takes the marker out again, so that the ecommerce list and total() hold just what the
        // test pushed.
        m_got.ecommerce.pop_back();
    }

    // The threads are declared first and so destroyed last: the peer and the context object are
    // gone before the threads end.
    kxtest::RunningThread m_network {"network"};
    kxtest::RunningThread m_clientThread {"client"};
    QuotePeer m_peer;
    QObject m_context;
    Received m_got;
    int m_marks = 0;
    KxQuoterClient *m_client = nullptr;
};

TEST_F(QuoterClientTest, RequestsLeaveAsTheGoldenFrames)
{
    // The silent peer records requests but does not answer them, so nothing but the requests is in
    // play.
    m_peer.setSilent(true);
    connectClient();
    m_client->login("abc", "", 0x01020304);
    m_client->requestStockly("SH", "600000", 1, 2, -10, 0, true, 9);
    std::vector<std::string> codes;
    // Codes "000001" to "000040". Each takes a 4-byte length and 6 characters, so the list alone
    // is 40 * 10 = 400 bytes, past the 256 above which a payload is compressed.
    for (int i = 1; i <= 40; ++i)
        codes.push_back(QString("%1").arg(i, 6, 10, QChar('0')).toStdString());
    m_client->requestDailyByStockList("SZ", codes, 20001, 3, 20240105, false, 77);

    // raw is the frame with its length field and header, so this compares the checksum, flags and
    // cipher text as well as the fields. The hex is raised to upper case to match the constants.
    EXPECT_EQ(waitForRequests(0x0001)[0].raw.toHex().toUpper(), QByteArray(kLoginAbcEmpty));
    EXPECT_EQ(waitForRequests(0x3001)[0].raw.toHex().toUpper(), QByteArray(kStocklyRequest));
    EXPECT_EQ(waitForRequests(0x3002)[0].raw.toHex().toUpper(), QByteArray(kDailyRequestZipped));
}

TEST_F(QuoterClientTest, PayloadsAboveTwoHundredFiftySixBytesAreCompressed)
{
    m_peer.setSilent(true);
    connectClient();
    // Market, list and the fixed fields take 31 bytes around one code; the
    // code's length sets the payload to 256 or 257 bytes.
    struct Case
    {
        int codeLength;
        int payloadSize;
        int compression;
    };
    // "BK" takes 4 + 2 bytes, the list count 4, the code's own length 4, and the remaining fields
    // 4 + 4 + 4 + 1 + 4 = 17, which makes 31. So 225 + 31 = 256 stays uncompressed and 226 + 31 =
    // 257 is the first size to be compressed.
    const Case cases[] = {{225, 256, 0}, {226, 257, 1}};
    int sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payloadSize);
        const std::string code(std::size_t(c.codeLength), '7');
        m_client->requestDailyBySectorList("BK", {code}, 10007, 1, 20240105, true, 5);
        // Asks for one request in the first round and two in the second, then takes the newest;
        // without the rising count the second round could read the first round's request.
        const auto request = waitForRequests(0x3003, std::size_t(++sent)).back();
        QByteArray expected;
        kxpeer::appendText(expected, "BK");
        kxpeer::appendInt32(expected, 1);
        kxpeer::appendText(expected, QByteArray::fromStdString(code));
        kxpeer::appendInt32(expected, 10007);
        kxpeer::appendInt32(expected, 1);
        kxpeer::appendInt32(expected, 20240105);
        expected.append(char(1));
        kxpeer::appendInt32(expected, 5);
        ASSERT_EQ(expected.size(), c.payloadSize);
        EXPECT_TRUE(request.decoded);
        EXPECT_TRUE(request.checksumOk);
        EXPECT_EQ(request.plain, expected);
        // Bit 0 marks compression and 2 << 2 is set in both cases, so the flags are 0x08 for 256
        // bytes and 0x09 for 257.
        EXPECT_EQ(request.flags, quint8(c.compression | (2 << 2)));
    }
}

TEST_F(QuoterClientTest, SmallMessagesCarryTheirFieldsAsGiven)
{
    m_peer.setSilent(true);
    connectClient();
    m_client->logout("abc");
    m_client->requestCancel(7);
    monitor::MonitorMsg message;
    message.setCommand(3);
    message.setContent("hello");
    m_client->sendMonitorMsg(message);

    // Logout keeps the account's case.
    EXPECT_EQ(waitForRequests(0x0002)[0].plain, QByteArray::fromHex("00000003616263"));
    // Numbers go out as four bytes with the highest first, and here the id is the whole payload.
    EXPECT_EQ(waitForRequests(0x3010)[0].plain, QByteArray::fromHex("00000007"));
    // The monitor text is sent as it is, without the length that precedes text fields in other
    // requests.
    EXPECT_EQ(waitForRequests(0x0028)[0].plain, QByteArray::fromStdString(message.toText()));
}

TEST_F(QuoterClientTest, LoginAnswersBecomeSuccessOrFailure)
{
    connectClient();
    m_client->login("user", "secret", 1);
    ASSERT_TRUE(waitUntil([&] { return m_got.loginSuccess == 1; }));
    const auto login = waitForRequests(0x0001)[0];
    QByteArray expected;
    // Login raises the account to upper case, unlike logout, and sends the password's digest in
    // place of the password.
    kxpeer::appendText(expected, "USER");
    kxpeer::appendText(expected, QByteArray::fromStdString(KxQuoterClient::passwordDigest("secret")));
    kxpeer::appendInt32(expected, 1);
    EXPECT_EQ(login.plain, expected);
    // SHA-1 of "secret", from Python's hashlib.
    EXPECT_EQ(KxQuoterClient::passwordDigest("secret"), "E5937D08C6B48E1212D1437483308CBA6F117DF9");

    // The second login uses the same connection. The counts run on, so loginSuccess staying at 1
    // shows that the refusal raised no success signal.
    m_peer.setLoginResult(7);
    m_client->login("user", "secret", 1);
    ASSERT_TRUE(waitUntil([&] { return m_got.loginFailed.size() == 1; }));
    EXPECT_EQ(m_got.loginFailed[0], 7);
    EXPECT_EQ(m_got.loginSuccess, 1);
}

TEST_F(QuoterClientTest, UnreadableLoginAnswerIsAFailure)
{
    m_peer.setSilent(true);
    connectClient();
    kxtest::LogCapture capture;
    QByteArray flipped = kxpeer::quoteFrame(0x1001, QuotePeer::loginResponse(0));
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0x33);
    // Re-checksum the damaged cipher text so that only deciphering fails.
    const QByteArray damaged = flipped.mid(12);
    QByteArray deciphered;
    // Checks the test's own premise: if the altered text still deciphered, the first case would
    // not reach the deciphering failure it is meant for.
    ASSERT_FALSE(kxpeer::aesDecrypt(damaged, deciphered));
    const QByteArray undecipherable = kxpeer::frame(0, kxpeer::crc16(damaged), 2 << 2, 0x1001, damaged);
    // This frame deciphers and its checksum holds, but the fields end after 10 bytes, so the
    // failure comes from reading them.
    const QByteArray truncated = kxpeer::quoteFrame(0x1001, QuotePeer::loginResponse(0).left(10));
    // The flags announce compression, but no valid stream follows the prefix, so it is inflating
    // that fails.
    const QByteArray badZip = kxpeer::frame(0, kxpeer::crc16(kxpeer::aesEncrypt("ZiPeDiTgarbage")),
                                            1 | (2 << 2), 0x1001, kxpeer::aesEncrypt("ZiPeDiTgarbage"));
    for (const QByteArray &frame : {undecipherable, truncated, badZip})
        pushAndSettle(frame);
    // Each kind of damage ends in one sigLoginFailed with the same special result, so whoever
    // waits for the login gets an answer. Damaged packages of the other types are dropped without
    // a signal, as DamagedPackagesAreDropped shows.
    ASSERT_EQ(m_got.loginFailed.size(), 3u);
    for (qint32 result : m_got.loginFailed)
        EXPECT_EQ(result, KxQuoterClient::kUnreadableLoginAnswer);
    EXPECT_EQ(m_got.loginSuccess, 0);
    EXPECT_EQ(capture.matching("dropped").size(), 3u);
}

TEST_F(QuoterClientTest, EveryPushedTypeReachesItsSignal)
{
    m_peer.setSilent(true);
    connectClient();
    // The length is given because the block contains a zero byte, at which a plain C string would
    // end.
    const QByteArray block("\x01\x02\x00\x03", 4);
    kxpeer::QuoteFrameOptions zipped;
    zipped.compress = true;
    m_peer.push(0x4001, QuotePeer::historyPayload(11, block));
    m_peer.push(0x4001, QuotePeer::historyPayload(12, QByteArray(2000, 'h')), zipped);
    m_peer.push(0x4002, QuotePeer::realtimeDailyPayload("SH", 20002, 4, block));
    // 0x4022 reaches the same signal as 0x4002, and an empty block is still delivered.
    m_peer.push(0x4022, QuotePeer::realtimeDailyPayload("SZ", 20001, 5, QByteArray()));
    m_peer.push(0x4003, QuotePeer::realtimeStocklyPayload("SH", "600000", 1, {2, 3, 4}, block));
    m_peer.push(0x0028, "2=5|9=abc|$");
    // These bytes are not valid UTF-8; they must come through unchanged, since the signal carries
    // raw bytes and no decoded text.
    m_peer.push(0x1031, QByteArray("\xb9\xe3\xb8\xe6", 4));
    // Nothing comes of these.
    m_peer.push(0x1031, QByteArray());
    m_peer.push(0x1007, "definitions");
    m_peer.push(0x5555, "unknown");
    pushAndSettle(QByteArray());

    ASSERT_EQ(m_got.history.size(), 2u);
    EXPECT_EQ(m_got.history[0], std::make_pair(qint32(11), bytesOf(block)));
    EXPECT_EQ(m_got.history[1], std::make_pair(qint32(12), Bytes(2000, 'h')));
    ASSERT_EQ(m_got.daily.size(), 2u);
    EXPECT_EQ(m_got.daily[0].market, "SH");
    EXPECT_EQ(m_got.daily[0].meta, 20002);
    EXPECT_EQ(m_got.daily[0].field, 4);
    EXPECT_EQ(m_got.daily[0].block, bytesOf(block));
    EXPECT_EQ(m_got.daily[1].market, "SZ");
    EXPECT_EQ(m_got.daily[1].meta, 20001);
    EXPECT_EQ(m_got.daily[1].field, 5);
    EXPECT_TRUE(m_got.daily[1].block.empty());
    ASSERT_EQ(m_got.stockly.size(), 1u);
    EXPECT_EQ(m_got.stockly[0].market, "SH");
    EXPECT_EQ(m_got.stockly[0].code, "600000");
    EXPECT_EQ(m_got.stockly[0].meta, 1);
    EXPECT_EQ(m_got.stockly[0].fields, (std::vector<qint32> {2, 3, 4}));
    EXPECT_EQ(m_got.stockly[0].block, bytesOf(block));
    EXPECT_EQ(m_got.monitor, std::vector<std::string> {"2=5|9=abc|$"});
    EXPECT_EQ(m_got.ecommerce, std::vector<std::string> {"\xb9\xe3\xb8\xe6"});
    // Two history, two daily, one stockly, one monitor and one ecommerce signal make 7, so the
    // last three pushes raised nothing.
    EXPECT_EQ(m_got.total(), 7);
}

TEST_F(QuoterClientTest, GoldenHistoryFrameIsDecoded)
{
    m_peer.setSilent(true);
    connectClient();
    pushAndSettle(QByteArray::fromHex(kHistory42));
    ASSERT_EQ(m_got.history.size(), 1u);
    EXPECT_EQ(m_got.history[0].first, 42);
    Bytes block;
    for (int i = 0; i < 300; ++i)
        block.push_back(static_cast<unsigned char>(i % 7));
    EXPECT_EQ(m_got.history[0].second, block);
}

TEST_F(QuoterClientTest, DamagedPackagesAreDropped)
{
    m_peer.setSilent(true);
    connectClient();
    kxtest::LogCapture capture;
    kxpeer::QuoteFrameOptions broken;
    broken.breakChecksum = true;
    m_peer.push(0x4001, QuotePeer::historyPayload(1, "x"), broken);
    // A history package whose stream does not inflate.
    const QByteArray badZip = kxpeer::aesEncrypt("ZiPeDiT\x78\x9c garbage");
    // The checksum is computed over the damaged content, so the package passes that test and fails
    // later, at inflating.
    m_peer.sendRaw(kxpeer::frame(0, kxpeer::crc16(badZip), 1 | (2 << 2), 0x4001, badZip));
    // Fields that end early: a block longer than the payload, a text cut off,
    // a field list that promises more numbers than follow.
    QByteArray longBlock;
    kxpeer::appendInt32(longBlock, 3);
    // Promises 100 bytes where 3 follow.
    kxpeer::appendInt32(longBlock, 100);
    longBlock.append("abc");
    m_peer.push(0x4001, longBlock);
    m_peer.push(0x4002, QuotePeer::realtimeDailyPayload("SH", 1, 2, "b").left(9));
    QByteArray manyFields;
    kxpeer::appendText(manyFields, "SH");
    kxpeer::appendText(manyFields, "600000");
    kxpeer::appendInt32(manyFields, 1);
    // 0x10000000 numbers of four bytes would take 1 GiB, while a single one follows. The count has
    // to be held against the bytes that are left, not believed.
    kxpeer::appendInt32(manyFields, 0x10000000);
    kxpeer::appendInt32(manyFields, 2);
    m_peer.push(0x4003, manyFields);
    // A frame body shorter than a header.
    m_peer.sendRaw(QByteArray::fromHex("00000008") + QByteArray(8, '\0'));
    // An empty payload skips the checksum test, whatever the field says.
    m_peer.sendRaw(kxpeer::frame(0, 0x12345678, 0, 0x0028, QByteArray()));
    pushAndSettle(QByteArray());

    EXPECT_TRUE(m_got.history.empty());
    EXPECT_TRUE(m_got.daily.empty());
    EXPECT_TRUE(m_got.stockly.empty());
    // The one monitor message is the empty one with the made-up checksum, so an empty payload is
    // delivered and not dropped.
    EXPECT_EQ(m_got.monitor.size(), 1u);
    const auto lines = capture.matching("Recv package with broken checksum");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "Recv package with broken checksum");
    EXPECT_EQ(lines[0].level, log4cxx::Level::INFO_INT);
    // The package with the broken checksum is not among the four: its own message, compared above,
    // does not contain the word.
    EXPECT_EQ(capture.matching("dropped").size(), 4u);
    // A damaged package costs only itself. The connection stays up, which the marker frame after
    // the damage also depends on.
    EXPECT_EQ(m_got.closed, 0);
}

TEST_F(QuoterClientTest, KickoutIsSignalledAndStopsReconnecting)
{
    kxtest::LogCapture capture;
    connectClient();
    // Zero means a reconnect without delay, not that reconnecting is off. The kick-out therefore
    // has something to suppress, and a reconnect that slipped through would show at once.
    m_client->setAutoReconnect(0);
    m_peer.kickout(3, "another login");
    // The kick-out is signalled before the close, so once the close is recorded the kick-out is as
    // well.
    ASSERT_TRUE(waitUntil([&] { return m_got.closed == 1; }));
    ASSERT_EQ(m_got.kickouts.size(), 1u);
    EXPECT_EQ(m_got.kickouts[0], std::make_pair(qint32(3), std::string("another login")));
    // A reconnect at no delay is armed by the close itself: once the threads
    // have run what they were handed, it would have begun.
    kxtest::drainThreads({m_network.get(), m_clientThread.get()});
    EXPECT_TRUE(capture.matching("Reconnect to").empty());
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
    EXPECT_EQ(m_got.established, 1);
}

TEST_F(QuoterClientTest, LoginRefusedByKickout)
{
    m_peer.setKickoutOnLogin(9, "account locked");
    connectClient();
    m_client->setAutoReconnect(0);
    m_client->login("user", "pw", 1);
    ASSERT_TRUE(waitUntil([&] { return m_got.closed == 1; }));
    ASSERT_EQ(m_got.kickouts.size(), 1u);
    EXPECT_EQ(m_got.kickouts[0].first, 9);
    // The kick-out takes the place of a login answer, so no success may be signalled beside it.
    EXPECT_EQ(m_got.loginSuccess, 0);
}

TEST_F(QuoterClientTest, SecondStartKeepsOneConnectionAndTrafficIsCounted)
{
    kxtest::LogCapture capture;
    kxtest::RunningThread other("other");
    // The second start() must leave the client where the first one put it; its thread is still
    // m_clientThread, not the new one.
    m_client->start(other.get(), other.get());
    EXPECT_EQ(m_client->thread(), m_clientThread.get());
    connectClient();
    m_client->login("user", "pw", 1);
    ASSERT_TRUE(waitUntil([&] { return m_got.loginSuccess == 1; }));
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
    // The login and its answer give traffic in each direction, and a report line for each must
    // turn up.
    EXPECT_TRUE(waitUntil([&] {
        return !capture.matching("client->quoter: ").empty() && !capture.matching("quoter->client: ").empty();
    }));
}

TEST_F(QuoterClientTest, MarketStatusNeedsTheDataDefinitions)
{
    m_peer.setSilent(true);
    connectClient();
    // Before the module is initialised the record cannot be decoded.
    kxtest::LogCapture capture;
    pushAndSettle(kxpeer::quoteFrame(0x0011, QByteArray::fromHex("0100000000")));
    EXPECT_TRUE(m_got.marketStatus.empty());

    // No client is passed in, so the definitions apply beyond this test's client. The check
    // without them therefore has to come first.
    client2::net::KxNetModule::initNetModule("<MarketData><DataTypes>"
                                             "<DataType id=\"1\" category=\"int\" unit=\"1\"/>"
                                             "</DataTypes><Structs>"
                                             "<Struct id=\"30\" name=\"Status\" granularity=\"0\"><Fields>"
                                             "<Field type=\"1\" id=\"1\">State</Field>"
                                             "<Field type=\"1\" id=\"2\">Phase</Field></Fields></Struct>"
                                             "</Structs></MarketData>");
    // 30 is the id of the struct defined above; the record is decoded by that definition.
    data::fast::StructValue status(30, 93000, "SZ", "");
    // Values stand in the order of the struct's fields, State then Phase, and sigMarketStatus
    // passes them on in that order: ("SZ", 2, 5).
    status.values = {2, 5};
    std::vector<unsigned char> block;
    compressStructValues(0, {status}, block);
    pushAndSettle(kxpeer::quoteFrame(
        0x0011, QByteArray(reinterpret_cast<const char *>(block.data()), int(block.size()))));
    ASSERT_EQ(m_got.marketStatus.size(), 1u);
    EXPECT_EQ(m_got.marketStatus[0], std::make_tuple(QString("SZ"), qint32(2), qint32(5)));
}

// Keep-alives ten to a time-out, so that a time-out passes quickly; the
// verdicts count the client's ticks, not the wall clock's seconds.
class QuoterKeepAliveTest : public QuoterClientTest
{
protected:
    static constexpr int kIntervalMs = 20;
    // 10 * 20 = 200 ms.
    static constexpr int kTimeoutMs = 10 * kIntervalMs;

    KxNetTiming timing() const override
    {
        // Starts from the base fixture's times, so the release wait and the traffic report keep
        // their short values.
        KxNetTiming timing = QuoterClientTest::timing();
        timing.keepAliveIntervalMs = kIntervalMs;
        timing.keepAliveTimeoutMs = kTimeoutMs;
        return timing;
    }

    // Counts the keep-alives that have reached the peer. As the client sends them by its ticks,
    // this serves as a clock that slows down together with the client.
    int keepAlives() const { return int(m_peer.frames().framesOfType(0x0006).size()); }
};

// The same ticks with the one default bound as the time-out: only a stall of
// the peer as long as any failed wait could drop the session. That answers
// keep a connection past its time-out is the service connection's own test,
// counted in its ticks.
class QuoterQuietSessionTest : public QuoterKeepAliveTest
{
protected:
    KxNetTiming timing() const override
    {
        KxNetTiming timing = QuoterKeepAliveTest::timing();
        timing.keepAliveTimeoutMs = kxtest::kEventTimeoutMs;
        return timing;
    }
};

// Nothing is pushed to the session: the answers to its keep-alives are all
// it hears, and nothing closes it.
TEST_F(QuoterQuietSessionTest, QuietLoggedInSessionStaysConnectedForTwoHundredTicks)
{
    connectClient();
    // The login is needed for the test to hold, because the peer leaves keep-alives unanswered
    // until then.
    m_client->login("user", "pw", 1);
    ASSERT_TRUE(waitUntil([&] { return m_got.loginSuccess == 1; }));
    // 20 * 200 / 20 = 200 further keep-alives, about four seconds at 20 ms each.
    const int ticks = keepAlives() + 20 * kTimeoutMs / kIntervalMs;
    // Also ends on a close, so that a dropped session fails at the next line and not after a long
    // wait.
    ASSERT_TRUE(waitUntil([&] { return keepAlives() >= ticks || m_got.closed > 0; }));
    EXPECT_EQ(m_got.closed, 0);
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
    EXPECT_EQ(m_peer.frames().openConnections(), 1);
}

// A server that answers nothing (the quote peer answers no keep-alive before
// a login) is dropped no earlier than its time-out and within one tick past
// it. Counted in the client's own ticks, so a slow machine cannot move it:
// every keep-alive it sent before its graceful close has reached the peer
// once the peer sees the close.
TEST_F(QuoterKeepAliveTest, SilentServerIsDroppedWithinTheTimeOutAndOneInterval)
{
    m_peer.setSilent(true);
    QElapsedTimer silent;
    // Started before connecting, so the measured time includes the connecting and is never shorter
    // than the silence itself.
    silent.start();
    connectClient();

    ASSERT_TRUE(waitUntil([&] { return m_got.closed == 1; }));
    EXPECT_GE(silent.elapsed(), kTimeoutMs);
    // The keep-alives are counted after the peer has seen the close, when none is still on its
    // way. The limit below comes to 200 / 20 + 2 = 12.
    ASSERT_TRUE(waitUntil([&] { return m_peer.frames().openConnections() == 0; }));
    // The ticks of the time-out, the tick's rounding and one late tick
    // excused; the tick that drops sends nothing.
    EXPECT_LE(keepAlives(), kTimeoutMs / kIntervalMs + 2);
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
}

} // namespace
