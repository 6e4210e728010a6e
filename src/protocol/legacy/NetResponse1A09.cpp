/*
 * Encodes and decodes response 0x1A09 through one table used by write and read.
 */
#include "protocol/legacy/NetResponse1A09.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Starts with the same four kinds of entry as NetResponse1A08 and differs in the last, an s8 in
// place of a u32.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A09::field1), legacy::u32(&NetResponse1A09::field2),
    legacy::u32(&NetResponse1A09::field3), legacy::u8(&NetResponse1A09::field4),
    legacy::s8(&NetResponse1A09::field5),
};

} // namespace

int NetResponse1A09::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A09::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
