#include "platform/LocalAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalAddressTest, ResolvesNumericAndLocalNamesAndNothingElse)
{
    struct Case
    {
        const char *host;
        const char *expected;
    };
    // Names that need no name server: numeric forms and the hosts file.
    const Case cases[] = {
        {"127.0.0.5", "127.0.0.5"},
        {"10.1.2.3", "10.1.2.3"},
        {"localhost", "127.0.0.1"},
        {"", ""},
        {"::1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(platform::firstIPv4Address(c.host), c.expected);
    }
}

TEST(LocalAddressTest, HostNameIsReadable)
{
    EXPECT_FALSE(platform::localHostName().empty());
}

} // namespace
