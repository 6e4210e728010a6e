/*
 * Checks how a group of servers is probed and how one of them is chosen. Most tests replace the
 * network clients with scripted ones and hand the answers straight to the probe's reply slot, so
 * their order is fixed and no event loop runs. The result comes back through sigOptimizedServer,
 * or answer by answer through sigCurrentServer, and a spy on each records it. One test takes the
 * ticks from files in a temporary directory. The last one applies the same rules to loopback peers
 * over a network thread, which must be set before the probe starts and drained before the thread
 * quits.
 */
#include "ui/view/loginview/KxOptimizeServerClient.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include "kxlib/KxThreadPool.h"
#include "net/KxSpeedClient.h"
#include "peers/SpeedPeer.h"
#include "support/CapturingAppender.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigServerList.h"

namespace {

using client2::net::KxSpeedClient;
using kxpeer::SpeedPeer;
using ui::manager::KxConfigServerList;
using ui::manager::ServerItem;
using ui::view::loginview::KxOptimizeServerClient;

// A speed client that only notes what it was asked; the test answers for it.
class ScriptedSpeedClient : public KxSpeedClient
{
public:
    using KxSpeedClient::KxSpeedClient;
    // Keeps the request and sends nothing, so an answer reaches the probe only when the test calls
    // reply().
    void start(QString host, quint16 port, QString service, int id) override
    {
        this->host = host;
        this->port = port;
        this->service = service;
        this->id = id;
    }
    // Counted rather than flagged, so that a second stop of the same client would show.
    void stop() override { ++stops; }

    QString host;
    quint16 port = 0;
    QString service;
    // Index 0 is a real server, so a client that was never started must not read as 0.
    int id = -1;
    int stops = 0;
};

// Name and title are the same text, which lets a test compare the title in a signal with the name
// it gave here. The group is fixed to the one the tests fill with setServers().
ServerItem server(const char *name, const QString &ip, quint16 port, bool checked)
{
    ServerItem item;
    item.title = QString::fromUtf8(name);
    item.name = item.title;
    item.group = "free";
    item.ip = ip;
    item.port = port;
    item.checked = checked;
    return item;
}

struct Choice
{
    QString address;
    int port = 0;
    int speed = 0;
    int index = 0;
    QString title;
};

// The port travels as a short: read back as the unsigned 16 bits it holds.
Choice choiceAt(const QSignalSpy &spy, int i)
{
    // Both signals carry address, port, speed, index and title in this order, so one reader serves
    // both spies.
    const QList<QVariant> &args = spy.at(i);
    // Port 40000 arrives in the short as 40000 - 65536 = -25536; the cast to quint16 turns it back
    // into 40000. Without the cast, ports above 32767 would compare as negative numbers.
    return {args[0].toString(), int(quint16(args[1].value<short>())), args[2].toInt(), args[3].toInt(),
            args[4].toString()};
}

// A probe over a list the test fills, with scripted clients. Members are destroyed in reverse
// order, so the spies go before the probe and the probe before the list its callback points to.
class OptimizeServerScriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_probe.reset(new KxOptimizeServerClient(nullptr, [this] { return &m_list; }));
        // Must be set before start(), which creates the clients. Each one is noted in order of
        // creation, so m_clients[i] belongs to server i as long as the vector was empty before the
        // start.
        m_probe->setClientFactory([this](QObject *parent) {
            auto *client = new ScriptedSpeedClient(parent);
            m_clients.push_back(client);
            return client;
        });
        // The spies are attached before any test body runs, because the fallback for an empty
        // group is signalled inside start() itself.
        m_chosen.reset(new QSignalSpy(m_probe.get(), &KxOptimizeServerClient::sigOptimizedServer));
        m_each.reset(new QSignalSpy(m_probe.get(), &KxOptimizeServerClient::sigCurrentServer));
    }

    // The clients go with deleteLater; outside an event loop that needs the
    // deferred deletions run by hand.
    bool allReleased()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A QPointer turns null when its object is deleted, so one that is still set is a client
        // the probe has not let go.
        for (const auto &client : m_clients) {
            if (client)
                return false;
        }
        return true;
    }

    void reply(int index, const QString &address, int port, int speed)
    {
        m_probe->slotReplyIn("quoter", QString(), address, port, speed, index);
    }

    KxConfigServerList m_list {QString()};
    std::unique_ptr<KxOptimizeServerClient> m_probe;
    // The probe releases the clients, not the test. Plain pointers would dangle after that.
    std::vector<QPointer<ScriptedSpeedClient>> m_clients;
    std::unique_ptr<QSignalSpy> m_chosen;
    std::unique_ptr<QSignalSpy> m_each;
};

// All cases run on one probe, so anything left over from one choice would also upset the next
// case.
TEST_F(OptimizeServerScriptTest, ChoosesTickedFirstThenUntickedThenTheFallback)
{
    // Replies are listed in order of arrival. The index says which client answers and the address
    // what it names; the two may belong to different servers.
    struct Reply
    {
        int index;
        const char *address;
        int port;
        int speed;
    };
    // In the first case A and B are ticked. C answers first with 30 ms but is unticked, so it has
    // to wait. A fails, which still leaves B open. B answers with 80 ms and is chosen at the third
    // reply, although C was faster. Had B failed too, C's kept answer would have won at that same
    // reply, as the second case shows.
    struct Case
    {
        const char *name;
        bool ticks[3];
        std::vector<Reply> replies;
        // Counted from 1: with 2, nothing may be signalled after the first reply, and one choice
        // must be there after the second. Replies left after that are still sent and must not add
        // another.
        int decidedAfter; // replies up to the choice
        Choice expected;
    };
    // Servers A, B and C at 10.0.0.1, .2 and .3.
    const Case cases[] = {
        {"a ticked server that answers well wins, although an unticked one came first",
         {true, true, false},
         {{2, "10.0.0.3", 1703, 30}, {0, "0.0.0.0", 0, -1}, {1, "10.0.0.2", 1704, 80}},
         3,
         {"10.0.0.2", 1704, 80, 1, "B"}},
        {"the first good unticked answer wins once every ticked server has failed",
         {true, true, false},
         {{2, "10.0.0.3", 1703, 30}, {0, "0.0.0.0", 0, -1}, {1, "0.0.0.0", 0, -1}},
         3,
         {"10.0.0.3", 1703, 30, 2, "C"}},
        {"an unticked answer after the ticked failures wins when it comes",
         {true, false, false},
         {{0, "0.0.0.0", 0, -1}, {2, "10.0.0.3", 1703, 40}, {1, "10.0.0.2", 1703, 20}},
         2,
         {"10.0.0.3", 1703, 40, 2, "C"}},
        {"without ticks the first good answer wins",
         {false, false, false},
         {{0, "0.0.0.0", 0, -1}, {2, "10.0.0.3", 1703, 50}, {1, "10.0.0.2", 1703, 10}},
         2,
         {"10.0.0.3", 1703, 50, 2, "C"}},
        {"no good answer: the fallback after the last",
         {true, false, false},
         {{1, "0.0.0.0", 0, -1}, {0, "0.0.0.0", 0, -1}, {2, "0.0.0.0", 0, -1}},
         3,
         {"0.0.0.0", 0, -1, -1, QString::fromUtf8("未知机房")}},
        {"the answered address and port, which may be another server of the list",
         {false, false, false},
         {{2, "10.0.0.1", 9000, 15}},
         1,
         {"10.0.0.1", 9000, 15, 2, "C"}},
        {"a port above 32767 survives the short",
         {false, false, false},
         {{0, "10.0.0.1", 40000, 15}},
         1,
         {"10.0.0.1", 40000, 15, 0, "A"}},
        {"a foreign address counts as no answer",
         {false, false, false},
         {{0, "10.9.9.9", 1703, 5}, {1, "0.0.0.0", 0, -1}, {2, "0.0.0.0", 0, -1}},
         3,
         {"0.0.0.0", 0, -1, -1, QString::fromUtf8("未知机房")}},
        {"a ticked server naming a foreign address does not win",
         {true, true, false},
         {{0, "192.168.7.7", 1703, 5}, {2, "10.0.0.3", 1703, 30}, {1, "0.0.0.0", 0, -1}},
         3,
         {"10.0.0.3", 1703, 30, 2, "C"}},
        {"a port outside 1-65535 counts as no answer",
         {false, false, false},
         {{0, "10.0.0.1", 70000, 5}, {1, "10.0.0.2", 0, 5}, {2, "10.0.0.3", 1703, 9}},
         3,
         {"10.0.0.3", 1703, 9, 2, "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_list.setServers("free",
                          {server("A", "10.0.0.1", 1701, c.ticks[0]),
                           server("B", "10.0.0.2", 1702, c.ticks[1]),
                           server("C", "10.0.0.3", 1703, c.ticks[2])});
        // Loaded by hand because the probe outlives the case. The network test further down relies
        // on ticks edited in the vector surviving a start() of the same group, so the ticks of the
        // case before could otherwise stay in force.
        m_probe->loadServers("free");
        // Emptied before start(), so that the clients of this case take the places 0 to 2 and the
        // count below is theirs alone.
        m_clients.clear();
        m_chosen->clear();
        ASSERT_TRUE(m_probe->start("free", "quoter", true));

        // One client per server, asked for the service under its index.
        ASSERT_EQ(m_clients.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_clients[i]->host, QString("10.0.0.%1").arg(i + 1));
            EXPECT_EQ(m_clients[i]->port, 1701 + i);
            EXPECT_EQ(m_clients[i]->service, QString("quoter"));
            EXPECT_EQ(m_clients[i]->id, i);
        }

        for (int i = 0; i < int(c.replies.size()); ++i) {
            const Reply &r = c.replies[i];
            reply(r.index, r.address, r.port, r.speed);
            // Checked after every reply, so a choice made too early fails as well as one made too
            // late. With decidedAfter 2 the expected counts for three replies are 0, 1, 1.
            EXPECT_EQ(m_chosen->count(), i + 1 >= c.decidedAfter ? 1 : 0) << "after reply " << i + 1;
        }
        ASSERT_EQ(m_chosen->count(), 1);
        const Choice got = choiceAt(*m_chosen, 0);
        EXPECT_EQ(got.address, c.expected.address);
        EXPECT_EQ(got.port, c.expected.port);
        EXPECT_EQ(got.speed, c.expected.speed);
        EXPECT_EQ(got.index, c.expected.index);
        EXPECT_EQ(got.title, c.expected.title);

        // The choice ends the probe: every client is stopped once and later
        // answers are not heard.
        EXPECT_FALSE(m_probe->isRunning());
        for (const auto &client : m_clients) {
            // The clients are still alive here, since their deletion is deferred and no events
            // have run. That is why the stops can be read before allReleased() deletes them.
            ASSERT_TRUE(client);
            EXPECT_EQ(client->stops, 1);
        }
        // A good answer from a listed address, which would win in a running probe without ticks.
        // After the choice it must change nothing.
        reply(0, "10.0.0.1", 1703, 1);
        EXPECT_EQ(m_chosen->count(), 1);
        // This spy is not cleared between cases, so zero here covers all the cases so far:
        // choosing mode does not report single servers.
        EXPECT_EQ(m_each->count(), 0);
        EXPECT_TRUE(allReleased());
    }
}

// The address is checked against the list before an answer counts. A foreign one is stored just
// like a failed one, so code that reads the vector needs no extra case for it.
TEST_F(OptimizeServerScriptTest, AForeignAnswerIsLoggedAndKeptAsAFailure)
{
    kxtest::LogCapture log;
    m_list.setServers("free", {server("A", "10.0.0.1", 1701, false), server("B", "10.0.0.2", 1702, false)});
    ASSERT_TRUE(m_probe->start("free", "quoter", true));
    // Nothing is ticked, so a good answer would be chosen at once. That no choice follows shows
    // the answer was taken as a failure, with B still awaited.
    reply(0, "203.0.113.9", 1703, 12);
    EXPECT_EQ(m_chosen->count(), 0);
    EXPECT_TRUE(log.contains("named 203.0.113.9:1703, which is no server of the list"))
        << log.events().size();
    EXPECT_EQ(m_probe->servers()[0].replyAddress, QString("0.0.0.0"));
    EXPECT_EQ(m_probe->servers()[0].speed, -1);
}

// With false as the last argument of start(), ticks and good answers end nothing: the probe runs
// until every server has answered.
TEST_F(OptimizeServerScriptTest, EveryAnswerModeReportsEachServerAndChoosesNone)
{
    m_list.setServers("free",
                      {server("A", "10.0.0.1", 1701, true), server("B", "10.0.0.2", 1702, false),
                       server("C", "10.0.0.3", 1703, false)});
    ASSERT_TRUE(m_probe->start("free", "quoter", false));
    reply(1, "10.0.0.2", 1702, 20);
    reply(0, "0.0.0.0", 0, -1);
    // Two of three have answered, one of them well, and the probe must still wait for C.
    EXPECT_TRUE(m_probe->isRunning());
    reply(2, "10.0.0.3", 1703, 70);
    EXPECT_FALSE(m_probe->isRunning());

    ASSERT_EQ(m_each->count(), 3);
    EXPECT_EQ(m_chosen->count(), 0);
    // The spy holds arrival order, not list order: entry 0 is the server with index 1, which
    // answered first.
    const Choice first = choiceAt(*m_each, 0);
    EXPECT_EQ(first.address, QString("10.0.0.2"));
    EXPECT_EQ(first.speed, 20);
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.title, QString("B"));
    // A failed server is reported as well, with speed -1, so a listener gets one signal per
    // server.
    EXPECT_EQ(choiceAt(*m_each, 1).speed, -1);
    EXPECT_EQ(choiceAt(*m_each, 2).title, QString("C"));
    // The grid reads the answers from the vector.
    EXPECT_EQ(m_probe->servers()[2].speed, 70);
    EXPECT_EQ(m_probe->servers()[1].replyPort, 1702);
    EXPECT_TRUE(allReleased());
}

TEST_F(OptimizeServerScriptTest, AnEmptyGroupSignalsTheFallbackAtOnceAndANewStartStopsTheRunningProbe)
{
    // The return value says that no probe runs, yet the fallback signal has already been sent. A
    // caller that waits for the signal is therefore served in both cases.
    EXPECT_FALSE(m_probe->start("nothing", "quoter", true));
    ASSERT_EQ(m_chosen->count(), 1);
    const Choice fallback = choiceAt(*m_chosen, 0);
    EXPECT_EQ(fallback.address, QString("0.0.0.0"));
    EXPECT_EQ(fallback.port, 0);
    EXPECT_EQ(fallback.index, -1);
    EXPECT_TRUE(m_clients.empty());

    m_list.setServers("free", {server("A", "10.0.0.1", 1701, true)});
    ASSERT_TRUE(m_probe->start("free", "quoter", true));
    // Started again while the first probe still waits. The vector is not cleared in between, so it
    // holds the old client at 0 and the new one at 1; only the old one may be stopped.
    ASSERT_TRUE(m_probe->start("free", "quoter", true));
    ASSERT_EQ(m_clients.size(), 2u);
    EXPECT_EQ(m_clients[0]->stops, 1);
    EXPECT_EQ(m_clients[1]->stops, 0);
}

class OptimizeServerListTest : public kxtest::TempDirTest
{
};

// The server file ticks A and X, the user's file names only B. In the group "free" B replaces A.
// The group "other" does not occur in the user's file, so X keeps the tick of the server file.
TEST_F(OptimizeServerListTest, TheUsersTicksReplaceTheFilesOnlyWhenTheGroupHasAny)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/servers.xml"),
                                  "<servers><free>"
                                  "<agent name=\"A\" ip=\"10.0.0.1\" port=\"1701\" checked=\"1\"/>"
                                  "<agent name=\"B\" ip=\"10.0.0.2\" port=\"1702\" checked=\"0\"/>"
                                  "</free><other>"
                                  "<agent name=\"X\" ip=\"10.0.1.1\" port=\"1701\" checked=\"1\"/>"
                                  "</other></servers>"));
    ASSERT_TRUE(kxtest::writeFile(filePath("users/checkedservers.xml"),
                                  "<servers><free><agent name=\"B\" ip=\"10.0.0.2\" port=\"1702\"/></free>"
                                  "</servers>"));
    KxConfigServerList list(dirPath() + "/");
    list.load();
    KxOptimizeServerClient probe(nullptr, [&list] { return &list; });

    probe.loadServers("free");
    ASSERT_EQ(probe.servers().size(), 2);
    EXPECT_FALSE(probe.servers()[0].checked);
    EXPECT_TRUE(probe.servers()[1].checked);
    EXPECT_EQ(probe.checkedCount(), 1);

    probe.loadServers("other");
    ASSERT_EQ(probe.servers().size(), 1);
    EXPECT_TRUE(probe.servers()[0].checked);

    // The login settings tick in the vector and save.
    probe.loadServers("free");
    // servers() gives access to the probe's own vector, so these edits stay in the probe until
    // saveChecked() hands them on.
    probe.servers()[0].checked = true;
    probe.servers()[1].checked = false;
    probe.saveChecked();
    // A second list read from disk shows that the ticks reached the file and not just the first
    // list's memory.
    KxConfigServerList reread(dirPath() + "/");
    reread.load();
    const QVector<ServerItem> ticked = reread.getCheckedServers("free");
    ASSERT_EQ(ticked.size(), 1);
    EXPECT_EQ(ticked[0].name, QString("A"));
}

// Against loopback speed-test peers: a fast unticked one, a slow ticked one
// and a failing ticked one.
TEST(OptimizeServerNetworkTest, ChoosesAmongRealPeersByTheRules)
{
    QThread network;
    // Arranged before the thread starts. The thread must also be running and set as network thread
    // before any probe creates its clients.
    client2::kxlib::endThreadInOrder(&network);
    network.start();
    KxSpeedClient::setNetworkThread(&network);

    SpeedPeer fast(SpeedPeer::Mode::Answer);
    SpeedPeer slow(SpeedPeer::Mode::Answer);
    SpeedPeer failing(SpeedPeer::Mode::Close);
    ASSERT_TRUE(fast.start());
    ASSERT_TRUE(slow.start());
    ASSERT_TRUE(failing.start());
    // The answered ports 9001 and 9002 are not the peers' own. All servers share one address, so
    // the port shows whose answer was chosen.
    fast.setAnswer("t1", "t2", "127.0.0.1", 9001);
    slow.setAnswer("t1", "t2", "127.0.0.1", 9002);
    // Holds the answer back so that the unticked peer comes first, which is the order the tick
    // rule has to withstand.
    slow.setDelay(300);

    KxConfigServerList list {QString()};
    // The peers were started above because their ports are needed here.
    list.setServers("free",
                    {server("fast", "127.0.0.1", fast.port(), false),
                     server("slow", "127.0.0.1", slow.port(), true),
                     server("failing", "127.0.0.1", failing.port(), true)});
    {
        // The inner block ends the probe and its spy while the network thread still runs, so the
        // connections can be closed there afterwards.
        KxOptimizeServerClient probe(nullptr, [&list] { return &list; });
        QSignalSpy chosen(&probe, &KxOptimizeServerClient::sigOptimizedServer);
        auto choose = [&]() -> Choice {
            // Cleared before each start; otherwise the choice of the round before would satisfy
            // the wait at once. The checks are EXPECT because ASSERT returns without a value,
            // which does not compile in a lambda returning Choice.
            chosen.clear();
            EXPECT_TRUE(probe.start("free", "quoter", true));
            EXPECT_TRUE(kxtest::waitForSignal(chosen, 1));
            return chosen.isEmpty() ? Choice {} : choiceAt(chosen, 0);
        };

        // Ticked first: the slow ticked server, although the fast one came
        // first.
        Choice got = choose();
        EXPECT_EQ(got.title, QString("slow"));
        EXPECT_EQ(got.port, 9002);
        // The measured time includes the peer's delay of 300 ms.
        EXPECT_GE(got.speed, 300);
        ASSERT_EQ(slow.addressRequests().size(), 1u);
        EXPECT_EQ(slow.addressRequests()[0].name, QByteArray("quoter"));

        // Then unticked: with the slow one unticked only the failing one is
        // ticked, and the fast one wins.
        probe.servers()[1].checked = false;
        // Index 1 is "slow". Only the vector is changed, not the list, and the next start() must
        // go by it.
        got = choose();
        EXPECT_EQ(got.title, QString("fast"));
        EXPECT_EQ(got.port, 9001);

        // An answer naming a foreign address is not chosen: the slow one
        // wins after its delay.
        fast.setAnswer("t1", "t2", "10.9.9.9", 9001);
        // "failing" is the only ticked server and fails, and the answer of "fast" now counts as a
        // failure. The unticked "slow" is the only one left.
        got = choose();
        EXPECT_EQ(got.title, QString("slow"));
        EXPECT_EQ(got.address, QString("127.0.0.1"));

        // Then the fallback.
        fast.frames().stopListening();
        // Neither peer takes connections any more and the third closes them, so no server can give
        // a good answer.
        slow.frames().stopListening();
        got = choose();
        EXPECT_EQ(got.address, QString("0.0.0.0"));
        EXPECT_EQ(got.index, -1);
    }
    // The released clients' connections go in the network thread.
    kxtest::drainThreads({&network});
    // Taken back before the thread ends, so that the static setting does not keep a pointer to a
    // local object.
    KxSpeedClient::setNetworkThread(nullptr);
    network.quit();
    // A QThread must not be destroyed while it runs, so its end is awaited here.
    network.wait();
}

} // namespace
