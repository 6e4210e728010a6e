#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Request 0x0010; answered by 0x1010.
struct NetRequest0010
{
    struct Element
    {
        std::string field1;
        std::int32_t field2 = 0;
        std::uint16_t field3 = 0;
        std::int32_t field4 = 0;
        unsigned char field5 = 0;
        std::int32_t field6 = 0;
    };

    NetRequest0010() = default;
    explicit NetRequest0010(const std::vector<Element> &elements);

    std::int32_t count = 0;
    std::vector<Element> elements;

    // Sets count from the elements before writing them.
    int write(std::vector<unsigned char> &buffer, int pos);
    // Appends the elements read to those already held; count becomes the
    // number read.
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x0010; }
};

} // namespace net
