#pragma once

// A breach of the release rule (a window or canvas freed, or about to be,
// while a handler may still run in it) fails the running test in every test
// program that makes the canvas application: its main installs this handler
// and a test that catches faults hands it back. A fault no handler takes is
// printed as "release fault: ..." on standard error, which fails the
// program's run under ctest (kx_add_test) all the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "canvas/ReleasedCanvases.h"

namespace kxtest {

inline void failTestsOnReleaseFaults()
{
    canvas::setReleaseFaultHandler(
        [](const QString &what) { ADD_FAILURE() << "release fault: " << what.toStdString(); });
}

// The faults reported while it lives, kept for the test to look at instead
// of failing it; then they fail tests again.
class CaughtReleaseFaults
{
public:
    CaughtReleaseFaults()
    {
        canvas::setReleaseFaultHandler([this](const QString &what) { faults.push_back(what.toStdString()); });
    }
    ~CaughtReleaseFaults() { failTestsOnReleaseFaults(); }
    CaughtReleaseFaults(const CaughtReleaseFaults &) = delete;
    CaughtReleaseFaults &operator=(const CaughtReleaseFaults &) = delete;

    std::vector<std::string> faults;
};

} // namespace kxtest
