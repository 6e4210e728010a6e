#pragma once

#include <cstdint>
#include <string>

// OpenSSL's own forward typedef, repeated so that callers need no OpenSSL headers.
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace utils {

// Incremental SHA-1 digest (FIPS 180-1), computed by OpenSSL. Input after the result has been
// taken marks the object corrupted; it then refuses every result until reset().
class SHA1
{
public:
    SHA1();
    SHA1(const SHA1 &other);
    SHA1 &operator=(const SHA1 &other);
    virtual ~SHA1();

    void reset();

    // Writes the five words H0..H4 and returns true; false, writing nothing, when corrupted. The
    // first call finishes the digest; later calls give the same words.
    bool result(unsigned *words);

    void input(const unsigned char *message, unsigned length);
    void input(const char *message, unsigned length);
    void input(unsigned char byte);
    void input(char byte);

    // Every byte before the first zero.
    void inputText(const char *text);
    void inputText(const unsigned char *text);

private:
    // OpenSSL's running digest; null when OpenSSL could not give one, and the
    // digest then runs on the core of our own (cipher/Sha1Core.h).
    EVP_MD_CTX *m_context;
    // The words once computed; the core's running hash without a context.
    std::uint32_t m_hash[5];
    std::uint32_t m_lengthLow;
    std::uint32_t m_lengthHigh;
    unsigned char m_block[64];
    int m_blockIndex;
    bool m_computed;
    bool m_corrupted;
};

// The 40-character upper-case hexadecimal text of the digest of text's bytes up to its first zero
// byte (each word as eight digits, leading zeros written).
std::string sha1HexText(const std::string &text);

} // namespace utils
