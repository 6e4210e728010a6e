#include "platform/UnixSignalNotifier.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SignalWaiter.h"

namespace {

using platform::UnixSignalNotifier;

sighandler_t currentHandler(int number)
{
    struct sigaction action = {};
    sigaction(number, nullptr, &action);
    return action.sa_handler;
}

volatile std::sig_atomic_t g_caughtBefore = 0;

// A handler of the process's own, there before the notifier.
extern "C" void countBefore(int)
{
    g_caughtBefore = g_caughtBefore + 1;
}

// Signals reach the event loop, in order and as many as were raised, never
// inside the handler; one object holds the handlers at a time, and its end
// gives back the actions it replaced, so a later one can take them.
TEST(UnixSignalNotifierTest, SignalsArriveInTheEventLoopInOrderAndTheOldActionsComeBack)
{
    signal(SIGHUP, countBefore);
    signal(SIGUSR1, countBefore);
    {
        UnixSignalNotifier notifier({SIGHUP, SIGUSR1});
        ASSERT_TRUE(notifier.isActive());
        {
            UnixSignalNotifier second({SIGUSR2});
            EXPECT_FALSE(second.isActive());
            EXPECT_EQ(currentHandler(SIGUSR2), SIG_DFL);
        }
        std::vector<int> received;
        QObject::connect(&notifier, &UnixSignalNotifier::activated,
                         [&received](int number) { received.push_back(number); });
        for (int number : {SIGHUP, SIGUSR1, SIGHUP})
            ASSERT_EQ(raise(number), 0);
        EXPECT_TRUE(received.empty());
        EXPECT_TRUE(kxtest::waitUntil([&received] { return received.size() >= 3; }));
        EXPECT_EQ(received, (std::vector<int> {SIGHUP, SIGUSR1, SIGHUP}));
        EXPECT_EQ(g_caughtBefore, 0);
    }
    EXPECT_EQ(currentHandler(SIGHUP), &countBefore);
    EXPECT_EQ(currentHandler(SIGUSR1), &countBefore);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(g_caughtBefore, 1);

    UnixSignalNotifier later({SIGHUP});
    EXPECT_TRUE(later.isActive());
    std::vector<int> received;
    QObject::connect(&later, &UnixSignalNotifier::activated,
                     [&received](int number) { received.push_back(number); });
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_TRUE(kxtest::waitUntil([&received] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int> {SIGHUP});
    EXPECT_EQ(g_caughtBefore, 1);
}

// A signal that whoever started the process ignored (nohup: SIGHUP; a
// script's background job: SIGINT) stays ignored while the notifier watches
// the others, is never announced, and is still ignored after the notifier's
// end.
TEST(UnixSignalNotifierTest, ASignalIgnoredBeforeStaysIgnored)
{
    const std::vector<int> watched {SIGTERM, SIGINT, SIGHUP};
    const std::vector<std::vector<int>> cases {{}, {SIGHUP}, {SIGINT}, {SIGHUP, SIGINT}};
    for (const std::vector<int> &ignored : cases) {
        std::string name = "ignored:";
        for (int number : ignored)
            name += " " + std::to_string(number);
        SCOPED_TRACE(name);
        for (int number : watched)
            signal(number, SIG_DFL);
        for (int number : ignored)
            signal(number, SIG_IGN);
        std::vector<int> expected;
        for (int number : watched)
            if (std::find(ignored.begin(), ignored.end(), number) == ignored.end())
                expected.push_back(number);
        {
            UnixSignalNotifier notifier(watched);
            ASSERT_TRUE(notifier.isActive());
            for (int number : ignored)
                EXPECT_EQ(currentHandler(number), SIG_IGN);
            std::vector<int> received;
            QObject::connect(&notifier, &UnixSignalNotifier::activated,
                             [&received](int number) { received.push_back(number); });
            // The ignored ones first: announced, they would come before the
            // others.
            for (int number : ignored)
                ASSERT_EQ(raise(number), 0);
            for (int number : expected)
                ASSERT_EQ(raise(number), 0);
            EXPECT_TRUE(kxtest::waitUntil([&] { return received.size() >= expected.size(); }));
            EXPECT_EQ(received, expected);
        }
        for (int number : watched) {
            const bool wasIgnored = std::find(ignored.begin(), ignored.end(), number) != ignored.end();
            EXPECT_EQ(currentHandler(number), wasIgnored ? SIG_IGN : SIG_DFL) << number;
        }
    }
    for (int number : watched)
        signal(number, SIG_DFL);
}

} // namespace
