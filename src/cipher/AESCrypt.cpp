/*
 * Enciphers and deciphers byte buffers with AES-256 in CBC mode, under a key and IV derived once,
 * at construction, from a passphrase. The free functions at the end go through one shared
 * instance, created on first use. Copying calls hand the key material to m_crypt, while
 * decryptInPlace keeps an OpenSSL context per thread and reuses its key schedule between calls.
 * Serial numbers tie such a context to the instance whose key it holds.
 */
#include "cipher/AESCrypt.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <string>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "cipher/CipherSettings.h"

namespace net {
namespace tool {

const char kPackageCipherName[] = "aes-256-cbc";

namespace {

// Cleared by its static destructor at exit; the object lives on while a holder keeps it.
boost::shared_ptr<AESCrypt> g_instance;

// Rounds of the key derivation; the server derives with the same count.
constexpr int kDeriveCount = 2;

// Starts at 1 because serial 0 marks a thread context that holds no usable key.
std::atomic<std::uint64_t> g_nextSerial {1};

// A thread's deciphering context and the instance whose key it holds.
struct ThreadDecipher
{
    ~ThreadDecipher() { EVP_CIPHER_CTX_free(context); }
    EVP_CIPHER_CTX *context = nullptr;
    std::uint64_t serial = 0;
};

thread_local ThreadDecipher t_decipher;

} // namespace

boost::shared_ptr<AESCrypt> AESCrypt::instance()
{
    static std::recursive_mutex mutex;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!g_instance)
        g_instance.reset(new AESCrypt);
    // The returned pointer is copied before the lock is released, so the caller's share outlives a
    // later reset of g_instance.
    return g_instance;
}

AESCrypt::AESCrypt()
    : AESCrypt(packagePassphrase())
{
}

AESCrypt::AESCrypt(const std::string &passphrase)
    : m_serial(g_nextSerial++)
    , m_fetched(EVP_CIPHER_fetch(nullptr, kPackageCipherName, nullptr))
    , m_keyAndIv()
    , m_keyLength(0)
    , m_ivLength(0)
    , m_blockSize(0)
{
    // The lengths must be known before the derivation below, which splits m_keyAndIv by them. If
    // init fails they stay 0, and decryptInPlace then refuses to work.
    if (m_crypt.init(kPackageCipherName)) {
        m_keyLength = m_crypt.keyLength();
        m_ivLength = m_crypt.ivLength();
        m_blockSize = m_crypt.blockSize();
    }
    deriveKeyAndIv(passphrase);
}

AESCrypt::~AESCrypt()
{
    // A plain memset just before destruction could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(m_keyAndIv, sizeof m_keyAndIv);
    EVP_CIPHER_free(m_fetched);
}

void AESCrypt::releaseThreadContext()
{
    EVP_CIPHER_CTX_free(t_decipher.context);
    t_decipher.context = nullptr;
    // Without this reset the next call would create an empty context yet take its key as already
    // loaded.
    t_decipher.serial = 0;
}

int AESCrypt::deriveKeyAndIv(const std::string &passphrase)
{
    const EVP_CIPHER *cipher = m_crypt.cipher();
    // Key and IV lie back to back: for AES-256-CBC bytes 0 to 31 are the key and 32 to 47 the IV,
    // 48 in total.
    if (!cipher || m_keyLength + m_ivLength > static_cast<int>(sizeof m_keyAndIv))
        return 0;
    EVP_BytesToKey(cipher, EVP_md5(), nullptr, reinterpret_cast<const unsigned char *>(passphrase.data()),
                   static_cast<int>(passphrase.size()), kDeriveCount, m_keyAndIv, m_keyAndIv + m_keyLength);
    return m_keyLength + m_ivLength;
}

std::vector<unsigned char> AESCrypt::encrypt(const unsigned char *data, int length)
{
    if (length <= 0 || !data)
        return {};
    std::vector<unsigned char> out(static_cast<size_t>(length) + kOutputRoom);
    // Passed in as the room available and read back as the length written, to which the buffer is
    // then cut.
    int outLength = static_cast<int>(out.size());
    if (m_crypt.encrypt(m_keyAndIv, m_keyLength, m_keyAndIv + m_keyLength, m_ivLength, data, length,
                        out.data(), outLength)
        != kxcipher::kCryptOk)
        return {};
    out.resize(static_cast<size_t>(outLength));
    return out;
}

std::vector<unsigned char> AESCrypt::decrypt(const unsigned char *data, int length)
{
    if (length <= 0 || !data)
        return {};
    std::vector<unsigned char> out(static_cast<size_t>(length) + kOutputRoom);
    int outLength = static_cast<int>(out.size());
    if (m_crypt.decrypt(m_keyAndIv, m_keyLength, m_keyAndIv + m_keyLength, m_ivLength, out.data(), outLength,
                        data, length)
        != kxcipher::kCryptOk)
        return {};
    out.resize(static_cast<size_t>(outLength));
    return out;
}

bool AESCrypt::decryptInPlace(std::vector<unsigned char> &bytes)
{
    ThreadDecipher &own = t_decipher;
    // OpenSSL takes the length as an int, so larger buffers are refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || !m_fetched || m_keyLength + m_ivLength == 0)
        return false;
    const unsigned char *key = m_keyAndIv;
    const unsigned char *iv = m_keyAndIv + m_keyLength;
    if (!own.context)
        own.context = EVP_CIPHER_CTX_new();
    if (!own.context)
        return false;
    // The key schedule is made when a thread first deciphers for this
    // instance; later calls only start again from the IV.
    const bool fresh = own.serial != m_serial;
    // A null cipher and key keep those already in the context; the IV is passed each time because
    // the previous message advanced the chaining state.
    if (EVP_DecryptInit_ex2(own.context, fresh ? m_fetched : nullptr, fresh ? key : nullptr, iv, nullptr)
        != 1) {
        // The context may be half set up, so the next call has to load cipher and key again.
        own.serial = 0;
        ERR_clear_error();
        return false;
    }
    own.serial = m_serial;
    // CBC deciphers in place: the output never runs ahead of the input.
    int produced = 0;
    int last = 0;
    // The final step checks the padding. By then the buffer has been overwritten, so after a false
    // return its contents are neither the input nor a valid result.
    if (EVP_DecryptUpdate(own.context, bytes.data(), &produced, bytes.data(), static_cast<int>(bytes.size()))
            != 1
        || EVP_DecryptFinal_ex(own.context, bytes.data() + produced, &last) != 1) {
        ERR_clear_error();
        return false;
    }
    // For a 20-byte text in 32 cipher bytes, the update yields 16 and the final step 4, so the 12
    // padding bytes are cut off.
    bytes.resize(static_cast<std::size_t>(produced + last));
    return true;
}

std::vector<unsigned char> aesEncrypt(const unsigned char *data, int length)
{
    // The temporary pointer keeps the instance alive until the call returns.
    return AESCrypt::instance()->encrypt(data, length);
}

std::vector<unsigned char> aesDecrypt(const unsigned char *data, int length)
{
    return AESCrypt::instance()->decrypt(data, length);
}

} // namespace tool
} // namespace net
