/*
 * Checks how a frame goes to bytes and back: a four-byte length, an eight-byte header, then the
 * payload, all big-endian. The length counts header and payload but not itself, so it is the
 * payload size plus eight. Writing derives it from the payload, while reading is told the length
 * by the caller and starts behind the length field. A refused read returns its start position and
 * leaves the package as it was.
 */
#include "protocol/NetPackage.h"

#include <gtest/gtest.h>

#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(NetPackageTest, EmptyPayloadFrameIsTwelveBytesWithLengthEight)
{
    net::NetPackage package;
    package.header.type = 0x0006;
    EXPECT_EQ(kxtest::toHex(package.toVector()), "000000080000000000000006");
    EXPECT_EQ(package.length, 0u); // write leaves the member alone

    const Bytes body = kxtest::fromHex("0000000000000006");
    net::NetPackage read;
    // Old bytes in the payload show that reading a frame without one clears it.
    read.payload = {1, 2};
    EXPECT_EQ(read.read(body.data(), 8, 0), 8);
    EXPECT_EQ(read.length, 8u);
    EXPECT_TRUE(read.payload.empty());
    EXPECT_EQ(read.header.type, 0x0006);

    net::NetPackage fromVector;
    EXPECT_EQ(fromVector.readFromVector(body, 8, 0), 8);
    EXPECT_TRUE(fromVector.payload.empty());
}

TEST(NetPackageTest, WritesAndReadsAFrameInsideALongerVector)
{
    net::NetPackage package;
    package.header = net::PackageHeader(0x3010, 2);
    package.header.checksum = 0xABCD;
    package.payload = {0x00, 0x00, 0x00, 0x07};

    Bytes stream(20, 0xEE);
    // The frame takes 4 + 12 = 16 bytes, positions 2 to 17 of the filler.
    EXPECT_EQ(package.write(stream, 2), 2 + 16);
    EXPECT_EQ(kxtest::toHex(Bytes(stream.begin() + 2, stream.begin() + 18)),
              "0000000C"
              "00"
              "0000ABCD"
              "08"
              "3010"
              "00000007");
    EXPECT_EQ(stream.size(), 20u); // the bytes behind the frame stay
    EXPECT_EQ(stream[18], 0xEE);

    // The receivers hand over the body behind the length field.
    net::NetPackage back;
    EXPECT_EQ(back.readFromVector(stream, 12, 6), 18);
    EXPECT_EQ(back.length, 12u);
    EXPECT_EQ(back.header.toVector(), package.header.toVector());
    EXPECT_EQ(back.payload, package.payload);
}

TEST(NetPackageTest, RefusesBodiesThatCannotBeFrames)
{
    const Bytes body(16, 0x11);
    // The first three are below the eight header bytes, the last two above the limit. The pointer
    // form gets no size, so the length alone must decide.
    const std::uint32_t refused[] = {0, 1, 7, net::NetPackage::kMaxLength + 1, 0xFFFFFFFFu};
    for (std::uint32_t length : refused) {
        SCOPED_TRACE(length);
        net::NetPackage package;
        package.payload = {9};
        EXPECT_EQ(package.read(body.data(), length, 3), 3);
        EXPECT_EQ(package.readFromVector(body, length, 3), 3);
        EXPECT_EQ(package.length, 0u);
        EXPECT_EQ(package.payload, Bytes {9});
    }

    // Too few bytes in the vector: an incomplete frame, nothing read.
    net::NetPackage incomplete;
    // 3 + 14 = 17 passes the end of the 16 bytes; 13 ends exactly there and is accepted.
    EXPECT_EQ(incomplete.readFromVector(body, 14, 3), 3);
    EXPECT_EQ(incomplete.length, 0u);
    EXPECT_EQ(incomplete.readFromVector(body, 13, 3), 16);
}

TEST(NetPackageTest, AcceptsTheLargestLength)
{
    // A payload of 0x3FFFFF7 bytes gives the largest accepted length.
    const Bytes body(net::NetPackage::kMaxLength, 0x5A);
    net::NetPackage package;
    EXPECT_EQ(package.readFromVector(body, net::NetPackage::kMaxLength, 0),
              static_cast<int>(net::NetPackage::kMaxLength));
    EXPECT_EQ(package.payload.size(), 0x3FFFFF7u);
}

} // namespace
