/*
 * Encodes and decodes request 0x0A13 from a single table that serves write and read.
 */
#include "protocol/legacy/NetRequest0A13.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Unlike NetRequest0A12, it has three u32 entries before the string and one u8 after it.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A13::field1), legacy::u32(&NetRequest0A13::field2),
    legacy::u32(&NetRequest0A13::field3), legacy::s8(&NetRequest0A13::field4),
    legacy::u8(&NetRequest0A13::field5),
};

} // namespace

int NetRequest0A13::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A13::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
