#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Plain C-style SHA-1 of the data store: a context, its three steps and three conveniences over
// files and buffers. The raw forms are the 20 digest bytes, never text.

// Result codes of the context functions.
enum Sha1Code {
    kSha1Success = 0,
    // A null argument, or a message of 2^64 bits or more.
    kSha1Null = 1,
    // Input after the result was taken.
    kSha1StateError = 3
};

constexpr int kSha1HashSize = 20;

struct Sha1Context
{
    std::uint32_t lengthLow;
    std::uint32_t lengthHigh;
    std::uint32_t intermediateHash[5];
    int computed;
    // The error code that stopped the context, 0 while it is usable.
    int corrupted;
    std::int16_t blockIndex;
    std::uint8_t messageBlock[64];
};

int sha1Reset(Sha1Context *context);
int sha1Input(Sha1Context *context, const unsigned char *bytes, unsigned int length);
// Finishes once, then writes the 20 digest bytes.
int sha1Result(Sha1Context *context, unsigned char digest[kSha1HashSize]);

// 1 with the file's digest in digest, or -1 (digest untouched) when it cannot be opened or read.
int sha1File(const char *path, unsigned char digest[kSha1HashSize]);
// The file's 20 digest bytes, or an empty string when it cannot be opened or read.
std::string sha1FileString(const std::string &path);
// The 20 digest bytes of the buffer; a length of 0 gives the digest of the empty message.
std::string sha1BufferString(const char *data, int length);
// The same digest under the name the data store's callers use.
std::string sha1Digest(const void *bytes, std::size_t length);
// Frees the calling thread's digest context; the next digest in the thread
// makes a new one.
void sha1ReleaseThreadContext();
