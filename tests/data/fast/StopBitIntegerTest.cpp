/*
 * Pins the byte form of stop-bit integers and runs the 32-bit and 64-bit writers and readers over
 * the same examples. A writer appends to the buffer and returns the number of bytes added; a
 * reader starts at pos, moves it past the number and returns the bytes used. The form is sign and
 * magnitude: 0x40 in the first byte is the sign and 0x80 marks the last byte.
 */
#include "data/fast/StopBitInteger.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;
using namespace data::fast;

TEST(StopBitIntegerTest, ExamplesInBothWidths)
{
    // The first byte holds six value bits and each later one seven, so 63 fits in one byte and 64
    // needs two. For -300 the magnitude is 2 * 128 + 44: 0x02 with the sign bit gives 0x42, and
    // 0x2C with the stop bit gives 0xAC.
    const struct
    {
        std::int64_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x80}},
        {1, {0x81}},
        {-1, {0xC1}},
        {63, {0xBF}},
        {-63, {0xFF}},
        {64, {0x00, 0xC0}},
        {-64, {0x40, 0xC0}},
        {127, {0x00, 0xFF}},
        {128, {0x01, 0x80}},
        {300, {0x02, 0xAC}},
        {-300, {0x42, 0xAC}},
        {8191, {0x3F, 0xFF}},
        {8192, {0x00, 0x40, 0x80}},
        {100000, {0x06, 0x0D, 0xA0}},
        {2147483647, {0x07, 0x7F, 0x7F, 0x7F, 0xFF}},
        {-2147483647, {0x47, 0x7F, 0x7F, 0x7F, 0xFF}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The byte already in the buffer must survive, as the writer appends.
        Bytes out = {0xEE};
        EXPECT_EQ(writeStopBitInt64(out, c.value), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.bytes);
        Bytes out32;
        EXPECT_EQ(writeStopBitInt32(out32, static_cast<std::int32_t>(c.value)),
                  static_cast<int>(c.bytes.size()));
        EXPECT_EQ(out32, c.bytes);

        Bytes held = c.bytes;
        held.push_back(0x85); // the next number must stay unread
        int pos = 0;
        std::int64_t v64 = 42;
        EXPECT_EQ(readStopBitInt64(held, pos, v64), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(v64, c.value);
        EXPECT_EQ(pos, static_cast<int>(c.bytes.size()));
        pos = 0;
        std::int32_t v32 = 42;
        EXPECT_EQ(readStopBitInt32(held, pos, v32), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(v32, c.value);
    }
}

TEST(StopBitIntegerTest, SixtyFourBitRangeAndWidthOfTheReader)
{
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    Bytes out;
    EXPECT_EQ(writeStopBitInt64(out, big), 10); // 63 bits: floor(63 / 7) + 1
    EXPECT_EQ(writeStopBitInt64(out, -big), 10);
    int pos = 0;
    std::int64_t value = 0;
    readStopBitInt64(out, pos, value);
    EXPECT_EQ(value, big);
    readStopBitInt64(out, pos, value);
    EXPECT_EQ(value, -big);

    // 2^32 + 5 read with the 32-bit accumulator keeps the low 32 bits.
    Bytes wide;
    writeStopBitInt64(wide, (std::int64_t(1) << 32) + 5);
    pos = 0;
    std::int32_t narrow = 0;
    readStopBitInt32(wide, pos, narrow);
    EXPECT_EQ(narrow, 5);
}

TEST(StopBitIntegerTest, ReadingAtOrPastTheEnd)
{
    const Bytes cut = {0x02, 0x2C};
    int pos = 0;
    std::int64_t value = 0;
    // No closing byte: the bits read so far are the number.
    EXPECT_EQ(readStopBitInt64(cut, pos, value), 2);
    EXPECT_EQ(value, 300);
    EXPECT_EQ(pos, 2);

    // With pos at the end, past it or negative, nothing is read: the result is 0 and value keeps
    // its old content.
    value = 7;
    EXPECT_EQ(readStopBitInt64(cut, pos, value), 0);
    EXPECT_EQ(value, 7);
    pos = 9;
    EXPECT_EQ(readStopBitInt64(cut, pos, value), 0);
    pos = -1;
    EXPECT_EQ(readStopBitInt64(cut, pos, value), 0);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(value, 7);
}

} // namespace
