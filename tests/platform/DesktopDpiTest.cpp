#include "platform/DesktopDpi.h"

#include <gtest/gtest.h>

namespace {

// The resource as xrdb leaves it, among others, and what is not it.
TEST(DesktopDpi, TheStatedFontResolutionIsReadFromTheResources)
{
    struct Case
    {
        const char *resources;
        double dpi;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120.5", 120.5},
        {"  Xft.dpi  :\t96\n", 96},
        // The last one counts, as for the toolkits.
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},
        {"", 0},
        {"Xft.antialias:\t1\n", 0},
        {"Xft.dpix:\t144\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpi\t144\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resources);
        EXPECT_EQ(platform::fontDpiFromResources(c.resources), c.dpi);
    }
}

} // namespace
