#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Shares its type number with NetResponse1009; nothing in the payload tells the two apart.
struct NetResponse1009B
{
    std::string field1;
    std::int32_t field2 = 0;
    unsigned char field3 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1009; }
};

} // namespace net
