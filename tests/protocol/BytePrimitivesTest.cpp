/*
 * Tests the functions that write and read single values in a byte vector. Each takes a position
 * and returns the one behind the value, so calls chain by passing the result on; kBadPosition
 * marks a failure and travels through the rest of the chain. The writers are compared with fixed
 * hex text, the readers are first run over the writers' output and then over cut or lying input.
 * What happens to the target of a failed or empty read is part of the contract and differs between
 * strings and byte blocks.
 */
#include "protocol/BytePrimitives.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/HexBytes.h"

namespace {

using net::kBadPosition;
using Bytes = std::vector<unsigned char>;

// One writer call with its value built in; the loop supplies the vector and the position, so the
// same case runs on an empty vector, in the middle of a longer one and with a bad position.
struct WriteCase
{
    const char *name;
    std::function<int(Bytes &, int)> write;
    const char *expected;
};

// Wire forms: big-endian numbers, the double's bit pattern as Python's
// struct.pack('>d') gives it, 32-bit and 8-bit length prefixes.
TEST(BytePrimitivesTest, WritersProduceTheWireForm)
{
    const std::uint32_t pointed = 0xCAFEBABE;
    // The count comes before the content and does not include itself: "AB" becomes 00000002 4142
    // as a string, while "SH" becomes 02 5348 as a short string. The negative number is written in
    // two's complement, so -2 gives FFFFFFFE.
    const WriteCase cases[] = {
        {"byte", [](Bytes &v, int p) { return net::writeByte(v, p, 0xAB); }, "AB"},
        {"int16", [](Bytes &v, int p) { return net::writeInt16BE(v, p, 0x1234); }, "1234"},
        {"int32", [](Bytes &v, int p) { return net::writeInt32BE(v, p, 0x01020304u); }, "01020304"},
        {"negative int32", [](Bytes &v, int p) { return net::writeInt32BE(v, p, -2); }, "FFFFFFFE"},
        {"int32 by pointer", [&](Bytes &v, int p) { return net::writeInt32BE(v, p, &pointed); }, "CAFEBABE"},
        {"double 1.5", [](Bytes &v, int p) { return net::writeDouble(v, p, 1.5); }, "3FF8000000000000"},
        {"double -0.1", [](Bytes &v, int p) { return net::writeDouble(v, p, -0.1); }, "BFB999999999999A"},
        {"string", [](Bytes &v, int p) { return net::writeString(v, p, "AB"); }, "0000000241 42"},
        {"empty string", [](Bytes &v, int p) { return net::writeString(v, p, ""); }, "00000000"},
        {"short string", [](Bytes &v, int p) { return net::writeShortString(v, p, "SH"); }, "025348"},
        {"bytes",
         [](Bytes &v, int p) {
             return net::writeBytes(v, p, Bytes {1, 2});
         },
         "000000020102"},
        {"raw",
         [](Bytes &v, int p) {
             // Unlike writeBytes above, the raw form puts no count in front, so a reader must know
             // the length from elsewhere.
             return net::writeRaw(v, p, Bytes {9, 8, 7});
         },
         "090807"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes expected = kxtest::fromHex(c.expected);
        Bytes out;
        // Starting at 0, the returned position equals the number of bytes written, and the empty
        // vector has to grow to hold them.
        EXPECT_EQ(c.write(out, 0), static_cast<int>(expected.size()));
        EXPECT_EQ(out, expected);

        // Inside a longer vector the value lands at the position and
        // nothing behind it is cut.
        Bytes longer(3 + expected.size() + 2, 0xEE);
        // For the one-byte case the vector has 3 + 1 + 2 = 6 bytes; the value goes to index 3, the
        // result is 4, and the two filler bytes behind it stay.
        EXPECT_EQ(c.write(longer, 3), 3 + static_cast<int>(expected.size()));
        EXPECT_EQ(Bytes(longer.begin() + 3, longer.end() - 2), expected);
        EXPECT_EQ(longer.size(), 3 + expected.size() + 2);
        EXPECT_EQ(longer.back(), 0xEE);

        Bytes untouched;
        // A bad position is handed back and nothing is written, so a chain of writes needs only
        // one check at its end.
        EXPECT_EQ(c.write(untouched, kBadPosition), kBadPosition);
        EXPECT_TRUE(untouched.empty());
    }
}

TEST(BytePrimitivesTest, ReadersGiveBackWhatWasWritten)
{
    Bytes v;
    // The values start at 0, 1, 3, 7, 15, 22 and 31, and the vector ends at 37. The raw reads
    // further down rely on 3 and 7.
    int pos = net::writeByte(v, 0, 0x7F);
    pos = net::writeInt16BE(v, pos, 0xBEEF);
    // The top bit is set on purpose: the value is written unsigned and read back into a signed
    // target, which must end up with the same bits.
    pos = net::writeInt32BE(v, pos, 0x80000001u);
    pos = net::writeDouble(v, pos, -1234.5678);
    // The length is given because a plain literal would end at the embedded null; the count in
    // front has to carry the string past it.
    pos = net::writeString(v, pos, std::string("x\0y", 3));
    pos = net::writeShortString(v, pos, "SZ000001");
    pos = net::writeBytes(v, pos, Bytes {0, 255});
    ASSERT_EQ(pos, static_cast<int>(v.size()));

    unsigned char b = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    double d = 0;
    std::string s, shortText;
    Bytes block;
    pos = net::readByte(v, 0, b);
    pos = net::readInt16BE(v, pos, u16);
    pos = net::readInt32BE(v, pos, i32);
    pos = net::readDouble(v, pos, d);
    pos = net::readString(v, pos, s);
    pos = net::readShortString(v, pos, shortText);
    pos = net::readBytes(v, pos, block);
    EXPECT_EQ(pos, static_cast<int>(v.size()));
    EXPECT_EQ(b, 0x7F);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(d, -1234.5678);
    EXPECT_EQ(s, std::string("x\0y", 3));
    EXPECT_EQ(shortText, "SZ000001");
    EXPECT_EQ(block, (Bytes {0, 255}));

    // The raw forms read the same bytes from a pointer and a size.
    std::uint32_t raw32 = 0;
    double rawDouble = 0;
    // The four-byte number starts at 3 behind the byte and the int16, so the position moves to 7,
    // where the double begins.
    EXPECT_EQ(net::readInt32BERaw(v.data(), static_cast<int>(v.size()), 3, raw32), 7);
    EXPECT_EQ(raw32, 0x80000001u);
    EXPECT_EQ(net::readDoubleRaw(v.data(), static_cast<int>(v.size()), 7, rawDouble), 15);
    EXPECT_EQ(rawDouble, -1234.5678);
}

// One failing read. Each reader presets its target with a marker, checks that the marker survived
// and returns the position, which the loop compares with kBadPosition.
struct TruncatedCase
{
    const char *name;
    const char *input;
    int pos;
    std::function<int(const Bytes &, int)> read;
};

// A value that reaches past the input, or a start outside it, is refused
// without touching the target.
TEST(BytePrimitivesTest, ReadersRefuseValuesPastTheEnd)
{
    const TruncatedCase cases[] = {
        {"byte at the end", "01", 1,
         [](const Bytes &v, int p) {
             unsigned char x = 9;
             int r = net::readByte(v, p, x);
             EXPECT_EQ(x, 9);
             return r;
         }},
        {"int16 of one byte", "01", 0,
         [](const Bytes &v, int p) {
             std::uint16_t x = 9;
             int r = net::readInt16BE(v, p, x);
             EXPECT_EQ(x, 9);
             return r;
         }},
        {"int32 of three bytes", "010203", 0,
         [](const Bytes &v, int p) {
             std::int32_t x = 9;
             int r = net::readInt32BE(v, p, x);
             EXPECT_EQ(x, 9);
             return r;
         }},
        {"double of seven bytes", "01020304050607", 0,
         [](const Bytes &v, int p) {
             double x = 9;
             int r = net::readDouble(v, p, x);
             EXPECT_EQ(x, 9);
             return r;
         }},
        {"string longer than the rest", "00000005414243", 0,
         [](const Bytes &v, int p) {
             // Five bytes are declared and three are there; the string must not come back partly
             // filled.
             std::string x = "old";
             int r = net::readString(v, p, x);
             EXPECT_EQ(x, "old");
             return r;
         }},
        {"string count of 2^32-1", "FFFFFFFF41", 0,
         [](const Bytes &v, int p) {
             // Read as a signed number this count is -1, and 4 - 1 = 3 would seem to lie inside
             // the five bytes. The check has to hold against that wrap.
             std::string x = "old";
             int r = net::readString(v, p, x);
             EXPECT_EQ(x, "old");
             return r;
         }},
        {"short string longer than the rest", "0341", 0,
         [](const Bytes &v, int p) {
             std::string x = "old";
             int r = net::readShortString(v, p, x);
             EXPECT_EQ(x, "old");
             return r;
         }},
        {"negative start", "00000001", -1,
         [](const Bytes &v, int p) {
             std::uint32_t x = 9;
             int r = net::readInt32BE(v, p, x);
             EXPECT_EQ(x, 9u);
             return r;
         }},
        {"start past the end", "00000001", 5,
         [](const Bytes &v, int p) {
             std::uint32_t x = 9;
             int r = net::readInt32BE(v, p, x);
             EXPECT_EQ(x, 9u);
             return r;
         }},
        {"bytes count field cut", "000000", 0,
         [](const Bytes &v, int p) {
             // Here the count itself is incomplete, so the target is kept; a complete count that
             // is too large empties it instead, as the next test shows.
             Bytes x {7};
             int r = net::readBytes(v, p, x);
             EXPECT_EQ(x, Bytes {7});
             return r;
         }},
        {"raw int32 given a short size", "0102030405", 2,
         [](const Bytes &v, int p) {
             std::uint32_t x = 9;
             // Four bytes from position 2 end at 6, one past the given size of 5. A raw pointer
             // knows no length, so the size is the only bound.
             int r = net::readInt32BERaw(v.data(), 5, p, x);
             EXPECT_EQ(x, 9u);
             return r;
         }},
    };
    for (const TruncatedCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(kxtest::fromHex(c.input), c.pos), kBadPosition);
    }
}

TEST(BytePrimitivesTest, LengthPrefixedReadersFollowTheirCountRules)
{
    // A zero-length string keeps the target as it was.
    std::string text = "kept";
    // Still a success: the position moves past the four count bytes, and callers who want an empty
    // string must clear the target beforehand.
    EXPECT_EQ(net::readString(kxtest::fromHex("00000000"), 0, text), 4);
    EXPECT_EQ(text, "kept");

    // A byte block of length 0 or below keeps the target and skips the count.
    Bytes block {1, 2, 3};
    EXPECT_EQ(net::readBytes(kxtest::fromHex("00000000"), 0, block), 4);
    // The count is -1 as a signed number. Only the count is skipped, so the AA behind it is left
    // for the next read.
    EXPECT_EQ(net::readBytes(kxtest::fromHex("FFFFFFFF AA"), 0, block), 4);
    EXPECT_EQ(block, (Bytes {1, 2, 3}));

    // A block longer than the rest empties the target and moves past the
    // declared length, so the next read fails instead of reading garbage.
    const Bytes lying = kxtest::fromHex("00000010 AABB");
    // The count says 16 and only two bytes follow. The result 20 lies outside the six-byte input
    // but is not kBadPosition, so the failure shows only at the next read.
    EXPECT_EQ(net::readBytes(lying, 0, block), 4 + 16);
    EXPECT_TRUE(block.empty());
    std::uint32_t after = 0;
    EXPECT_EQ(net::readInt32BE(lying, 20, after), kBadPosition);
    EXPECT_EQ(net::readBytesRaw(lying.data(), static_cast<int>(lying.size()), 0, block), 20);

    // A huge declared length does not overflow the position.
    EXPECT_GT(net::readBytes(kxtest::fromHex("7FFFFFFF"), 0, block), 4);
}

TEST(BytePrimitivesTest, ShortStringsAreCutTo255Bytes)
{
    const std::string longText(300, 'x');
    Bytes v;
    // One count byte can say 255 at most, so of the 300 characters 255 are kept and the position
    // becomes 1 + 255 = 256.
    EXPECT_EQ(net::writeShortString(v, 0, longText), 256);
    EXPECT_EQ(v[0], 255);
    std::string back;
    EXPECT_EQ(net::readShortString(v, 0, back), 256);
    EXPECT_EQ(back, std::string(255, 'x'));
}

TEST(BytePrimitivesTest, AFailedReadStopsTheWholeChain)
{
    const Bytes v = kxtest::fromHex("00000009 41");
    std::string text;
    std::uint32_t number = 5;
    // The count asks for nine bytes and one is there, so this returns kBadPosition. The next call
    // passes it on and leaves number at 5.
    int pos = net::readString(v, 0, text);
    pos = net::readInt32BE(v, pos, number);
    EXPECT_EQ(pos, kBadPosition);
    EXPECT_EQ(number, 5u);
}

} // namespace
