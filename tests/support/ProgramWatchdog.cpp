// Linked into every test program (kx_add_test): once the program has used
// its time but for half of the reserve (support/SignalWaiter.h), a wait that
// does not draw from that time (a modal loop nobody ends, Qt's own waits)
// still holds it. It is ended here, the test it was in named, with its
// output flushed, before ctest's kill would lose the reason.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "support/SignalWaiter.h"

namespace {

void watch(long long afterMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::fflush(stdout);
    std::fprintf(
        stderr,
        "\nkxtest: the program ran out of its time (%lld s) in %s%s%s; the failures above stand, the "
        "tests after it did not run\n",
        kxtest::programTime().timeoutMs / 1000, test ? test->test_suite_name() : "no test", test ? "." : "",
        test ? test->name() : "");
    std::fflush(stderr);
    std::_Exit(1);
}

const bool g_started = [] {
    const kxtest::ProgramTime time = kxtest::programTime();
    if (time.timeoutMs == 0)
        return false;
    std::thread(watch, time.timeoutMs - time.reserveMs / 2 - time.elapsedMs).detach();
    return true;
}();

} // namespace
