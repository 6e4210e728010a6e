#include "net/KxTcpConnection.h"

#include <atomic>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include "NetTestSupport.h"
#include "peers/FramePeer.h"
#include "peers/PeerCodec.h"
#include "support/CapturingAppender.h"

using client2::net::KxNetTiming;
using client2::net::KxTcpConnection;
using kxpeer::FramePeer;
using kxtest::waitUntil;

namespace {

// The smallest concrete connection: counts its keep-alive calls.
class CountingConnection : public KxTcpConnection
{
public:
    void keepAlive(bool alive) override { ++(alive ? m_alive : m_ticks); }
    int ticks() const { return m_ticks; }
    using KxTcpConnection::socketState;

private:
    std::atomic<int> m_ticks {0};
    std::atomic<int> m_alive {0};
};

KxNetTiming fastTiming()
{
    KxNetTiming timing;
    timing.keepAliveIntervalMs = 30;
    timing.releaseWaitMs = 100;
    return timing;
}

QString hexId(const void *object)
{
    return QString::number(quintptr(object), 16).toUpper();
}

class TcpConnectionTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.start()); }
    void TearDown() override
    {
        if (m_connection) {
            EXPECT_TRUE(kxtest::destroyLater(m_connection));
        }
    }

    CountingConnection *make()
    {
        if (m_connection) {
            EXPECT_TRUE(kxtest::destroyLater(m_connection));
        }
        m_connection = new CountingConnection;
        m_connection->setTiming(fastTiming());
        m_connection->start(m_network.get());
        m_signals.hook(m_connection, &KxTcpConnection::sigConnectionEstablish, "establish");
        m_signals.hook(m_connection, &KxTcpConnection::sigConnectionClose, "close");
        m_signals.hook(m_connection, &KxTcpConnection::sigHappenError, "error");
        return m_connection;
    }

    // Waits for the client's side and for the peer to have accepted, so the
    // peer's operations find the connection.
    bool connected(int establishments = 1, FramePeer *peer = nullptr)
    {
        FramePeer *side = peer ? peer : &m_peer;
        return m_signals.waitFor("establish", establishments)
            && waitUntil([side] { return side->openConnections() == 1; });
    }

    kxtest::RunningThread m_network {"network"};
    FramePeer m_peer;
    kxtest::SignalCounter m_signals;
    CountingConnection *m_connection = nullptr;
};

TEST_F(TcpConnectionTest, ReconnectFollowsADropOnlyWithANonNegativeDelay)
{
    struct Case
    {
        int delay;
        bool reconnects;
    };
    const Case cases[] = {{-1, false}, {0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delay);
        kxtest::LogCapture capture;
        const int before = m_peer.connectionCount();
        const int closes = m_signals.count("close");
        const int establishments = m_signals.count("establish");
        CountingConnection *connection = make();
        connection->setAutoReconnect(c.delay);
        connection->connect("127.0.0.1", m_peer.port());
        ASSERT_TRUE(connected(establishments + 1));
        m_peer.abortConnection();
        ASSERT_TRUE(m_signals.waitFor("close", closes + 1));
        const auto again = [&] { return m_peer.connectionCount() == before + 2; };
        if (c.reconnects) {
            EXPECT_TRUE(waitUntil(again));
            EXPECT_TRUE(connected(establishments + 2));
        } else {
            // A reconnect at no delay is armed by the close itself: once the
            // connection's thread has run what it was handed, it would have
            // begun.
            EXPECT_EQ(kxtest::socketStateInItsThread(connection), QAbstractSocket::UnconnectedState);
            EXPECT_TRUE(capture.matching("Reconnect to").empty());
            EXPECT_EQ(m_peer.connectionCount(), before + 1);
        }
    }
}

TEST_F(TcpConnectionTest, RefusedAttemptsAreRetriedUntilReconnectionIsSwitchedOff)
{
    kxtest::LogCapture capture;
    FramePeer closed;
    ASSERT_TRUE(closed.start());
    closed.stopListening();
    CountingConnection *connection = make();
    connection->setAutoReconnect(0);
    connection->connect("127.0.0.1", closed.port());
    // Every failed attempt reports the error and the close, then tries again.
    ASSERT_TRUE(m_signals.waitFor("error", 3));
    ASSERT_TRUE(m_signals.waitFor("close", 3));
    EXPECT_EQ(m_signals.count("establish"), 0);

    connection->setAutoReconnect(-1);
    // The setting taken; an attempt already under way when it came may still
    // end with its close, however late, but none starts after it. Once that
    // attempt has ended, the reconnect its close would arm (at no delay) has
    // run too by the next round trip through the connection's thread.
    kxtest::drainThreads({m_network.get()});
    QCoreApplication::processEvents();
    const int closes = m_signals.count("close");
    const std::size_t reconnects = capture.matching("Reconnect to").size();
    ASSERT_TRUE(waitUntil([&] {
        return kxtest::socketStateInItsThread(connection) == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(kxtest::socketStateInItsThread(connection), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(capture.matching("Reconnect to").size(), reconnects);
    QCoreApplication::processEvents();
    EXPECT_LE(m_signals.count("close") - closes, 1);
}

TEST_F(TcpConnectionTest, KeepAliveIntervalSetterRules)
{
    CountingConnection *connection = make();
    // Unconnected: no effect, the short interval stays.
    connection->setKeepAliveTimeout(60);
    connection->setAutoReconnect(0);
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected());
    ASSERT_TRUE(waitUntil([&] { return connection->ticks() >= 3; }));

    // Zero or less while connected stops the ticks: once the setting is
    // taken, none comes while a timer of the same interval ticks thrice.
    connection->setKeepAliveTimeout(-1);
    kxtest::drainThreads({m_network.get()});
    const int stopped = connection->ticks();
    kxtest::letAWitnessTick(m_network.get(), fastTiming().keepAliveIntervalMs, 3);
    EXPECT_EQ(connection->ticks(), stopped);

    // The next connection starts them again with the unchanged interval.
    m_peer.abortConnection();
    ASSERT_TRUE(connected(2));
    EXPECT_TRUE(waitUntil([&] { return connection->ticks() >= stopped + 3; }));
}

TEST_F(TcpConnectionTest, WritesWhileUnconnectedAreDropped)
{
    kxtest::LogCapture capture;
    CountingConnection *connection = make();
    connection->write("early", 5);
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected());
    const QByteArray frame = kxpeer::frame(0, 0, 0, 0x4001, "abcd");
    connection->write(frame.constData(), frame.size());
    ASSERT_TRUE(waitUntil([&] { return m_peer.received().size() >= frame.size(); }));

    m_peer.closeConnection();
    ASSERT_TRUE(m_signals.waitFor("close"));
    connection->write("late", 4);
    // Written (or not) in the connection's thread. The bytes must not reach
    // the peer, not even over the next connection: they would come before
    // what is written over it.
    kxtest::drainThreads({m_network.get()});
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected(2));
    const QByteArray next = kxpeer::frame(0, 0, 0, 0x4001, "efgh");
    connection->write(next.constData(), next.size());
    ASSERT_TRUE(waitUntil([&] { return m_peer.received().size() >= frame.size() + next.size(); }));
    EXPECT_EQ(m_peer.received(), frame + next);
    const std::string line
        = QString("Write Failed, Tcp object <0x%1> is not connected").arg(hexId(connection)).toStdString();
    EXPECT_EQ(capture.matching(line).size(), 2u);
}

TEST_F(TcpConnectionTest, SecondStartKeepsTheFirstThread)
{
    kxtest::RunningThread other("other");
    CountingConnection *connection = make();
    connection->start(other.get());
    EXPECT_EQ(connection->thread(), m_network.get());
    connection->connect("127.0.0.1", m_peer.port());
    EXPECT_TRUE(connected());
}

TEST_F(TcpConnectionTest, StopClosesAndTheReconnectRuleFollows)
{
    CountingConnection *connection = make();
    connection->setAutoReconnect(0);
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected());
    connection->stop();
    ASSERT_TRUE(m_signals.waitFor("close"));
    EXPECT_TRUE(connected(2));
    EXPECT_TRUE(waitUntil([&] { return m_peer.connectionCount() == 2; }));
}

TEST_F(TcpConnectionTest, ConnectWhileConnectedOnlyRedirectsLaterReconnects)
{
    FramePeer second;
    ASSERT_TRUE(second.start());
    CountingConnection *connection = make();
    connection->setAutoReconnect(0);
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected());
    connection->connect("127.0.0.1", second.port());
    // Taken in the connection's thread: the socket is still the one
    // connected to the first peer, and tries no other.
    EXPECT_EQ(kxtest::socketStateInItsThread(connection), QAbstractSocket::ConnectedState);
    EXPECT_EQ(connection->peerPort(), m_peer.port());
    EXPECT_EQ(second.connectionCount(), 0);

    m_peer.abortConnection();
    ASSERT_TRUE(connected(2, &second));
    EXPECT_EQ(second.connectionCount(), 1);
    EXPECT_EQ(connection->peerPort(), second.port());
}

TEST_F(TcpConnectionTest, AddressesAreCopiesOfTheLiveConnection)
{
    CountingConnection *connection = make();
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected());
    EXPECT_EQ(connection->peerAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(connection->peerPort(), m_peer.port());
    EXPECT_EQ(connection->localAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(connection->localPort(), 0);

    m_peer.closeConnection();
    ASSERT_TRUE(m_signals.waitFor("close"));
    EXPECT_TRUE(connection->peerAddress().isNull());
    EXPECT_EQ(connection->peerPort(), 0);
    EXPECT_EQ(connection->localPort(), 0);
}

TEST_F(TcpConnectionTest, EventsAreLoggedWithTheObjectAddress)
{
    kxtest::LogCapture capture;
    CountingConnection *connection = make();
    const QString id = hexId(connection);
    connection->connect("127.0.0.1", m_peer.port());
    ASSERT_TRUE(connected());
    m_peer.closeConnection();
    ASSERT_TRUE(m_signals.waitFor("close"));

    struct Line
    {
        QString text;
        int level;
    };
    const Line lines[] = {
        {QString("Create tcp object <0x%1>").arg(id), log4cxx::Level::DEBUG_INT},
        {QString("Start tcp object <0x%1>").arg(id), log4cxx::Level::DEBUG_INT},
        {QString("Doing Connect to 127.0.0.1:%1 <0x%2>").arg(m_peer.port()).arg(id),
         log4cxx::Level::INFO_INT},
        {QString("Connected to 127.0.0.1: %1, tcp object <0x%2>").arg(m_peer.port()).arg(id),
         log4cxx::Level::INFO_INT},
        {QString("Tcp connection object <0x%1> State changed 3").arg(id), log4cxx::Level::DEBUG_INT},
        {QString("Disconnected to 127.0.0.1: %1, tcp object <0x%2>").arg(m_peer.port()).arg(id),
         log4cxx::Level::INFO_INT},
    };
    for (const Line &line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        const auto found = capture.matching(line.text.toStdString());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].message, line.text.toStdString());
        EXPECT_EQ(found[0].level, line.level);
        EXPECT_EQ(found[0].logger, "KxStdFile");
    }

    ASSERT_TRUE(kxtest::destroyLater(connection));
    m_connection = nullptr;
    EXPECT_EQ(capture.matching(QString("Release tcp object <0x%1>").arg(id).toStdString()).size(), 1u);
    // Destroyed in its own thread, the socket was released there first.
    EXPECT_EQ(
        capture.matching(QString("Tcp object <0x%1> -> disconnect success").arg(id).toStdString()).size(),
        1u);
}

} // namespace
