#pragma once

// What every benchmark program's main does once it has made what its
// benchmarks need (an application object of the kind they use).
#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace kxbench {

// Widgets paint offscreen unless a platform is asked for; before the
// application object is made.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks the command line names; the program's exit code.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kxbench
