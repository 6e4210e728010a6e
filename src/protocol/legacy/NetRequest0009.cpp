/*
 * Encodes and decodes request 0x0009, a string followed by a number, from one table shared by
 * write and read.
 */
#include "protocol/legacy/NetRequest0009.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// A new member is neither written nor read until it has an entry here.
constexpr std::tuple kFields {
    legacy::s8(&NetRequest0009::field1),
    legacy::u32(&NetRequest0009::field2),
};

} // namespace

int NetRequest0009::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0009::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
