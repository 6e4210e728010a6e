/*
 * Reads and writes big-endian numbers at a moving position, and turns bytes into unpadded base64.
 * The number functions check through fits that the whole value lies inside the buffer before
 * readBE or writeBE touches it, and move pos only on success, so calls can be chained over
 * consecutive fields and stopped at the first false.
 */
#include "kxlib/ByteHelpers.h"

#include <cstring>

namespace utils {

namespace {

bool fits(std::size_t size, int pos, std::size_t width)
{
    // The order matters: a negative pos must be ruled out before the cast, and a pos past size
    // before the subtraction, which would otherwise wrap to a huge number. With size 10 and pos 7,
    // three bytes are left and width 4 is refused.
    return pos >= 0 && static_cast<std::size_t>(pos) <= size && size - static_cast<std::size_t>(pos) >= width;
}

std::uint64_t readBE(const unsigned char *p, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

void writeBE(unsigned char *p, int width, std::uint64_t value)
{
    for (int i = width - 1; i >= 0; --i) {
        // Filled from the last byte back, since the low eight bits belong there: 0x0102 in width 4
        // gives 00 00 01 02.
        p[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

} // namespace

bool getInt32BE(const unsigned char *data, std::size_t size, int &pos, std::int32_t &value)
{
    if (!fits(size, pos, 4))
        return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(readBE(data + pos, 4)));
    pos += 4;
    return true;
}

bool getInt64BE(const unsigned char *data, std::size_t size, int &pos, std::int64_t &value)
{
    if (!fits(size, pos, 8))
        return false;
    value = static_cast<std::int64_t>(readBE(data + pos, 8));
    pos += 8;
    return true;
}

bool getDoubleBE(const unsigned char *data, std::size_t size, int &pos, double &value)
{
    if (!fits(size, pos, 8))
        return false;
    const std::uint64_t bits = readBE(data + pos, 8);
    // Copying the bytes keeps the bit pattern; a cast would convert the number instead.
    std::memcpy(&value, &bits, sizeof value);
    pos += 8;
    return true;
}

bool putInt32BE(std::vector<unsigned char> &out, int &pos, std::int32_t value)
{
    if (!fits(out.size(), pos, 4))
        return false;
    writeBE(out.data() + pos, 4, static_cast<std::uint32_t>(value));
    pos += 4;
    return true;
}

bool putInt64BE(std::vector<unsigned char> &out, int &pos, std::int64_t value)
{
    if (!fits(out.size(), pos, 8))
        return false;
    writeBE(out.data() + pos, 8, static_cast<std::uint64_t>(value));
    pos += 8;
    return true;
}

bool putDoubleBE(std::vector<unsigned char> &out, int &pos, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return putInt64BE(out, pos, static_cast<std::int64_t>(bits));
}

void base64Encode(const unsigned char *data, std::size_t length, std::string &text)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t group
            = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            encoded.push_back(alphabet[(group >> shift) & 0x3F]);
    }
    // A last group of one or two bytes gives two or three characters, the
    // missing bits zero, and no '='.
    const std::size_t rest = length - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(data[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(data[i + 1]) << 8;
        // One character more than the bytes left holds all their bits: a single 0x4D uses shifts
        // 18 and 12 and gives TQ.
        for (std::size_t k = 0; k <= rest; ++k)
            encoded.push_back(alphabet[(group >> (18 - 6 * k)) & 0x3F]);
    }
    // Replaces the earlier contents of text rather than appending.
    text = encoded;
}

} // namespace utils
