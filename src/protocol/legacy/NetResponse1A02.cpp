/*
 * Encodes and decodes response 0x1A02, eighteen fields in one table that write and read share.
 */
#include "protocol/legacy/NetResponse1A02.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Goes row by row, left to right: field1, field2, then field3. The entries follow the member
// numbering without a gap, so a missing or doubled one is easy to spot. field7 is the only text
// that uses s32 rather than s8.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A02::field1),  legacy::u32(&NetResponse1A02::field2),
    legacy::u8(&NetResponse1A02::field3),   legacy::u32(&NetResponse1A02::field4),
    legacy::s8(&NetResponse1A02::field5),   legacy::s8(&NetResponse1A02::field6),
    legacy::s32(&NetResponse1A02::field7),  legacy::s8(&NetResponse1A02::field8),
    legacy::u32(&NetResponse1A02::field9),  legacy::u32(&NetResponse1A02::field10),
    legacy::u32(&NetResponse1A02::field11), legacy::u32(&NetResponse1A02::field12),
    legacy::s8(&NetResponse1A02::field13),  legacy::u8(&NetResponse1A02::field14),
    legacy::u8(&NetResponse1A02::field15),  legacy::s8(&NetResponse1A02::field16),
    legacy::s8(&NetResponse1A02::field17),  legacy::u8(&NetResponse1A02::field18),
};

} // namespace

int NetResponse1A02::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A02::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
