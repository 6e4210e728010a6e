/*
 * Encodes and decodes request 0x0A08, nine numbers, by running the shared helpers over one table
 * for both write and read.
 */
#include "protocol/legacy/NetRequest0A08.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// All entries share the u32 codec, so the compiler cannot catch a swapped, repeated or left-out
// member; check the list against the struct.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A08::field1), legacy::u32(&NetRequest0A08::field2),
    legacy::u32(&NetRequest0A08::field3), legacy::u32(&NetRequest0A08::field4),
    legacy::u32(&NetRequest0A08::field5), legacy::u32(&NetRequest0A08::field6),
    legacy::u32(&NetRequest0A08::field7), legacy::u32(&NetRequest0A08::field8),
    legacy::u32(&NetRequest0A08::field9),
};

} // namespace

int NetRequest0A08::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A08::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
