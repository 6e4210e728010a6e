#pragma once

// kxterminal's start-up run in the test's own process on a data folder, as
// its command line runs it. A breach of the release rule (a window freed
// while a handler still runs in it) fails the test; the program itself only
// logs it.
#include <QByteArray>
#include <QString>

#include "app/Startup.h"
#include "support/ReleaseFaults.h"

namespace kxtest {

inline int runKxterminalOn(const QString &data)
{
    QByteArray program("kxterminal");
    QByteArray dataArgument = data.toLocal8Bit();
    char *argv[] = {program.data(), dataArgument.data(), nullptr};
    int argc = 2;
    failTestsOnReleaseFaults();
    return app::runKxterminal(argc, argv);
}

} // namespace kxtest
