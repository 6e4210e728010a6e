#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Four numbers without a type number of their own; read only.
struct NetQuadInt
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;

    int read(const std::vector<unsigned char> &buffer, int pos);
};

} // namespace net
