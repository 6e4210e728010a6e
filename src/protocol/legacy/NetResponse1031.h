/*
 * Values of response 0x1031, two texts around a number; the struct does not show that the texts
 * are encoded differently.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetResponse1031
{
    std::string field1;
    std::int32_t field2 = 0;
    std::string field3;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1031; }
};

} // namespace net
