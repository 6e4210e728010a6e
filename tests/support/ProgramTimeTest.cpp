// A program's waits share its ctest time-out, and a program that holds on
// past it is ended, named, before ctest's kill would lose its report.
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/SignalWaiter.h"

namespace {

// Sets the program's time-out for the scope, as kx_add_test would have.
class TimeoutScope
{
public:
    explicit TimeoutScope(const char *seconds)
    {
        const char *before = std::getenv("KX_TEST_TIMEOUT_S");
        m_had = before != nullptr;
        if (m_had)
            m_before = before;
        if (seconds)
            setenv("KX_TEST_TIMEOUT_S", seconds, 1);
        else
            unsetenv("KX_TEST_TIMEOUT_S");
    }
    ~TimeoutScope()
    {
        if (m_had)
            setenv("KX_TEST_TIMEOUT_S", m_before.c_str(), 1);
        else
            unsetenv("KX_TEST_TIMEOUT_S");
    }
    TimeoutScope(const TimeoutScope &) = delete;
    TimeoutScope &operator=(const TimeoutScope &) = delete;

private:
    bool m_had = false;
    std::string m_before;
};

TEST(ProgramTime, AWaitGetsNoMoreThanWhatIsLeftOfTheProgramsTime)
{
    {
        // Run by hand: all it asks.
        const TimeoutScope none(nullptr);
        EXPECT_EQ(kxtest::waitBudgetMs(kxtest::kEventTimeoutMs), kxtest::kEventTimeoutMs);
    }
    {
        // Time enough left.
        const TimeoutScope plenty("100000");
        EXPECT_EQ(kxtest::waitBudgetMs(kxtest::kEventTimeoutMs), kxtest::kEventTimeoutMs);
    }
    {
        // Nothing left beyond the reserve: a wait for what never comes
        // fails at once, after one look.
        const TimeoutScope usedUp("1");
        EXPECT_EQ(kxtest::waitBudgetMs(kxtest::kEventTimeoutMs), 0);
        int looks = 0;
        EXPECT_FALSE(kxtest::waitUntil([&looks] {
            ++looks;
            return false;
        }));
        EXPECT_EQ(looks, 1);
        // What has come is still seen.
        EXPECT_TRUE(kxtest::waitUntil([] { return true; }));
    }
    {
        // What is left is the time-out less the reserve and the time run.
        const TimeoutScope some("600");
        const kxtest::ProgramTime time = kxtest::programTime();
        EXPECT_EQ(time.timeoutMs, 600000);
        EXPECT_EQ(time.reserveMs, 50000);
        EXPECT_LE(kxtest::waitBudgetMs(kxtest::kEventTimeoutMs * 100), 550000 - time.elapsedMs);
    }
}

// Run only as the child below: holds on for ever, as a modal loop nobody
// ends does.
TEST(ProgramTime, DISABLED_HoldsOn)
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(ProgramTime, AProgramThatHoldsOnIsEndedNamedBeforeItsTimeOut)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Five seconds of reserve: ended after seven and a half.
    environment.insert(QStringLiteral("KX_TEST_TIMEOUT_S"), QStringLiteral("10"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ProgramTime.DISABLED_HoldsOn")});
    ASSERT_TRUE(child.waitForStarted(kxtest::kEventTimeoutMs));
    const bool ended = child.waitForFinished(kxtest::kEventTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(kxtest::kEventTimeoutMs);
    }
    ASSERT_TRUE(ended) << "the program held on past its time-out";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1);
    const std::string said = child.readAllStandardError().toStdString();
    EXPECT_NE(said.find("ran out of its time (10 s) in ProgramTime.DISABLED_HoldsOn"), std::string::npos)
        << said;
}

} // namespace
