#include "cipher/SHA1.h"

#include <cstdio>
#include <cstring>

#include "cipher/Sha1Core.h"

namespace utils {

namespace core = kxcipher::sha1core;

SHA1::SHA1()
{
    reset();
}

SHA1::~SHA1() = default;

void SHA1::reset()
{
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
        core::finish(m_hash, m_block, m_blockIndex, m_lengthHigh, m_lengthLow);
        m_computed = true;
    }
    for (int i = 0; i < core::kDigestWords; ++i)
        words[i] = m_hash[i];
    return true;
}

void SHA1::input(const unsigned char *message, unsigned length)
{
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
    core::absorb(m_hash, m_block, m_blockIndex, message, length);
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
        std::snprintf(piece, sizeof piece, "%08X", word);
        hex += piece;
    }
    return hex;
}

} // namespace utils
