// A program that makes the canvas application and installs no handler that
// fails its tests on a breach of the release rule, as a main may forget to:
// its one test passes, but the fault it provokes is printed, and every test
// program's run that prints one fails under ctest (kx_add_test). Registered
// as a run that must end with 0 and print that fault's own line: a run that
// fails any other way (a crash at the start, no display) fails.
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "canvas/CanvasApplication.h"
#include "canvas/PanelCanvas.h"
#include "canvas/ReleasedCanvases.h"
#include "support/SignalWaiter.h"

namespace {

TEST(UnhandledReleaseFault, IsPrintedAndFailsTheRun)
{
    auto released = std::make_shared<canvas::PanelCanvas>();
    // Released off the GUI thread: a fault, and nothing freed under anyone.
    std::thread([owned = std::move(released)] { canvas::addReleasedCanvas(owned); }).join();
    EXPECT_TRUE(kxtest::waitUntil([] { return canvas::pendingReleases() == 0; }));
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    canvas::CanvasApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
