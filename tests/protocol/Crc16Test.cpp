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
        EXPECT_EQ(net::crc16(c.data.data(), c.data.size()), c.expected);
    }
}

} // namespace
