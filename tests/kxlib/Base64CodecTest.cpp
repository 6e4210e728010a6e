#include "kxlib/Base64Codec.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using utils::base64DecodeBuffer;
using utils::base64DecodeText;
using utils::base64EncodeBuffer;
using utils::base64EncodeText;

// Expected texts from RFC 4648's test vectors and Python's base64 module; the
// '@' forms are the same texts with the pad replaced.
struct TextCase
{
    const char *name;
    std::string plain;
    std::string equalsPadded;
};

const TextCase kCases[] = {
    {"empty", "", ""},
    {"one byte", "f", "Zg=="},
    {"two bytes", "fo", "Zm8="},
    {"three bytes", "foo", "Zm9v"},
    {"four bytes", "foob", "Zm9vYg=="},
    {"six bytes", "foobar", "Zm9vYmFy"},
    {"high and zero bytes", std::string("\x00\xff\x10", 3), "AP8Q"},
    {"zero bytes inside",
     std::string("a\0"
                 "b\0",
                 4),
     "YQBiAA=="},
    {"GBK name", "\xC6\xBD\xB0\xB2", "xr2wsg=="},
};

std::string withPad(std::string text, char pad)
{
    for (char &c : text) {
        if (c == '=')
            c = pad;
    }
    return text;
}

TEST(Base64CodecTest, TextsRoundTripWithEitherPad)
{
    for (const TextCase &c : kCases) {
        SCOPED_TRACE(c.name);
        for (char pad : {'=', '@'}) {
            const std::string encoded = withPad(c.equalsPadded, pad);
            EXPECT_EQ(base64EncodeText(c.plain, pad), encoded);
            EXPECT_EQ(base64DecodeText(encoded, pad), c.plain);
        }
    }
}

TEST(Base64CodecTest, APadOfAnotherKindIsNotRecognised)
{
    // Read with '=', the '@' of YQ@@ is an ordinary (foreign) character and
    // the group yields three bytes instead of one.
    EXPECT_NE(base64DecodeText("YQ@@", '='), "a");
    EXPECT_EQ(base64DecodeText("YQ@@", '=').size(), 3u);
    // A pad with the high bit set is never taken as a pad.
    const char highPad = char(0xA9);
    std::string text = "YQ";
    text += highPad;
    text += highPad;
    EXPECT_EQ(base64DecodeText(text, highPad).size(), 3u);
}

TEST(Base64CodecTest, BuffersTakeZeroLengthAsAZeroTerminatedText)
{
    char encoded[16] = {};
    EXPECT_EQ(base64EncodeBuffer(reinterpret_cast<const unsigned char *>("ab"), encoded, 0, '@'), 4);
    EXPECT_STREQ(encoded, "YWI@");

    unsigned char decoded[8];
    std::memset(decoded, 0x55, sizeof decoded);
    EXPECT_EQ(base64DecodeBuffer(decoded, 0, '@', "YWI@"), 2);
    EXPECT_EQ(decoded[0], 'a');
    EXPECT_EQ(decoded[1], 'b');
    EXPECT_EQ(decoded[2], 0); // closing zero byte
}

TEST(Base64CodecTest, DamagedTextsStayInsideTheirBuffers)
{
    // A trailing partial group is dropped, not read past; foreign characters
    // count as zero.
    EXPECT_EQ(base64DecodeText("Zm9vY", '='), "foo");
    EXPECT_EQ(base64DecodeText("Zm", '='), "");
    EXPECT_EQ(base64DecodeText("!!!!", '='), std::string(3, '\0'));
    EXPECT_EQ(utils::base64Value('!'), -1);
    EXPECT_EQ(utils::base64Char(64, '#'), '#');
    EXPECT_EQ(utils::base64Char(63, '#'), '/');
}

} // namespace
