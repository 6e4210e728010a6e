/*
 * Checks texts stored as a stop-bit length followed by that many bytes. Writing returns the size
 * of prefix and text together; reading moves pos by what it consumed and fills the text only when
 * a positive length fits the bytes left.
 */
#include "data/fast/StopBitString.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace data::fast;
using Bytes = std::vector<unsigned char>;

TEST(StopBitStringTest, LengthPrefixedTexts)
{
    Bytes out = {0xEE};
    EXPECT_EQ(putStopBitString(out, "abc"), 4);
    EXPECT_EQ(putStopBitString(out, ""), 1);
    EXPECT_EQ(out, (Bytes {0xEE, 0x83, 'a', 'b', 'c', 0x80}));

    // 200 is 1 * 128 + 72, so the prefix is 0x01 and then 0x48 with the stop bit, 0xC8: 2 + 200 =
    // 202 bytes.
    const std::string long200(200, 'x');
    Bytes longForm;
    EXPECT_EQ(putStopBitString(longForm, long200), 202);
    EXPECT_EQ(longForm[0], 0x01);
    EXPECT_EQ(longForm[1], 0xC8);

    const struct
    {
        const char *name;
        Bytes input;
        int consumed;
        std::string text;
    } cases[] = {
        {"three bytes", {0x83, 'a', 'b', 'c', 'd'}, 4, "abc"},
        {"two-byte length", longForm, 202, long200},
        {"zero length keeps the old text", {0x80, 'a'}, 1, "old"},
        {"length beyond the bytes left", {0x84, 'a', 'b', 'c'}, 1, "old"},
        {"negative length", {0xC1, 'a'}, 1, "old"},
        {"length of 2^32", {0x00, 0x08, 0x00, 0x00, 0x00, 0x80}, 6, "old"},
        {"nothing left", {}, 0, "old"},
    };
    // A refused length still uses up its prefix bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int pos = 0;
        std::string text = "old";
        EXPECT_EQ(getStopBitString(c.input, pos, text), c.consumed);
        EXPECT_EQ(pos, c.consumed);
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
