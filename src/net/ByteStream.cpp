/*
 * Stores and loads the numbers, booleans and strings of a payload through a cursor passed by
 * reference. Numbers go through put and take, which shift single bytes and so give the same result
 * on any host byte order; floating-point values are first copied to or from an integer of the same
 * width. Writers check no bounds, while readers rely on take to test the remaining bytes before
 * anything is changed.
 */
#include "net/ByteStream.h"

#include <cstring>

namespace client2 {
namespace net {

namespace {

constexpr unsigned char kTrue = 0x31;
constexpr unsigned char kFalse = 0x30;

void put(unsigned char *&cursor, std::uint64_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        // Big-endian starts with the highest byte: 0x1234 in 2 bytes uses shifts 8 and 0 and
        // stores 12 34, little-endian stores 34 12.
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        cursor[i] = static_cast<unsigned char>(value >> shift);
    }
    cursor += size;
}

bool take(const unsigned char *&cursor, const unsigned char *end, std::uint64_t &value, int size,
          bool bigEndian)
{
    // Compares the distance to the end instead of computing cursor + size, which could form a
    // pointer beyond the buffer.
    if (cursor > end || end - cursor < size)
        return false;
    std::uint64_t out = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        // The byte is widened before the shift; as a plain int it could not be shifted by up to 56
        // bits.
        out |= std::uint64_t(cursor[i]) << shift;
    }
    value = out;
    cursor += size;
    return true;
}

} // namespace

void writeBool(unsigned char *&cursor, bool value)
{
    *cursor++ = value ? kTrue : kFalse;
}

void writeInt16(unsigned char *&cursor, std::uint16_t value, bool swap)
{
    put(cursor, value, 2, swap);
}

void writeInt32(unsigned char *&cursor, std::uint32_t value, bool swap)
{
    put(cursor, value, 4, swap);
}

void writeRaw32(unsigned char *&cursor, float value)
{
    std::uint32_t bits = 0;
    // Copying the bits avoids the aliasing and alignment trouble of a pointer cast. 1.0f becomes
    // 0x3F800000 and is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    put(cursor, bits, 4, false);
}

void writeRaw64(unsigned char *&cursor, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put(cursor, bits, 8, false);
}

void writeRaw64(unsigned char *&cursor, std::uint64_t value)
{
    put(cursor, value, 8, false);
}

void writeStdString(unsigned char *&cursor, const std::string &value)
{
    // The length is big-endian here without a choice, so readStdString needs swap set to read it
    // back.
    put(cursor, std::uint32_t(value.size()), 4, true);
    if (!value.empty())
        std::memcpy(cursor, value.data(), value.size());
    cursor += value.size();
}

bool readBool(const unsigned char *&cursor, const unsigned char *end, bool &value)
{
    std::uint64_t byte = 0;
    if (!take(cursor, end, byte, 1, false))
        return false;
    // The return value only tells whether a byte was there; a byte other than the two digits still
    // counts as a successful read.
    value = byte == kTrue;
    return true;
}

bool readInt16(const unsigned char *&cursor, const unsigned char *end, std::uint16_t &value, bool swap)
{
    std::uint64_t out = 0;
    if (!take(cursor, end, out, 2, swap))
        return false;
    value = std::uint16_t(out);
    return true;
}

bool readInt32(const unsigned char *&cursor, const unsigned char *end, std::uint32_t &value, bool swap)
{
    std::uint64_t out = 0;
    if (!take(cursor, end, out, 4, swap))
        return false;
    value = std::uint32_t(out);
    return true;
}

bool readRaw32(const unsigned char *&cursor, const unsigned char *end, float &value)
{
    std::uint64_t out = 0;
    if (!take(cursor, end, out, 4, false))
        return false;
    // Narrowed first, because copying four bytes straight out of the 64-bit value would pick the
    // wrong half on a big-endian host.
    const std::uint32_t bits = std::uint32_t(out);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool readRaw64(const unsigned char *&cursor, const unsigned char *end, double &value)
{
    std::uint64_t bits = 0;
    if (!take(cursor, end, bits, 8, false))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool readRaw64(const unsigned char *&cursor, const unsigned char *end, std::uint64_t &value)
{
    // The caller's variable can be passed directly, since take assigns it only on success.
    return take(cursor, end, value, 8, false);
}

bool readStdString(const unsigned char *&cursor, const unsigned char *end, std::string &value, bool swap)
{
    // Works on a copy of the cursor, so a string cut short leaves the caller in front of the
    // length. With a length of 10 and 4 bytes left, the length is read but cursor does not move.
    const unsigned char *at = cursor;
    std::uint32_t length = 0;
    if (!readInt32(at, end, length, swap) || std::uint64_t(end - at) < length)
        return false;
    value.assign(reinterpret_cast<const char *>(at), length);
    cursor = at + length;
    return true;
}

} // namespace net
} // namespace client2
