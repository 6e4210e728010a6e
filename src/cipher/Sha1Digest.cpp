#include "cipher/Sha1Digest.h"

#include <cstdio>
#include <cstring>

#include <openssl/evp.h>

#include "cipher/Sha1Core.h"

namespace core = kxcipher::sha1core;

namespace {

// Files are read in pieces of this size through a fixed buffer, never whole.
constexpr std::size_t kFilePiece = 4096;

int feed(Sha1Context *context, const unsigned char *bytes, std::size_t length)
{
    if (length == 0)
        return kSha1Success;
    if (!context || !bytes)
        return kSha1Null;
    if (context->computed) {
        context->corrupted = kSha1StateError;
        return kSha1StateError;
    }
    if (context->corrupted)
        return context->corrupted;
    if (!core::addLength(context->lengthHigh, context->lengthLow, length)) {
        context->corrupted = kSha1Null;
        return kSha1Null;
    }
    int index = context->blockIndex;
    core::absorb(context->intermediateHash, context->messageBlock, index, bytes, length);
    context->blockIndex = static_cast<std::int16_t>(index);
    return kSha1Success;
}

// The digest of an open stream; false on a read error.
bool digestStream(std::FILE *file, unsigned char digest[kSha1HashSize])
{
    unsigned char buffer[kFilePiece] = {};
    Sha1Context context;
    sha1Reset(&context);
    while (!std::feof(file)) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
        // A read error never reaches end of file: stop instead of spinning.
        if (std::ferror(file))
            return false;
        feed(&context, buffer, count);
    }
    return sha1Result(&context, digest) == kSha1Success;
}

// The digest context of a thread, made when the thread first needs one. The
// slot is trivially destructible, so it can still be looked at after the
// thread's other objects are gone; the keeper frees the context as the thread
// ends and marks the slot ended, after which digests of that thread (a store
// saved by a static destructor at exit) take our own core instead of a freed
// context.
struct ThreadSlot
{
    EVP_MD_CTX *context;
    bool ended;
};

thread_local ThreadSlot t_slot = {nullptr, false};

struct SlotKeeper
{
    ~SlotKeeper()
    {
        EVP_MD_CTX_free(t_slot.context);
        t_slot.context = nullptr;
        t_slot.ended = true;
    }
    void hold() { }
};

thread_local SlotKeeper t_keeper;

EVP_MD_CTX *threadContext()
{
    if (t_slot.ended)
        return nullptr;
    if (!t_slot.context) {
        t_slot.context = EVP_MD_CTX_new();
        // Built on its first use: the thread frees the context at its end.
        t_keeper.hold();
    }
    return t_slot.context;
}

// OpenSSL's digest of the bytes through a context kept per thread, which
// only restarts for each call; false when OpenSSL cannot give one.
bool opensslDigest(const unsigned char *bytes, std::size_t length, unsigned char digest[kSha1HashSize])
{
    const EVP_MD *md = kxcipher::opensslSha1();
    EVP_MD_CTX *context = md ? threadContext() : nullptr;
    unsigned int size = 0;
    return context && EVP_DigestInit_ex2(context, md, nullptr) == 1
        && (length == 0 || EVP_DigestUpdate(context, bytes, length) == 1)
        && EVP_DigestFinal_ex(context, digest, &size) == 1 && size == kSha1HashSize;
}

} // namespace

int sha1Reset(Sha1Context *context)
{
    if (!context)
        return kSha1Null;
    context->lengthLow = 0;
    context->lengthHigh = 0;
    core::initialHash(context->intermediateHash);
    context->computed = 0;
    context->corrupted = 0;
    context->blockIndex = 0;
    std::memset(context->messageBlock, 0, sizeof context->messageBlock);
    return kSha1Success;
}

int sha1Input(Sha1Context *context, const unsigned char *bytes, unsigned int length)
{
    return feed(context, bytes, length);
}

int sha1Result(Sha1Context *context, unsigned char digest[kSha1HashSize])
{
    if (!context || !digest)
        return kSha1Null;
    if (context->corrupted)
        return context->corrupted;
    if (!context->computed) {
        core::finish(context->intermediateHash, context->messageBlock, context->blockIndex,
                     context->lengthHigh, context->lengthLow);
        std::memset(context->messageBlock, 0, sizeof context->messageBlock);
        context->lengthLow = 0;
        context->lengthHigh = 0;
        context->computed = 1;
    }
    for (int i = 0; i < kSha1HashSize; ++i)
        digest[i] = static_cast<unsigned char>(context->intermediateHash[i >> 2] >> (8 * (3 - (i & 3))));
    return kSha1Success;
}

int sha1File(const char *path, unsigned char digest[kSha1HashSize])
{
    if (!path || !digest)
        return -1;
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return -1;
    unsigned char result[kSha1HashSize];
    const bool ok = digestStream(file, result);
    std::fclose(file);
    if (!ok)
        return -1;
    std::memcpy(digest, result, sizeof result);
    return 1;
}

std::string sha1FileString(const std::string &path)
{
    unsigned char digest[kSha1HashSize];
    if (sha1File(path.c_str(), digest) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char *>(digest), sizeof digest);
}

std::string sha1BufferString(const char *data, int length)
{
    return sha1Digest(data, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string sha1Digest(const void *bytes, std::size_t length)
{
    unsigned char digest[kSha1HashSize];
    if (!opensslDigest(static_cast<const unsigned char *>(bytes), length, digest)) {
        Sha1Context context;
        sha1Reset(&context);
        feed(&context, static_cast<const unsigned char *>(bytes), length);
        sha1Result(&context, digest);
    }
    return std::string(reinterpret_cast<const char *>(digest), sizeof digest);
}

void sha1ReleaseThreadContext()
{
    EVP_MD_CTX_free(t_slot.context);
    t_slot.context = nullptr;
}
