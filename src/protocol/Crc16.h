#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

namespace detail {

// CRC-16/CCITT-FALSE table (polynomial 0x1021, MSB first), built by the compiler.
constexpr std::array<std::uint16_t, 256> makeCrc16Table()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned int i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1));
        table[i] = crc;
    }
    return table;
}

inline constexpr std::array<std::uint16_t, 256> kCrc16Table = makeCrc16Table();

// Row k holds the checksum of a byte followed by k zero bytes, so that eight
// bytes are taken in one step: the first two meet the running value, the
// other six only look up their rows.
constexpr std::array<std::array<std::uint16_t, 256>, 8> makeCrc16Slices()
{
    std::array<std::array<std::uint16_t, 256>, 8> slices {};
    slices[0] = makeCrc16Table();
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint16_t previous = slices[k - 1][i];
            slices[k][i] = static_cast<std::uint16_t>((previous << 8) ^ slices[0][previous >> 8]);
        }
    }
    return slices;
}

inline constexpr std::array<std::array<std::uint16_t, 256>, 8> kCrc16Slices = makeCrc16Slices();

} // namespace detail

// The package checksum: initial value 0xFFFF, no reflection, no final XOR.
// The header keeps it zero-extended in a 32-bit field.
std::uint16_t crc16(const unsigned char *data, std::size_t size);
std::uint16_t crc16(const std::vector<unsigned char> &data);

} // namespace net
