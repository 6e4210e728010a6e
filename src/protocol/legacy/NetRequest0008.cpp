/*
 * Encodes and decodes request 0x0008 by running the shared helpers over a single field table,
 * which keeps the two directions in step.
 */
#include "protocol/legacy/NetRequest0008.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Mixes string, 8-, 16- and 32-bit codecs, so swapping two entries changes the layout;
// NetRequest0012 lists the same sequence.
constexpr std::tuple kFields {
    legacy::s8(&NetRequest0008::field1),  legacy::s8(&NetRequest0008::field2),
    legacy::u8(&NetRequest0008::field3),  legacy::u32(&NetRequest0008::field4),
    legacy::u16(&NetRequest0008::field5), legacy::u8(&NetRequest0008::field6),
    legacy::u32(&NetRequest0008::field7), legacy::u32(&NetRequest0008::field8),
};

} // namespace

int NetRequest0008::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0008::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
