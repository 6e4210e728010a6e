// Main of the widget test programs that host canvas trees: the canvas
// application object, whose every delivery is an entry into what it
// reaches, and a failed test for every breach of the release rule (a window
// freed under a handler running in it, a release outside every entry).
#include <gtest/gtest.h>

#include "canvas/CanvasApplication.h"
#include "support/ReleaseFaults.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    canvas::CanvasApplication app(argc, argv);
    kxtest::failTestsOnReleaseFaults();
    return RUN_ALL_TESTS();
}
