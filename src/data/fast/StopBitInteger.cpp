/*
 * Turns signed integers into stop-bit bytes and back. Both writers end in one helper that takes
 * magnitude and sign apart, and all readers share one template that accumulates in the unsigned
 * type of the requested width. Nothing is kept between calls: the caller's pos carries the place
 * from one number to the next.
 */
#include "data/fast/StopBitInteger.h"

namespace data {
namespace fast {

namespace {

int writeMagnitude(std::vector<unsigned char> &out, std::uint64_t magnitude, bool negative)
{
    if (magnitude == 0) {
        out.push_back(0x80);
        return 1;
    }
    int bits = 0;
    for (std::uint64_t m = magnitude; m != 0; m >>= 1)
        ++bits;
    // The first byte gives bit 6 to the sign and so holds only 6 bits of magnitude, which is why 7
    // bits already take two bytes: 63 is written as BF, 64 as 00 C0 and -64 as 40 C0.
    const int count = bits / 7 + 1;
    const size_t first = out.size();
    out.resize(first + count);
    for (int i = count - 1; i >= 0; --i) {
        out[first + i] = static_cast<unsigned char>(magnitude & 0x7F);
        magnitude >>= 7;
    }
    out[first + count - 1] |= 0x80;
    if (negative)
        out[first] |= 0x40;
    return count;
}

// Accumulates in the unsigned type of the reader's width, so overlong input
// wraps instead of overflowing a signed value.
template<typename Unsigned, typename Signed>
int readNumber(const unsigned char *data, std::size_t size, int &pos, Signed &value)
{
    if (pos < 0 || static_cast<std::size_t>(pos) >= size)
        return 0;
    std::size_t p = static_cast<std::size_t>(pos);
    unsigned char byte = data[p++];
    const bool negative = (byte & 0x40) != 0;
    // Bit 6 is masked off here because it is the sign; later bytes carry a full 7 bits.
    Unsigned accumulated = byte & 0x3F;
    while (!(byte & 0x80) && p < size) {
        byte = data[p++];
        accumulated = static_cast<Unsigned>(accumulated << 7) | (byte & 0x7F);
    }
    if (negative)
        accumulated = static_cast<Unsigned>(0 - accumulated);
    value = static_cast<Signed>(accumulated);
    const int consumed = static_cast<int>(p - static_cast<std::size_t>(pos));
    pos = static_cast<int>(p);
    return consumed;
}

} // namespace

int writeStopBitInt32(std::vector<unsigned char> &out, std::int32_t value)
{
    return writeStopBitInt64(out, value);
}

int writeStopBitInt64(std::vector<unsigned char> &out, std::int64_t value)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Negating in the unsigned type gives the lowest 64-bit value its magnitude 2^63, which a
    // signed negation could not hold.
    return writeMagnitude(out, value < 0 ? 0 - bits : bits, value < 0);
}

int readStopBitInt32(const unsigned char *data, std::size_t size, int &pos, std::int32_t &value)
{
    return readNumber<std::uint32_t>(data, size, pos, value);
}

int readStopBitInt64(const unsigned char *data, std::size_t size, int &pos, std::int64_t &value)
{
    return readNumber<std::uint64_t>(data, size, pos, value);
}

int readStopBitInt32(const std::vector<unsigned char> &in, int &pos, std::int32_t &value)
{
    return readStopBitInt32(in.data(), in.size(), pos, value);
}

int readStopBitInt64(const std::vector<unsigned char> &in, int &pos, std::int64_t &value)
{
    return readStopBitInt64(in.data(), in.size(), pos, value);
}

} // namespace fast
} // namespace data
