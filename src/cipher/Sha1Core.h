#pragma once

#include <cstddef>
#include <cstdint>

// OpenSSL's own forward typedef, repeated so that callers need no OpenSSL headers.
typedef struct evp_md_st EVP_MD;

// The SHA-1 compression and padding of our own, which the C-style digest functions keep their
// state for; utils::SHA1 and the one-call digest use OpenSSL's and fall back on these only when
// OpenSSL cannot give one.
namespace kxcipher {

// OpenSSL's SHA-1, fetched from its provider once for the program; null when it cannot be had,
// and at exit from just before OpenSSL frees its providers.
const EVP_MD *opensslSha1();

namespace sha1core {

constexpr int kBlockSize = 64;
constexpr int kDigestWords = 5;
constexpr int kDigestBytes = 20;

void initialHash(std::uint32_t hash[kDigestWords]);

// Runs the compression function over one 64-byte block.
void processBlock(std::uint32_t hash[kDigestWords], const unsigned char *block);

// Adds length bytes to the partial block at index, compressing every block that fills up.
// Blocks of the input itself are compressed without a copy when the partial block is empty.
void absorb(std::uint32_t hash[kDigestWords], unsigned char block[kBlockSize], int &index,
            const unsigned char *data, std::size_t length);

// Appends 0x80, zeros and the 64-bit big-endian bit length, and compresses the rest.
void finish(std::uint32_t hash[kDigestWords], unsigned char block[kBlockSize], int index,
            std::uint32_t lengthHigh, std::uint32_t lengthLow);

// Adds the bits of length bytes to the 64-bit bit count held in two words; false when the count
// would reach 2^64, leaving it unchanged.
bool addLength(std::uint32_t &lengthHigh, std::uint32_t &lengthLow, std::size_t length);

} // namespace sha1core
} // namespace kxcipher
