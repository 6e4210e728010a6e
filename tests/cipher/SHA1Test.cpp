#include "cipher/SHA1.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

using utils::SHA1;

std::string wordsText(const unsigned *words)
{
    std::string text;
    char piece[10];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(piece, sizeof piece, "%08X", words[i]);
        text += piece;
    }
    return text;
}

// Digests from Python's hashlib; the first five are the FIPS 180 / RFC 3174 test messages.
struct DigestCase
{
    std::string message;
    const char *hex;
};

const DigestCase kCases[] = {
    {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
    {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    {[] {
         std::string s;
         for (int i = 0; i < 80; ++i)
             s += "01234567";
         return s;
     }(),
     "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452"},
    // Padding that just fits, and padding that needs one more block.
    {std::string(55, 'x'), "CEF734BA81A024479E09EB5A75B6DDAE62E6ABF1"},
    {std::string(56, 'x'), "901305367C259952F4E7AF8323F480D59F81335B"},
    {std::string(64, 'x'), "BB2FA3EE7AFB9F54C6DFB5D021F14B1FFE40C163"},
    // The first word begins with two zero digits.
    {"k21", "00905FC1728579B9F52BC543C5D58627F2D2F38C"},
};

TEST(SHA1Test, StandardDigestsWhateverTheFeeding)
{
    for (const DigestCase &c : kCases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        SHA1 whole;
        whole.input(c.message.data(), static_cast<unsigned>(c.message.size()));
        unsigned words[5] = {};
        ASSERT_TRUE(whole.result(words));
        EXPECT_EQ(wordsText(words), c.hex);

        // Uneven pieces cross the block boundary at every offset.
        SHA1 pieces;
        size_t at = 0;
        for (unsigned step = 1; at < c.message.size(); step = step % 67 + 1) {
            const size_t take = std::min<size_t>(step, c.message.size() - at);
            if (take == 1)
                pieces.input(static_cast<unsigned char>(c.message[at]));
            else
                pieces.input(reinterpret_cast<const unsigned char *>(c.message.data() + at),
                             static_cast<unsigned>(take));
            at += take;
        }
        unsigned again[5] = {};
        ASSERT_TRUE(pieces.result(again));
        EXPECT_EQ(wordsText(again), c.hex);

        EXPECT_EQ(utils::sha1HexText(c.message), c.hex);
    }
}

TEST(SHA1Test, TextFormsStopAtTheFirstZero)
{
    EXPECT_EQ(utils::sha1HexText(std::string("abc\0def", 7)), "A9993E364706816ABA3E25717850C26C9CD0D89D");

    SHA1 sha;
    sha.inputText("ab");
    sha.inputText(reinterpret_cast<const unsigned char *>("c\0ignored"));
    sha.input('\0');
    sha.input("", 0);
    unsigned words[5] = {};
    ASSERT_TRUE(sha.result(words));
    // The explicit zero byte is data: the digest is that of "abc\0".
    SHA1 reference;
    reference.input("abc", 4);
    unsigned expected[5] = {};
    ASSERT_TRUE(reference.result(expected));
    EXPECT_EQ(wordsText(words), wordsText(expected));
}

TEST(SHA1Test, InputAfterResultCorruptsUntilReset)
{
    SHA1 sha;
    sha.inputText("abc");
    unsigned first[5] = {};
    ASSERT_TRUE(sha.result(first));
    unsigned second[5] = {};
    ASSERT_TRUE(sha.result(second));
    EXPECT_EQ(wordsText(second), wordsText(first));

    sha.input('x');
    unsigned untouched[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(sha.result(untouched));
    EXPECT_EQ(untouched[0], 1u);
    EXPECT_EQ(untouched[4], 5u);

    sha.reset();
    sha.inputText("abc");
    ASSERT_TRUE(sha.result(second));
    EXPECT_EQ(wordsText(second), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// A copy taken in the middle of a digest goes on by itself, and so does
// the original; assigning a finished digest gives its words.
TEST(SHA1Test, CopiesGoOnOnTheirOwn)
{
    SHA1 original;
    original.inputText("ab");
    SHA1 copy(original);
    original.inputText("c");
    copy.inputText("x");
    unsigned words[5] = {};
    ASSERT_TRUE(original.result(words));
    EXPECT_EQ(wordsText(words), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    SHA1 abx;
    abx.inputText("abx");
    unsigned expected[5] = {};
    ASSERT_TRUE(abx.result(expected));
    ASSERT_TRUE(copy.result(words));
    EXPECT_EQ(wordsText(words), wordsText(expected));

    SHA1 assigned;
    assigned.inputText("unrelated");
    assigned = original;
    ASSERT_TRUE(assigned.result(words));
    EXPECT_EQ(wordsText(words), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // Still finished: more input corrupts the copy, not the original.
    assigned.input('x');
    EXPECT_FALSE(assigned.result(words));
    EXPECT_TRUE(original.result(words));
}

} // namespace
