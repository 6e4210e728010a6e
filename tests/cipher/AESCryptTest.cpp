/*
 * Tests AES-256-CBC enciphering through the shared instance and through the free functions,
 * against fixed cipher texts and against OpenSSL driven directly. The direct path uses its own
 * copy of key and IV, so an error in the key derivation shows up as differing bytes. Plain texts
 * come from a repeatable pattern, are enciphered and compared, then deciphered and compared again.
 * Further tests cover refused input, in-place deciphering after other work in the same thread, and
 * several threads sharing one instance.
 */
#include "cipher/AESCrypt.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "support/HexBytes.h"

namespace {

using kxtest::fromHex;
using net::tool::AESCrypt;
using Bytes = std::vector<unsigned char>;

// Key and IV of the built-in pass phrase, derived independently (MD5, no salt, two rounds).
const Bytes kKey = fromHex("20AEE026CD4C523B43E1FBF26A2D8852D8581E7708A787CD7B2D8C240D2C9383");
const Bytes kIv = fromHex("225611715732A3D5A2742E7AE9CBA7B0");

// The reference: OpenSSL's EVP driven directly with the independent key and IV.
Bytes referenceEncrypt(const Bytes &plain)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, so 16 bytes of extra room are enough for any length.
    Bytes out(plain.size() + 16);
    int n = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), kIv.data());
    EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
    // The final call writes the padded last block behind what the update wrote: for 17 bytes, n is
    // 16 and last is 16, 32 in all.
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + last));
    return out;
}

// Gives 3, 10, 17 and so on modulo 256. As 7 is odd, the values repeat only after 256 bytes, so
// neighbouring blocks differ and a swapped or dropped block is noticed.
Bytes patterned(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

TEST(AESCryptTest, BuiltInKeyMatchesOpensslCommandLine)
{
    // `openssl enc -aes-256-cbc -K <key> -iv <iv>` of "A" and of "0123456789ABCDEF".
    const struct
    {
        std::string plain;
        const char *cipherHex;
    } cases[] = {
        {"A", "941350d6dce2449ccce4b9e800d93f42"},
        {"0123456789ABCDEF", "64d709ddb7d81178c3e87d030aed33e9970ccbe3b768c73187094aaaa1c1ae30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        const Bytes plain(c.plain.begin(), c.plain.end());
        const Bytes cipher = net::tool::aesEncrypt(plain.data(), static_cast<int>(plain.size()));
        EXPECT_EQ(cipher, fromHex(c.cipherHex));
        EXPECT_EQ(net::tool::aesDecrypt(cipher.data(), static_cast<int>(cipher.size())), plain);
    }
}

TEST(AESCryptTest, LengthsAgainstDirectEvp)
{
    const boost::shared_ptr<AESCrypt> crypt = AESCrypt::instance();
    // The sizes lie on and around the block limits at 16 and 32, where padding changes the block
    // count.
    for (size_t size : {1u, 15u, 16u, 17u, 31u, 32u, 100u, 4096u}) {
        SCOPED_TRACE(size);
        const Bytes plain = patterned(size);
        const Bytes cipher = crypt->encrypt(plain.data(), static_cast<int>(size));
        // A whole multiple of 16 still gets a full block of padding: 15 bytes give 16, but 16 and
        // 17 both give 32.
        EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16);
        EXPECT_EQ(cipher, referenceEncrypt(plain));
        // Each package starts from the fixed IV: the same input gives the same output again.
        EXPECT_EQ(crypt->encrypt(plain.data(), static_cast<int>(size)), cipher);
        EXPECT_EQ(crypt->decrypt(cipher.data(), static_cast<int>(cipher.size())), plain);
    }
}

TEST(AESCryptTest, FailuresGiveEmptyVectors)
{
    const boost::shared_ptr<AESCrypt> crypt = AESCrypt::instance();
    const Bytes plain = patterned(40);
    const Bytes cipher = crypt->encrypt(plain.data(), 40);
    ASSERT_EQ(cipher.size(), 48u);

    Bytes badPad = cipher;
    // Changing one cipher byte garbles the whole last block when deciphered, and with it the
    // padding. Key, IV and input are fixed, so the outcome is the same in every run.
    badPad.back() ^= 0x5A;
    const struct
    {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a block multiple", Bytes(cipher.begin(), cipher.end() - 1)},
        {"bad padding", badPad},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(crypt->decrypt(c.bytes.data(), static_cast<int>(c.bytes.size())).empty());
    }
    // Padding alone would make one block out of no input, so the empty result here is a refusal
    // and not a natural outcome.
    EXPECT_TRUE(crypt->encrypt(plain.data(), 0).empty());
    EXPECT_TRUE(crypt->encrypt(plain.data(), -5).empty());
    EXPECT_TRUE(crypt->encrypt(nullptr, 16).empty());
    EXPECT_TRUE(net::tool::aesEncrypt(plain.data(), 0).empty());
}

TEST(AESCryptTest, OneSharedInstanceServesManyThreads)
{
    EXPECT_EQ(AESCrypt::instance().get(), AESCrypt::instance().get());

    const Bytes plain = patterned(333);
    const Bytes expected = referenceEncrypt(plain);
    // Each thread counts in its own element, so no lock is needed; the totals are read after the
    // joins.
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < good.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const Bytes cipher = net::tool::aesEncrypt(plain.data(), static_cast<int>(plain.size()));
                if (cipher == expected
                    && net::tool::aesDecrypt(cipher.data(), static_cast<int>(cipher.size())) == plain)
                    ++good[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int count : good)
        EXPECT_EQ(count, 200);
}

// In-place deciphering keeps a context per thread with the key of the
// instance that used it last: results must not depend on what ran before
// in the thread (other sizes, failures, another instance's key).
TEST(AESCryptTest, InPlaceDecryptAgreesWithDecryptWhateverRanBefore)
{
    const boost::shared_ptr<AESCrypt> crypt = AESCrypt::instance();
    // An instance with its own key, used in this same thread to displace the key the shared
    // instance used last.
    AESCrypt other("another pass phrase");
    const Bytes otherPlain = patterned(50);
    const Bytes otherCipher = other.encrypt(otherPlain.data(), 50);
    ASSERT_FALSE(otherCipher.empty());

    for (size_t size : {1u, 15u, 16u, 17u, 31u, 32u, 100u, 4096u}) {
        SCOPED_TRACE(size);
        const Bytes plain = patterned(size);
        const Bytes cipher = referenceEncrypt(plain);
        // Deciphering overwrites the vector, so it works on a copy and the cipher text stays
        // usable for the later steps.
        Bytes bytes = cipher;
        ASSERT_TRUE(crypt->decryptInPlace(bytes));
        EXPECT_EQ(bytes, plain);

        // A failure in between, then the other key, then this key again.
        Bytes broken = cipher;
        broken.back() ^= 0x5A;
        EXPECT_FALSE(crypt->decryptInPlace(broken));
        Bytes otherBytes = otherCipher;
        ASSERT_TRUE(other.decryptInPlace(otherBytes));
        EXPECT_EQ(otherBytes, otherPlain);
        // The vector holds plain text by now and must be filled with the cipher text again.
        bytes = cipher;
        ASSERT_TRUE(crypt->decryptInPlace(bytes));
        EXPECT_EQ(bytes, plain);
    }

    Bytes empty;
    EXPECT_FALSE(crypt->decryptInPlace(empty));
    // 20 bytes are padded to 32; without the last one, 31 remain, which is no multiple of 16.
    Bytes ragged = referenceEncrypt(patterned(20));
    ragged.pop_back();
    EXPECT_FALSE(crypt->decryptInPlace(ragged));
}

TEST(AESCryptTest, InPlaceDecryptInManyThreads)
{
    const boost::shared_ptr<AESCrypt> crypt = AESCrypt::instance();
    const Bytes plain = patterned(333);
    const Bytes cipher = referenceEncrypt(plain);
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < good.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // A fresh copy per round, since the source is shared by the threads and must not
                // be written.
                Bytes bytes = cipher;
                if (crypt->decryptInPlace(bytes) && bytes == plain)
                    ++good[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int count : good)
        EXPECT_EQ(count, 200);
}

} // namespace
