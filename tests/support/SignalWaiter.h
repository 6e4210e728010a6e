#pragma once

#include <functional>
#include <initializer_list>

#include <QSignalSpy>

class QThread;

namespace kxtest {

// How long a wait for an event goes on before the test gives up on it: far
// beyond what any event of a test takes on a loaded machine, so that only a
// fault runs into it, and still no test waits for ever. A wait returns as
// soon as its event has come. The instrumented builds run several times
// slower, and their test programs have three times the time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kEventTimeoutMs = 3 * 60000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kEventTimeoutMs = 3 * 60000;
#else
constexpr int kEventTimeoutMs = 60000;
#endif
#else
constexpr int kEventTimeoutMs = 60000;
#endif

// A program run by ctest has its time-out (kx_add_test gives it as
// KX_TEST_TIMEOUT_S): its waits share that time, less a reserve at its end,
// so that a wait that fails leaves the program the time to report it and the
// tests after it, instead of ctest's kill taking the failures with it. A wait
// gets what it asks, or what is left of that time when that is less (nothing
// once it is used up). Without a time-out (a program run by hand), all it
// asks.
int waitBudgetMs(int timeoutMs);
// The program's time-out in milliseconds, its reserve, and how long it has
// run; a time-out of 0 when it has none.
struct ProgramTime
{
    long long timeoutMs = 0;
    long long reserveMs = 0;
    long long elapsedMs = 0;
};
ProgramTime programTime();

// Runs the event loop until the spy has at least count entries or the time
// is up; true when the signal came.
bool waitForSignal(QSignalSpy &spy, int count = 1, int timeoutMs = kEventTimeoutMs);

// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = kEventTimeoutMs);

// Returns once the event loop of each running thread (other than the
// caller's) has run everything posted to it before, rounds times over: what
// a deferred deletion posts in turn (a client's connection, then its socket
// and timers) is gone too, before a test stops the threads.
void drainThreads(std::initializer_list<QThread *> threads, int rounds = 3);

} // namespace kxtest
