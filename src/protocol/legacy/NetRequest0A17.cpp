/*
 * Encodes and decodes request 0x0A17 from one table, which keeps write and read on the same
 * layout.
 */
#include "protocol/legacy/NetRequest0A17.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Nine entries as in NetRequest0A09, but field6 is s8 here and u32 there, so the two layouts part
// after field5.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A17::field1), legacy::u32(&NetRequest0A17::field2),
    legacy::u32(&NetRequest0A17::field3), legacy::u32(&NetRequest0A17::field4),
    legacy::s8(&NetRequest0A17::field5),  legacy::s8(&NetRequest0A17::field6),
    legacy::u32(&NetRequest0A17::field7), legacy::u32(&NetRequest0A17::field8),
    legacy::u32(&NetRequest0A17::field9),
};

} // namespace

int NetRequest0A17::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A17::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
