/*
 * Encodes and decodes request 0x0A01, four numbers, from one table used in both directions.
 */
#include "protocol/legacy/NetRequest0A01.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// With four identical codecs, a swapped pair still compiles and exchanges two values without
// changing the kinds of entry.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A01::field1),
    legacy::u32(&NetRequest0A01::field2),
    legacy::u32(&NetRequest0A01::field3),
    legacy::u32(&NetRequest0A01::field4),
};

} // namespace

int NetRequest0A01::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A01::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
