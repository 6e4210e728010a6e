#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Values of the flags byte.
enum PackageCompression : std::uint8_t { CompressionNone = 0, CompressionZlib = 1 };
enum PackageEncryption : std::uint8_t { EncryptionNone = 0, EncryptionDes = 1, EncryptionClient = 2 };
enum PackageScramble : std::uint8_t { ScrambleNone = 0, ScrambleFrameSize = 1 };

// The 8 header bytes behind a frame's length field: service, checksum,
// flags, type. The flags are kept as bit-fields for convenience only; the
// wire byte is always built explicitly (compression in bits 0-1, encryption
// in bits 2-3, scramble in bits 4-7).
struct PackageHeader
{
    static constexpr int kSize = 8;

    PackageHeader();
    PackageHeader(std::uint16_t type, std::uint8_t encryption);

    std::uint8_t flagsByte() const;
    void setFlagsByte(std::uint8_t flags);

    // The header alone, as its 8 wire bytes.
    std::vector<unsigned char> toVector() const;

    std::uint8_t service;
    std::uint32_t checksum;
    std::uint8_t compression : 2;
    std::uint8_t encryption : 2;
    std::uint8_t scramble : 4;
    std::uint16_t type;
};

// Stores the header at pos (growing the vector to hold it); returns pos + 8.
int writePackageHeader(std::vector<unsigned char> &out, int pos, const PackageHeader &header);
// Reads the header at pos; returns pos + 8, or kBadPosition (header untouched)
// when fewer than 8 bytes lie there.
int readPackageHeader(const std::vector<unsigned char> &in, int pos, PackageHeader &header);
int readPackageHeaderRaw(const unsigned char *data, int size, int pos, PackageHeader &header);

} // namespace net
