/*
 * Checks the splitting of "host:port" lists, with the separators given by the caller, and the
 * lowering of text.
 */
#include "kxlib/StringHelpers.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    const char *text;
    std::vector<std::pair<std::string, int>> expected;
};

TEST(StringHelpersTest, ParseAddressListTable)
{
    const AddressCase cases[] = {
        {"a:1; b:2", {{"a", 1}, {"b", 2}}},
        {"", {{"0.0.0.0", 0}}},
        {"nohost", {{"0.0.0.0", 0}}},
        {"x:70000,y:80", {{"y", 80}}},
        {"x:0", {{"0.0.0.0", 0}}},
        {"x:-5;q:65535", {{"q", 65535}}},
        {"h:1:extra,,;g:2", {{"h", 1}, {"g", 2}}},
        {"  10.0.0.1 :8080", {{"10.0.0.1", 8080}}},
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<utils::AddressEntry> entries = utils::parseAddressList(c.text, ",;");
        ASSERT_EQ(entries.size(), c.expected.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].host, c.expected[i].first);
            EXPECT_EQ(entries[i].port, c.expected[i].second);
        }
    }
}

TEST(StringHelpersTest, FirstAddressAndLowerCase)
{
    std::string host;
    std::uint16_t port = 1;
    utils::parseFirstAddress("bad:99999;quote.example:7709", host, port);
    EXPECT_EQ(host, "quote.example");
    EXPECT_EQ(port, 7709);

    utils::parseFirstAddress("", host, port);
    EXPECT_EQ(host, "0.0.0.0");
    EXPECT_EQ(port, 0);

    // Bytes beyond ASCII must pass unchanged, or multi-byte characters would be broken.
    EXPECT_EQ(utils::toLowerString("MetaID_Ab\xd6\xd0"), "metaid_ab\xd6\xd0");
}

} // namespace
