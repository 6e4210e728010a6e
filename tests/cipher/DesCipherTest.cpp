#include "cipher/DesCipher.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HexBytes.h"

namespace {

using kxtest::fromHex;
using Bytes = std::vector<unsigned char>;

// Cipher texts from `openssl enc -des-ecb -nopad -K <key>` (legacy provider).
TEST(DesCipherTest, BlocksMatchPublishedAndOpensslVectors)
{
    const struct
    {
        const char *key;
        const char *plain;
        const char *cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        // Flipped parity bits give the same key.
        {"0E339233EB6C0C72", "8787878787878787", "0000000000000000"},
        {"FEDCBA9876543210", "00000000000000000123456789ABCDEFFFFFFFFFFFFFFFFF",
         "A68CDCA90C9021F9ED39D950FA74BCC42A2BB008DF97C2F2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const Bytes key = fromHex(c.key);
        const Bytes plain = fromHex(c.plain);
        const int count = static_cast<int>(plain.size() / 8);
        DesKeySchedule schedule;
        Bytes out(plain.size());
        ASSERT_EQ(desEncryptBlocks(key.data(), count, schedule, plain.data(), out.data()), 1);
        EXPECT_EQ(out, fromHex(c.cipher));

        // In place, with the schedule built once.
        Bytes inPlace = plain;
        desSetKey(key.data(), schedule, kDesEncrypt);
        desCryptBlocks(count, inPlace.data(), inPlace.data(), schedule);
        EXPECT_EQ(inPlace, out);

        Bytes back(plain.size());
        ASSERT_EQ(desDecryptBlocks(key.data(), count, schedule, out.data(), back.data()), 1);
        EXPECT_EQ(back, plain);
    }

    DesKeySchedule schedule;
    unsigned char block[8] = {};
    const unsigned char key[8] = {};
    EXPECT_EQ(desEncryptBlocks(key, 0, schedule, block, block), 0);
    EXPECT_EQ(desEncryptBlocks(nullptr, 1, schedule, block, block), 0);
    EXPECT_EQ(desDecryptBlocks(key, 1, schedule, nullptr, block), 0);
    EXPECT_EQ(desDecryptBlocks(key, 1, schedule, block, nullptr), 0);
}

TEST(DesCipherTest, PaddedRoundTrips)
{
    // Expected cipher texts: the hand-padded plain text through `openssl enc -des-ecb -nopad`.
    const Bytes key = fromHex("0123456789ABCDEF");
    const struct
    {
        const char *plain;
        const char *padded;
        const char *cipher;
    } cases[] = {
        {"41", "41BEBEBEBEBEBEBE", "255C8E72352CEBA9"},
        {"4142434445464748", "4142434445464748B7B7B7B7B7B7B7B7", "8DF6A7A3FEAE6D34FFCA1CADE3F138A6"},
        {"0102030400", "0102030400FFFFFF", "C58DB2F398B32162"},
        // The walk back stops at the 00, whatever precedes it.
        {"01020304050607FF00", "01020304050607FF00FFFFFFFFFFFFFF", "5BFAB04E1260A23D09A791267638D818"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        const Bytes plain = fromHex(c.plain);
        DesKeySchedule schedule;
        Bytes cipher {9, 9, 9};
        ASSERT_EQ(desEncryptPadded(cipher, schedule, key, plain), 1);
        EXPECT_EQ(cipher, fromHex(c.cipher));

        Bytes raw(cipher.size());
        desDecryptBlocks(key.data(), static_cast<int>(cipher.size() / 8), schedule, cipher.data(),
                         raw.data());
        EXPECT_EQ(raw, fromHex(c.padded));

        Bytes back {7};
        ASSERT_EQ(desDecryptPadded(cipher, back, schedule, key), 1);
        EXPECT_EQ(back, plain);

        // The same vector may serve as input and output.
        Bytes same = plain;
        ASSERT_EQ(desEncryptPadded(same, schedule, key, same), 1);
        EXPECT_EQ(same, cipher);
        ASSERT_EQ(desDecryptPadded(same, same, schedule, key), 1);
        EXPECT_EQ(same, plain);
    }
}

TEST(DesCipherTest, PaddedRefusals)
{
    const Bytes key = fromHex("0123456789ABCDEF");
    DesKeySchedule schedule;

    Bytes out {1, 2, 3};
    EXPECT_EQ(desEncryptPadded(out, schedule, key, Bytes()), 0);
    EXPECT_EQ(out, (Bytes {1, 2, 3}));
    // Only the first 8 key bytes count; fewer are refused rather than read past.
    EXPECT_EQ(desEncryptPadded(out, schedule, Bytes(7, 1), Bytes {1}), 0);
    Bytes longKeyCipher;
    ASSERT_EQ(desEncryptPadded(longKeyCipher, schedule, fromHex("0123456789ABCDEF55"), Bytes {0x41}), 1);
    EXPECT_EQ(longKeyCipher, fromHex("255C8E72352CEBA9"));

    for (size_t size : {0u, 7u, 9u}) {
        SCOPED_TRACE(size);
        Bytes plain {5};
        EXPECT_EQ(desDecryptPadded(Bytes(size, 0x11), plain, schedule, key), 0);
        EXPECT_EQ(plain, Bytes {5});
    }
    Bytes plain;
    EXPECT_EQ(desDecryptPadded(fromHex("255C8E72352CEBA9"), plain, schedule, Bytes(4, 0)), 0);

    // Under another key the pad does not end at a complementing byte.
    Bytes cipher;
    ASSERT_EQ(desEncryptPadded(cipher, schedule, key, fromHex("00112233445566778899")), 1);
    EXPECT_EQ(desDecryptPadded(cipher, plain, schedule, fromHex("FEDCBA9876543210")), 0);

    // A block whose bytes are all one value has no data byte at all.
    Bytes uniform(8, 0x3C);
    Bytes uniformCipher(8);
    desEncryptBlocks(key.data(), 1, schedule, uniform.data(), uniformCipher.data());
    EXPECT_EQ(desDecryptPadded(uniformCipher, plain, schedule, key), 0);
}

} // namespace
