// The main of benchmarks whose code needs Qt's application object: event
// loops, queued calls and the threads' hand-overs run only with one.
#include <QCoreApplication>

#include "support/RunBenchmarks.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv);
}
