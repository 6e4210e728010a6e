/*
 * Carries a float as its raw bits and lets an empty short string leave the former text alone.
 */
#include "protocol/legacy/LegacyFields.h"

#include <cstring>

namespace net {
namespace legacy {

int F32::write(Bytes &out, int pos, float value)
{
    static_assert(sizeof(float) == sizeof(std::uint32_t), "IEEE-754 single");
    std::uint32_t bits = 0;
    // memcpy moves the bits without a numeric conversion: 1.0f goes out as 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof(bits));
    return writeInt32BE(out, pos, bits);
}

int F32::read(const Bytes &in, int pos, float &value)
{
    std::uint32_t bits = 0;
    const int next = readInt32BE(in, pos, bits);
    if (next != kBadPosition)
        std::memcpy(&value, &bits, sizeof(value));
    return next;
}

int S8::read(const Bytes &in, int pos, std::string &value)
{
    std::string text;
    const int next = readShortString(in, pos, text);
    // An empty text still succeeds: next has moved past the count byte.
    if (next != kBadPosition && !text.empty())
        value.swap(text);
    return next;
}

} // namespace legacy
} // namespace net
