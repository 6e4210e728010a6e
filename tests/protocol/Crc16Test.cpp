/*
 * Compares the checksum with reference values, first for short known inputs and then for lengths
 * and starts that would expose errors in a version working in eight-byte steps.
 */
#include "protocol/Crc16.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct CrcCase
{
    const char *name;
    std::vector<unsigned char> data;
    std::uint16_t expected;
};

std::vector<unsigned char> ascii(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<unsigned char> allByteValues()
{
    std::vector<unsigned char> data;
    for (int i = 0; i < 256; ++i)
        data.push_back(static_cast<unsigned char>(i));
    return data;
}

// Expected values from Python's binascii.crc_hqx(data, 0xFFFF).
TEST(Crc16Test, MatchesCcittFalse)
{
    // The empty input gives 0xFFFF, the start value itself, as no byte changes it.
    const CrcCase cases[] = {
        {"check string", ascii("123456789"), 0x29B1},
        {"empty", {}, 0xFFFF},
        {"one zero byte", {0x00}, 0xE1F0},
        {"A", ascii("A"), 0xB915},
        {"all byte values", allByteValues(), 0x3FBD},
    };
    for (const CrcCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::crc16(c.data), c.expected);
        // The pointer form must agree with the vector form, also for a size of 0.
        EXPECT_EQ(net::crc16(c.data.data(), c.data.size()), c.expected);
    }
}

// Every length around the eight-byte steps, and a start off the alignment
// of the buffer; expected values from Python's binascii.crc_hqx(data, 0xFFFF)
// over bytes ((i * 37 + 11) ^ (i >> 3)) & 0xFF.
TEST(Crc16Test, LongBuffersMatchByteByByte)
{
    std::vector<unsigned char> data;
    // The shifted part keeps the pattern from repeating after 256 bytes. For i = 8 it gives 307 ^
    // 1 = 306, cut to 0x32.
    for (int i = 0; i < 1000; ++i)
        data.push_back(static_cast<unsigned char>(((i * 37 + 11) ^ (i >> 3)) & 0xFF));
    const std::pair<std::size_t, std::uint16_t> prefixes[] = {
        {1, 0x509B},  {7, 0x6B49},  {8, 0x7503},  {9, 0x3B23},  {15, 0x35B1},   {16, 0x9142},
        {17, 0x1A44}, {63, 0x566C}, {64, 0x6270}, {65, 0x4443}, {1000, 0x6745},
    };
    for (const auto &prefix : prefixes) {
        SCOPED_TRACE(prefix.first);
        EXPECT_EQ(net::crc16(data.data(), prefix.first), prefix.second);
    }
    // Starting three bytes in shifts the eight-byte steps against the buffer.
    EXPECT_EQ(net::crc16(data.data() + 3, 100), 0x4822);
}

} // namespace
