/*
 * Checks a package that keeps a whole frame, length field included, in one buffer. Its setters
 * replace the header, the payload, both together or the total size, and a buffer that is not empty
 * always starts with its own size less four. A header must be set before the checksum is updated,
 * because setting it also overwrites the checksum field.
 */
#include "protocol/Package.h"

#include <gtest/gtest.h>

#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(PackageTest, FrameBuffersKeepTheLengthFieldInStep)
{
    net::Package package;
    EXPECT_EQ(kxtest::toHex(package.buffer()), "00000000");
    EXPECT_EQ(package.frameType(), 0);

    package.makeFrameBuffer(3, 0x3010);
    EXPECT_EQ(kxtest::toHex(package.buffer()), "0000000B0000000000003010000000");
    EXPECT_EQ(package.frameType(), 0x3010);

    package.buildFrameBuffer({0xAA, 0xBB});
    EXPECT_EQ(kxtest::toHex(package.buffer()), "0000000A0000000000003010AABB");

    package.setFrameBody(kxtest::fromHex("00000000000000010102"));
    // The first eight bytes of the body are the header, so the type changes too; the length is 8 +
    // 2 = 0x0A.
    EXPECT_EQ(kxtest::toHex(package.buffer()), "0000000A00000000000000010102");
    EXPECT_EQ(package.frameType(), 0x0001);

    package.setFrameSize(0);
    EXPECT_TRUE(package.buffer().empty());
    // Values unlike an empty header make it visible if the failed read writes to its target.
    net::PackageHeader header(0x1234, 2);
    EXPECT_FALSE(package.readFrameHeader(header));
    EXPECT_EQ(header.type, 0x1234);
    EXPECT_EQ(package.frameType(), 0);

    // Fewer than four bytes cannot hold the length field: the buffer keeps four.
    package.setFrameSize(2);
    EXPECT_EQ(kxtest::toHex(package.buffer()), "00000000");

    package.setFrameHeader(net::PackageHeader(0x0028, 0));
    EXPECT_EQ(kxtest::toHex(package.buffer()), "000000080000000000000028");
}

TEST(PackageTest, ChecksumCoversThePayloadOnly)
{
    net::Package package;
    package.makeFrameBuffer(0, 0x0002);
    EXPECT_EQ(package.frameChecksum(), 0xFFFF); // empty payload

    package.buildFrameBuffer(kxtest::fromHex("313233343536373839"));
    package.setFrameHeader(net::PackageHeader(0x0002, 2));
    package.updateFrameChecksum();
    // The digits 1 to 9 are the customary check input for this CRC-16 and give 0x29B1. The payload
    // stays readable although the flags say 0x08: setting a header enciphers nothing.
    EXPECT_EQ(kxtest::toHex(package.buffer()),
              "00000011"
              "00"
              "000029B1"
              "08"
              "0002"
              "313233343536373839");

    net::PackageHeader header;
    ASSERT_TRUE(package.readFrameHeader(header));
    EXPECT_TRUE(package.checkFrameChecksum(header));
    // The field is 32 bits wide; set upper bits never match a CRC-16.
    header.checksum |= 0x00010000;
    EXPECT_FALSE(package.checkFrameChecksum(header));
}

TEST(PackageTest, XorTouchesOnlyThePayload)
{
    net::Package package;
    package.buildFrameBuffer({0x00, 0xFF, 0x0F});
    package.setFrameHeader(net::PackageHeader(0x0001, 0));
    package.xorFramePayload(0x0F);
    // Byte by byte, 0x00, 0xFF and 0x0F combined with 0x0F give 0x0F, 0xF0 and 0x00.
    EXPECT_EQ(kxtest::toHex(package.buffer()),
              "0000000B0000000000000001"
              "0FF000");
    EXPECT_EQ(kxtest::toHex(package.payload()), "0FF000");
}

} // namespace
