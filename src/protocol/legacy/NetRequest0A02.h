/*
 * Holds the sixteen values of request 0x0A02: seven strings, five 32-bit numbers and four single
 * bytes, all starting empty or zero.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0A02; answered by 0x1A02.
struct NetRequest0A02
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    // A byte among 32-bit neighbours: widening the member also calls for another codec in the
    // table.
    unsigned char field3 = 0;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    std::string field6;
    unsigned char field7 = 0;
    unsigned char field8 = 0;
    std::string field9;
    std::string field10;
    std::string field11;
    std::string field12;
    std::string field13;
    unsigned char field14 = 0;
    std::int32_t field15 = 0;
    std::string field16;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A02; }
};

} // namespace net
