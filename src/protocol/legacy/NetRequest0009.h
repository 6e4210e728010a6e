/*
 * Holds a string and a number; since there is no BaseData base, callers must use the concrete
 * type.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0009; answered by 0x1009.
struct NetRequest0009
{
    std::string field1;
    std::int32_t field2 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0009; }
};

} // namespace net
