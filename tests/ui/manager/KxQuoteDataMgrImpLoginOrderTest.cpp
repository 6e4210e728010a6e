// The order of a login's start and end in the quote data manager: one login
// at a time, an end told under the serial its asker knows, and nothing from
// a session ended here but its end.
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "QuoteDataMgrFixture.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "peers/MarketPeer.h"
#include "peers/SpeedPeer.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/MsgIds.h"

namespace {

using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteCommanderTiming;
using kxpeer::MarketPeer;
using kxpeer::SpeedPeer;
using kxtest::market;
using kxtest::QuoteDataMgrTest;
namespace pubdef = ui::pubdef;

const QString kPausedText = QString::fromUtf8("主动断开网络，服务暂停");

class LoginOrderTest : public QuoteDataMgrTest
{
protected:
    int send(int secondId, int serial = 0)
    {
        int loginDialog = 0;
        pubdef::MsgCenterBaseData msg(pubdef::MSG_LOGIN, secondId, &loginDialog, serial);
        m_center->sendMsg(&msg);
        return msg.wParam;
    }

    // The statuses of one login seen, by second id.
    std::vector<int> statesOf(int serial) const
    {
        std::vector<int> out;
        for (const kxtest::SeenMsg &msg : m_recorder.seen) {
            if (msg.id == pubdef::MSG_QUOTE && msg.serial == serial)
                out.push_back(msg.secondId);
        }
        return out;
    }

    bool seen(int serial, int secondId) const
    {
        for (const int state : statesOf(serial)) {
            if (state == secondId)
                return true;
        }
        return false;
    }

    int count(int secondId) const { return m_recorder.count(pubdef::MSG_QUOTE, secondId); }

    // The probe chooses the market peer.
    void serve(MarketPeer &quotes, SpeedPeer &speed)
    {
        ASSERT_TRUE(quotes.start());
        ASSERT_TRUE(speed.start());
        speed.setAnswer("t1", "t2", "127.0.0.1", quotes.port());
        ASSERT_NO_FATAL_FAILURE(useServer(QString::fromUtf8("本机"), speed.port()));
    }
};

// A second start while the first login loads (a keypad Enter) ends the
// first before the second starts: one login works, the newer one, and the
// user on trial is the one kept.
TEST_F(LoginOrderTest, ASecondStartWhileALoginLoadsEndsItAndOnlyTheNewerOneWorks)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_NO_FATAL_FAILURE(serve(quotes, speed));
    // A slow network: the first login is still loading at the second start.
    quotes.quote().frames().setSendDelay(100);

    ASSERT_TRUE(m_user->tryUser("bob", "pw"));
    const int first = send(pubdef::LOGIN_START);
    ASSERT_TRUE(kxtest::waitUntil([&] { return seen(first, pubdef::QUOTE_LOADING); }));
    ASSERT_TRUE(m_user->tryUser("bob", "pw"));
    const int second = send(pubdef::LOGIN_START);
    ASSERT_GT(second, first);

    EXPECT_TRUE(kxtest::waitUntil([&] { return seen(second, pubdef::QUOTE_WORKING); }))
        << "the second login never worked";
    // The commander's signals come in the order it sent them, the first
    // session's before the second's: whatever the first one told is in, and
    // what it posted on its way runs here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(count(pubdef::QUOTE_WORKING), 1);
    EXPECT_FALSE(seen(first, pubdef::QUOTE_WORKING));
    EXPECT_EQ(m_mgr->isWorking(), 1);
    EXPECT_FALSE(m_user->isUserOnTrial());
    EXPECT_EQ(m_user->getUserName(), "bob");
}

// A login whose session is ended here (withdrawn by its dialog, or logged
// out for a switch) may reach working in the commander before the commander
// has the logout, and before the GUI has heard anything of it. Its late
// start of work keeps no user, sets no reference data and restarts no page:
// only its end is told.
TEST_F(LoginOrderTest, ASessionEndedHereTellsNothingButItsEndEvenIfItWorksLate)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_NO_FATAL_FAILURE(serve(quotes, speed));
    const struct
    {
        const char *ended;
        int secondId;
    } cases[] = {{"withdrawn by its dialog", pubdef::LOGIN_CANCEL},
                 {"logged out for a switch", pubdef::LOGIN_DISCONNECT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ended);
        ASSERT_TRUE(m_user->tryUser("bob", "pw"));
        m_recorder.seen.clear();
        // Told in the commander's thread.
        std::atomic<bool> worked {false};
        QObject context;
        QObject::connect(
            commander(), &QuoteCommander::sigStartworking, &context, [&worked] { worked = true; },
            Qt::DirectConnection);
        QSignalSpy handed(commander(), &QuoteCommander::sigLoginQuoter);
        const int serial = send(pubdef::LOGIN_START);
        // Events only until the probe's choice hands the login over.
        QElapsedTimer clock;
        clock.start();
        while (handed.isEmpty() && clock.elapsed() < kxtest::kEventTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_EQ(handed.count(), 1);
        // Then none: the end below comes before the login's queued signals.
        clock.restart();
        while (!worked && clock.elapsed() < kxtest::kEventTimeoutMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(worked);
        ASSERT_FALSE(seen(serial, pubdef::QUOTE_WORKING));
        send(c.secondId, serial);

        ASSERT_TRUE(kxtest::waitUntil([&] { return seen(serial, pubdef::QUOTE_LOGGED_OUT); }));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
        EXPECT_FALSE(seen(serial, pubdef::QUOTE_WORKING));
        EXPECT_FALSE(seen(serial, pubdef::QUOTE_START_PAGES));
        EXPECT_EQ(statesOf(serial).back(), pubdef::QUOTE_LOGGED_OUT);
        EXPECT_NE(m_mgr->isWorking(), 1);
        EXPECT_TRUE(m_mgr->initData().isNull());
        EXPECT_FALSE(m_user->isUserOnTrial());
        EXPECT_EQ(m_user->getUserName(), "trader");
    }
}

// A login asked at once after one ended here (withdrawn by closing its
// dialog, or logged out for a switch, before the GUI heard of its
// connection) works, though the socket of the ended session is still on
// its way to its close when the commander takes the new login: that close
// is not the new login's failure.
TEST_F(LoginOrderTest, ALoginAskedAtOnceAfterOneEndedHereWorks)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    SpeedPeer speed(SpeedPeer::Mode::Answer);
    ASSERT_NO_FATAL_FAILURE(serve(quotes, speed));
    // No reconnect hides a close taken for the new login's. Set in the
    // commander's thread, in turn with the logouts sent to it.
    const auto dropAfterLogout = [this](int flushMs) {
        QuoteCommanderTiming timing;
        timing.reconnectBudget = 0;
        timing.loadStepTimeoutMs = 5000;
        timing.net.releaseWaitMs = 100;
        timing.logoutFlushMs = flushMs;
        QMetaObject::invokeMethod(
            commander(), [this, timing] { commander()->setTiming(timing); }, Qt::BlockingQueuedConnection);
    };

    const struct
    {
        const char *ended;
        int secondId;
    } cases[] = {{"withdrawn by its dialog", pubdef::LOGIN_CANCEL},
                 {"logged out for a switch", pubdef::LOGIN_DISCONNECT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ended);
        m_recorder.seen.clear();
        QSignalSpy handed(commander(), &QuoteCommander::sigLoginQuoter);
        ASSERT_TRUE(m_user->tryUser("bob", "pw"));
        const int first = send(pubdef::LOGIN_START);
        // Events only until the probe's choice hands the login over.
        QElapsedTimer clock;
        clock.start();
        while (handed.isEmpty() && clock.elapsed() < kxtest::kEventTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_EQ(handed.count(), 1);
        // The ended session's socket is dropped only long after its logout
        // message, whatever the machine's speed: the next login always finds
        // it open.
        dropAfterLogout(kxtest::kEventTimeoutMs);
        send(c.secondId, first);

        ASSERT_TRUE(m_user->tryUser("alice", "pw"));
        const int second = send(pubdef::LOGIN_START);
        ASSERT_GT(second, first);
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return seen(second, pubdef::QUOTE_WORKING) || seen(second, pubdef::QUOTE_LOGGED_OUT);
        }));
        EXPECT_TRUE(seen(second, pubdef::QUOTE_WORKING))
            << "the login asked at once after the ended one ended without working";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(count(pubdef::QUOTE_WORKING), 1);
        EXPECT_FALSE(seen(first, pubdef::QUOTE_WORKING));
        EXPECT_EQ(m_mgr->isWorking(), 1);
        EXPECT_EQ(m_user->getUserName(), "alice");
        EXPECT_FALSE(m_user->isUserOnTrial());

        // The next case starts from no session and a closed socket.
        dropAfterLogout(0);
        send(pubdef::LOGIN_DISCONNECT);
        ASSERT_TRUE(kxtest::waitUntil([&] { return seen(second, pubdef::QUOTE_LOGGED_OUT); }));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !m_mgr->isLoggingOut(); }));
    }
}

// A login asked while the session before still holds the connection (it
// reconnects, or reloads for a new trade day, and nobody logged it out)
// logs that session out first: the open socket would ignore its connect.
TEST_F(LoginOrderTest, ALoginAskedWhileTheSessionBeforeHoldsTheConnectionRunsOnceItIsLoggedOut)
{
    MarketPeer quotes(market(), kxtest::shippedDataDef());
    ASSERT_TRUE(quotes.start());
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "trader", "secret");
    ASSERT_TRUE(kxtest::waitUntil([&] { return count(pubdef::QUOTE_WORKING) == 1; }));

    m_recorder.seen.clear();
    m_mgr->loginQuoter("127.0.0.1", quotes.port(), "bob", "pw");
    EXPECT_TRUE(kxtest::waitUntil([&] { return count(pubdef::QUOTE_WORKING) == 1; }))
        << "the new login never worked";
    ASSERT_FALSE(statuses().empty());
    EXPECT_EQ(statuses().front(), std::make_pair(int(pubdef::QUOTE_LOGGED_OUT), kPausedText));
    EXPECT_EQ(quotes.quote().requestsOfType(0x0001).size(), 2u);
    EXPECT_EQ(m_mgr->isWorking(), 1);
}

// With no server to try the login ends inside its own start; its asker took
// the serial before and hears the end under it.
TEST_F(LoginOrderTest, ALoginThatEndsInsideItsStartIsToldUnderTheSerialTakenBefore)
{
    ASSERT_TRUE(kxtest::writeFile(dataDir() + "config/servers.xml", "<servers><free></free></servers>"));
    m_registry->serverList()->load();
    ASSERT_TRUE(m_user->tryUser("bob", "pw"));
    const int serial = send(pubdef::LOGIN_SERIAL);
    EXPECT_GT(serial, 0);
    EXPECT_EQ(send(pubdef::LOGIN_START, serial), serial);
    EXPECT_EQ(statesOf(serial), std::vector<int> {pubdef::QUOTE_LOGGED_OUT});
    EXPECT_FALSE(m_user->isUserOnTrial());
    // The next serial is a new one.
    EXPECT_GT(send(pubdef::LOGIN_SERIAL), serial);
}

} // namespace
