#include "platform/UnixSignalNotifier.h"

#include <csignal>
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

// Signals reach the event loop, in order and as many as were raised, never
// inside the handler; one object holds the handlers at a time, and its end
// gives back the actions it replaced, so a later one can take them.
TEST(UnixSignalNotifierTest, SignalsArriveInTheEventLoopInOrderAndTheOldActionsComeBack)
{
    // Ignored before: should the notifier's end lose the old action, the
    // last raise below still does no harm.
    signal(SIGHUP, SIG_IGN);
    signal(SIGUSR1, SIG_IGN);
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
    }
    EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);
    EXPECT_EQ(currentHandler(SIGUSR1), SIG_IGN);
    raise(SIGHUP);

    UnixSignalNotifier later({SIGHUP});
    EXPECT_TRUE(later.isActive());
    std::vector<int> received;
    QObject::connect(&later, &UnixSignalNotifier::activated,
                     [&received](int number) { received.push_back(number); });
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_TRUE(kxtest::waitUntil([&received] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int> {SIGHUP});
}

} // namespace
