/*
 * Encodes and decodes response 0x1026, one text followed by three numbers, from a single shared
 * table.
 */
#include "protocol/legacy/NetResponse1026.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Swapping two of the u32 entries still compiles but exchanges their places in the payload.
constexpr std::tuple kFields {
    legacy::s8(&NetResponse1026::field1),
    legacy::u32(&NetResponse1026::field2),
    legacy::u32(&NetResponse1026::field3),
    legacy::u32(&NetResponse1026::field4),
};

} // namespace

int NetResponse1026::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1026::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
