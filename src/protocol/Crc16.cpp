#include "protocol/Crc16.h"

namespace net {

static_assert(detail::kCrc16Table[1] == 0x1021, "CRC table starts with the polynomial");

std::uint16_t crc16(const unsigned char *data, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ detail::kCrc16Table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::uint16_t crc16(const std::vector<unsigned char> &data)
{
    return crc16(data.data(), data.size());
}

} // namespace net
