#include "net/KxSpeedClient.h"

#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include "NetTestSupport.h"
#include "peers/FramePeer.h"
#include "peers/SpeedPeer.h"
#include "support/CapturingAppender.h"

using client2::net::KxNetTiming;
using client2::net::KxSpeedClient;
using kxpeer::SpeedPeer;
using kxtest::waitUntil;

namespace {

constexpr int kTimeoutMs = 250;

struct Report
{
    QString text1;
    QString text2;
    QString address;
    int port;
    int elapsed;
    int id;
};

Report reportAt(const QSignalSpy &spy, int index)
{
    const QList<QVariant> &args = spy.at(index);
    return {args[0].toString(), args[1].toString(), args[2].toString(),
            args[3].toInt(),    args[4].toInt(),    args[5].toInt()};
}

class SpeedClientTest : public testing::Test
{
protected:
    void SetUp() override { KxSpeedClient::setNetworkThread(m_network.get()); }
    void TearDown() override
    {
        m_client.reset();
        // The connection goes with deleteLater in the network thread.
        kxtest::drainThreads({m_network.get()});
    }

    KxSpeedClient *makeClient(int timeoutMs = kTimeoutMs)
    {
        m_client.reset(new KxSpeedClient);
        m_log.reset(new kxtest::LogCapture);
        KxNetTiming timing;
        timing.speedTimeoutMs = timeoutMs;
        timing.releaseWaitMs = 100;
        m_client->setTiming(timing);
        m_spy.reset(new QSignalSpy(m_client.get(), &KxSpeedClient::sigServerInfo));
        return m_client.get();
    }

    // The one report, then a look for a second one that must not come, once
    // whatever could still report has come to the client: its connection's
    // close (and the errors before it) and, unless the test gave it a time-out
    // it never reaches, its own time-out.
    Report onlyReport(bool throughTheTimeOut = true)
    {
        EXPECT_TRUE(kxtest::waitForSignal(*m_spy));
        // Logged in the network thread just before the close is sent on.
        EXPECT_TRUE(waitUntil([&] { return m_log->contains("Disconnected to"); }));
        kxtest::drainThreads({m_network.get()});
        QCoreApplication::processEvents();
        if (throughTheTimeOut) {
            QTimer *timeOut = m_client->findChild<QTimer *>();
            EXPECT_TRUE(timeOut && waitUntil([timeOut] { return !timeOut->isActive(); }));
        }
        EXPECT_EQ(m_spy->count(), 1);
        return m_spy->isEmpty() ? Report {} : reportAt(*m_spy, 0);
    }

    kxtest::RunningThread m_network {"network"};
    std::unique_ptr<KxSpeedClient> m_client;
    std::unique_ptr<QSignalSpy> m_spy;
    std::unique_ptr<kxtest::LogCapture> m_log;
};

TEST_F(SpeedClientTest, AnswerIsReportedOnceWithTheElapsedTime)
{
    SpeedPeer peer(SpeedPeer::Mode::Answer);
    ASSERT_TRUE(peer.start());
    peer.setAnswer("name1", "name2", "10.1.2.3", 7709);
    // A time-out no answer misses, however slow the machine: the time the
    // client reports is held against the test's own watch around it.
    QElapsedTimer watch;
    watch.start();
    makeClient(kxtest::kEventTimeoutMs)->start("127.0.0.1", peer.port(), "quote", 17);
    ASSERT_TRUE(kxtest::waitForSignal(*m_spy));
    const qint64 took = watch.elapsed();

    // Its time-out is one the test never waits for.
    const Report report = onlyReport(false);
    EXPECT_EQ(report.text1, "name1");
    EXPECT_EQ(report.text2, "name2");
    EXPECT_EQ(report.address, "10.1.2.3");
    EXPECT_EQ(report.port, 7709);
    EXPECT_GE(report.elapsed, 0);
    EXPECT_LE(report.elapsed, took);
    EXPECT_EQ(report.id, 17);

    // One keep-alive asks for the offer; the periodic ones stay off.
    EXPECT_EQ(peer.keepAlives(), 1);
    const auto requests = peer.addressRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(peer.frames().framesOfType(0x0024)[0].raw,
              QByteArray::fromHex("0000001D00000000000000240000000571756F7465000000000000000000000001"));
    // The reply stopped the connection.
    EXPECT_TRUE(waitUntil([&] { return peer.frames().openConnections() == 0; }));
}

TEST_F(SpeedClientTest, EveryFailureEndsWithOneReport)
{
    struct Case
    {
        const char *name;
        SpeedPeer::Mode mode;
        bool listening;
        QString text1;
        QString text2;
    };
    const Case cases[] = {
        {"zero address", SpeedPeer::Mode::AnswerZero, true, "t1", "t2"},
        {"silent", SpeedPeer::Mode::Silent, true, "quote", ""},
        {"closed", SpeedPeer::Mode::Close, true, "quote", ""},
        {"refused", SpeedPeer::Mode::Answer, false, "quote", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpeedPeer peer(c.mode);
        ASSERT_TRUE(peer.start());
        if (!c.listening)
            peer.frames().stopListening();
        makeClient()->start("127.0.0.1", peer.port(), "quote", 5);

        const Report report = onlyReport();
        EXPECT_EQ(report.text1, c.text1);
        EXPECT_EQ(report.text2, c.text2);
        EXPECT_EQ(report.address, "0.0.0.0");
        EXPECT_EQ(report.port, 0);
        EXPECT_EQ(report.elapsed, -1);
        EXPECT_EQ(report.id, 5);
    }
}

TEST_F(SpeedClientTest, StopTwiceReportsOnceAndStopsOnce)
{
    SpeedPeer peer(SpeedPeer::Mode::Silent);
    ASSERT_TRUE(peer.start());
    KxSpeedClient *client = makeClient();
    client->start("127.0.0.1", peer.port(), "quote", 1);
    ASSERT_TRUE(waitUntil([&] { return peer.frames().openConnections() == 1; }));
    client->stop();
    client->stop();
    const Report report = onlyReport();
    EXPECT_EQ(report.elapsed, -1);
    EXPECT_TRUE(waitUntil([&] { return peer.frames().openConnections() == 0; }));
}

TEST_F(SpeedClientTest, StopBeforeStartReportsTheFailure)
{
    KxSpeedClient *client = makeClient();
    client->stop();
    ASSERT_EQ(m_spy->count(), 1);
    EXPECT_EQ(reportAt(*m_spy, 0).address, "0.0.0.0");
}

// The network thread ends before the speed clients do, as at the program's
// end while a probe is still out. A client that goes afterwards frees its
// connection and socket at once, since no deletion handed to the ended
// thread would ever be delivered: the peer sees the connection close. A
// client started afterwards reports the failure at once and connects
// nowhere.
TEST(SpeedClientAfterItsThreadTest, AnEndedNetworkThreadHoldsNothingBack)
{
    SpeedPeer peer(SpeedPeer::Mode::Silent);
    ASSERT_TRUE(peer.start());
    QThread network;
    client2::kxlib::endThreadInOrder(&network);
    network.start();
    KxSpeedClient::setNetworkThread(&network);
    KxNetTiming timing;
    timing.speedTimeoutMs = kxtest::kEventTimeoutMs;
    auto probing = std::make_unique<KxSpeedClient>();
    probing->setTiming(timing);
    probing->start("127.0.0.1", peer.port(), "quote", 1);
    ASSERT_TRUE(waitUntil([&] { return peer.frames().openConnections() == 1; }));

    network.quit();
    ASSERT_TRUE(network.wait(kxtest::kEventTimeoutMs));
    probing.reset();
    EXPECT_TRUE(waitUntil([&] { return peer.frames().openConnections() == 0; }))
        << "the connection outlived its client";

    KxSpeedClient late;
    late.setTiming(timing);
    QSignalSpy spy(&late, &KxSpeedClient::sigServerInfo);
    late.start("127.0.0.1", peer.port(), "quote", 2);
    ASSERT_EQ(spy.count(), 1) << "no report from the start itself";
    EXPECT_EQ(reportAt(spy, 0).elapsed, -1);
    EXPECT_EQ(reportAt(spy, 0).id, 2);
    KxSpeedClient::setNetworkThread(nullptr);
    EXPECT_EQ(peer.frames().connectionCount(), 1);
}

} // namespace
