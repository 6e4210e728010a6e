/*
 * Encodes and decodes request 0x0A07; write and read pass the same table to the shared helpers.
 */
#include "protocol/legacy/NetRequest0A07.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The s32 entry sits between u32 entries, three before it and two after it, so it is not at either
// end.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A07::field1), legacy::u32(&NetRequest0A07::field2),
    legacy::u32(&NetRequest0A07::field3), legacy::s32(&NetRequest0A07::field4),
    legacy::u32(&NetRequest0A07::field5), legacy::u32(&NetRequest0A07::field6),
};

} // namespace

int NetRequest0A07::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A07::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
