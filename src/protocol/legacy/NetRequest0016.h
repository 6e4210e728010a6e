#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Request 0x0016; no answer type.
struct NetRequest0016
{
    std::int32_t field1 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0016; }
};

} // namespace net
