/*
 * Holds a string and five numbers, starting out empty and zero, with non-virtual methods of its
 * own.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0013; answered by 0x1013.
struct NetRequest0013
{
    std::string field1;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    // The only double among the numbers, carried by the f64 codec.
    double field5 = 0;
    std::int32_t field6 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0013; }
};

} // namespace net
