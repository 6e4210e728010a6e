/*
 * Runs maskSecret over secrets from empty to sixteen characters and compares each result exactly.
 */
#include "net/broker/SecretMask.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretMaskTest, KeepsOnlyTheLastFourCharacters)
{
    struct Case
    {
        const char *secret;
        const char *masked;
    };
    // Up to four characters are masked entirely; five is the first length listed that leaves a
    // tail.
    const Case cases[] = {
        {"", ""},
        {"12", "**"},
        {"1234", "****"},
        {"12345", "*2345"},
        {"6222020200112233", "************2233"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.secret);
        EXPECT_EQ(client2::net::maskSecret(c.secret), c.masked);
    }
}

} // namespace
