/*
 * Flat record of response 0x1A02, filled by the caller or by read.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Members stand in payload order. With no constructor declared, brace initialization also follows
// this order, so moving a member affects such initializers.
struct NetResponse1A02
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    unsigned char field3 = 0;
    std::int32_t field4 = 0;
    std::string field5;
    std::string field6;
    std::string field7;
    std::string field8;
    std::int32_t field9 = 0;
    std::int32_t field10 = 0;
    std::int32_t field11 = 0;
    std::int32_t field12 = 0;
    std::string field13;
    unsigned char field14 = 0;
    unsigned char field15 = 0;
    std::string field16;
    std::string field17;
    unsigned char field18 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A02; }
};

} // namespace net
