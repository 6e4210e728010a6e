/*
 * Encodes and decodes request 0x0A1A by running one field table through the shared helpers, so
 * both directions agree on the layout.
 */
#include "protocol/legacy/NetRequest0A1A.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The order here is the payload order for write and read alike; moving an entry changes both.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A1A::field1), legacy::u32(&NetRequest0A1A::field2),
    legacy::s8(&NetRequest0A1A::field3),  legacy::s8(&NetRequest0A1A::field4),
    legacy::u32(&NetRequest0A1A::field5), legacy::u32(&NetRequest0A1A::field6),
};

} // namespace

int NetRequest0A1A::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A1A::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
