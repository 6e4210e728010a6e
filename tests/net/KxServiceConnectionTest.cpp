#include "net/KxServiceConnection.h"

#include <atomic>
#include <ctime>

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include "NetTestSupport.h"
#include "peers/FramePeer.h"
#include "peers/PeerCodec.h"
#include "support/CapturingAppender.h"

using client2::net::KxNetTiming;
using client2::net::KxServiceConnection;
using client2::net::KxTcpConnection;
using kxpeer::FramePeer;
using kxtest::waitUntil;
using Bytes = std::vector<unsigned char>;

namespace {

KxNetTiming fastTiming()
{
    KxNetTiming timing;
    timing.keepAliveIntervalMs = 30;
    timing.keepAliveTimeoutMs = 5000;
    timing.releaseWaitMs = 100;
    return timing;
}

// A frame whose body is recognisable: header with the type, then the payload.
QByteArray peerFrame(quint16 type, const QByteArray &payload)
{
    return kxpeer::frame(0, 0, 0, type, payload);
}

Bytes bodyOf(const QByteArray &frame)
{
    return Bytes(frame.begin() + 4, frame.end());
}

quint16 typeOf(const Bytes &body)
{
    return body.size() < 8 ? 0 : quint16((body[6] << 8) | body[7]);
}

// Records what the connection hands over, and can hold up the network thread
// inside the hand-over of the next keep-alive answer: then the connection
// has nothing outstanding, and nothing arrives while it is held.
class StallingManager : public kxtest::RecordingManager
{
public:
    void stallAtNextAnswer(int ms) { m_stallMs = ms; }
    void onPackageReceived(std::vector<unsigned char> &frame) override
    {
        RecordingManager::onPackageReceived(frame);
        if (typeOf(frame) != 0x1006)
            return;
        ++m_answers;
        if (const int ms = m_stallMs.exchange(0)) {
            QThread::msleep(ulong(ms));
            ++m_stalls;
        }
    }
    int answers() const { return m_answers; }
    int stalls() const { return m_stalls; }

private:
    std::atomic<int> m_stallMs {0};
    std::atomic<int> m_answers {0};
    std::atomic<int> m_stalls {0};
};

class ServiceConnectionTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.start()); }
    void TearDown() override
    {
        if (m_connection) {
            m_connection->setManager(nullptr);
            EXPECT_TRUE(kxtest::destroyLater(m_connection));
        }
    }

    kxtest::TickCountingConnection *make(const KxNetTiming &timing = fastTiming(), bool withManager = true)
    {
        m_connection = new kxtest::TickCountingConnection(m_manager);
        m_connection->setTiming(timing);
        if (withManager)
            m_connection->setManager(&m_manager);
        m_connection->start(m_network.get());
        m_signals.hook(m_connection, &KxTcpConnection::sigConnectionEstablish, "establish");
        m_signals.hook(m_connection, &KxTcpConnection::sigConnectionClose, "close");
        return m_connection;
    }

    kxtest::TickCountingConnection *connectedConnection(const KxNetTiming &timing = fastTiming())
    {
        kxtest::TickCountingConnection *connection = make(timing);
        connection->connect("127.0.0.1", m_peer.port());
        EXPECT_TRUE(m_signals.waitFor("establish"));
        EXPECT_TRUE(waitUntil([&] { return m_peer.openConnections() == 1; }));
        return connection;
    }

    kxtest::RunningThread m_network {"network"};
    FramePeer m_peer;
    kxtest::SignalCounter m_signals;
    StallingManager m_manager;
    kxtest::TickCountingConnection *m_connection = nullptr;
};

TEST_F(ServiceConnectionTest, CoalescedAndSplitFramesArriveWholeAndInOrder)
{
    connectedConnection();
    const QByteArray first = peerFrame(0x4001, "first");
    const QByteArray second = peerFrame(0x4002, QByteArray(3000, 'x'));
    const QByteArray third = peerFrame(0x4003, "third frame, sent in three pieces");
    // Each piece is read before the next is sent, so the pieces cannot run
    // together on the way.
    qint64 sent = 0;
    const auto sendRead = [&](const QByteArray &piece) {
        m_peer.send(piece);
        sent += piece.size();
        return waitUntil([&] { return m_manager.read() == sent; });
    };
    ASSERT_TRUE(sendRead(first + second));
    ASSERT_TRUE(sendRead(third.left(2)));
    ASSERT_TRUE(sendRead(third.mid(2, 11)));
    m_peer.send(third.mid(13));

    ASSERT_TRUE(waitUntil([&] { return m_manager.frames().size() == 3; }));
    const auto frames = m_manager.frames();
    EXPECT_EQ(frames[0], bodyOf(first));
    EXPECT_EQ(frames[1], bodyOf(second));
    EXPECT_EQ(frames[2], bodyOf(third));
    EXPECT_EQ(m_manager.read(), first.size() + second.size() + third.size());
}

TEST_F(ServiceConnectionTest, InvalidLengthDropsTheConnectionAndTheReconnectFollows)
{
    const quint32 lengths[] = {0, 5, 0x4000000};
    KxServiceConnection *connection = connectedConnection();
    connection->setAutoReconnect(0);
    int round = 0;
    for (quint32 length : lengths) {
        SCOPED_TRACE(length);
        ++round;
        kxtest::LogCapture capture;
        const QByteArray good = peerFrame(0x4001, QByteArray::number(round));
        QByteArray bad;
        kxpeer::appendInt32(bad, qint32(length));
        // Whatever follows the bad length must not be delivered.
        const QByteArray after = peerFrame(0x4001, "after");
        const std::size_t before = m_manager.frames().size();
        m_peer.send(good + bad + after);

        ASSERT_TRUE(m_signals.waitFor("close", round));
        ASSERT_TRUE(m_signals.waitFor("establish", round + 1));
        // The next round must talk to the new connection only.
        ASSERT_TRUE(waitUntil(
            [&] { return m_peer.connectionCount() == round + 1 && m_peer.openConnections() == 1; }));
        const auto frames = m_manager.frames();
        ASSERT_EQ(frames.size(), before + 1);
        EXPECT_EQ(frames.back(), bodyOf(good));
        EXPECT_FALSE(capture.matching("invalid frame length " + std::to_string(length)).empty());
    }
}

TEST_F(ServiceConnectionTest, CutOffFrameIsNotJoinedToTheNextConnection)
{
    KxServiceConnection *connection = connectedConnection();
    connection->setAutoReconnect(0);
    const QByteArray cut = peerFrame(0x4001, QByteArray(40, 'c'));
    m_peer.send(cut.left(10));
    ASSERT_TRUE(waitUntil([&] { return m_manager.read() == 10; }));
    m_peer.abortConnection();
    ASSERT_TRUE(m_signals.waitFor("establish", 2));
    ASSERT_TRUE(waitUntil([&] { return m_peer.connectionCount() == 2 && m_peer.openConnections() == 1; }));

    const QByteArray fresh = peerFrame(0x4002, "fresh");
    m_peer.send(fresh);
    ASSERT_TRUE(waitUntil([&] { return m_manager.frames().size() == 1; }));
    EXPECT_EQ(m_manager.frames()[0], bodyOf(fresh));
}

TEST_F(ServiceConnectionTest, KeepAliveFrameCarriesTheTimeInLittleEndianOrder)
{
    const Bytes expected
        = {0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(KxServiceConnection::keepAliveFrame(0x01020304), expected);

    const quint32 start = quint32(std::time(nullptr));
    connectedConnection();
    ASSERT_TRUE(waitUntil([&] { return m_peer.framesOfType(0x0006).size() >= 3; }));
    const quint32 end = quint32(std::time(nullptr));
    for (const kxpeer::PeerFrame &frame : m_peer.framesOfType(0x0006)) {
        ASSERT_EQ(frame.raw.size(), 16);
        EXPECT_EQ(frame.raw.left(12), QByteArray::fromHex("0000000C0000000000000006"));
        const auto *time = reinterpret_cast<const unsigned char *>(frame.raw.constData()) + 12;
        const quint32 sent = quint32(time[0]) | (quint32(time[1]) << 8) | (quint32(time[2]) << 16)
            | (quint32(time[3]) << 24);
        EXPECT_GE(sent, start);
        EXPECT_LE(sent, end);
    }
    // The written report follows the socket's own signal, which can trail the
    // peer's receipt.
    EXPECT_TRUE(waitUntil([&] { return m_manager.written() >= 3 * 16; }));
}

// Counted in the connection's own ticks, so that a slow machine moves
// nothing: the peer answers each keep-alive with bytes of another kind. A
// stall of the peer's thread past the time-out may drop it (and the
// reconnect follows), but only after a tick that heard nothing.
TEST_F(ServiceConnectionTest, SilentPeerIsDroppedButAnyBytesCountAsLife)
{
    KxNetTiming timing = fastTiming();
    timing.keepAliveTimeoutMs = 150;
    const int ticksPerTimeOut = timing.keepAliveTimeoutMs / timing.keepAliveIntervalMs;
    auto answering = std::make_shared<std::atomic<bool>>(true);
    m_peer.setFrameHandler([answering](kxpeer::PeerLink &link, const kxpeer::PeerFrame &frame) {
        if (frame.type == 0x0006 && *answering)
            link.send(peerFrame(0x7777, "x"));
    });

    // A peer that keeps sending something stays connected past the limit.
    kxtest::TickCountingConnection *connection = connectedConnection(timing);
    connection->setAutoReconnect(0);
    const int past = connection->ticks() + 3 * ticksPerTimeOut;
    ASSERT_TRUE(waitUntil([&] { return connection->ticks() >= past || connection->dropsOfAHeardPeer() > 0; }));
    EXPECT_EQ(connection->dropsOfAHeardPeer(), 0);

    // Once it falls silent, the first tick past the limit drops it: the
    // ticks of the time-out, the tick's rounding and one late tick excused.
    kxtest::LogCapture capture;
    *answering = false;
    const int drops = connection->drops();
    ASSERT_TRUE(waitUntil([&] { return connection->drops() > drops; }));
    EXPECT_GE(connection->lastDropUnheard(), 1);
    EXPECT_LE(connection->lastDropUnheard(), ticksPerTimeOut + 2);
    EXPECT_FALSE(capture.matching("lastKeepAliveRecvTime = ").empty());
    EXPECT_EQ(connection->dropsOfAHeardPeer(), 0);
}

// A connection whose thread was held up past the time-out sent nothing
// meanwhile, so its peer had nothing to answer: the late tick asks again
// instead of judging, and a peer that answers keeps the connection. A peer
// that has really gone silent is still dropped, stall or not, within the
// time-out and one tick of the client's own.
TEST_F(ServiceConnectionTest, ThreadHeldUpPastTheTimeOutKeepsAnAnsweringPeer)
{
    KxNetTiming timing = fastTiming();
    timing.keepAliveIntervalMs = 20;
    timing.keepAliveTimeoutMs = 10 * timing.keepAliveIntervalMs;
    const int ticksPerTimeOut = timing.keepAliveTimeoutMs / timing.keepAliveIntervalMs;
    std::atomic<bool> answering {true};
    m_peer.setFrameHandler([&answering](kxpeer::PeerLink &link, const kxpeer::PeerFrame &frame) {
        if (frame.type == 0x0006 && answering)
            link.send(peerFrame(0x1006, frame.payload));
    });
    kxtest::TickCountingConnection *connection = connectedConnection(timing);
    connection->setAutoReconnect(0);
    ASSERT_TRUE(waitUntil([&] { return m_manager.answers() >= 2; }));

    m_manager.stallAtNextAnswer(2 * timing.keepAliveTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return m_manager.stalls() == 1; }));
    const int afterStall = connection->ticks() + 3 * ticksPerTimeOut;
    ASSERT_TRUE(
        waitUntil([&] { return connection->ticks() >= afterStall || connection->dropsOfAHeardPeer() > 0; }));
    EXPECT_EQ(connection->dropsOfAHeardPeer(), 0);

    // Silent from here on, and held up once more past the time-out.
    answering = false;
    const int drops = connection->drops();
    const ulong stallMs = ulong(2 * timing.keepAliveTimeoutMs);
    QMetaObject::invokeMethod(connection, [stallMs] { QThread::msleep(stallMs); });
    ASSERT_TRUE(waitUntil([&] { return connection->drops() > drops; }));
    EXPECT_LE(connection->lastDropUnheard(), ticksPerTimeOut + 2);
    EXPECT_EQ(connection->dropsOfAHeardPeer(), 0);
}

// A thread busy between its events makes every tick late. Only one late
// tick in a row is excused, so a silent peer is still dropped within the
// ticks of the time-out (and would be kept for ever if every late tick were).
TEST_F(ServiceConnectionTest, SilentPeerIsDroppedWhenEveryTickComesLate)
{
    KxNetTiming timing = fastTiming();
    timing.keepAliveIntervalMs = 20;
    timing.keepAliveTimeoutMs = 10 * timing.keepAliveIntervalMs;
    const int ticksPerTimeOut = timing.keepAliveTimeoutMs / timing.keepAliveIntervalMs;
    m_peer.setSilent(true);
    kxtest::TickCountingConnection *connection = make(timing);
    // Busy for three intervals at a time, so every tick comes past two.
    auto busy = std::make_shared<std::atomic<bool>>(true);
    QTimer *hog = nullptr;
    const ulong busyMs = ulong(3 * timing.keepAliveIntervalMs);
    QMetaObject::invokeMethod(
        connection,
        [&hog, busy, busyMs] {
            hog = new QTimer;
            QObject::connect(hog, &QTimer::timeout, [busy, busyMs] {
                if (*busy)
                    QThread::msleep(busyMs);
            });
            hog->start(1);
        },
        Qt::BlockingQueuedConnection);
    connection->connect("127.0.0.1", m_peer.port());

    const bool judged
        = waitUntil([&] { return connection->drops() > 0 || connection->unheard() > ticksPerTimeOut + 2; });
    *busy = false;
    QMetaObject::invokeMethod(connection, [hog] { delete hog; }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(judged);
    EXPECT_EQ(connection->drops(), 1);
    EXPECT_LE(connection->lastDropUnheard(), ticksPerTimeOut + 2);
}

// A peer that stops reading keeps the connection's unsent data from
// draining, so the silence verdict's graceful close never ends by itself:
// the next tick forces it, and the reconnect follows.
TEST_F(ServiceConnectionTest, PeerThatReadsNothingIsStillDroppedAndReconnected)
{
    KxNetTiming timing = fastTiming();
    timing.keepAliveIntervalMs = 20;
    timing.keepAliveTimeoutMs = 10 * timing.keepAliveIntervalMs;
    m_peer.setFrameHandler([](kxpeer::PeerLink &link, const kxpeer::PeerFrame &frame) {
        if (frame.type == 0x0006)
            link.send(peerFrame(0x1006, frame.payload));
    });
    kxtest::LogCapture capture;
    kxtest::TickCountingConnection *connection = connectedConnection(timing);
    connection->setAutoReconnect(0);
    // Done in the connection's thread, so no verdict comes between: the peer
    // stops reading (and so answering), then more is written than both
    // sides' socket buffers hold.
    QMetaObject::invokeMethod(
        connection,
        [&] {
            m_peer.stopReading();
            const QByteArray block(64 << 20, 'z');
            connection->write(block.constData(), block.size());
        },
        Qt::BlockingQueuedConnection);

    ASSERT_TRUE(m_signals.waitFor("close"));
    EXPECT_EQ(connection->drops(), 1);
    EXPECT_FALSE(capture.matching("close not done by the next tick, aborted").empty());
    EXPECT_TRUE(m_signals.waitFor("establish", 2));
    // The hung connection notices nothing; the new one is open.
    EXPECT_TRUE(waitUntil([&] { return m_peer.connectionCount() == 2 && m_peer.isOpen(2); }));
}

TEST_F(ServiceConnectionTest, KickoutClosesForGood)
{
    kxtest::LogCapture capture;
    kxtest::TickCountingConnection *connection = connectedConnection();
    connection->setAutoReconnect(0);
    connection->kickoutUser();
    ASSERT_TRUE(m_signals.waitFor("close"));
    // A reconnect at no delay is armed by the close itself: once the
    // connection's thread has run what it was handed, it would have begun.
    EXPECT_EQ(kxtest::socketStateInItsThread(connection), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(capture.matching("Reconnect to").empty());
    EXPECT_EQ(m_peer.connectionCount(), 1);
    EXPECT_EQ(m_signals.count("establish"), 1);

    // The owner can connect again.
    connection->connect("127.0.0.1", m_peer.port());
    EXPECT_TRUE(m_signals.waitFor("establish", 2));
}

TEST_F(ServiceConnectionTest, DisconnectAborts)
{
    kxtest::LogCapture capture;
    KxServiceConnection *connection = connectedConnection();
    connection->disconnect();
    ASSERT_TRUE(m_signals.waitFor("close"));
    EXPECT_FALSE(capture.matching("-> doForceConnectionStop").empty());
    EXPECT_TRUE(capture.matching("-> doDisconnect").empty());
}

TEST_F(ServiceConnectionTest, BytesWithoutManagerAreDroppedNotBuffered)
{
    KxServiceConnection *connection = make(fastTiming(), false);
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(m_signals.waitFor("establish"));
    ASSERT_TRUE(waitUntil([&] { return m_peer.openConnections() == 1; }));
    const QByteArray early = peerFrame(0x4001, "early");
    // Only the first half, so a buffered copy would corrupt what follows.
    m_peer.send(early.left(8));
    // Read (and dropped) by the connection's thread before the manager comes.
    kxtest::drainThreads({m_network.get()});

    connection->setManager(&m_manager);
    const QByteArray late = peerFrame(0x4002, "late");
    m_peer.send(late);
    ASSERT_TRUE(waitUntil([&] { return m_manager.frames().size() == 1; }));
    EXPECT_EQ(m_manager.frames()[0], bodyOf(late));
}

} // namespace
