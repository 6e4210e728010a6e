#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// 32-bit ints and byte runs of the binary template form. Readers check the
// room left and never move the position on failure.
namespace data {
namespace fast {
namespace templateio {

inline void putInt32(char *out, int &pos, std::int32_t value)
{
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    out[pos] = static_cast<char>(v >> 24);
    out[pos + 1] = static_cast<char>(v >> 16);
    out[pos + 2] = static_cast<char>(v >> 8);
    out[pos + 3] = static_cast<char>(v);
    pos += 4;
}

inline void putBytes(char *out, int &pos, const std::string &bytes)
{
    putInt32(out, pos, static_cast<std::int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out + pos, bytes.data(), bytes.size());
    pos += static_cast<int>(bytes.size());
}

// bigEndian false means the writer's host order, which is little-endian on
// every machine this client runs on.
inline bool getInt32(const char *data, int length, int &pos, bool bigEndian, std::int32_t &value)
{
    if (pos < 0 || length - pos < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(data + pos);
    std::uint32_t v;
    if (bigEndian)
        v = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    else
        v = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    value = static_cast<std::int32_t>(v);
    pos += 4;
    return true;
}

inline bool getBytes(const char *data, int length, int &pos, bool bigEndian, std::string &bytes)
{
    int p = pos;
    std::int32_t size = 0;
    if (!getInt32(data, length, p, bigEndian, size) || size < 0 || size > length - p)
        return false;
    bytes.assign(data + p, static_cast<size_t>(size));
    pos = p + size;
    return true;
}

} // namespace templateio
} // namespace fast
} // namespace data
