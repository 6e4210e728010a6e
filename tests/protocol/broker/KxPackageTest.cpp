/*
 * Pins the byte format of KxPackage in both directions and the behaviour of its accessors. A
 * stream holds a four-byte request number, a four-byte entry count and then the entries, each a
 * four-byte key whose low byte selects the kind of value that follows. Fixed hex strings check
 * encoding and decoding separately, so an error made alike in both cannot hide in the round-trip
 * test. The later tests cover lookups under a wrong kind, truncated or oversized lengths, start
 * positions and decoding into a package that already holds values.
 */
#include "protocol/broker/KxPackage.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FloatCompare.h"
#include "support/HexBytes.h"

using net::broker::KxPackage;

namespace {

using kxtest::fromHex;

// Reaches the stored values of the kinds that have no accessor.
class InspectablePackage : public KxPackage
{
public:
    // Gives null both for a missing key and for a value of another type, because the pointer form
    // of any_cast does not throw. The result points into the stored value and must not outlive it.
    template<typename T> const T *valueAt(int key) const
    {
        const boost::any *value = findValue(key);
        return value ? boost::any_cast<T>(value) : nullptr;
    }
};

// Golden bytes written by hand from the wire table and checked with Python's
// struct module (big-endian doubles, GBK text).
TEST(KxPackageTest, SingleEntriesEncodeToGoldenBytes)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough as long as the lambdas in the table capture nothing.
        void (*fill)(KxPackage &);
        const char *hex;
    };
    // Each hex string reads as request number, count, key and value. With setDouble(0x1400, 1.0)
    // the key becomes 0x1403, tag plus kind 3, and eight bytes of double follow. Kind 2 and the
    // unknown kind 9 write the key alone: the stored value is left out, yet the entry still
    // counts. Text carries a byte length, so the embedded zero in a, zero, b survives as 610062.
    const Case cases[] = {
        {"empty", [](KxPackage &) {}, "01020304 00000000"},
        {"negative int", [](KxPackage &p) { p.setReturnCode(-2); }, "01020304 00000001 00003901 FFFFFFFE"},
        {"double one", [](KxPackage &p) { p.setDouble(0x1400, 1.0); },
         "01020304 00000001 00001403 3FF0000000000000"},
        {"double fraction", [](KxPackage &p) { p.setDouble(0x1300, 12.345); },
         "01020304 00000001 00001303 4028B0A3D70A3D71"},
        {"uchar", [](KxPackage &p) { p.setUChar(0x0B00, '1'); }, "01020304 00000001 00000B04 31"},
        {"gbk text", [](KxPackage &p) { p.setString(0x4500, "\xD2\xF8\xD0\xD0"); },
         "01020304 00000001 00004505 00000004 D2F8D0D0"},
        {"text with zero byte", [](KxPackage &p) { p.setString(0x3A00, std::string("a\0b", 3)); },
         "01020304 00000001 00003A05 00000003 610062"},
        {"empty text", [](KxPackage &p) { p.setString(0x1100, ""); }, "01020304 00000001 00001105 00000000"},
        {"extension flag", [](KxPackage &p) { p.setExtFlag(0); }, "01020304 00000001 01000001 00000000"},
        {"key without value", [](KxPackage &p) { p.putValue(0x5502, 9); }, "01020304 00000001 00005502"},
        {"unknown kind", [](KxPackage &p) { p.putValue(0x0909, std::string("x")); },
         "01020304 00000001 00000909"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh package for each case, since entries of an earlier one would change the count
        // and the bytes.
        KxPackage package;
        package.setRequestId(0x01020304);
        c.fill(package);
        std::vector<unsigned char> out;
        ASSERT_TRUE(package.encode(out, 0));
        EXPECT_EQ(out, fromHex(c.hex));
    }
}

TEST(KxPackageTest, HeartbeatIsSixteenBytes)
{
    KxPackage package;
    package.setRequestId(0);
    package.setCommand(3);
    std::vector<unsigned char> out;
    ASSERT_TRUE(package.encode(out, 0));
    // Four fields of four bytes each: request number 0, one entry, key 0x5501 for the command,
    // value 3.
    EXPECT_EQ(out, fromHex("00000000 00000001 00005501 00000003"));
}

TEST(KxPackageTest, EncodeWritesFromPositionAndKeepsEarlierBytes)
{
    KxPackage package;
    package.setRequestId(5);
    std::vector<unsigned char> out = {0xEE, 0xEE, 0xEE};
    // Position 2 keeps the first two bytes and overwrites the third EE with the start of the
    // request number.
    ASSERT_TRUE(package.encode(out, 2));
    EXPECT_EQ(out, fromHex("EEEE 00000005 00000000"));

    // A position past the end leaves the gap in between zero.
    std::vector<unsigned char> gap;
    ASSERT_TRUE(package.encode(gap, 1));
    EXPECT_EQ(gap, fromHex("00 00000005 00000000"));
}

TEST(KxPackageTest, EncodeFailsOnValueOfAnotherKind)
{
    KxPackage package;
    package.setRequestId(1);
    package.putValue(0x3901, std::string("not an int"));
    std::vector<unsigned char> out;
    // The low byte 01 asks for an int but a string is stored; encode reports this by its result
    // and does not throw.
    EXPECT_FALSE(package.encode(out, 0));
}

// A stream written with Python's struct: command, a key alone in the middle,
// a double, a byte, GBK text, a byte vector, an int vector, an unknown kind,
// the same key twice, and two trailing bytes.
TEST(KxPackageTest, DecodesGoldenStreamWithEveryKind)
{
    // The literal pieces are joined before fromHex sees them, so a break in the middle of a byte
    // does no harm. The count is 0x0A: ten entries, from which the two without a value and one
    // repetition drop out, leaving seven keys.
    const std::vector<unsigned char> stream = fromHex(
        "000001020000000a00005501000001910000550200001403bfe000000000000000000b04310000450500000004d2f8d0d000"
        "0002060"
        "000000300ff070000030700000002ffffffff0001000000000909000039010000000500003901fffffff9aabb");
    InspectablePackage package;
    ASSERT_TRUE(package.decode(stream, 0));

    EXPECT_EQ(package.requestId(), 258);
    // Keys alone store nothing; the repeated key counts once.
    EXPECT_EQ(package.size(), 7);
    int command = 0;
    ASSERT_TRUE(package.getCommand(command));
    EXPECT_EQ(command, 401);
    double price = 0;
    ASSERT_TRUE(package.getDouble(0x1400, price));
    EXPECT_EQ(price, -0.5);
    std::string account;
    unsigned char kind = 0;
    // The account comes from two entries, the text under 0x4505 and the kind byte 0x31 under
    // 0x0B04.
    ASSERT_TRUE(package.getAccount(account, kind));
    EXPECT_EQ(account, "\xD2\xF8\xD0\xD0");
    EXPECT_EQ(kind, '1');
    // Key 0x3901 occurs with 5 and then with FFFFFFF9; the later value wins.
    EXPECT_EQ(package.getReturnCode(), -7);

    const auto *bytes = package.valueAt<std::vector<unsigned char>>(0x0206);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, (std::vector<unsigned char> {0x00, 0xFF, 0x07}));
    const auto *ints = package.valueAt<std::vector<int>>(0x0307);
    ASSERT_NE(ints, nullptr);
    // Elements are signed big-endian ints: FFFFFFFF is -1 and 00010000 is 65536.
    EXPECT_EQ(*ints, (std::vector<int> {-1, 65536}));
    EXPECT_EQ(package.valueAt<int>(0x5502), nullptr);
}

TEST(KxPackageTest, EncodeThenDecodeKeepsEveryAccessorValue)
{
    KxPackage original;
    original.setRequestId(-1);
    original.setCommand(302);
    original.setExtFlag(0);
    original.setAccount("12345678", '0');
    original.setPassword("secret");
    original.setUserNumber(77);
    original.setInt5E00(-5);
    original.setInt5F00(15);
    original.setUChar(0x0D00, 5);
    original.setString(0x5200, "0A1B2C3D4E5F");
    original.setString(0x5300, "10.0.0.1");
    original.setString(0x5400, "KX0SER01");
    // The explicit length is needed because the text begins with a zero byte, where a plain C
    // string would end at once.
    original.setKeyText(std::string("\x00\x01\xFE", 3));
    original.setReturnMessage("ok");
    original.setDouble(0x7E00, 1e300);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(original.encode(bytes, 0));
    KxPackage copy;
    ASSERT_TRUE(copy.decode(bytes, 0));

    EXPECT_EQ(copy.size(), original.size());
    EXPECT_EQ(copy.requestId(), -1);
    // Reused by the int getters below, so each check tests the result first and the value after
    // it; a failed getter would leave the previous number here.
    int i = 0;
    EXPECT_TRUE(copy.getCommand(i) && i == 302);
    EXPECT_TRUE(copy.getExtFlag(i) && i == 0);
    EXPECT_TRUE(copy.getUserNumber(i) && i == 77);
    EXPECT_TRUE(copy.getInt5E00(i) && i == -5);
    EXPECT_TRUE(copy.getInt5F00(i) && i == 15);
    unsigned char b = 0;
    EXPECT_TRUE(copy.getByte0D00(b) && b == 5);
    std::string s;
    unsigned char kind = 0;
    EXPECT_TRUE(copy.getAccount(s, kind) && s == "12345678" && kind == '0');
    EXPECT_TRUE(copy.getPassword(s) && s == "secret");
    EXPECT_TRUE(copy.getTerminalMac(s) && s == "0A1B2C3D4E5F");
    EXPECT_TRUE(copy.getTerminalIp(s) && s == "10.0.0.1");
    EXPECT_TRUE(copy.getTerminalDiskSerial(s) && s == "KX0SER01");
    EXPECT_TRUE(copy.getKeyText(s) && s == std::string("\x00\x01\xFE", 3));
    EXPECT_EQ(copy.getReturnMessage(), "ok");
    double d = 0;
    EXPECT_TRUE(copy.getDouble(0x7E00, d));
    EXPECT_NEARLY(1e300, d);
}

TEST(KxPackageTest, GettersReadOnlyTheirOwnKind)
{
    KxPackage package;
    package.setInt(0x3900, 5);
    package.setInt(0x3900, 7);
    // The second setInt replaces the first value instead of adding an entry.
    EXPECT_EQ(package.size(), 1);
    EXPECT_EQ(package.getReturnCode(), 7);

    // The same tag under another kind is another key: nothing is found and
    // the out-argument keeps its value.
    std::string text = "unchanged";
    // setInt stored the value under 0x3901, while getString looks for 0x3905.
    EXPECT_FALSE(package.getString(0x3900, text));
    EXPECT_EQ(text, "unchanged");
    double d = 4.5;
    EXPECT_FALSE(package.getDouble(0x3900, d));
    EXPECT_EQ(d, 4.5);

    // A value of the wrong type under the right key reads as absent.
    package.putValue(0x2401, std::string("12"));
    int count = 3;
    EXPECT_FALSE(package.getInt(0x2400, count));
    EXPECT_EQ(count, 3);

    KxPackage empty;
    // An absent return code reads as 0, so this getter alone cannot tell it from a stored 0.
    EXPECT_EQ(empty.getReturnCode(), 0);
    EXPECT_EQ(empty.getReturnMessage(), "");
}

TEST(KxPackageTest, GetAccountFillsTheAccountEvenWithoutKind)
{
    KxPackage package;
    package.setString(0x4500, "88886666");
    std::string account;
    unsigned char kind = 'x';
    // False here means only that the kind is missing. The account has been written by then, so a
    // caller must not take false to mean that both arguments are untouched.
    EXPECT_FALSE(package.getAccount(account, kind));
    EXPECT_EQ(account, "88886666");
    EXPECT_EQ(kind, 'x');
}

struct DecodeCase
{
    const char *name;
    const char *hex;
    bool ok;
    // Compared only when decoding succeeds; the 0 in failing cases is not checked.
    int entries;
};

class KxPackageDecodeTest : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(KxPackageDecodeTest, StaysInsideTheBuffer)
{
    const DecodeCase &c = GetParam();
    // Decode from a copy of exactly the right size, so a read past the end
    // shows under the sanitizers and valgrind.
    const std::vector<unsigned char> bytes = fromHex(c.hex);
    InspectablePackage package;
    EXPECT_EQ(package.decode(bytes, 0), c.ok);
    if (c.ok) {
        EXPECT_EQ(package.size(), c.entries);
    }
}

// Lengths and counts are signed, and kinds differ in how they treat bad ones. A negative entry
// count gives an empty package, and a negative byte-vector length still stores an entry, but text
// with the top bit set fails. A byte vector claiming 16 bytes with 2 left passes as the last entry
// and fails when another is due. An int count of 0x40000000 times 4 wraps to 0 in 32 bits and must
// still be refused. A key alone is accepted only if another entry follows.
INSTANTIATE_TEST_SUITE_P(
    Bounds, KxPackageDecodeTest,
    testing::Values(
        DecodeCase {"empty input", "", false, 0}, DecodeCase {"request number only", "00000001", false, 0},
        DecodeCase {"partial count", "00000001 0000", false, 0},
        DecodeCase {"empty package", "00000001 00000000", true, 0},
        DecodeCase {"count beyond entries", "00000001 00000002 00003901 00000001", false, 0},
        DecodeCase {"partial key", "00000001 00000001 0000", false, 0},
        DecodeCase {"key at the end", "00000001 00000001 00003901", false, 0},
        DecodeCase {"short int", "00000001 00000001 00003901 000001", false, 0},
        DecodeCase {"short double", "00000001 00000001 00001403 3FF00000000000", false, 0},
        DecodeCase {"text longer than data", "00000001 00000001 00004505 00000005 61626364", false, 0},
        DecodeCase {"text length top bit", "00000001 00000001 00004505 80000000 61", false, 0},
        DecodeCase {"short text length", "00000001 00000001 00004505 0000", false, 0},
        DecodeCase {"empty text", "00000001 00000001 00004505 00000000", true, 1},
        DecodeCase {"key alone as last entry", "00000001 00000001 00005502", false, 0},
        DecodeCase {"key alone then entry", "00000001 00000002 00005502 00003901 00000004", true, 1},
        DecodeCase {"negative count", "00000001 80000000 DEADBEEF", true, 0},
        DecodeCase {"count minus one", "00000001 FFFFFFFF", true, 0},
        DecodeCase {"bytes beyond data last", "00000001 00000001 00000206 00000010 0102", true, 1},
        DecodeCase {"bytes beyond data then entry",
                    "00000001 00000002 00000206 00000010 0102 00003901 00000004", false, 0},
        DecodeCase {"bytes negative length", "00000001 00000002 00000206 FFFFFFFF 00003901 00000004", true,
                    2},
        DecodeCase {"ints count top bit", "00000001 00000001 00000307 80000001 00000001", false, 0},
        DecodeCase {"ints count wraps to zero bytes", "00000001 00000001 00000307 40000000 00000001", false,
                    0},
        DecodeCase {"ints beyond data", "00000001 00000001 00000307 00000003 00000001 00000002", false, 0},
        DecodeCase {"ints empty", "00000001 00000002 00000307 00000000 00003901 00000004", true, 2},
        DecodeCase {"trailing bytes", "00000001 00000001 00003901 00000004 FFFF", true, 1}),
    [](const testing::TestParamInfo<DecodeCase> &info) {
        // Test names may hold only letters, digits and underscores, and must be unique, so two
        // case names must not differ in punctuation alone.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(KxPackageTest, DecodesFromPositionAndRawBufferLength)
{
    const std::vector<unsigned char> bytes = fromHex("FFFFFF 00000009 00000001 00003901 00000004 00");
    KxPackage atOffset;
    ASSERT_TRUE(atOffset.decode(bytes, 3));
    EXPECT_EQ(atOffset.requestId(), 9);
    EXPECT_EQ(atOffset.getReturnCode(), 4);

    // The raw form ends where it is told to, not at the end of the memory.
    KxPackage shortRaw;
    // The length counts from the start of the buffer, not from the position. Three leading bytes
    // and 16 of package end at 19, so 18 cuts off the last byte of the int.
    EXPECT_FALSE(shortRaw.decode(bytes.data(), 18, 3));
    KxPackage fullRaw;
    EXPECT_TRUE(fullRaw.decode(bytes.data(), 19, 3));

    KxPackage beyond;
    // A position equal to the size leaves no room even for the request number.
    EXPECT_FALSE(beyond.decode(bytes, static_cast<int>(bytes.size())));
    EXPECT_FALSE(beyond.decode(bytes, -1));
}

TEST(KxPackageTest, DecodeKeepsEarlierKeysUnlessReplaced)
{
    KxPackage package;
    package.setPassword("kept");
    package.setReturnCode(1);
    // Decoding merges into the package: keys in the stream replace their old values, others stay,
    // and the request number is overwritten. Reusing a package therefore carries old entries
    // along.
    ASSERT_TRUE(package.decode(fromHex("00000002 00000001 00003901 00000009"), 0));
    std::string password;
    EXPECT_TRUE(package.getPassword(password));
    EXPECT_EQ(password, "kept");
    EXPECT_EQ(package.getReturnCode(), 9);
    EXPECT_EQ(package.requestId(), 2);
}

} // namespace
