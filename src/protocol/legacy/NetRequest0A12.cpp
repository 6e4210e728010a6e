/*
 * Encodes and decodes request 0x0A12 by giving one field table to the helpers in both directions.
 */
#include "protocol/legacy/NetRequest0A12.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The table ends in two u8 entries, which can be swapped without a compile error.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A12::field1), legacy::u32(&NetRequest0A12::field2),
    legacy::s8(&NetRequest0A12::field3),  legacy::u8(&NetRequest0A12::field4),
    legacy::u8(&NetRequest0A12::field5),
};

} // namespace

int NetRequest0A12::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A12::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
