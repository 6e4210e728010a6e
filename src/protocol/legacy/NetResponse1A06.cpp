/*
 * Encodes and decodes response 0x1A06 with a single fifteen-entry table, so the two directions
 * cannot drift apart.
 */
#include "protocol/legacy/NetResponse1A06.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Several neighbours share a descriptor, such as field3 to field5 and field6 to field9. The
// compiler cannot notice two of them being swapped; write and read would still agree here, while
// the other end would find the values in the wrong places.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A06::field1), legacy::u32(&NetResponse1A06::field2),
    legacy::s8(&NetResponse1A06::field3),  legacy::s8(&NetResponse1A06::field4),
    legacy::s8(&NetResponse1A06::field5),  legacy::u32(&NetResponse1A06::field6),
    legacy::u32(&NetResponse1A06::field7), legacy::u32(&NetResponse1A06::field8),
    legacy::u32(&NetResponse1A06::field9), legacy::s8(&NetResponse1A06::field10),
    legacy::s8(&NetResponse1A06::field11), legacy::s8(&NetResponse1A06::field12),
    legacy::u8(&NetResponse1A06::field13), legacy::u8(&NetResponse1A06::field14),
    legacy::u8(&NetResponse1A06::field15),
};

} // namespace

int NetResponse1A06::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A06::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
