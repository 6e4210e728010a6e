#pragma once

#include <functional>
#include <initializer_list>

#include <QSignalSpy>

class QThread;

namespace kxtest {

// Runs the event loop until the spy has at least count entries or the time
// is up; true when the signal came.
bool waitForSignal(QSignalSpy &spy, int count = 1, int timeoutMs = 5000);

// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 5000);

// Returns once the event loop of each running thread (other than the
// caller's) has run everything posted to it before, rounds times over: what
// a deferred deletion posts in turn (a client's connection, then its socket
// and timers) is gone too, before a test stops the threads.
void drainThreads(std::initializer_list<QThread *> threads, int rounds = 3);

} // namespace kxtest
