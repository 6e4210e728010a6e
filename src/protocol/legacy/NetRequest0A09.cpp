/*
 * Encodes and decodes request 0x0A09 from one table, so that both directions treat the string
 * among the numbers alike.
 */
#include "protocol/legacy/NetRequest0A09.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// field5 is the single s8 entry, with four u32 entries on each side; moving it would shift the
// numbers that follow.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A09::field1), legacy::u32(&NetRequest0A09::field2),
    legacy::u32(&NetRequest0A09::field3), legacy::u32(&NetRequest0A09::field4),
    legacy::s8(&NetRequest0A09::field5),  legacy::u32(&NetRequest0A09::field6),
    legacy::u32(&NetRequest0A09::field7), legacy::u32(&NetRequest0A09::field8),
    legacy::u32(&NetRequest0A09::field9),
};

} // namespace

int NetRequest0A09::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A09::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
