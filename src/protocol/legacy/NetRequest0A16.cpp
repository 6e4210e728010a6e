/*
 * Encodes and decodes request 0x0A16, ten fields, with write and read working from the same table.
 */
#include "protocol/legacy/NetRequest0A16.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// field4 and field5 use the u16 codec among u32 entries; giving either the wider codec would move
// the five fields after them.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A16::field1), legacy::u32(&NetRequest0A16::field2),
    legacy::u32(&NetRequest0A16::field3), legacy::u16(&NetRequest0A16::field4),
    legacy::u16(&NetRequest0A16::field5), legacy::u32(&NetRequest0A16::field6),
    legacy::u32(&NetRequest0A16::field7), legacy::u32(&NetRequest0A16::field8),
    legacy::u32(&NetRequest0A16::field9), legacy::u32(&NetRequest0A16::field10),
};

} // namespace

int NetRequest0A16::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A16::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
