/*
 * Tests the KxCrypt wrapper and the base64 functions by their return codes, output lengths and
 * bytes. Expected values come from the OpenSSL command line or from OpenSSL called directly, so a
 * mistake made alike in both directions of the wrapper is still caught. Length arguments go in as
 * the room available and come back as the bytes written, which is why the tests set them again
 * before reuse. The RSA tests also follow the key handle: a successful encryption or decryption
 * uses it up and sets it to null, while a refused call leaves it usable.
 */
#include "cipher/KxCrypt.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include "support/HexBytes.h"

namespace {

using namespace kxcipher;
using kxtest::fromHex;
using Bytes = std::vector<unsigned char>;

// Ciphertexts below come from `openssl enc -aes-256-cbc -K <key> -iv <iv>`.
const Bytes kKey = fromHex("20AEE026CD4C523B43E1FBF26A2D8852D8581E7708A787CD7B2D8C240D2C9383");
const Bytes kIv = fromHex("225611715732A3D5A2742E7AE9CBA7B0");

// Holds a KxCrypt set up for AES-256-CBC and wraps its pointer-and-length calls for vectors. A
// failed init in SetUp is fatal, so the test bodies do not run without a cipher.
class KxCryptAesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_crypt.init("aes-256-cbc")); }

    int encrypt(const Bytes &plain, Bytes &out, int room, const Bytes &key = kKey, const Bytes &iv = kIv)
    {
        // The filler lets a test see whether a refused call wrote anything. The vector is cut to
        // the real length only on success, so after a failure it still shows the whole buffer.
        out.assign(static_cast<size_t>(room), 0xEE);
        int length = room;
        const int rc = m_crypt.encrypt(key.data(), static_cast<int>(key.size()), iv.data(),
                                       static_cast<int>(iv.size()), plain.data(),
                                       static_cast<int>(plain.size()), out.data(), length);
        if (rc == kCryptOk)
            out.resize(static_cast<size_t>(length));
        return rc;
    }

    int decrypt(const Bytes &cipher, Bytes &out, const Bytes &key = kKey)
    {
        // Room for the cipher text plus one block, so that the size check cannot hide the error a
        // test is looking for.
        out.assign(cipher.size() + 16, 0);
        int length = static_cast<int>(out.size());
        const int rc = m_crypt.decrypt(key.data(), static_cast<int>(key.size()), kIv.data(),
                                       static_cast<int>(kIv.size()), out.data(), length, cipher.data(),
                                       static_cast<int>(cipher.size()));
        if (rc == kCryptOk)
            out.resize(static_cast<size_t>(length));
        return rc;
    }

    KxCrypt m_crypt;
};

TEST_F(KxCryptAesTest, InitTakesTheCipherLengths)
{
    EXPECT_EQ(m_crypt.keyLength(), 32);
    EXPECT_EQ(m_crypt.ivLength(), 16);
    EXPECT_EQ(m_crypt.blockSize(), 16);
    EXPECT_NE(m_crypt.cipher(), nullptr);
}

TEST_F(KxCryptAesTest, MatchesOpensslCommandLineAndRoundTrips)
{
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
        Bytes cipher;
        ASSERT_EQ(encrypt(plain, cipher, 64), kCryptOk);
        EXPECT_EQ(cipher, fromHex(c.cipherHex));
        Bytes back;
        ASSERT_EQ(decrypt(cipher, back), kCryptOk);
        EXPECT_EQ(back, plain);
    }
}

TEST_F(KxCryptAesTest, RefusesBadArguments)
{
    const Bytes plain(16, 0x41);
    Bytes out;
    // A 16-byte key does not fit the 32 bytes this cipher takes, and is refused instead of being
    // filled up.
    EXPECT_EQ(encrypt(plain, out, 64, Bytes(16, 1)), kCryptKeyLengthMismatch);
    EXPECT_EQ(encrypt(Bytes(), out, 64), kCryptNoCipherOrInput);

    // One byte short of the padded size: nothing is written.
    EXPECT_EQ(encrypt(plain, out, 31), kCryptOutputTooSmall);
    EXPECT_EQ(out, Bytes(31, 0xEE));
    // 16 bytes of plain text need a full block of padding, so 32 is the smallest room that works.
    ASSERT_EQ(encrypt(plain, out, 32), kCryptOk);
    const Bytes good = out;

    // A short IV would be read past its end.
    EXPECT_EQ(encrypt(plain, out, 64, kKey, Bytes(15, 0)), kCryptInitFailed);
    EXPECT_EQ(encrypt(plain, out, 64, kKey, Bytes()), kCryptInitFailed);
    Bytes longIv = kIv;
    // The first 16 bytes stay as they were and only the tail is new. The equal cipher text shows
    // that the bytes beyond the IV length are ignored.
    longIv.resize(32, 0x55);
    Bytes sameCipher;
    ASSERT_EQ(encrypt(plain, sameCipher, 64, kKey, longIv), kCryptOk);
    EXPECT_EQ(sameCipher, good);

    // Called directly, because the vector helper cannot pass a null input with a length or a
    // negative length.
    int length = 64;
    EXPECT_EQ(m_crypt.encrypt(kKey.data(), 32, kIv.data(), 16, nullptr, 16, out.data(), length),
              kCryptNoCipherOrInput);
    EXPECT_EQ(m_crypt.encrypt(kKey.data(), 32, kIv.data(), 16, plain.data(), -1, out.data(), length),
              kCryptNoCipherOrInput);
}

TEST_F(KxCryptAesTest, DecryptRefusesWrongKeyAndTruncation)
{
    const Bytes plain(20, 0x33);
    Bytes cipher;
    ASSERT_EQ(encrypt(plain, cipher, 64), kCryptOk);
    Bytes out;
    Bytes otherKey = kKey;
    // CBC itself does not notice a wrong key: it yields garbled bytes, and only the padding check
    // at the end fails. With these fixed values the result is the same in every run.
    otherKey[0] ^= 0x01;
    EXPECT_EQ(decrypt(cipher, out, otherKey), kCryptFinalFailed);
    // 20 bytes are padded to 32, so 31 bytes leave an incomplete last block, which also shows only
    // in the final step.
    EXPECT_EQ(decrypt(Bytes(cipher.begin(), cipher.end() - 1), out), kCryptFinalFailed);

    // The caller's room is compared with the plain text, not with the padded length.
    out.assign(20, 0);
    // The cipher text is 32 bytes and the plain text 20: room for 19 is refused, while 20 is
    // accepted although the padded length is larger.
    int length = 19;
    EXPECT_EQ(m_crypt.decrypt(kKey.data(), 32, kIv.data(), 16, out.data(), length, cipher.data(),
                              static_cast<int>(cipher.size())),
              kCryptOutputTooSmall);
    length = 20;
    EXPECT_EQ(m_crypt.decrypt(kKey.data(), 32, kIv.data(), 16, out.data(), length, cipher.data(),
                              static_cast<int>(cipher.size())),
              kCryptOk);
    EXPECT_EQ(out, plain);
}

TEST(KxCryptTest, SpecialModesAndUnknownNames)
{
    // These names are accepted by init but select no symmetric cipher, so the lengths are zero and
    // encrypt has nothing to work with.
    for (const char *name : {"rsa", "base64"}) {
        SCOPED_TRACE(name);
        KxCrypt crypt;
        EXPECT_TRUE(crypt.init(name));
        EXPECT_EQ(crypt.keyLength(), 0);
        EXPECT_EQ(crypt.ivLength(), 0);
        EXPECT_EQ(crypt.blockSize(), 0);
        unsigned char in[16] = {};
        unsigned char out[64] = {};
        int length = 64;
        // The key length of 0 agrees with keyLength() and the input is valid, so the refusal comes
        // from the absent cipher alone.
        EXPECT_EQ(crypt.encrypt(in, 0, nullptr, 0, in, 16, out, length), kCryptNoCipherOrInput);
    }
    KxCrypt crypt;
    EXPECT_TRUE(crypt.initBase64());
    // After a failed init the object holds no cipher, even though the initialisation before it
    // succeeded.
    EXPECT_FALSE(crypt.init("no-such-cipher"));
    EXPECT_FALSE(crypt.init(nullptr));
    EXPECT_EQ(crypt.cipher(), nullptr);
}

TEST(KxCryptTest, PassphraseVariantsDeriveWithOneRound)
{
    // `openssl enc -aes-256-cbc -md md5 -nosalt -pass 'pass:open sesame' -P` and its output for "A".
    KxCrypt crypt;
    ASSERT_TRUE(crypt.init("aes-256-cbc"));
    // deriveKey is told no buffer sizes, so these must match the cipher: 32 bytes of key and 16 of
    // IV.
    Bytes key(32), iv(16);
    ASSERT_EQ(crypt.deriveKey("open sesame", key.data(), iv.data()), kCryptOk);
    EXPECT_EQ(key, fromHex("54EF36EC71201FDF9D1423FD26F97F6B6BFBA0D6AF2390F8B93EBA1D02D6A0A9"));
    EXPECT_EQ(iv, fromHex("A86471B190BB4F415DEF43743CDA1850"));

    const unsigned char plain[] = {'A'};
    Bytes out(32);
    int length = 32;
    ASSERT_EQ(crypt.encryptWithPassphrase("open sesame", plain, 1, out.data(), length), kCryptOk);
    out.resize(static_cast<size_t>(length));
    EXPECT_EQ(out, fromHex("d1b6e08561836ae5b7d3f54aab7cad7e"));

    Bytes back(32);
    // The variable still holds the 16 bytes of cipher text and must state the room in the new
    // buffer before the call.
    length = 32;
    ASSERT_EQ(crypt.decryptWithPassphrase("open sesame", back.data(), length, out.data(), 16), kCryptOk);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(back[0], 'A');

    // Without an init there is no cipher, which decides how many key bytes to derive, so both
    // calls are refused.
    KxCrypt empty;
    EXPECT_EQ(empty.deriveKey("open sesame", key.data(), iv.data()), kCryptNoCipherOrInput);
    EXPECT_EQ(empty.encryptWithPassphrase("x", plain, 1, out.data(), length), kCryptNoCipherOrInput);
}

// Encodes into a buffer of the given room and returns the text. A failure gives an empty string,
// as empty input does, so a caller that must tell them apart passes rc.
std::string encode64(const Bytes &in, int room, int *rc = nullptr)
{
    Bytes out(static_cast<size_t>(room));
    int length = room;
    const int result = opensslBase64Encode(out.data(), length, in.data(), static_cast<int>(in.size()));
    if (rc)
        *rc = result;
    return result == kCryptOk ? std::string(out.begin(), out.begin() + length) : std::string();
}

TEST(KxCryptBase64Test, EncodesWithOpensslLineBreaks)
{
    // A 64-character line carries 48 bytes, so 100 bytes split into 48, 48 and 4. That covers two
    // full lines and a short padded one.
    Bytes hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(static_cast<unsigned char>(i));
    // Expected texts from the `openssl base64` command line.
    const struct
    {
        Bytes in;
        std::string text;
    } cases[] = {
        {{}, ""},
        // A short input needs more scratch space than twice its length.
        {{'A'}, "QQ==\n"},
        {{'A', 'B'}, "QUI=\n"},
        {{'A', 'B', 'C'}, "QUJD\n"},
        {hundred,
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
         "MDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5f\n"
         "YGFiYw==\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encode64(c.in, 256), c.text);

        // Decoding the same text, line breaks included, has to give the input back.
        Bytes back(256, 0);
        int length = 256;
        ASSERT_EQ(opensslBase64Decode(reinterpret_cast<const unsigned char *>(c.text.data()),
                                      static_cast<int>(c.text.size()), back.data(), length),
                  kCryptOk);
        back.resize(static_cast<size_t>(length));
        EXPECT_EQ(back, c.in);
    }
    int rc = 0;
    // Three bytes become "QUJD" and a line break, five characters in all, so room for four is one
    // too few.
    EXPECT_EQ(encode64({'A', 'B', 'C'}, 4, &rc), "");
    EXPECT_EQ(rc, kCryptOutputTooSmall);
}

TEST(KxCryptBase64Test, DecodeReportsBadInput)
{
    const struct
    {
        std::string text;
        int expected;
    } cases[] = {
        {"QUJD", kCryptOk},
        {"QU@D", kCryptUpdateFailed},
        // A dangling partial group is an error, not a shorter success.
        {"QUJDQQ", kCryptFinalFailed},
    };
    // The code tells where decoding stopped: a character outside the alphabet fails in the update,
    // while the two characters left over from six are found only at the end.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char out[32] = {};
        int length = 32;
        EXPECT_EQ(opensslBase64Decode(reinterpret_cast<const unsigned char *>(c.text.data()),
                                      static_cast<int>(c.text.size()), out, length),
                  c.expected);
    }
    // Four characters decode to three bytes, one more than fits.
    unsigned char out[2] = {};
    int length = 2;
    EXPECT_EQ(opensslBase64Decode(reinterpret_cast<const unsigned char *>("QUJD"), 4, out, length),
              kCryptOutputTooSmall);
}

// A public key made by OpenSSL itself from the exported modulus, so that the encryption side
// does not go through the wrapper.
EVP_PKEY *publicKeyFrom(const Bytes &modulus)
{
    // Reads the bytes with the most significant first, so the exported modulus must be in that
    // order.
    BIGNUM *n = BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr);
    BIGNUM *e = BN_new();
    // Must equal the public exponent of the generated key; with another one, the private key could
    // not undo the encryption.
    BN_set_word(e, 65537);
    OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e);
    // The builder refers to the numbers until this call, so n and e must not be freed before it.
    OSSL_PARAM *params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY *key = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(e);
    BN_free(n);
    // The caller owns the key and releases it with EVP_PKEY_free.
    return key;
}

Bytes opensslOaepEncrypt(EVP_PKEY *key, const Bytes &plain)
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    // Padding and digest must be the ones rsaDecrypt uses, or its padding check fails on a correct
    // cipher text.
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING);
    EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1());
    size_t size = 0;
    // With a null output, the call only reports the size needed; the second call does the
    // encryption and sets the size written.
    EVP_PKEY_encrypt(ctx, nullptr, &size, plain.data(), plain.size());
    Bytes out(size);
    EVP_PKEY_encrypt(ctx, out.data(), &size, plain.data(), plain.size());
    out.resize(size);
    EVP_PKEY_CTX_free(ctx);
    return out;
}

// Generates a fresh key for each test and keeps both the handle and the exported numbers, so a
// test can rebuild a key after the handle has been used up.
class KxCryptRsaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_modulus.assign(1024, 0);
        m_exponent.assign(1024, 0);
        RsaKeyBuffers buffers;
        buffers.modulus = m_modulus.data();
        // States the room on the way in; generateRsaKey replaces it with the length written, to
        // which the vectors are cut below.
        buffers.modulusLength = 1024;
        buffers.exponent = m_exponent.data();
        buffers.exponentLength = 1024;
        ASSERT_EQ(KxCrypt::generateRsaKey(buffers, m_key), kCryptOk);
        ASSERT_NE(m_key, nullptr);
        m_modulus.resize(static_cast<size_t>(buffers.modulusLength));
        m_exponent.resize(static_cast<size_t>(buffers.exponentLength));
    }
    // The handle may be null here, since a test that completed an operation has already used it
    // up.
    void TearDown() override { KxCrypt::freeRsaKey(m_key); }

    Bytes m_modulus;
    Bytes m_exponent;
    EVP_PKEY *m_key = nullptr;
};

TEST_F(KxCryptRsaTest, ExportedKeyEncryptsForTheHandle)
{
    ASSERT_EQ(m_modulus.size(), 128u);
    // The top bit is set, so the modulus has the full 1024 bits in its 128 bytes.
    EXPECT_GE(m_modulus[0], 0x80);
    // The exponent is exported without leading zero bytes and can therefore be shorter than the
    // modulus.
    EXPECT_NE(m_exponent[0], 0);
    EXPECT_LE(m_exponent.size(), 128u);

    EVP_PKEY *pub = publicKeyFrom(m_modulus);
    ASSERT_NE(pub, nullptr);
    const Bytes secret(48, 0x5A);
    const Bytes cipher = opensslOaepEncrypt(pub, secret);
    ASSERT_EQ(cipher.size(), 128u);

    // Room for less than the key size is refused and the handle stays.
    Bytes out(64);
    int length = 64;
    EXPECT_EQ(KxCrypt::rsaDecrypt(out.data(), length, cipher.data(), 128, m_key), kCryptOutputTooSmall);
    ASSERT_NE(m_key, nullptr);
    // So does a cipher text that does not decrypt.
    Bytes garbage = cipher;
    // Changing one byte alters the whole RSA result, not a single byte of it, so the OAEP check
    // rejects it.
    garbage[5] ^= 0xFF;
    out.assign(128, 0);
    length = 128;
    EXPECT_EQ(KxCrypt::rsaDecrypt(out.data(), length, garbage.data(), 128, m_key), kCryptUpdateFailed);
    ASSERT_NE(m_key, nullptr);

    length = 128;
    ASSERT_EQ(KxCrypt::rsaDecrypt(out.data(), length, cipher.data(), 128, m_key), kCryptOk);
    out.resize(static_cast<size_t>(length));
    EXPECT_EQ(out, secret);
    // The handle served its one operation.
    EXPECT_EQ(m_key, nullptr);
    // Valid room and cipher text again, so that the null handle is the only reason for the
    // refusal.
    length = 128;
    EXPECT_EQ(KxCrypt::rsaDecrypt(out.data(), length, cipher.data(), 128, m_key), kCryptNoRsaKey);

    // The exported private exponent rebuilds a key that decrypts as well.
    EVP_PKEY *rebuilt = nullptr;
    ASSERT_EQ(KxCrypt::makeRsaKey(m_modulus.data(), static_cast<int>(m_modulus.size()), m_exponent.data(),
                                  static_cast<int>(m_exponent.size()), rebuilt),
              kCryptOk);
    // The handle was used up but the public key was not, so it can encrypt a second message for
    // the rebuilt key.
    const Bytes other = opensslOaepEncrypt(pub, Bytes {1, 2, 3});
    out.assign(128, 0);
    length = 128;
    ASSERT_EQ(KxCrypt::rsaDecrypt(out.data(), length, other.data(), 128, rebuilt), kCryptOk);
    out.resize(static_cast<size_t>(length));
    EXPECT_EQ(out, (Bytes {1, 2, 3}));
    EXPECT_EQ(rebuilt, nullptr);
    // Only the public key is left to free: rebuilt was released by its successful decryption.
    EVP_PKEY_free(pub);
}

TEST_F(KxCryptRsaTest, EncryptLimitsAndRoundTrip)
{
    Bytes out(128);
    int length = 128;
    // OAEP with SHA-1 takes 2 * 20 + 2 bytes of the 128, leaving 86 for the input; 87 is the first
    // length refused.
    const Bytes tooLong(87, 7);
    EXPECT_EQ(KxCrypt::rsaEncrypt(tooLong.data(), 87, out.data(), length, m_key), kCryptRsaInputTooLong);
    ASSERT_NE(m_key, nullptr);

    const Bytes longest(86, 7);
    // The cipher text is as long as the modulus whatever the input length, so 127 is one byte
    // short. The handle survives this refusal and serves the next call.
    length = 127;
    EXPECT_EQ(KxCrypt::rsaEncrypt(longest.data(), 86, out.data(), length, m_key), kCryptOutputTooSmall);
    length = 128;
    ASSERT_EQ(KxCrypt::rsaEncrypt(longest.data(), 86, out.data(), length, m_key), kCryptOk);
    EXPECT_EQ(length, 128);
    EXPECT_EQ(m_key, nullptr);

    // The encryption used up m_key, so the private key is rebuilt from the exported numbers to
    // decrypt.
    EVP_PKEY *key = nullptr;
    ASSERT_EQ(KxCrypt::makeRsaKey(m_modulus.data(), static_cast<int>(m_modulus.size()), m_exponent.data(),
                                  static_cast<int>(m_exponent.size()), key),
              kCryptOk);
    Bytes back(128);
    length = 128;
    ASSERT_EQ(KxCrypt::rsaDecrypt(back.data(), length, out.data(), 128, key), kCryptOk);
    back.resize(static_cast<size_t>(length));
    EXPECT_EQ(back, longest);

    length = 128;
    // Decryption set the handle to null, and encryption refuses it just as decryption does.
    EXPECT_EQ(KxCrypt::rsaEncrypt(longest.data(), 86, out.data(), length, key), kCryptNoRsaKey);
}

TEST(KxCryptRsaKeyTest, RefusesSmallBuffersAndMissingNumbers)
{
    // One byte less than the 128-byte modulus needs, while the exponent has ample room, so the
    // modulus alone causes the refusal.
    std::vector<unsigned char> modulus(127), exponent(1024);
    RsaKeyBuffers buffers;
    buffers.modulus = modulus.data();
    buffers.modulusLength = 127;
    buffers.exponent = exponent.data();
    buffers.exponentLength = 1024;
    EVP_PKEY *key = nullptr;
    EXPECT_EQ(KxCrypt::generateRsaKey(buffers, key), kCryptOutputTooSmall);
    EXPECT_EQ(key, nullptr);
    // A refused call leaves the caller's length as it was instead of reporting the size needed.
    EXPECT_EQ(buffers.modulusLength, 127);

    EXPECT_EQ(KxCrypt::makeRsaKey(nullptr, 0, exponent.data(), 1, key), kCryptNoRsaKey);
    EXPECT_EQ(key, nullptr);
}

} // namespace
