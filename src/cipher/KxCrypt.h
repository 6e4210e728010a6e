#pragma once

#include <cstdint>

// OpenSSL's own forward typedefs, repeated so that callers need no OpenSSL headers.
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_pkey_st EVP_PKEY;

namespace kxcipher {

// Result codes of every KxCrypt operation and of the base64 helpers.
enum KxCryptResult {
    kCryptOk = 0,
    kCryptOutputTooSmall = -1,
    // Also a missing or short IV: OpenSSL would read past it.
    kCryptInitFailed = -2,
    kCryptNoCipherOrInput = -4,
    kCryptFinalFailed = -5,
    kCryptUpdateFailed = -6,
    kCryptNoMemory = -7,
    kCryptRsaContextFailed = -9,
    kCryptKeyLengthMismatch = -10,
    kCryptNoRsaKey = -11,
    kCryptRsaUnsupported = -12,
    kCryptRsaInputTooLong = -13
};

// Longest plaintext that RSA-OAEP (SHA-1) takes with a 1024-bit key: 128 - 2 * 20 - 2.
constexpr int kRsaMaxPlainLength = 86;
constexpr int kRsaKeyBits = 1024;

// Caller-owned buffers that receive a new key pair: each length is the capacity on entry and the
// number of bytes written on return.
struct RsaKeyBuffers
{
    unsigned char *modulus = nullptr;
    std::int32_t modulusLength = 0;
    unsigned char *exponent = nullptr;
    std::int32_t exponentLength = 0;
};

// Thin wrapper over libcrypto: a symmetric cipher chosen by name applied to whole buffers, RSA
// key pairs with OAEP padding, and base64. Nothing throws; every operation returns a result code
// and writes its output only on success.
class KxCrypt
{
public:
    KxCrypt();

    // "rsa" and "base64" select the special modes (lengths 0); any other name is looked up in
    // OpenSSL's cipher table. False for a name the library does not know.
    bool init(const char *cipherName);
    bool initBase64();

    virtual int encrypt(const unsigned char *key, int keyLength, const unsigned char *iv, int ivLength,
                        const unsigned char *in, int inLength, unsigned char *out, int &outLength);
    // Note the order: output before input.
    virtual int decrypt(const unsigned char *key, int keyLength, const unsigned char *iv, int ivLength,
                        unsigned char *out, int &outLength, const unsigned char *in, int inLength);

    int keyLength() const { return m_keyLength; }
    int ivLength() const { return m_ivLength; }
    int blockSize() const { return m_blockSize; }
    // The selected cipher, null until init found one.
    const EVP_CIPHER *cipher() const { return m_cipher; }

    // A 1024-bit pair with exponent 65537; the buffers get the modulus and the private exponent
    // big-endian, minimal length. The handle owns the pair.
    static int generateRsaKey(RsaKeyBuffers &buffers, EVP_PKEY *&key);
    // A key from its modulus and private exponent (public exponent 65537).
    static int makeRsaKey(const unsigned char *modulus, int modulusLength, const unsigned char *exponent,
                          int exponentLength, EVP_PKEY *&key);
    // A key handle serves one successful operation: on success it is released and set to null;
    // after a failure it stays with the caller.
    static int rsaEncrypt(const unsigned char *in, int inLength, unsigned char *out, int &outLength,
                          EVP_PKEY *&key);
    static int rsaDecrypt(unsigned char *out, int &outLength, const unsigned char *in, int inLength,
                          EVP_PKEY *&key);
    static void freeRsaKey(EVP_PKEY *&key);

    static void printHex(const unsigned char *bytes, int count);

    // Key and IV from the pass phrase (MD5, no salt, one round), then encrypt / decrypt.
    int encryptWithPassphrase(const char *passphrase, const unsigned char *in, int inLength,
                              unsigned char *out, int &outLength);
    int decryptWithPassphrase(const char *passphrase, unsigned char *out, int &outLength,
                              const unsigned char *in, int inLength);
    // Fills keyLength() bytes of key and ivLength() bytes of iv.
    int deriveKey(const char *passphrase, unsigned char *key, unsigned char *iv) const;

private:
    int crypt(bool encrypting, const unsigned char *key, int keyLength, const unsigned char *iv, int ivLength,
              const unsigned char *in, int inLength, unsigned char *out, int &outLength);

    const EVP_CIPHER *m_cipher;
    std::int32_t m_ivLength;
    std::int32_t m_blockSize;
    std::int32_t m_keyLength;
    unsigned char m_initialised;
};

// Base64 with OpenSSL's line breaks (a line end after every 64 characters and at the end).
int opensslBase64Encode(unsigned char *out, int &outLength, const unsigned char *in, int inLength);
int opensslBase64Decode(const unsigned char *in, int inLength, unsigned char *out, int &outLength);

} // namespace kxcipher
