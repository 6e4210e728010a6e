#pragma once

#include <functional>

#include <QSignalSpy>

namespace kxtest {

// Runs the event loop until the spy has at least count entries or the time
// is up; true when the signal came.
bool waitForSignal(QSignalSpy &spy, int count = 1, int timeoutMs = 5000);

// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 5000);

} // namespace kxtest
