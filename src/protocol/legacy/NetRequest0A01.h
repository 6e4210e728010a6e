/*
 * Holds four 32-bit numbers that start at zero; write leaves them unchanged, while read fills the
 * object it is called on.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Request 0x0A01; answered by 0x1A01.
struct NetRequest0A01
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A01; }
};

} // namespace net
