#include "ui/view/loginview/AccountGuard.h"

#include <gtest/gtest.h>

#include "platform/LocalServerGuard.h"

namespace {

using platform::isLocalServerRunning;
using ui::view::loginview::AccountGuard;

// What a client on the same machine sees of the names.
struct Held
{
    bool first;
    bool second;
    bool operator==(const Held &other) const { return first == other.first && second == other.second; }
};

std::ostream &operator<<(std::ostream &out, const Held &held)
{
    return out << "{" << held.first << ", " << held.second << "}";
}

// The guard follows the account whose login worked: a login on trial holds
// its name beside the kept one, a drop gives up only the trial's name, a
// kept login frees the name before it. A name another process holds is
// refused and nothing new is held.
TEST(AccountGuard, FollowsTheAccountWhoseLoginWorked)
{
    const QString first = QStringLiteral("kxguardtest-first");
    const QString second = QStringLiteral("kxguardtest-second");
    const QString elsewhere = QStringLiteral("kxguardtest-elsewhere");
    const auto held = [&] { return Held {isLocalServerRunning(first), isLocalServerRunning(second)}; };
    AccountGuard guard;

    ASSERT_TRUE(guard.tryName(first));
    guard.keep();
    EXPECT_EQ(guard.keptName(), first);
    EXPECT_EQ(held(), (Held {true, false}));

    // A login of another account on trial, then refused or withdrawn.
    ASSERT_TRUE(guard.tryName(second));
    EXPECT_EQ(held(), (Held {true, true}));
    guard.drop();
    EXPECT_EQ(held(), (Held {true, false}));
    EXPECT_EQ(guard.keptName(), first);

    // A login of an account another process holds changes nothing.
    platform::LocalServerGuard other;
    ASSERT_TRUE(other.listen(elsewhere));
    EXPECT_FALSE(guard.tryName(elsewhere));
    EXPECT_TRUE(guard.trialName().isEmpty());
    EXPECT_EQ(held(), (Held {true, false}));

    // Two tries in one dialog: the name of the first is given up for the
    // second's; the kept account again holds nothing new.
    ASSERT_TRUE(guard.tryName(second));
    ASSERT_TRUE(guard.tryName(QStringLiteral("kxguardtest-third")));
    EXPECT_FALSE(isLocalServerRunning(second));
    ASSERT_TRUE(guard.tryName(first));
    EXPECT_FALSE(isLocalServerRunning(QStringLiteral("kxguardtest-third")));
    EXPECT_TRUE(guard.trialName().isEmpty());

    // The other account's login works: its name is the kept one, the first
    // is free for another client.
    ASSERT_TRUE(guard.tryName(second));
    guard.keep();
    EXPECT_EQ(guard.keptName(), second);
    EXPECT_EQ(held(), (Held {false, true}));
    guard.drop();
    EXPECT_EQ(held(), (Held {false, true}));
}

} // namespace
