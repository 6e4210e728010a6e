#pragma once

// kxterminal's start-up run in the test's own process on a data folder, as
// its command line runs it. A breach of the release rule (a window freed
// while a handler still runs in it) fails the test; the program itself only
// logs it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "app/Startup.h"
#include "canvas/ReleasedCanvases.h"

namespace kxtest {

inline int runKxterminalOn(const QString &data)
{
    QByteArray program("kxterminal");
    QByteArray dataArgument = data.toLocal8Bit();
    char *argv[] = {program.data(), dataArgument.data(), nullptr};
    int argc = 2;
    canvas::setReleaseFaultHandler(
        [](const QString &what) { ADD_FAILURE() << "Release fault: " << what.toStdString(); });
    const int result = app::runKxterminal(argc, argv);
    canvas::setReleaseFaultHandler(nullptr);
    return result;
}

} // namespace kxtest
