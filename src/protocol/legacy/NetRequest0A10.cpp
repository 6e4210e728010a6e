/*
 * Encodes and decodes request 0x0A10, with one field table behind both write and read.
 */
#include "protocol/legacy/NetRequest0A10.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The s8 entry is in the middle, three u32 entries before it and three after; the order matters to
// both directions.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A10::field1), legacy::u32(&NetRequest0A10::field2),
    legacy::u32(&NetRequest0A10::field3), legacy::s8(&NetRequest0A10::field4),
    legacy::u32(&NetRequest0A10::field5), legacy::u32(&NetRequest0A10::field6),
    legacy::u32(&NetRequest0A10::field7),
};

} // namespace

int NetRequest0A10::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A10::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
