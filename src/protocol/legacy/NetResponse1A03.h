#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Shares its type number with NetResponse1A03B; nothing in the payload tells the two apart.
struct NetResponse1A03
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A03; }
};

} // namespace net
