/*
 * Holds three strings, three 32-bit numbers and a byte, all starting empty or zero, for one
 * request type.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0A11; answered by 0x1A11.
struct NetRequest0A11
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::string field3;
    std::string field4;
    std::string field5;
    std::int32_t field6 = 0;
    // Stays one byte wide to match its u8 codec.
    unsigned char field7 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A11; }
};

} // namespace net
