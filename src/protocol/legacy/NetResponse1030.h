/*
 * Response 0x1030 carries no data; its type number is all it has.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace net {

struct NetResponse1030
{
    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1030; }
};

} // namespace net
