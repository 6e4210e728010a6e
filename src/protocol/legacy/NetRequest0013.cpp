/*
 * Encodes and decodes request 0x0013, using one field table for both write and read.
 */
#include "protocol/legacy/NetRequest0013.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// field5 is the one floating-point entry; its f64 codec has to stay paired with a double member,
// while the other numbers are 32-bit.
constexpr std::tuple kFields {
    legacy::s8(&NetRequest0013::field1),  legacy::u32(&NetRequest0013::field2),
    legacy::u32(&NetRequest0013::field3), legacy::u32(&NetRequest0013::field4),
    legacy::f64(&NetRequest0013::field5), legacy::u32(&NetRequest0013::field6),
};

} // namespace

int NetRequest0013::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0013::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
