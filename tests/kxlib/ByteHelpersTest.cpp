/*
 * Checks the big-endian put and get helpers and the unpadded Base64 encoder against fixed bytes
 * and texts. Writers and readers share a cursor: the caller passes pos, a call that succeeds moves
 * it past the value, and a call that does not fit returns false and leaves it where it was. Values
 * must therefore be read back in the order in which they were written.
 */
#include "kxlib/ByteHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(ByteHelpersTest, BigEndianValuesMatchTheirBytes)
{
    // Python: struct.pack('>i', -2), '>q', '>d'
    Bytes out(4 + 8 + 8 + 8);
    int pos = 0;
    ASSERT_TRUE(utils::putInt32BE(out, pos, -2));
    ASSERT_TRUE(utils::putInt64BE(out, pos, 0x0102030405060708LL));
    ASSERT_TRUE(utils::putDoubleBE(out, pos, -1.5));
    ASSERT_TRUE(utils::putInt64BE(out, pos, -2));
    EXPECT_EQ(pos, 28);
    EXPECT_EQ(out,
              (Bytes {0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xBF, 0xF8,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
    // The buffer is exactly full at 28, so four more bytes cannot fit.
    EXPECT_FALSE(utils::putInt32BE(out, pos, 1));
    EXPECT_EQ(pos, 28);

    pos = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double d = 0;
    ASSERT_TRUE(utils::getInt32BE(out.data(), out.size(), pos, i32));
    ASSERT_TRUE(utils::getInt64BE(out.data(), out.size(), pos, i64));
    ASSERT_TRUE(utils::getDoubleBE(out.data(), out.size(), pos, d));
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(i64, 0x0102030405060708LL);
    EXPECT_EQ(d, -1.5);

    Bytes nan(8);
    pos = 0;
    // NaN never compares equal to itself, so this round trip is checked with isnan instead of
    // EXPECT_EQ.
    ASSERT_TRUE(utils::putDoubleBE(nan, pos, std::numeric_limits<double>::quiet_NaN()));
    pos = 0;
    ASSERT_TRUE(utils::getDoubleBE(nan.data(), nan.size(), pos, d));
    EXPECT_TRUE(std::isnan(d));
}

TEST(ByteHelpersTest, GettersStayInsideTheirBuffer)
{
    // With seven bytes a 4-byte read fits up to position 3 (3 + 4 = 7), and an 8-byte read fits
    // nowhere, not even at 0.
    const Bytes held = {1, 2, 3, 4, 5, 6, 7};
    const struct
    {
        int pos;
        bool int32;
        bool int64;
    } cases[]
        = {{0, true, false}, {3, true, false}, {4, false, false}, {7, false, false}, {-1, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        int pos = c.pos;
        std::int32_t i32 = 99;
        EXPECT_EQ(utils::getInt32BE(held.data(), held.size(), pos, i32), c.int32);
        EXPECT_EQ(pos, c.int32 ? c.pos + 4 : c.pos);
        pos = c.pos;
        std::int64_t i64 = 99;
        double d = 99;
        EXPECT_EQ(utils::getInt64BE(held.data(), held.size(), pos, i64), c.int64);
        // A double is as wide as an int64, so it shares that column; pos needs no reset between
        // the two calls because both fail.
        EXPECT_EQ(utils::getDoubleBE(held.data(), held.size(), pos, d), c.int64);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(i64, 99);
        EXPECT_EQ(d, 99);
    }
}

TEST(ByteHelpersTest, Base64WithoutPadding)
{
    // RFC 4648 test vectors with the '=' removed.
    const struct
    {
        const char *input;
        const char *text;
    } cases[] = {{"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
                 {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // Starting with old text shows that the encoder replaces the output, even for empty input.
        std::string text = "stale";
        utils::base64Encode(reinterpret_cast<const unsigned char *>(c.input), std::strlen(c.input), text);
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
