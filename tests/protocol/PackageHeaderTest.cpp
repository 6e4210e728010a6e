/*
 * Pins the eight header bytes: service, a four-byte checksum, one flags byte and a two-byte type,
 * big-endian. The flags byte packs three values, which must survive both directions. Writing and
 * reading take a vector and a start position and return the position behind the header; reading
 * gives kBadPosition when too few bytes are left.
 */
#include "protocol/PackageHeader.h"

#include <gtest/gtest.h>

#include "protocol/BytePrimitives.h"
#include "support/HexBytes.h"

namespace {

struct FlagsCase
{
    unsigned compression;
    unsigned encryption;
    unsigned scramble;
    unsigned char byte;
};

TEST(PackageHeaderTest, FlagsByteHoldsCompressionEncryptionAndScramble)
{
    // Compression takes the lowest two bits, encryption the next two, scramble the upper four: 1 +
    // (2 << 2) = 0x09 and 3 + (3 << 2) + (15 << 4) = 0xFF.
    const FlagsCase cases[] = {
        {0, 0, 0, 0x00}, {1, 0, 0, 0x01}, {0, 2, 0, 0x08},  {1, 2, 0, 0x09},
        {0, 1, 0, 0x04}, {0, 0, 1, 0x10}, {3, 3, 15, 0xFF},
    };
    for (const FlagsCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        net::PackageHeader header;
        header.compression = c.compression;
        header.encryption = c.encryption;
        header.scramble = c.scramble;
        EXPECT_EQ(header.flagsByte(), c.byte);

        net::PackageHeader parsed;
        parsed.setFlagsByte(c.byte);
        EXPECT_EQ(parsed.compression, c.compression);
        EXPECT_EQ(parsed.encryption, c.encryption);
        EXPECT_EQ(parsed.scramble, c.scramble);
    }
}

TEST(PackageHeaderTest, SerialisesItsEightBytesInOrder)
{
    net::PackageHeader header;
    header.service = 1;
    header.checksum = 0x12345678;
    header.compression = 1;
    header.encryption = 2;
    header.scramble = 1;
    header.type = 0x4001;
    // The flags byte here is 1 + (2 << 2) + (1 << 4) = 0x19.
    EXPECT_EQ(kxtest::toHex(header.toVector()), "0112345678194001");

    std::vector<unsigned char> frame(3, 0xEE);
    EXPECT_EQ(net::writePackageHeader(frame, 3, header), 11);
    net::PackageHeader back;
    EXPECT_EQ(net::readPackageHeader(frame, 3, back), 11);
    EXPECT_EQ(back.toVector(), header.toVector());

    // Made from a type and an encryption value: only those two are set.
    EXPECT_EQ(kxtest::toHex(net::PackageHeader(0x3002, 2).toVector()), "0000000000083002");
}

TEST(PackageHeaderTest, ReadingAShortHeaderLeavesTheTargetUntouched)
{
    net::PackageHeader target(0x0028, 2);
    // One byte short: a reader that stored fields as it went would already have changed the
    // checksum.
    const std::vector<unsigned char> seven = kxtest::fromHex("01020304050607");
    EXPECT_EQ(net::readPackageHeader(seven, 0, target), net::kBadPosition);
    EXPECT_EQ(kxtest::toHex(target.toVector()), "0000000000080028");
}

} // namespace
