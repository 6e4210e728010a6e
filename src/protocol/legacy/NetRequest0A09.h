/*
 * Holds eight 32-bit numbers around one string, and supplies its own write, read and type number
 * without a common base.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0A09; answered by 0x1A09.
struct NetRequest0A09
{
    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    // Declared in the middle to mirror its place in the field table.
    std::string field5;
    std::int32_t field6 = 0;
    std::int32_t field7 = 0;
    std::int32_t field8 = 0;
    std::int32_t field9 = 0;

    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0A09; }
};

} // namespace net
