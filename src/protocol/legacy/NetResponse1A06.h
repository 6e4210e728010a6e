/*
 * Flat record of response 0x1A06: six numbers, six texts and three single bytes, declared in
 * payload order.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetResponse1A06
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::string field3;
    std::string field4;
    std::string field5;
    std::int32_t field6 = 0;
    std::int32_t field7 = 0;
    std::int32_t field8 = 0;
    std::int32_t field9 = 0;
    std::string field10;
    std::string field11;
    std::string field12;
    // The three single-byte members close the payload, so in it they come after texts of varying
    // length.
    unsigned char field13 = 0;
    unsigned char field14 = 0;
    unsigned char field15 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A06; }
};

} // namespace net
