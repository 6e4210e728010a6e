/*
 * Data of response 0x1010, whose list length is held both in count and in the vector itself.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetResponse1010
{
    struct Element
    {
        std::int32_t field1 = 0;
        std::int32_t field2 = 0;
        double field3 = 0;
    };

    NetResponse1010() = default;
    NetResponse1010(const std::string &field1, float field2, std::int32_t field3, std::int32_t field4,
                    const std::vector<Element> &elements);

    std::string field1;
    float field2 = 0;
    std::int32_t field3 = 0;
    std::int32_t field4 = 0;
    // Set by the constructor from the list size, but not updated when elements is changed
    // afterwards; 16 bits, so 0 to 65535.
    std::uint16_t count = 0;
    std::vector<Element> elements;

    // The count written is the number of elements (at most 65535 of them).
    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1010; }
};

} // namespace net
