/*
 * Encodes and decodes request 0x0A02, the longest field table among these requests, by handing it
 * to the shared helpers for both write and read.
 */
#include "protocol/legacy/NetRequest0A02.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Strings, bytes and 32-bit numbers are interleaved. field9 to field13 are five strings in a row,
// where a swapped pair would still compile and put text in the wrong member.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A02::field1),  legacy::u32(&NetRequest0A02::field2),
    legacy::u8(&NetRequest0A02::field3),   legacy::u32(&NetRequest0A02::field4),
    legacy::u32(&NetRequest0A02::field5),  legacy::s8(&NetRequest0A02::field6),
    legacy::u8(&NetRequest0A02::field7),   legacy::u8(&NetRequest0A02::field8),
    legacy::s8(&NetRequest0A02::field9),   legacy::s8(&NetRequest0A02::field10),
    legacy::s8(&NetRequest0A02::field11),  legacy::s8(&NetRequest0A02::field12),
    legacy::s8(&NetRequest0A02::field13),  legacy::u8(&NetRequest0A02::field14),
    legacy::u32(&NetRequest0A02::field15), legacy::s8(&NetRequest0A02::field16),
};

} // namespace

int NetRequest0A02::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A02::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
