/*
 * Feeds message bytes into a running SHA-1 and hands out its five words, through an OpenSSL
 * context when one can be started and through the sha1core functions otherwise. reset() makes that
 * choice, and whether m_context is null then steers input() and result(). The bit count is kept on
 * both paths, so both refuse a message at the same length. Errors stick: once m_corrupted is set,
 * result() refuses until reset() or an assignment from a usable object.
 */
#include "cipher/SHA1.h"

#include <cstdio>
#include <cstring>

#include <openssl/evp.h>

#include "cipher/Sha1Core.h"
#include "cipher/Sha1Digest.h"

namespace utils {

namespace core = kxcipher::sha1core;

namespace {

// A context started on SHA-1, or null when OpenSSL cannot give one.
EVP_MD_CTX *startedContext()
{
    const EVP_MD *md = kxcipher::opensslSha1();
    EVP_MD_CTX *context = md ? EVP_MD_CTX_new() : nullptr;
    if (context && EVP_DigestInit_ex2(context, md, nullptr) != 1) {
        EVP_MD_CTX_free(context);
        context = nullptr;
    }
    return context;
}

} // namespace

SHA1::SHA1()
    : m_context(nullptr)
{
    // m_context must already be null here, since reset() frees it before starting a new one.
    reset();
}

SHA1::SHA1(const SHA1 &other)
    : m_context(nullptr)
{
    *this = other;
}

SHA1 &SHA1::operator=(const SHA1 &other)
{
    // Without this check, self-assignment would free the very context it is about to copy.
    if (this == &other)
        return *this;
    EVP_MD_CTX_free(m_context);
    m_context = nullptr;
    if (other.m_context) {
        m_context = EVP_MD_CTX_new();
        if (!m_context || EVP_MD_CTX_copy_ex(m_context, other.m_context) != 1) {
            EVP_MD_CTX_free(m_context);
            m_context = nullptr;
        }
    }
    // On the core path these fields are the running digest itself, so a copy can go on from the
    // same byte.
    std::memcpy(m_hash, other.m_hash, sizeof m_hash);
    m_lengthLow = other.m_lengthLow;
    m_lengthHigh = other.m_lengthHigh;
    std::memcpy(m_block, other.m_block, sizeof m_block);
    m_blockIndex = other.m_blockIndex;
    m_computed = other.m_computed;
    // A running digest that could not be copied cannot go on.
    m_corrupted = other.m_corrupted || (other.m_context && !m_context && !m_computed);
    return *this;
}

SHA1::~SHA1()
{
    EVP_MD_CTX_free(m_context);
}

void SHA1::reset()
{
    EVP_MD_CTX_free(m_context);
    m_context = startedContext();
    core::initialHash(m_hash);
    m_lengthLow = 0;
    m_lengthHigh = 0;
    std::memset(m_block, 0, sizeof m_block);
    m_blockIndex = 0;
    m_computed = false;
    m_corrupted = false;
}

bool SHA1::result(unsigned *words)
{
    if (m_corrupted || !words)
        return false;
    if (!m_computed) {
        if (m_context) {
            unsigned char digest[core::kDigestBytes];
            // Finalising ends the context's digest, so m_computed keeps later calls away from it.
            if (EVP_DigestFinal_ex(m_context, digest, nullptr) != 1) {
                m_corrupted = true;
                return false;
            }
            // Digest bytes A9 99 3E 36 become the word 0xA9993E36, the form the core leaves in
            // m_hash.
            for (int i = 0; i < core::kDigestWords; ++i)
                m_hash[i] = (std::uint32_t(digest[4 * i]) << 24) | (std::uint32_t(digest[4 * i + 1]) << 16)
                    | (std::uint32_t(digest[4 * i + 2]) << 8) | std::uint32_t(digest[4 * i + 3]);
        } else {
            core::finish(m_hash, m_block, m_blockIndex, m_lengthHigh, m_lengthLow);
        }
        m_computed = true;
    }
    for (int i = 0; i < core::kDigestWords; ++i)
        words[i] = m_hash[i];
    return true;
}

void SHA1::input(const unsigned char *message, unsigned length)
{
    // Comes before the checks, so empty input never corrupts, even with a null message or after
    // the result.
    if (length == 0)
        return;
    if (m_computed || m_corrupted || !message) {
        m_corrupted = true;
        return;
    }
    if (!core::addLength(m_lengthHigh, m_lengthLow, length)) {
        m_corrupted = true;
        return;
    }
    if (!m_context)
        core::absorb(m_hash, m_block, m_blockIndex, message, length);
    else if (EVP_DigestUpdate(m_context, message, length) != 1)
        m_corrupted = true;
}

void SHA1::input(const char *message, unsigned length)
{
    input(reinterpret_cast<const unsigned char *>(message), length);
}

void SHA1::input(unsigned char byte)
{
    input(&byte, 1);
}

void SHA1::input(char byte)
{
    input(reinterpret_cast<const unsigned char *>(&byte), 1);
}

void SHA1::inputText(const char *text)
{
    if (text)
        input(text, static_cast<unsigned>(std::strlen(text)));
}

void SHA1::inputText(const unsigned char *text)
{
    inputText(reinterpret_cast<const char *>(text));
}

std::string sha1HexText(const std::string &text)
{
    SHA1 sha;
    sha.inputText(text.c_str());
    unsigned words[5] = {};
    sha.result(words);
    std::string hex;
    char piece[10];
    for (unsigned word : words) {
        // Eight digits and the terminator fit in piece; the word 0x1A gives 0000001A.
        std::snprintf(piece, sizeof piece, "%08X", word);
        hex += piece;
    }
    return hex;
}

} // namespace utils
