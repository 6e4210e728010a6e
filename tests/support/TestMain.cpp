// Shared main of every test program: a QCoreApplication exists for the whole
// run so that timers, queued signals and threads behave as in the programs.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
