/*
 * Converts integers, doubles, strings and byte blocks to and from big-endian bytes at a given
 * position of a buffer. Writers check the position and then go through reserve, which grows the
 * vector; readers go through fits, which checks the range before a byte is touched. The Raw
 * readers do the work on a pointer and a size, and the vector readers pass on their data with the
 * size limited to int. Length-prefixed values are a number followed by raw bytes, so a bad
 * position from the first step carries through the second.
 */
#include "protocol/BytePrimitives.h"

#include <climits>
#include <cstring>

namespace net {

namespace {

// The test subtracts from size instead of adding to pos, so it cannot overflow: with size 10 and
// pos 8, a count of 2 passes and 3 fails. The 64-bit count lets an unsigned 32-bit length arrive
// without turning negative. A pos equal to size is valid for a count of 0.
bool fits(int size, int pos, std::int64_t count)
{
    return pos >= 0 && pos <= size && count >= 0 && count <= static_cast<std::int64_t>(size) - pos;
}

// Makes room for count bytes at pos without cutting anything behind them.
unsigned char *reserve(std::vector<unsigned char> &out, int pos, std::size_t count)
{
    // pos must not be negative, since the cast would turn it into a huge size; callers check that
    // first. The pointer returned below holds only until the vector is next resized.
    const std::size_t end = static_cast<std::size_t>(pos) + count;
    if (out.size() < end)
        out.resize(end);
    return out.data() + pos;
}

// Positions are int, so a longer vector is readable only up to INT_MAX bytes.
int vectorSize(const std::vector<unsigned char> &in)
{
    return in.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(in.size());
}

std::uint16_t load16(const unsigned char *p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// The casts come before the shifts because a byte promotes to signed int, where 0x80 << 24 would
// run into the sign bit.
std::uint32_t load32(const unsigned char *p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16)
        | (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// 0x01020304 is stored as 01 02 03 04; p needs room for four bytes.
void store32(unsigned char *p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

// Only the upper end is limited, as the one caller passes a valid start plus a positive length.
int clampPosition(std::int64_t pos)
{
    return pos > INT_MAX ? INT_MAX : static_cast<int>(pos);
}

} // namespace

int writeByte(std::vector<unsigned char> &out, int pos, unsigned char value)
{
    if (pos < 0)
        return kBadPosition;
    *reserve(out, pos, 1) = value;
    return pos + 1;
}

int readByteRaw(const unsigned char *data, int size, int pos, unsigned char &value)
{
    if (!fits(size, pos, 1))
        return kBadPosition;
    // value is assigned only after the range check, which is what keeps the target untouched on
    // failure.
    value = data[pos];
    return pos + 1;
}

int readByte(const std::vector<unsigned char> &in, int pos, unsigned char &value)
{
    return readByteRaw(in.data(), vectorSize(in), pos, value);
}

int writeInt16BE(std::vector<unsigned char> &out, int pos, std::uint16_t value)
{
    if (pos < 0)
        return kBadPosition;
    unsigned char *p = reserve(out, pos, 2);
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
    return pos + 2;
}

int readInt16BERaw(const unsigned char *data, int size, int pos, std::uint16_t &value)
{
    if (!fits(size, pos, 2))
        return kBadPosition;
    value = load16(data + pos);
    return pos + 2;
}

int readInt16BE(const std::vector<unsigned char> &in, int pos, std::uint16_t &value)
{
    return readInt16BERaw(in.data(), vectorSize(in), pos, value);
}

// Reads through the unsigned overload and converts only on success, so a failed read cannot store
// the placeholder 0. The bytes FF FE become -2.
int readInt16BE(const std::vector<unsigned char> &in, int pos, std::int16_t &value)
{
    std::uint16_t raw = 0;
    const int next = readInt16BE(in, pos, raw);
    if (next != kBadPosition)
        value = static_cast<std::int16_t>(raw);
    return next;
}

int writeInt32BE(std::vector<unsigned char> &out, int pos, std::uint32_t value)
{
    if (pos < 0)
        return kBadPosition;
    store32(reserve(out, pos, 4), value);
    return pos + 4;
}

// value must not be null: it is dereferenced before the other overload looks at pos.
int writeInt32BE(std::vector<unsigned char> &out, int pos, const std::uint32_t *value)
{
    return writeInt32BE(out, pos, *value);
}

int readInt32BERaw(const unsigned char *data, int size, int pos, std::uint32_t &value)
{
    if (!fits(size, pos, 4))
        return kBadPosition;
    value = load32(data + pos);
    return pos + 4;
}

// Signed view of the same four bytes: FF FF FF FF gives -1.
int readInt32BERaw(const unsigned char *data, int size, int pos, std::int32_t &value)
{
    std::uint32_t raw = 0;
    const int next = readInt32BERaw(data, size, pos, raw);
    if (next != kBadPosition)
        value = static_cast<std::int32_t>(raw);
    return next;
}

int readInt32BE(const std::vector<unsigned char> &in, int pos, std::uint32_t &value)
{
    return readInt32BERaw(in.data(), vectorSize(in), pos, value);
}

int readInt32BE(const std::vector<unsigned char> &in, int pos, std::int32_t &value)
{
    return readInt32BERaw(in.data(), vectorSize(in), pos, value);
}

int writeDouble(std::vector<unsigned char> &out, int pos, double value)
{
    if (pos < 0)
        return kBadPosition;
    std::uint64_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value), "IEEE-754 double");
    // memcpy takes the bit pattern without breaking the aliasing rules, as a pointer cast would.
    // 1.0 has the bits 0x3FF0000000000000 and is stored as 3F F0 and six zero bytes, upper half
    // first.
    std::memcpy(&bits, &value, sizeof(bits));
    unsigned char *p = reserve(out, pos, 8);
    store32(p, static_cast<std::uint32_t>(bits >> 32));
    store32(p + 4, static_cast<std::uint32_t>(bits));
    return pos + 8;
}

int readDoubleRaw(const unsigned char *data, int size, int pos, double &value)
{
    if (!fits(size, pos, 8))
        return kBadPosition;
    // The upper half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    const std::uint64_t bits
        = (static_cast<std::uint64_t>(load32(data + pos)) << 32) | load32(data + pos + 4);
    std::memcpy(&value, &bits, sizeof(value));
    return pos + 8;
}

int readDouble(const std::vector<unsigned char> &in, int pos, double &value)
{
    return readDoubleRaw(in.data(), vectorSize(in), pos, value);
}

int writeString(std::vector<unsigned char> &out, int pos, const std::string &value)
{
    // A negative pos comes back as kBadPosition and writeRaw passes it on, so no check is needed
    // here. "ab" at position 0 gives 00 00 00 02 61 62 and returns 6.
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(value.size()));
    return writeRaw(out, pos, reinterpret_cast<const unsigned char *>(value.data()), value.size());
}

int readStringRaw(const unsigned char *data, int size, int pos, std::string &value)
{
    std::uint32_t length = 0;
    const int start = readInt32BERaw(data, size, pos, length);
    // The length is unsigned, so FF FF FF FF means 4294967295 and fails the range check instead of
    // passing as -1. After this check the length is at most size, which makes the cast to int in
    // the return value exact.
    if (start == kBadPosition || !fits(size, start, length))
        return kBadPosition;
    if (length > 0)
        value.assign(reinterpret_cast<const char *>(data + start), length);
    return start + static_cast<int>(length);
}

int readString(const std::vector<unsigned char> &in, int pos, std::string &value)
{
    return readStringRaw(in.data(), vectorSize(in), pos, value);
}

int writeShortString(std::vector<unsigned char> &out, int pos, const std::string &value)
{
    // A text of 300 bytes is written as the length byte 255 and its first 255 bytes, 256 in all.
    // The cut counts bytes, so it can fall inside a multi-byte character.
    const std::size_t length = value.size() < kMaxShortStringLength ? value.size() : kMaxShortStringLength;
    pos = writeByte(out, pos, static_cast<unsigned char>(length));
    return writeRaw(out, pos, reinterpret_cast<const unsigned char *>(value.data()), length);
}

int readShortStringRaw(const unsigned char *data, int size, int pos, std::string &value)
{
    unsigned char length = 0;
    const int start = readByteRaw(data, size, pos, length);
    if (start == kBadPosition || !fits(size, start, length))
        return kBadPosition;
    // A length of 0 empties the target here, unlike in readStringRaw.
    value.assign(reinterpret_cast<const char *>(data + start), length);
    return start + length;
}

int readShortString(const std::vector<unsigned char> &in, int pos, std::string &value)
{
    return readShortStringRaw(in.data(), vectorSize(in), pos, value);
}

int writeBytes(std::vector<unsigned char> &out, int pos, const std::vector<unsigned char> &value)
{
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(value.size()));
    return writeRaw(out, pos, value);
}

int readBytesRaw(const unsigned char *data, int size, int pos, std::vector<unsigned char> &value)
{
    std::int32_t length = 0;
    const int start = readInt32BERaw(data, size, pos, length);
    // Must come before the length test: a failed read leaves length at 0, which would otherwise
    // pass for an empty block.
    if (start == kBadPosition)
        return kBadPosition;
    if (length <= 0)
        return start;
    // With size 10, start 4 and length 100 the result is 104, and a following read is refused
    // because 104 lies beyond 10. When this is the last field, the overrun shows only as a
    // position beyond size, not as kBadPosition. The sum is made in 64 bits because it can exceed
    // INT_MAX.
    if (!fits(size, start, length)) {
        value.clear();
        return clampPosition(static_cast<std::int64_t>(start) + length);
    }
    value.assign(data + start, data + start + length);
    return start + length;
}

int readBytes(const std::vector<unsigned char> &in, int pos, std::vector<unsigned char> &value)
{
    return readBytesRaw(in.data(), vectorSize(in), pos, value);
}

int writeRaw(std::vector<unsigned char> &out, int pos, const unsigned char *data, std::size_t size)
{
    if (pos < 0)
        return kBadPosition;
    // data must not point into out, because reserve may move the vector's storage before the copy.
    // An empty block skips memcpy, whose source may be null then, but still grows the vector to
    // pos: 2 bytes long with pos 5 becomes 5 long, filled with zeros.
    if (size > 0)
        std::memcpy(reserve(out, pos, size), data, size);
    else
        reserve(out, pos, 0);
    return pos + static_cast<int>(size);
}

int writeRaw(std::vector<unsigned char> &out, int pos, const std::vector<unsigned char> &data)
{
    return writeRaw(out, pos, data.data(), data.size());
}

} // namespace net
