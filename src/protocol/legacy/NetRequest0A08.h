/*
 * Holds nine 32-bit numbers that start at zero. A tenth would also need an entry in the field
 * table to take part in write and read.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Request 0x0A08; answered by 0x1A08.
struct NetRequest0A08
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    std::int32_t field6 = 0;
    std::int32_t field7 = 0;
    std::int32_t field8 = 0;
    std::int32_t field9 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A08; }
};

} // namespace net
