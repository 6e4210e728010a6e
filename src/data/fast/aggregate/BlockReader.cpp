/*
 * Reads and writes fixed-width values and byte runs in a chosen byte order, independent of the
 * host's. Reads advance a cursor towards a fixed end and leave it in place when too few bytes
 * remain; the append functions produce the layouts that the reads accept.
 */
#include "data/fast/aggregate/BlockReader.h"

#include <cstring>

namespace data {
namespace fast {

// A reversed range becomes an empty one, which keeps remaining() from wrapping to a huge size.
BlockReader::BlockReader(const unsigned char *begin, const unsigned char *end)
    : m_pos(begin)
    , m_end(end < begin ? begin : end)
{
}

bool BlockReader::readByte(unsigned char &value)
{
    if (m_pos == m_end)
        return false;
    value = *m_pos++;
    return true;
}

bool BlockReader::readInt32(bool bigEndian, std::int32_t &value)
{
    if (remaining() < 4)
        return false;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        // Picks the most significant byte first: 01 02 00 00 gives 16908288 big-endian and 513
        // little-endian.
        const std::uint32_t byte = m_pos[bigEndian ? i : 3 - i];
        bits = (bits << 8) | byte;
    }
    m_pos += 4;
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool BlockReader::readDouble(double &value)
{
    if (remaining() < 8)
        return false;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | m_pos[i];
    m_pos += 8;
    // Copying the bits avoids an aliasing cast.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool BlockReader::readBytes(std::size_t count, std::string &value)
{
    if (remaining() < count)
        return false;
    value.assign(reinterpret_cast<const char *>(m_pos), count);
    m_pos += count;
    return true;
}

bool BlockReader::skip(std::size_t count)
{
    if (remaining() < count)
        return false;
    m_pos += count;
    return true;
}

void appendInt32(std::vector<unsigned char> &out, std::int32_t value, bool bigEndian)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        // 258 becomes 00 00 01 02 big-endian and 02 01 00 00 little-endian.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

void appendDouble(std::vector<unsigned char> &out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

} // namespace fast
} // namespace data
