#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "cipher/KxCrypt.h"

namespace net {
namespace tool {

// Name of the package cipher in OpenSSL's table.
extern const char kPackageCipherName[];

// The package cipher of the quote protocol: AES-256-CBC with a key and IV derived from the pass
// phrase (see CipherSettings.h), so that client and server share them without an exchange. One
// instance per deliverable; encrypt and decrypt read only state fixed at construction and may run
// in any number of threads at once.
class AESCrypt
{
public:
    static boost::shared_ptr<AESCrypt> instance();

    // The same cipher under a key and IV derived from another pass phrase, for data that is
    // not a package.
    explicit AESCrypt(const std::string &passphrase);
    ~AESCrypt();

    // A new buffer with the cipher text (1 to 16 bytes longer than the input), or empty on failure
    // or empty input. Every call starts afresh from the fixed IV.
    std::vector<unsigned char> encrypt(const unsigned char *data, int length);
    // The plain text, or empty for a bad length, bad padding or empty input.
    std::vector<unsigned char> decrypt(const unsigned char *data, int length);
    // The same, with the plain text taking the place of the cipher text in
    // bytes (it is never longer). For the hot receive path: a cipher context
    // per thread is set up with the key once and only restarted from the IV
    // for each call, and nothing is allocated. False for a bad length, bad
    // padding or empty input; the bytes are then of no use.
    bool decryptInPlace(std::vector<unsigned char> &bytes);
    // Frees the calling thread's deciphering context; the next call in the
    // thread makes a new one.
    static void releaseThreadContext();

private:
    AESCrypt();
    AESCrypt(const AESCrypt &) = delete;
    AESCrypt &operator=(const AESCrypt &) = delete;

    // Key followed by IV; reports their total length, 0 when the wrapper holds no cipher.
    int deriveKeyAndIv(const std::string &passphrase);

    // Room per call beyond the input, more than the one padding block the cipher adds.
    static constexpr int kOutputRoom = 64;

    // Tells apart the instances whose key a thread's context holds.
    const std::uint64_t m_serial;
    // The cipher fetched once from the provider, for the per-thread contexts.
    EVP_CIPHER *m_fetched;
    unsigned char m_keyAndIv[48];
    int m_keyLength;
    int m_ivLength;
    int m_blockSize;
    kxcipher::KxCrypt m_crypt;
};

std::vector<unsigned char> aesEncrypt(const unsigned char *data, int length);
std::vector<unsigned char> aesDecrypt(const unsigned char *data, int length);

} // namespace tool
} // namespace net
