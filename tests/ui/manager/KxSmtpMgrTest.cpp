/*
 * Sends mail through a KxSmtpMgr to a scripted SMTP server on the local host and checks the
 * request ids, the results and how many clients and connections are made. A test starts the peer
 * first, since the send helper takes its port. The manager then hands back an id without waiting
 * for the logon, and the result reaches that mail's receiver later, on another thread. The
 * recorder joins the two threads: it stores results under a lock, and the tests wait for a count
 * before they read them.
 */
#include "ui/manager/KxSmtpMgr.h"

#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "peers/SmtpPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/ISmtpReceive.h"

namespace {

using kxpeer::SmtpPeer;
using ui::manager::KxSmtpMgr;

const char kSender[] = "sender@kovex.test";
const char kPassword[] = "secret";

class SmtpRecorder : public ui::manager::ISmtpReceive
{
public:
    struct Result
    {
        int32_t requestId;
        bool ok;
        QThread *thread;
    };

    // Called on the client's thread while the test reads from its own, so the append needs the
    // lock. The current thread is kept to show where the call came from.
    void recvSmtpResult(int32_t requestId, bool ok) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back({requestId, ok, QThread::currentThread()});
    }
    // Returns a copy, so the caller can index it without the lock while further results arrive.
    std::vector<Result> results() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    bool waitFor(std::size_t n, int timeoutMs = kxtest::kEventTimeoutMs) const
    {
        // At least n is enough here. A test that minds a surplus result checks the exact size
        // afterwards.
        return kxtest::waitUntil([&] { return results().size() >= n; }, timeoutMs);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Result> m_results;
};

class SmtpMgrTest : public testing::Test
{
protected:
    // Each wait of the clients: one no step of a sound server misses, however
    // slow the machine.
    void SetUp() override { m_mgr.setTimeoutMs(kxtest::kEventTimeoutMs); }

    SmtpPeer &startPeer(const SmtpPeer::Script &script = SmtpPeer::Script())
    {
        m_peer = std::make_unique<SmtpPeer>(script);
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(m_peer->start());
        return *m_peer;
    }

    // Needs startPeer() first, because m_peer is dereferenced for the port. Server, sender and
    // text are fixed, so calls with the same password are mails of one account.
    int32_t send(const QString &to, ui::manager::ISmtpReceive *receiver, const QString &password = kPassword)
    {
        return m_mgr.sendMail("127.0.0.1", m_peer->port(), "Kovex", kSender, password, to, "report",
                              "<p>body</p>", receiver);
    }

    // Declared before the manager and so destroyed after it: unless a test resets the peer, the
    // server is still there while the manager shuts down.
    std::unique_ptr<SmtpPeer> m_peer;
    KxSmtpMgr m_mgr;
};

TEST_F(SmtpMgrTest, MailsOfOneAccountShareOneClientAndEachResultReachesItsReceiver)
{
    SmtpPeer::Script script;
    // Refusing one recipient gives the second mail a failure on the same logon that carries the
    // first mail's success.
    script.rcptReplies["nobody@kovex.test"] = "550 5.1.1 no such user";
    startPeer(script);
    SmtpRecorder first;
    SmtpRecorder second;
    EXPECT_EQ(send("friend@kovex.test", &first), 0);
    EXPECT_EQ(send("nobody@kovex.test", &second), 1);
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));

    ASSERT_EQ(first.results().size(), 1u);
    EXPECT_EQ(first.results()[0].requestId, 0);
    EXPECT_TRUE(first.results()[0].ok);
    ASSERT_EQ(second.results().size(), 1u);
    EXPECT_EQ(second.results()[0].requestId, 1);
    EXPECT_FALSE(second.results()[0].ok);
    // Reported on the client's thread, not the GUI's.
    EXPECT_NE(first.results()[0].thread, QThread::currentThread());

    // Two mails over one connection: the 550 reply neither ended the logon nor called for a new
    // client.
    EXPECT_EQ(m_peer->connectionCount(), 1);
    EXPECT_EQ(m_mgr.clientsMade(), 1);
    EXPECT_EQ(m_peer->messages().size(), 1u);

    // Another sender address is another account.
    SmtpRecorder third;
    EXPECT_EQ(m_mgr.sendMail("127.0.0.1", m_peer->port(), "Other", "other@kovex.test", kPassword,
                             "friend@kovex.test", "s", "b", &third),
              2);
    ASSERT_TRUE(third.waitFor(1));
    EXPECT_EQ(m_mgr.clientsMade(), 2);
}

TEST_F(SmtpMgrTest, AMailWithoutReceiverIsRefusedAndTakesNoId)
{
    startPeer();
    EXPECT_EQ(send("friend@kovex.test", nullptr), -1);
    SmtpRecorder receiver;
    // Id 0 shows that the refused call used up no number.
    EXPECT_EQ(send("friend@kovex.test", &receiver), 0);
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_TRUE(receiver.results()[0].ok);
    // Results for ids never given out reach nobody.
    m_mgr.slotSendResult(0, 7, true);
    m_mgr.slotSendResult(0, -1, true);
    EXPECT_EQ(receiver.results().size(), 1u);
}

TEST_F(SmtpMgrTest, TheLogonRunsOutsideTheCallersThread)
{
    // A server that never answers EHLO holds the logon for the whole
    // time-out, one that no call takes however slow the machine.
    SmtpPeer::Script script;
    script.silentVerb = "EHLO";
    startPeer(script);
    SmtpRecorder receiver;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(send("friend@kovex.test", &receiver), 0);
    EXPECT_LT(clock.elapsed(), kxtest::kEventTimeoutMs);
    // And by the order of events: the call is back while the logon is held.
    EXPECT_TRUE(receiver.results().empty()) << "the call waited for the logon";
    // The server gone, the held logon fails at once.
    m_peer.reset();
    // The result must be in before the local receiver goes out of scope, since the manager was
    // given only a plain pointer to it.
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_FALSE(receiver.results()[0].ok);
}

TEST_F(SmtpMgrTest, AnAccountWhoseLogonFailedLogsOnAgainForTheNextMail)
{
    startPeer();
    SmtpRecorder receiver;
    EXPECT_EQ(send("friend@kovex.test", &receiver, "wrong"), 0);
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_FALSE(receiver.results()[0].ok);
    EXPECT_EQ(send("friend@kovex.test", &receiver, "wrong"), 1);
    ASSERT_TRUE(receiver.waitFor(2));
    EXPECT_FALSE(receiver.results()[1].ok);
    // A failed logon is not reused: the second mail gets a client and a connection of its own,
    // even with the same password, where a working account would have shared them.
    EXPECT_EQ(m_mgr.clientsMade(), 2);
    EXPECT_EQ(m_peer->connectionCount(), 2);
    EXPECT_TRUE(m_peer->messages().empty());
}

} // namespace
