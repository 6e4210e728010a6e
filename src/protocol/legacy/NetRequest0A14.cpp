/*
 * Encodes and decodes request 0x0A14, two numbers and then a string, with the same table in both
 * directions.
 */
#include "protocol/legacy/NetRequest0A14.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Kept apart from the matching NetRequest0A03 table because member pointers belong to one struct.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A14::field1),
    legacy::u32(&NetRequest0A14::field2),
    legacy::s8(&NetRequest0A14::field3),
};

} // namespace

int NetRequest0A14::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A14::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
