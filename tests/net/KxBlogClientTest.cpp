/*
 * Runs KxBlogClient against a BlogPeer on the loopback address, with one thread for the network
 * and one for the client. Requests are judged by what the peer received, answers by the packages
 * that arrive through sigBlogResponse. Both directions are asynchronous, so tests wait for a
 * condition before they look at results. The fixture starts the client but does not connect it; a
 * test that needs the connection calls connectClient first.
 */
#include "net/KxBlogClient.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "peers/BlogPeer.h"
#include "support/CapturingAppender.h"

using client2::net::KxBlogClient;
using client2::net::KxNetTiming;
using kxpeer::BlogPeer;
using kxtest::waitUntil;

namespace {

struct Answer
{
    quint32 id;
    quint16 type;
    quint8 flags;
    QByteArray payload;
};

class BlogClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_peer.start());
        m_client = new KxBlogClient;
        // Set before start, so the client runs with the short times from the beginning.
        m_client->setTiming(shortTiming());
        m_client->start(m_network.get(), m_clientThread.get());
        m_client->setAutoReconnect(-1);
        // The context object belongs to the test thread, so Qt queues signals emitted in other
        // threads and runs these handlers here. That is why the counter and the answer list need
        // no lock, and why they change only while the test thread processes events.
        QObject::connect(m_client, &KxBlogClient::sigConnectionEstablish, &m_context,
                         [this] { ++m_established; });
        QObject::connect(
            m_client, &KxBlogClient::sigBlogResponse, &m_context, [this](::net::NetPackage package) {
                m_answers.push_back({package.header.checksum, package.header.type, package.header.flagsByte(),
                                     QByteArray(reinterpret_cast<const char *>(package.payload.data()),
                                                int(package.payload.size()))});
            });
    }
    void TearDown() override { EXPECT_TRUE(kxtest::destroyLater(m_client)); }

    void connectClient()
    {
        m_client->connect("127.0.0.1", m_peer.port());
        ASSERT_TRUE(waitUntil([&] { return m_established == 1; }));
        // Both ends are waited for, because the client can report the connection before the peer
        // has registered it.
        ASSERT_TRUE(waitUntil([&] { return m_peer.frames().openConnections() == 1; }));
    }

    std::vector<BlogPeer::Request> waitForRequests(std::size_t count)
    {
        // A timeout is recorded as a failure but the list is returned all the same, so callers
        // check its size before they index it.
        EXPECT_TRUE(waitUntil([&] { return m_peer.requests().size() >= count; }));
        return m_peer.requests();
    }

    static KxNetTiming shortTiming()
    {
        KxNetTiming timing;
        timing.releaseWaitMs = 100;
        timing.trafficReportMs = 50;
        return timing;
    }

    // The threads are declared before the peer and the context, so they are destroyed after them.
    kxtest::RunningThread m_network {"network"};
    kxtest::RunningThread m_clientThread {"client"};
    BlogPeer m_peer;
    QObject m_context;
    int m_established = 0;
    std::vector<Answer> m_answers;
    KxBlogClient *m_client = nullptr;
};

TEST_F(BlogClientTest, RequestsReachThePeerAsTheDocumentedFrames)
{
    connectClient();
    EXPECT_TRUE(m_client->requestBlog("abc", 0x01020304));
    EXPECT_TRUE(m_client->requestPicture("a.png", 0x7FFFFFFF));
    const QByteArray picture(3000, '\x5A');
    // The text is not valid UTF-8, so it arrives unchanged only if no step converts it. The
    // attachment needs an explicit size because it begins with a zero byte. Request id -2 travels
    // as its 32-bit pattern 0xFFFFFFFE.
    EXPECT_TRUE(m_client->sendBlog("\xC4\xE3\xBA\xC3", QByteArray("\x00\x01", 2), picture, -2));

    const auto requests = waitForRequests(3);
    ASSERT_EQ(requests.size(), 3u);
    // Bytes from Python's struct, as in the frame tests.
    EXPECT_EQ(requests[0].raw.toHex().toUpper(),
              QByteArray("0000001F01010203040800011717171717171717171717181714767574171717171717"));
    EXPECT_EQ(requests[1].raw.toHex().toUpper(),
              QByteArray("0000001B017FFFFFFF00000200000000000000000000000B0005612E706E67"));
    EXPECT_TRUE(requests[2].readable);
    EXPECT_EQ(requests[2].requestId, 0xFFFFFFFEu);
    EXPECT_EQ(requests[2].flags, 0x08);
    EXPECT_EQ(requests[2].text, QByteArray("\xC4\xE3\xBA\xC3"));
    EXPECT_EQ(requests[2].first, QByteArray("\x00\x01", 2));
    EXPECT_EQ(requests[2].second, picture);
}

TEST_F(BlogClientTest, OverlongPartsAreRefusedAndNothingIsSent)
{
    kxtest::LogCapture capture;
    connectClient();
    EXPECT_FALSE(m_client->requestBlog(std::string(32768, 'x'), 1));
    EXPECT_FALSE(m_client->sendBlog("ok", QByteArray(40000, 'y'), QByteArray(), 2));
    EXPECT_FALSE(m_client->requestPicture(std::string(32768, 'p'), 3));
    // The longest accepted text doubles as a marker: requests share one connection and arrive in
    // order, so a refused one that was sent anyway would stand before id 4 in the peer's list.
    EXPECT_TRUE(m_client->requestBlog(std::string(32767, 'x'), 4));
    const auto requests = waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestId, 4u);
    EXPECT_TRUE(requests[0].readable);
    EXPECT_TRUE(capture.contains("Blog request 1 refused: text of 32768 bytes or more"));
    // The message names the limit and not the actual size, which was 40000 here.
    EXPECT_TRUE(capture.contains("Blog request 2 refused: attachment of 32768 bytes or more"));
}

TEST_F(BlogClientTest, AnswersComeBackDecodedUnderTheRequestId)
{
    connectClient();
    const QByteArray body = "<result code=\"0\"><blog id=\"77\"/></result>";
    m_peer.setAnswer({body, true, true});
    m_client->requestBlog("/blog/list", 31);
    ASSERT_TRUE(waitUntil([&] { return m_answers.size() == 1; }));
    EXPECT_EQ(m_answers[0].id, 31u);
    EXPECT_EQ(m_answers[0].type, 1);
    // 0x09 is 0x08 for the XOR mask plus 0x01 for compression, matching the two true values in the
    // answer.
    EXPECT_EQ(m_answers[0].flags, 0x09);
    EXPECT_EQ(m_answers[0].payload, body);

    m_peer.setAnswer({"picture bytes", false, false});
    m_client->requestPicture("x.png", 32);
    ASSERT_TRUE(waitUntil([&] { return m_answers.size() == 2; }));
    EXPECT_EQ(m_answers[1].id, 32u);
    EXPECT_EQ(m_answers[1].type, 2);
    EXPECT_EQ(m_answers[1].payload, QByteArray("picture bytes"));
}

TEST_F(BlogClientTest, AnAnswerThatDoesNotInflateIsDropped)
{
    kxtest::LogCapture capture;
    connectClient();
    // Compression bits 1 on bytes that are no zlib stream, then a good answer:
    // only the good one may arrive. Answers arrive in order, so once the good
    // one is here, the broken one would be too.
    QByteArray broken = BlogPeer::answerFrame(5, 1, {"not zlib", false, true});
    // Byte 9 holds the flags, since answerFrame includes the 4-byte length. Setting the low bit
    // turns 0x08 into 0x09: unmasking still works, inflating does not.
    broken[9] = char(quint8(broken[9]) | 1);
    m_peer.frames().send(broken);
    m_peer.frames().send(BlogPeer::answerFrame(6, 1, {"fine", true, false}));
    // Looks for id 6 instead of counting answers. Had the broken one been delivered too, the wait
    // would still end and the size check below would then fail.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(m_answers.begin(), m_answers.end(), [](const Answer &a) { return a.id == 6u; });
    }));
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].id, 6u);
    EXPECT_EQ(m_answers[0].payload, QByteArray("fine"));
    EXPECT_TRUE(capture.contains("dropped: cannot be decoded"));
}

TEST_F(BlogClientTest, TrafficIsCountedInBothDirections)
{
    kxtest::LogCapture capture;
    connectClient();
    m_peer.setAnswer({"answer", false, true});
    m_client->requestBlog("abc", 1);
    ASSERT_TRUE(waitUntil([&] { return m_answers.size() == 1; }));
    // The counts reach the log through a report that may come after the answer, so the lines are
    // waited for as well.
    EXPECT_TRUE(waitUntil([&] {
        return !capture.matching("client->blog: ").empty() && !capture.matching("blog->client: ").empty();
    }));
}

TEST_F(BlogClientTest, StopClosesTheConnection)
{
    int closed = 0;
    // Connected before the connection exists, so that no close can be missed.
    QObject::connect(m_client, &KxBlogClient::sigConnectionClose, &m_context, [&] { ++closed; });
    connectClient();
    m_client->stop();
    EXPECT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_TRUE(waitUntil([&] { return m_peer.frames().openConnections() == 0; }));
}

// An owner may let the client go in another thread than the client's own
// while the network thread still counts the peer's stream into the traffic
// watch: the client detaches from its connection before the watch may go.
// The sanitizer builds see any use of the freed watch or race on it.
TEST_F(BlogClientTest, DestroyedWhileThePeerStreams)
{
    // Each frame is 12 + 8 = 20 bytes, so one burst carries 640 bytes in a single send.
    QByteArray burst;
    for (int i = 0; i < 32; ++i)
        burst += BlogPeer::answerFrame(quint32(i), 1, {"streamed", false, false});
    std::atomic<bool> streaming {true};
    std::thread streamer([&] {
        while (streaming)
            m_peer.frames().send(burst);
    });
    struct Stop
    {
        std::atomic<bool> &streaming;
        std::thread &streamer;
        // Joins on every way out of the test, including the early return of a failed ASSERT. A
        // std::thread destroyed while still joinable terminates the process. Being declared last
        // of the three, this object is destroyed first, while the flag and the thread still exist.
        ~Stop()
        {
            streaming = false;
            streamer.join();
        }
    } stop {streaming, streamer};

    QThread *home = QThread::currentThread();
    int established = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        auto *client = new KxBlogClient;
        client->setTiming(shortTiming());
        QObject::connect(client, &KxBlogClient::sigConnectionEstablish, &m_context, [&] { ++established; });
        client->start(m_network.get(), m_clientThread.get());
        client->connect("127.0.0.1", m_peer.port());
        // The counter runs across all rounds, so round 0 waits for 1 and round 39 for 40.
        ASSERT_TRUE(waitUntil([&] { return established == round + 1; }));
        // Writes keep the network thread counting in the other direction.
        for (int i = 0; i < 16; ++i)
            client->requestBlog("/blog/list", i);
        // Qt lets an object be moved only from the thread it lives in, so the move runs in the
        // client's thread. The blocking call returns once that is done, and the delete then
        // happens in the test thread, which by then owns the client.
        QMetaObject::invokeMethod(
            client, [client, home] { client->moveToThread(home); }, Qt::BlockingQueuedConnection);
        delete client;
    }
    // The client sees its connection before the peer's thread has taken it.
    EXPECT_TRUE(waitUntil([&] { return m_peer.frames().connectionCount() >= 40; }));
}

} // namespace
