/*
 * Computes the package checksum from lookup tables, eight bytes at a time and then singly for the
 * rest.
 */
#include "protocol/Crc16.h"

namespace net {

static_assert(detail::kCrc16Table[1] == 0x1021, "CRC table starts with the polynomial");
static_assert(detail::kCrc16Slices[0][1] == 0x1021, "the first slice is the byte table");

std::uint16_t crc16(const unsigned char *data, std::size_t size)
{
    const auto &t = detail::kCrc16Slices;
    std::uint16_t crc = 0xFFFF;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const unsigned char *d = data + i;
        // A byte's row is the number of bytes after it in the block: 7 for d[0], 0 for d[7].
        crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ d[0]] ^ t[6][(crc & 0xFF) ^ d[1]] ^ t[5][d[2]]
                                         ^ t[4][d[3]] ^ t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
    }
    // Takes the up to seven bytes left: 19 bytes make two blocks and three single steps. Empty
    // input yields 0xFFFF.
    for (; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::uint16_t crc16(const std::vector<unsigned char> &data)
{
    return crc16(data.data(), data.size());
}

} // namespace net
