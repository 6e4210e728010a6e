/*
 * Wraps OpenSSL for symmetric ciphers chosen by name, RSA with OAEP, keys derived from a pass
 * phrase, and base64. init must find a cipher before the symmetric and pass phrase calls work; the
 * RSA and base64 functions do not use that state. Symmetric and base64 results are built in
 * scratch memory and reach the caller through copyOut only once complete. Output lengths go in as
 * the room available and come back as the bytes written. A successful RSA operation uses up the
 * key handle it was given.
 */
#include "cipher/KxCrypt.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace kxcipher {

namespace {

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct EncodeCtxFree
{
    void operator()(EVP_ENCODE_CTX *ctx) const { EVP_ENCODE_CTX_free(ctx); }
};
struct BnFree
{
    // Wipes the number before freeing it, since some of these hold a private exponent.
    void operator()(BIGNUM *bn) const { BN_clear_free(bn); }
};
struct ParamBldFree
{
    void operator()(OSSL_PARAM_BLD *bld) const { OSSL_PARAM_BLD_free(bld); }
};
struct ParamFree
{
    void operator()(OSSL_PARAM *params) const { OSSL_PARAM_free(params); }
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using EncodeCtx = std::unique_ptr<EVP_ENCODE_CTX, EncodeCtxFree>;
using Bignum = std::unique_ptr<BIGNUM, BnFree>;
using Scratch = std::unique_ptr<unsigned char[]>;

// 65537, most significant byte first.
const unsigned char kPublicExponent[] = {0x01, 0x00, 0x01};

// Zero-filled scratch space; null (with the report on standard error) when the heap refuses.
Scratch allocScratch(size_t size)
{
    // The nothrow form yields null instead of an exception, so callers can answer with an error
    // code.
    Scratch scratch(new (std::nothrow) unsigned char[size]());
    if (!scratch)
        std::fprintf(stderr, "Bad alloc heap memory [%d]\n", static_cast<int>(size));
    return scratch;
}

// On entry outLength is the room in out, on success the bytes written. When the room is short it
// keeps its value, so the caller does not learn the size needed. out must be non-null even for an
// empty result.
int copyOut(const unsigned char *scratch, int total, unsigned char *out, int &outLength)
{
    if (!out || outLength < total)
        return kCryptOutputTooSmall;
    if (total > 0)
        std::memcpy(out, scratch, static_cast<size_t>(total));
    outLength = total;
    return kCryptOk;
}

void loadTables()
{
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

// A context on the key ready for OAEP with SHA-1, the padding the broker peer speaks.
PkeyCtx oaepContext(EVP_PKEY *key, bool encrypting)
{
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx)
        return nullptr;
    // The operation must be initialised before the padding can be set, and OAEP must be chosen
    // before its digests. Both digests are named because the two sides must agree on each.
    const int initialised = encrypting ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    if (initialised <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) <= 0
        || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha1()) <= 0)
        return nullptr;
    return ctx;
}

// On success the key is freed and the caller's handle set to null; on failure the caller still
// owns it.
int rsaOperation(bool encrypting, const unsigned char *in, int inLength, unsigned char *out, int &outLength,
                 EVP_PKEY *&key)
{
    if (!key)
        return kCryptNoRsaKey;
    if (inLength < 0 || (!in && inLength > 0))
        return kCryptUpdateFailed;
    PkeyCtx ctx = oaepContext(key, encrypting);
    if (!ctx) {
        ERR_clear_error();
        return kCryptRsaContextFailed;
    }
    // With a null target OpenSSL only reports the size needed, so the same lambda serves both the
    // query and the real call.
    auto run = [&](unsigned char *target, size_t &size) {
        return encrypting ? EVP_PKEY_encrypt(ctx.get(), target, &size, in, static_cast<size_t>(inLength))
                          : EVP_PKEY_decrypt(ctx.get(), target, &size, in, static_cast<size_t>(inLength));
    };
    auto failure = [&](int rc) {
        ERR_clear_error();
        // -2 is OpenSSL's answer for an operation the key type does not support; it gets its own
        // code only when encrypting.
        return (encrypting && rc == -2) ? kCryptRsaUnsupported : kCryptUpdateFailed;
    };
    size_t size = 0;
    int rc = run(nullptr, size);
    if (rc <= 0)
        return failure(rc);
    // For decryption the reported size is an upper bound set by the modulus, so out needs that
    // much room even when the plain text is short.
    if (!out || outLength < 0 || static_cast<size_t>(outLength) < size)
        return kCryptOutputTooSmall;
    rc = run(out, size);
    if (rc <= 0)
        return failure(rc);
    outLength = static_cast<int>(size);
    // The context holds its own reference to the key and lets go of it before the caller's is
    // dropped.
    ctx.reset();
    KxCrypt::freeRsaKey(key);
    return kCryptOk;
}

} // namespace

KxCrypt::KxCrypt()
    : m_cipher(nullptr)
    , m_ivLength(0)
    , m_blockSize(0)
    , m_keyLength(0)
    , m_initialised(1)
{
}

bool KxCrypt::init(const char *cipherName)
{
    loadTables();
    if (!cipherName)
        return false;
    // These names need no symmetric cipher. On a new object m_cipher stays null, and crypt and
    // deriveKey refuse to run.
    if (std::strcmp(cipherName, "rsa") == 0 || std::strcmp(cipherName, "base64") == 0) {
        m_ivLength = 0;
        m_blockSize = 0;
        m_keyLength = 0;
        return true;
    }
    const EVP_CIPHER *cipher = EVP_get_cipherbyname(cipherName);
    if (!cipher)
        return false;
    // Reached only for a known name, so a failed lookup leaves the earlier cipher and lengths in
    // place. AES-256-CBC gives 32, 16 and 16 bytes.
    m_cipher = cipher;
    m_keyLength = EVP_CIPHER_get_key_length(cipher);
    m_ivLength = EVP_CIPHER_get_iv_length(cipher);
    m_blockSize = EVP_CIPHER_get_block_size(cipher);
    return true;
}

bool KxCrypt::initBase64()
{
    return init("base64");
}

int KxCrypt::encrypt(const unsigned char *key, int keyLength, const unsigned char *iv, int ivLength,
                     const unsigned char *in, int inLength, unsigned char *out, int &outLength)
{
    return crypt(true, key, keyLength, iv, ivLength, in, inLength, out, outLength);
}

// Takes the output pair before the input pair, the reverse of encrypt.
int KxCrypt::decrypt(const unsigned char *key, int keyLength, const unsigned char *iv, int ivLength,
                     unsigned char *out, int &outLength, const unsigned char *in, int inLength)
{
    return crypt(false, key, keyLength, iv, ivLength, in, inLength, out, outLength);
}

// One complete message per call, in a context of its own. out is written only after the last step
// has succeeded, so it may overlap in and is untouched on failure.
int KxCrypt::crypt(bool encrypting, const unsigned char *key, int keyLength, const unsigned char *iv,
                   int ivLength, const unsigned char *in, int inLength, unsigned char *out, int &outLength)
{
    if (!m_cipher || inLength <= 0 || !in)
        return kCryptNoCipherOrInput;
    // The key length must match exactly, whereas an IV may be longer than needed and its surplus
    // is ignored.
    if (keyLength != m_keyLength || !key)
        return kCryptKeyLengthMismatch;
    // OpenSSL reads the cipher's full IV length whatever the caller holds.
    if (m_ivLength > 0 && (!iv || ivLength < m_ivLength))
        return kCryptInitFailed;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // Padding adds at most one block. With 16-byte blocks, 20 bytes encrypt to 32: 16 from the
    // update and 16 from the final step.
    const size_t scratchSize = static_cast<size_t>(inLength) + static_cast<size_t>(m_blockSize);
    Scratch scratch = ctx ? allocScratch(scratchSize) : nullptr;
    if (!scratch) {
        if (!ctx)
            std::fprintf(stderr, "Bad alloc heap memory [%d]\n", static_cast<int>(scratchSize));
        return kCryptNoMemory;
    }
    if (EVP_CipherInit_ex(ctx.get(), m_cipher, nullptr, key, iv, encrypting ? 1 : 0) != 1) {
        ERR_clear_error();
        return kCryptInitFailed;
    }
    int produced = 0;
    if (EVP_CipherUpdate(ctx.get(), scratch.get(), &produced, in, inLength) != 1) {
        ERR_clear_error();
        return kCryptUpdateFailed;
    }
    int last = 0;
    // When decrypting, this step checks the padding, so a damaged message or a wrong key usually
    // shows up here.
    if (EVP_CipherFinal_ex(ctx.get(), scratch.get() + produced, &last) != 1) {
        ERR_clear_error();
        return kCryptFinalFailed;
    }
    return copyOut(scratch.get(), produced + last, out, outLength);
}

int KxCrypt::generateRsaKey(RsaKeyBuffers &buffers, EVP_PKEY *&key)
{
    EVP_PKEY *pair = EVP_RSA_gen(kRsaKeyBits);
    if (!pair) {
        ERR_clear_error();
        return kCryptNoRsaKey;
    }
    BIGNUM *n = nullptr;
    BIGNUM *d = nullptr;
    const bool haveNumbers = EVP_PKEY_get_bn_param(pair, OSSL_PKEY_PARAM_RSA_N, &n) == 1
        && EVP_PKEY_get_bn_param(pair, OSSL_PKEY_PARAM_RSA_D, &d) == 1;
    // Owned before the check, so that the modulus is freed even when only the exponent could not
    // be read.
    Bignum modulus(n);
    Bignum exponent(d);
    if (!haveNumbers) {
        ERR_clear_error();
        EVP_PKEY_free(pair);
        return kCryptNoRsaKey;
    }
    // Leading zero bytes are not counted, so the private exponent may come out shorter than the
    // modulus. Room for the modulus length is enough for either.
    const int modulusSize = BN_num_bytes(modulus.get());
    const int exponentSize = BN_num_bytes(exponent.get());
    if (!buffers.modulus || !buffers.exponent || buffers.modulusLength < modulusSize
        || buffers.exponentLength < exponentSize) {
        EVP_PKEY_free(pair);
        return kCryptOutputTooSmall;
    }
    buffers.modulusLength = BN_bn2bin(modulus.get(), buffers.modulus);
    buffers.exponentLength = BN_bn2bin(exponent.get(), buffers.exponent);
    // The caller now owns the pair and releases it with freeRsaKey or a successful RSA call. A
    // handle already in key is overwritten, not freed.
    key = pair;
    return kCryptOk;
}

// Here exponent is the private one, as generateRsaKey exports it. The public exponent is fixed at
// 65537, which is also what EVP_RSA_gen uses, so the two functions fit together.
int KxCrypt::makeRsaKey(const unsigned char *modulus, int modulusLength, const unsigned char *exponent,
                        int exponentLength, EVP_PKEY *&key)
{
    if (!modulus || !exponent || modulusLength <= 0 || exponentLength <= 0)
        return kCryptNoRsaKey;
    Bignum n(BN_bin2bn(modulus, modulusLength, nullptr));
    Bignum e(BN_bin2bn(kPublicExponent, sizeof kPublicExponent, nullptr));
    // Secure memory is used for the private exponent where OpenSSL's secure heap has been set up.
    Bignum d(BN_secure_new());
    if (d && !BN_bin2bn(exponent, exponentLength, d.get()))
        d.reset();
    std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
    if (!n || !e || !d || !builder) {
        ERR_clear_error();
        return kCryptNoMemory;
    }
    // The builder refers to the numbers until OSSL_PARAM_BLD_to_param has run, so they must live
    // at least that long.
    if (OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1
        || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1
        || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) != 1) {
        ERR_clear_error();
        return kCryptNoMemory;
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx) {
        ERR_clear_error();
        return kCryptNoMemory;
    }
    EVP_PKEY *made = nullptr;
    if (EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &made, EVP_PKEY_KEYPAIR, params.get()) != 1) {
        ERR_clear_error();
        return kCryptNoRsaKey;
    }
    key = made;
    return kCryptOk;
}

int KxCrypt::rsaEncrypt(const unsigned char *in, int inLength, unsigned char *out, int &outLength,
                        EVP_PKEY *&key)
{
    // Checked before the key, so an overlong input gets its own code and the key stays with the
    // caller.
    if (inLength > kRsaMaxPlainLength)
        return kCryptRsaInputTooLong;
    return rsaOperation(true, in, inLength, out, outLength, key);
}

int KxCrypt::rsaDecrypt(unsigned char *out, int &outLength, const unsigned char *in, int inLength,
                        EVP_PKEY *&key)
{
    return rsaOperation(false, in, inLength, out, outLength, key);
}

void KxCrypt::freeRsaKey(EVP_PKEY *&key)
{
    // Drops one reference and accepts null; clearing the handle makes a second call do nothing.
    EVP_PKEY_free(key);
    key = nullptr;
}

void KxCrypt::printHex(const unsigned char *bytes, int count)
{
    for (int i = 0; bytes && i < count; ++i)
        std::printf("%02x", bytes[i]);
}

int KxCrypt::deriveKey(const char *passphrase, unsigned char *key, unsigned char *iv) const
{
    if (!m_cipher)
        return kCryptNoCipherOrInput;
    // Given null data, EVP_BytesToKey would only report the key length and write nothing, so a
    // null phrase is passed as one of length zero.
    const char *data = passphrase ? passphrase : "";
    // Without a salt and with a count of 1, the same phrase gives the same key and IV each time.
    // MD5 yields 16 bytes a step, so a 32-byte key and 16-byte IV take three chained digests.
    EVP_BytesToKey(m_cipher, EVP_md5(), nullptr, reinterpret_cast<const unsigned char *>(data),
                   static_cast<int>(std::strlen(data)), 1, key, iv);
    return kCryptOk;
}

int KxCrypt::encryptWithPassphrase(const char *passphrase, const unsigned char *in, int inLength,
                                   unsigned char *out, int &outLength)
{
    // Sized for the largest key and IV OpenSSL supports, so whichever cipher init chose will fit.
    unsigned char key[EVP_MAX_KEY_LENGTH] = {};
    unsigned char iv[EVP_MAX_IV_LENGTH] = {};
    const int rc = deriveKey(passphrase, key, iv);
    if (rc != kCryptOk)
        return rc;
    const int result = encrypt(key, m_keyLength, iv, m_ivLength, in, inLength, out, outLength);
    // Wipes the key in a way the optimiser may not drop, whatever the result was.
    OPENSSL_cleanse(key, sizeof key);
    return result;
}

int KxCrypt::decryptWithPassphrase(const char *passphrase, unsigned char *out, int &outLength,
                                   const unsigned char *in, int inLength)
{
    unsigned char key[EVP_MAX_KEY_LENGTH] = {};
    unsigned char iv[EVP_MAX_IV_LENGTH] = {};
    const int rc = deriveKey(passphrase, key, iv);
    if (rc != kCryptOk)
        return rc;
    const int result = decrypt(key, m_keyLength, iv, m_ivLength, out, outLength, in, inLength);
    OPENSSL_cleanse(key, sizeof key);
    return result;
}

int opensslBase64Encode(unsigned char *out, int &outLength, const unsigned char *in, int inLength)
{
    if (inLength < 0 || (!in && inLength > 0))
        return kCryptNoCipherOrInput;
    // OpenSSL's own bound: 4 characters per 3 bytes, the line ends and the terminator.
    const size_t scratchSize = EVP_ENCODE_LENGTH(static_cast<size_t>(inLength));
    EncodeCtx ctx(EVP_ENCODE_CTX_new());
    Scratch scratch = allocScratch(scratchSize);
    if (!ctx || !scratch)
        return kCryptNoMemory;
    EVP_EncodeInit(ctx.get());
    int produced = 0;
    // EVP_EncodeUpdate reports failure for a length of zero, so empty input skips it and encodes
    // to nothing.
    if (inLength > 0 && EVP_EncodeUpdate(ctx.get(), scratch.get(), &produced, in, inLength) != 1)
        return kCryptUpdateFailed;
    int last = 0;
    // Writes the rest and a line end. Lines hold 64 characters: 50 bytes give 65 characters with
    // the first line end, then 5 more, 70 in all. The terminating zero is not counted.
    EVP_EncodeFinal(ctx.get(), scratch.get() + produced, &last);
    return copyOut(scratch.get(), produced + last, out, outLength);
}

int opensslBase64Decode(const unsigned char *in, int inLength, unsigned char *out, int &outLength)
{
    if (inLength < 0 || (!in && inLength > 0))
        return kCryptNoCipherOrInput;
    // Three bytes for every four characters, rounded up, plus some slack.
    const size_t scratchSize = EVP_DECODE_LENGTH(static_cast<size_t>(inLength));
    EncodeCtx ctx(EVP_ENCODE_CTX_new());
    Scratch scratch = allocScratch(scratchSize);
    if (!ctx || !scratch)
        return kCryptNoMemory;
    EVP_DecodeInit(ctx.get());
    int produced = 0;
    // 0 means the data ended with padding and 1 that more could follow; only a negative result is
    // an error.
    if (EVP_DecodeUpdate(ctx.get(), scratch.get(), &produced, in, inLength) < 0)
        return kCryptUpdateFailed;
    int last = 0;
    // The final step reports -1 for a dangling partial group; only 1 is success.
    if (EVP_DecodeFinal(ctx.get(), scratch.get() + produced, &last) != 1)
        return kCryptFinalFailed;
    return copyOut(scratch.get(), produced + last, out, outLength);
}

} // namespace kxcipher
