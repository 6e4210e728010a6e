/*
 * Response 0x1A09, four numbers and a closing text; they start out zero or empty, so an untouched
 * object has defined values.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetResponse1A09
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;
    unsigned char field4 = 0;
    std::string field5;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A09; }
};

} // namespace net
