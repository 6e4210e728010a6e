#pragma once

#include <cstdint>
#include <vector>

#include "protocol/PackageHeader.h"

namespace net {

// One frame as the clients build and parse it: the length field, the header
// and the payload (after compression and encryption when the flags say so).
struct NetPackage
{
    // Bounds of the length field: at least the header, at most 0x3FFFFFF.
    static constexpr std::uint32_t kMinLength = PackageHeader::kSize;
    static constexpr std::uint32_t kMaxLength = 0x3FFFFFF;

    NetPackage();

    // Writes length, header and payload at pos (growing the vector to hold
    // them); returns the end of the frame. The length member is not changed.
    int write(std::vector<unsigned char> &out, int pos) const;
    // The frame alone, as a new vector.
    std::vector<unsigned char> toVector() const;

    // Parses a frame body (header and payload, the length field already
    // consumed) of the given length at data + pos; returns pos + length. A
    // length outside kMinLength..kMaxLength is refused: nothing is read and
    // pos is returned unchanged. The caller guarantees the bytes exist.
    int read(const unsigned char *data, std::uint32_t length, int pos);
    // The same from a vector; also refused (pos unchanged) when the vector
    // holds fewer than pos + length bytes.
    int readFromVector(const std::vector<unsigned char> &in, std::uint32_t length, int pos);

    std::uint32_t length;
    PackageHeader header;
    std::vector<unsigned char> payload;
};

} // namespace net
