#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Request 0x0A00; answered by 0x1A00.
struct NetRequest0A00
{
    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A00; }
};

} // namespace net
