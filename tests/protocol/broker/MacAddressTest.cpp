/*
 * Checks the text form of the hardware address, first against substituted adapter lists and then
 * against the machine's own adapters. The substitute lister is state shared by the whole process,
 * so the fixture removes it after each test; otherwise the system test could see the last table
 * row instead of real adapters.
 */
#include "protocol/broker/MacAddress.h"

#include <gtest/gtest.h>

#include "platform/AdapterAddress.h"

namespace {

class MacAddressTest : public testing::Test
{
protected:
    void TearDown() override { platform::setAdapterLister(nullptr); }
};

TEST_F(MacAddressTest, FormatsFirstNonLoopbackAdapterOrNothing)
{
    struct Case
    {
        const char *name;
        std::vector<platform::NetworkAdapter> adapters;
        const char *expected;
    };
    // An adapter is also passed over when its address is not six bytes long, as {1, 2, 3} in the
    // last row shows.
    const Case cases[] = {
        {"none", {}, ""},
        {"loopback only", {{true, {0, 0, 0, 0, 0, 0}}}, ""},
        {"upper-case with leading zeros",
         {{true, {1, 2, 3, 4, 5, 6}}, {false, {0x0A, 0xBC, 0x00, 0x01, 0xFF, 0x10}}},
         "0ABC0001FF10"},
        {"first of two",
         {{false, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01}}, {false, {1, 1, 1, 1, 1, 1}}},
         "DEADBEEF0001"},
        {"address-less adapter passed over",
         {{false, {}}, {false, {1, 2, 3}}, {false, {9, 8, 7, 6, 5, 4}}},
         "090807060504"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lister captures its own copy of the row's adapters, so it does not depend on the
        // table's lifetime.
        const auto adapters = c.adapters;
        platform::setAdapterLister([adapters] { return adapters; });
        EXPECT_EQ(net::broker::formatMacAddress(), c.expected);
    }
}

TEST_F(MacAddressTest, SystemAddressIsTwelveHexDigitsOrEmpty)
{
    const std::string text = net::broker::formatMacAddress();
    // A machine may have no usable adapter, so an empty result skips the test.
    if (text.empty())
        GTEST_SKIP() << "no adapter with a hardware address here";
    ASSERT_EQ(text.size(), 12u);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

} // namespace
