// Package cipher and SHA-1 throughput, each beside a raw libcrypto loop over the same data in the
// same run; the "ratio" counter (ours / reference) is the figure to watch.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "cipher/AESCrypt.h"
#include "cipher/Sha1Digest.h"
#include "support/BenchCompare.h"

namespace {

using kxbench::compare;

// A fixed pattern, so both sides of a comparison and all runs see the same bytes. The cast keeps
// the low 8 bits: index 8 gives 255, index 9 gives 286 and is stored as 30. As 31 is odd, the
// pattern passes through all 256 values before it repeats.
std::vector<unsigned char> payload(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return bytes;
}

// Key and IV of the built-in pass phrase, for the raw loop.
const unsigned char kKey[32]
    = {0x20, 0xAE, 0xE0, 0x26, 0xCD, 0x4C, 0x52, 0x3B, 0x43, 0xE1, 0xFB, 0xF2, 0x6A, 0x2D, 0x88, 0x52,
       0xD8, 0x58, 0x1E, 0x77, 0x08, 0xA7, 0x87, 0xCD, 0x7B, 0x2D, 0x8C, 0x24, 0x0D, 0x2C, 0x93, 0x83};
// One AES block long, as CBC requires. The raw decrypt loop reads what AESCrypt enciphered, so
// this and kKey must stay equal to the values AESCrypt uses.
const unsigned char kIv[16]
    = {0x22, 0x56, 0x11, 0x71, 0x57, 0x32, 0xA3, 0xD5, 0xA2, 0x74, 0x2E, 0x7A, 0xE9, 0xCB, 0xA7, 0xB0};

// Packages per second through AESCrypt::encrypt against a fresh EVP context per package.
void BM_PackageEncrypt(benchmark::State &state)
{
    const std::vector<unsigned char> data = payload(static_cast<size_t>(state.range(0)));
    const boost::shared_ptr<net::tool::AESCrypt> crypt = net::tool::AESCrypt::instance();
    // Leaves room for padding, which adds 1 to 16 bytes: 64 bytes of input become 80, and the
    // buffer has 96.
    std::vector<unsigned char> out(data.size() + 32);
    // The second argument is the amount of work in one call. Here that is one package; BM_Sha1
    // passes megabytes instead.
    compare(
        state, 1.0,
        [&] {
            // Returns a new vector each time, so its allocation counts towards our side, while the
            // raw loop reuses out.
            std::vector<unsigned char> cipher = crypt->encrypt(data.data(), static_cast<int>(data.size()));
            benchmark::DoNotOptimize(cipher.data());
        },
        [&] {
            EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
            int n = 0;
            int last = 0;
            EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey, kIv);
            EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
            // Writes the last, padded block behind the n bytes already produced. With 64 bytes of
            // input, the update yields 64 and this call 16 more.
            EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
            EVP_CIPHER_CTX_free(ctx);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_PackageEncrypt)->Arg(64)->Arg(256)->Arg(4096);

void BM_PackageDecrypt(benchmark::State &state)
{
    const std::vector<unsigned char> plain = payload(static_cast<size_t>(state.range(0)));
    const boost::shared_ptr<net::tool::AESCrypt> crypt = net::tool::AESCrypt::instance();
    // Enciphered once before timing, so both sides decipher the same bytes. The benchmark's
    // argument is the size of the plain text, not of this data.
    const std::vector<unsigned char> data = crypt->encrypt(plain.data(), static_cast<int>(plain.size()));
    std::vector<unsigned char> out(data.size() + 32);
    compare(
        state, 1.0,
        [&] {
            std::vector<unsigned char> back = crypt->decrypt(data.data(), static_cast<int>(data.size()));
            benchmark::DoNotOptimize(back.data());
        },
        [&] {
            EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
            int n = 0;
            int last = 0;
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey, kIv);
            EVP_DecryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
            // The update holds back the final block until its padding can be checked and removed,
            // so this call completes the plain text.
            EVP_DecryptFinal_ex(ctx, out.data() + n, &last);
            EVP_CIPHER_CTX_free(ctx);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_PackageDecrypt)->Arg(64)->Arg(256)->Arg(4096);

// SHA-1 in MB/s: our digest against EVP's.
void BM_Sha1(benchmark::State &state)
{
    const std::vector<unsigned char> data = payload(static_cast<size_t>(state.range(0)));
    // Sized for the largest digest EVP supports; SHA-1 fills 20 bytes of it.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    compare(
        state, static_cast<double>(data.size()) / 1e6,
        [&] {
            std::string digest = sha1Digest(data.data(), data.size());
            benchmark::DoNotOptimize(digest.data());
        },
        [&] {
            EVP_Digest(data.data(), data.size(), md, &mdLength, EVP_sha1(), nullptr);
            benchmark::DoNotOptimize(md);
        });
}
BENCHMARK(BM_Sha1)->Arg(256)->Arg(4096)->Arg(1 << 20);

} // namespace
