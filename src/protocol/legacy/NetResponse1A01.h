/*
 * Response 0x1A01, two independent lists with a pair of numbers before them and one number after.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetResponse1A01
{
    struct Element1
    {
        std::uint16_t field1 = 0;
        std::string field2;
    };
    struct Element2
    {
        std::uint16_t field1 = 0;
        std::uint16_t field2 = 0;
    };

    // Leaves both lists empty and the counts and numbers at zero, so counts and lists agree.
    NetResponse1A01() = default;
    NetResponse1A01(std::int32_t field1, std::int32_t field2, const std::vector<Element1> &elements1,
                    const std::vector<Element2> &elements2, std::int32_t field3);

    std::int32_t field1 = 0;
    std::int32_t field2 = 0;
    // count1 belongs to elements1 and count2 to elements2; the constructor sets both, and editing
    // a vector later does not adjust its count.
    std::int32_t count1 = 0;
    std::vector<Element1> elements1;
    std::int32_t count2 = 0;
    std::vector<Element2> elements2;
    std::int32_t field3 = 0;

    // Each count written is the number of elements of its list.
    int write(std::vector<unsigned char> &buffer, int pos) const;
    int read(const std::vector<unsigned char> &buffer, int pos);
    int protocolNum() const { return 0x1A01; }
};

} // namespace net
