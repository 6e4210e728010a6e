/*
 * Checks that a version string packs into one integer, eight bits per part, so 0.7.0 gives 7 * 256
 * = 1792, and that the client's own version string and number agree with that packing.
 */
#include "ui/manager/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfo, TheVersionPacksOneBytePerPartTheFirstHighest)
{
    struct Case
    {
        const char *version;
        int32_t packed;
    };
    const Case cases[] = {
        {"0.7.0", 1792},
        {"1.2.3", 66051},
        // A part that is no number counts as 0; empty parts are kept.
        {"1.x.3", 65539},
        {"1..3", 65539},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utils::packVersionNumber(c.version), c.packed) << c.version;
    EXPECT_EQ(utils::getClientVersion(), QString("0.7.0"));
    EXPECT_EQ(utils::getClientVersionNumber(), 1792);
    EXPECT_EQ(utils::getEditionName(), QString("Veloce"));
}

} // namespace
