#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Shares its type number with NetResponse1A03; nothing in the payload tells the two apart.
struct NetResponse1A03B
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::string field3;
    std::int32_t field4 = 0;
    unsigned char field5 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A03; }
};

} // namespace net
