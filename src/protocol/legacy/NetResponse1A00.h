/*
 * Response 0x1A00, a list of elements plus two values that follow it in the payload.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetResponse1A00
{
    struct Element
    {
        std::string field1;
        std::string field2;
        std::uint16_t field3 = 0;
    };

    NetResponse1A00() = default;
    NetResponse1A00(const std::vector<Element> &elements, unsigned char field1, std::uint16_t field2);

    // Signed here, yet encoded as U32; the constructor fills it, and later changes to elements
    // leave it as it was.
    std::int32_t count = 0;
    std::vector<Element> elements;
    unsigned char field1 = 0;
    std::uint16_t field2 = 0;

    // The count written is the number of elements.
    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A00; }
};

} // namespace net
