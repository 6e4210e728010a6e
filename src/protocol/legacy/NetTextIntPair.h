#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// A text and two numbers without a type number of their own.
struct NetTextIntPair
{
    std::string field1;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
};

} // namespace net
