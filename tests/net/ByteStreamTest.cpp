/*
 * Pins the byte layout of the stream writers and the limits of the matching readers. Writers and
 * readers both take the cursor by reference and move it past the value they handled, so calls can
 * be chained over one buffer. Writers are given no end, so the caller must provide enough room.
 * Readers get an end pointer and return false, with the cursor where it was, when the value does
 * not fit before it.
 */
#include "net/ByteStream.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>

using namespace client2::net;

namespace {

// Runs one writer on a fresh buffer and returns the bytes between the start and the final cursor.
// The 0xEE fill makes a cursor that moved too far visible, since the surplus shows up as EE in the
// hex.
QByteArray written(const std::function<void(unsigned char *&)> &write, std::size_t room)
{
    std::vector<unsigned char> buffer(room + 4, 0xEE);
    unsigned char *cursor = buffer.data();
    write(cursor);
    // The cursor must stop exactly behind what was written.
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), int(cursor - buffer.data()));
}

// The last argument of the integer writers reverses the host's byte order. On a little-endian host
// 0x1234 becomes 12 34 when swapped and 34 12 as laid. Floating-point values are stored as laid:
// 1.5f is 0x3FC00000 and comes out as 00 00 C0 3F. A bool is one ASCII digit, and a string is a
// big-endian 4-byte length followed by its bytes, without a terminator.
TEST(ByteStreamTest, WritersStoreTheDocumentedBytes)
{
    struct Case
    {
        const char *name;
        std::function<void(unsigned char *&)> write;
        const char *hex;
    };
    // Expected bytes from Python's struct (">H", "<H", "<f", "<d").
    const Case cases[] = {
        {"true", [](unsigned char *&c) { writeBool(c, true); }, "31"},
        {"false", [](unsigned char *&c) { writeBool(c, false); }, "30"},
        {"int16 swapped", [](unsigned char *&c) { writeInt16(c, 0x1234, true); }, "1234"},
        {"int16 as laid", [](unsigned char *&c) { writeInt16(c, 0x1234, false); }, "3412"},
        {"int32 swapped", [](unsigned char *&c) { writeInt32(c, 0x0102A0B0u, true); }, "0102a0b0"},
        {"int32 as laid", [](unsigned char *&c) { writeInt32(c, 0x0102A0B0u, false); }, "b0a00201"},
        {"float", [](unsigned char *&c) { writeRaw32(c, 1.5f); }, "0000c03f"},
        {"double", [](unsigned char *&c) { writeRaw64(c, -2.0); }, "00000000000000c0"},
        {"int64", [](unsigned char *&c) { writeRaw64(c, std::uint64_t(0x0102030405060708ull)); },
         "0807060504030201"},
        {"string", [](unsigned char *&c) { writeStdString(c, "ab"); }, "000000026162"},
        {"empty string", [](unsigned char *&c) { writeStdString(c, ""); }, "00000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write, 16).toHex(), QByteArray(c.hex));
    }
}

TEST(ByteStreamTest, ReadersTakeBackWhatWritersStored)
{
    std::vector<unsigned char> buffer(64, 0);
    unsigned char *out = buffer.data();
    writeBool(out, true);
    writeInt16(out, 0xBEEF, true);
    writeInt16(out, 0xBEEF, false);
    writeInt32(out, 0xDEADBEEFu, true);
    writeInt32(out, 0xDEADBEEFu, false);
    writeRaw32(out, 3.25f);
    writeRaw64(out, 6.5);
    writeStdString(out, "kovex");
    // The end is where writing stopped, 34 bytes in, and not the end of the 64-byte buffer. The
    // final check that the cursor equals it shows that the readers consumed exactly what was
    // written.
    const unsigned char *end = out;

    const unsigned char *in = buffer.data();
    bool flag = false;
    std::uint16_t a = 0, b = 0;
    std::uint32_t c = 0, d = 0;
    float f = 0;
    double g = 0;
    std::string text;
    ASSERT_TRUE(readBool(in, end, flag));
    ASSERT_TRUE(readInt16(in, end, a, true));
    ASSERT_TRUE(readInt16(in, end, b, false));
    ASSERT_TRUE(readInt32(in, end, c, true));
    ASSERT_TRUE(readInt32(in, end, d, false));
    ASSERT_TRUE(readRaw32(in, end, f));
    ASSERT_TRUE(readRaw64(in, end, g));
    // writeStdString has no order argument and stores its length big-endian, so the reader must be
    // told to swap.
    ASSERT_TRUE(readStdString(in, end, text, true));
    EXPECT_TRUE(flag);
    EXPECT_EQ(a, 0xBEEF);
    EXPECT_EQ(b, 0xBEEF);
    EXPECT_EQ(c, 0xDEADBEEFu);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(g, 6.5);
    EXPECT_EQ(text, "kovex");
    EXPECT_EQ(in, end);
}

TEST(ByteStreamTest, OnlyTheDigitOneReadsAsTrue)
{
    const unsigned char bytes[] = {0x31, 0x30, 0x01, 0x00, 0xFF};
    const bool expected[] = {true, false, false, false, false};
    const unsigned char *in = bytes;
    for (bool want : expected) {
        // Starting from the opposite value means that a reader which returns true without setting
        // the result fails the check.
        bool value = !want;
        ASSERT_TRUE(readBool(in, bytes + sizeof bytes, value));
        EXPECT_EQ(value, want);
    }
}

TEST(ByteStreamTest, ReadersRefuseValuesBeyondTheEnd)
{
    // A string that claims more bytes than remain must neither allocate
    // them nor move the cursor.
    const unsigned char bytes[] = {0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    // The claimed length is 0x7FFFFFFF while two bytes follow it. The length itself can be read,
    // so the reader has to step back over those four bytes when it refuses.
    const unsigned char *end = bytes + sizeof bytes;
    const unsigned char *in = bytes;
    std::string text = "kept";
    EXPECT_FALSE(readStdString(in, end, text, true));
    EXPECT_EQ(in, bytes);
    EXPECT_EQ(text, "kept");

    struct Case
    {
        const char *name;
        std::size_t available;
        // Wraps readers of different value types in one signature, so that the loop can check the
        // result and the cursor alike for them; the value read is thrown away.
        std::function<bool(const unsigned char *&, const unsigned char *)> read;
    };
    const Case cases[] = {
        {"bool", 0,
         [](const unsigned char *&c, const unsigned char *e) {
             bool v;
             return readBool(c, e, v);
         }},
        {"int16", 1,
         [](const unsigned char *&c, const unsigned char *e) {
             std::uint16_t v;
             return readInt16(c, e, v, true);
         }},
        {"int32", 3,
         [](const unsigned char *&c, const unsigned char *e) {
             std::uint32_t v;
             return readInt32(c, e, v, true);
         }},
        {"float", 3,
         [](const unsigned char *&c, const unsigned char *e) {
             float v;
             return readRaw32(c, e, v);
         }},
        {"double", 7,
         [](const unsigned char *&c, const unsigned char *e) {
             double v;
             return readRaw64(c, e, v);
         }},
        {"string length", 3,
         [](const unsigned char *&c, const unsigned char *e) {
             std::string v;
             return readStdString(c, e, v, true);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned char *cursor = bytes;
        EXPECT_FALSE(c.read(cursor, bytes + c.available));
        // An unmoved cursor lets a caller try the same value again from the same place.
        EXPECT_EQ(cursor, bytes);
    }
}

} // namespace
