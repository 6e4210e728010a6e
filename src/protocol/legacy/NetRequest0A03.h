/*
 * Holds two numbers and a string; protocolNum, not the data, tells it from the equally shaped
 * NetRequest0A14.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0A03; answered by 0x1A03.
struct NetRequest0A03
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::string field3;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A03; }
};

} // namespace net
