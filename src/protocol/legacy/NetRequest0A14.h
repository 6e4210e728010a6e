/*
 * Holds two numbers and a string, zero and empty by default, with methods that are not virtual.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0A14; no answer type.
struct NetRequest0A14
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::string field3;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A14; }
};

} // namespace net
