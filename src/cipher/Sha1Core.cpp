/*
 * Computes SHA-1 on state that the caller owns, and separately hands out OpenSSL's SHA-1 until the
 * program's exit handlers begin. A digest starts with initialHash(), counts each piece with
 * addLength() before absorb() takes it in, and ends with one finish(). Hash, partial block, index
 * and bit count must all belong to the same message. absorb() leaves index between 0 and 63, which
 * the padding in finish() relies on.
 */
#include "cipher/Sha1Core.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace kxcipher {

namespace {

std::atomic<bool> g_opensslEnding {false};

void markOpensslEnding()
{
    g_opensslEnding.store(true, std::memory_order_release);
}

const EVP_MD *fetchSha1()
{
    // OpenSSL frees its providers at exit, from a handler it registers when it
    // is first initialised. Ours is registered after it, so it runs first:
    // from then on a digest (a store saved by a static destructor) goes
    // through our own core, never through a freed provider.
    OPENSSL_init_crypto(0, nullptr);
    std::atexit(markOpensslEnding);
    // Fetched explicitly: a digest named by the old constant is looked up
    // again on every use. Kept until the program ends.
    return EVP_MD_fetch(nullptr, "SHA1", nullptr);
}

} // namespace

const EVP_MD *opensslSha1()
{
    // Initialised once even if several threads arrive together. A failed fetch is kept as null and
    // not tried again.
    static const EVP_MD *const md = fetchSha1();
    return g_opensslEnding.load(std::memory_order_acquire) ? nullptr : md;
}

namespace sha1core {

namespace {

inline std::uint32_t rotl(std::uint32_t value, int bits)
{
    // bits must lie between 1 and 31: for 0 the right shift would be by 32, which is undefined.
    // The calls here use 1, 5 and 30.
    return (value << bits) | (value >> (32 - bits));
}

inline std::uint32_t loadBigEndian(const unsigned char *p)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

inline void storeBigEndian(unsigned char *p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

} // namespace

void initialHash(std::uint32_t hash[kDigestWords])
{
    hash[0] = 0x67452301u;
    hash[1] = 0xEFCDAB89u;
    hash[2] = 0x98BADCFEu;
    hash[3] = 0x10325476u;
    hash[4] = 0xC3D2E1F0u;
}

void processBlock(std::uint32_t hash[kDigestWords], const unsigned char *block)
{
    std::uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = loadBigEndian(block + 4 * t);

    std::uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    // The message schedule is kept in a 16-word ring.
    auto schedule = [&w](int t) {
        // Modulo 16, these are the words 3, 8, 14 and 16 steps back: t = 16 reads w[13], w[8],
        // w[2] and w[0], then overwrites w[0]. Each step must therefore be scheduled exactly once
        // and in order.
        const std::uint32_t next = rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = next;
        return next;
    };
    auto round = [&](std::uint32_t f, std::uint32_t k, std::uint32_t word) {
        // Computed before the shifts below, which overwrite a to e from the last to the first.
        const std::uint32_t temp = rotl(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    };
    // t runs on through all five loops, so the ring sees steps 16 to 79 without a gap.
    int t = 0;
    for (; t < 16; ++t)
        round((b & c) | (~b & d), 0x5A827999u, w[t]);
    for (; t < 20; ++t)
        round((b & c) | (~b & d), 0x5A827999u, schedule(t));
    for (; t < 40; ++t)
        round(b ^ c ^ d, 0x6ED9EBA1u, schedule(t));
    for (; t < 60; ++t)
        round((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, schedule(t));
    for (; t < 80; ++t)
        round(b ^ c ^ d, 0xCA62C1D6u, schedule(t));

    // Adding to the old hash chains this block to those before it.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
}

void absorb(std::uint32_t hash[kDigestWords], unsigned char block[kBlockSize], int &index,
            const unsigned char *data, std::size_t length)
{
    while (length > 0) {
        if (index == 0 && length >= static_cast<std::size_t>(kBlockSize)) {
            processBlock(hash, data);
            data += kBlockSize;
            length -= kBlockSize;
            continue;
        }
        // With index 60 and 10 bytes left, 4 fill the block, which is compressed, and the other 6
        // start the next one at 0.
        const std::size_t room = static_cast<std::size_t>(kBlockSize - index);
        const std::size_t take = length < room ? length : room;
        std::memcpy(block + index, data, take);
        index += static_cast<int>(take);
        data += take;
        length -= take;
        if (index == kBlockSize) {
            processBlock(hash, block);
            index = 0;
        }
    }
}

void finish(std::uint32_t hash[kDigestWords], unsigned char block[kBlockSize], int index,
            std::uint32_t lengthHigh, std::uint32_t lengthLow)
{
    block[index++] = 0x80;
    // The last 8 bytes are reserved for the bit count. With 55 message bytes index is now 56 and
    // one block is enough; with 56 it is 57, so this block is zero-filled and the count goes into
    // another.
    if (index > kBlockSize - 8) {
        std::memset(block + index, 0, static_cast<std::size_t>(kBlockSize - index));
        processBlock(hash, block);
        index = 0;
    }
    std::memset(block + index, 0, static_cast<std::size_t>(kBlockSize - 8 - index));
    storeBigEndian(block + 56, lengthHigh);
    storeBigEndian(block + 60, lengthLow);
    processBlock(hash, block);
}

bool addLength(std::uint32_t &lengthHigh, std::uint32_t &lengthLow, std::size_t length)
{
    const std::uint64_t current = (std::uint64_t(lengthHigh) << 32) | lengthLow;
    const std::uint64_t remaining = ~current; // bits still countable before 2^64
    // Dividing avoids overflow in length * 8. At a count of 2^64 - 16, remaining is 15, so one
    // more byte is accepted and two are refused.
    if (length > remaining / 8)
        return false;
    const std::uint64_t total = current + std::uint64_t(length) * 8;
    lengthHigh = static_cast<std::uint32_t>(total >> 32);
    lengthLow = static_cast<std::uint32_t>(total);
    return true;
}

} // namespace sha1core
} // namespace kxcipher
