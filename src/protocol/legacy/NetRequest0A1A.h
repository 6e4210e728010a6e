/*
 * Holds the six values of request 0x0A1A, which the caller fills before write or receives from
 * read.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0A1A; no answer type.
struct NetRequest0A1A
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::string field3;
    std::string field4;
    std::int32_t field5 = 0;
    std::int32_t field6 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    // Not virtual, so the number is reachable only through the concrete type.
    int protocolNum() const { return 0x0A1A; }
};

} // namespace net
