/*
 * Plain data holder for one request, with its own non-virtual write, read and protocolNum rather
 * than a BaseData base.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0008; answered by 0x1008.
struct NetRequest0008
{
    std::string field1;
    std::string field2;
    unsigned char field3 = 0;
    std::int32_t field4 = 0;
    // Unsigned 16-bit, matching the u16 codec that its table entry uses.
    std::uint16_t field5 = 0;
    unsigned char field6 = 0;
    std::int32_t field7 = 0;
    std::int32_t field8 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0008; }
};

} // namespace net
