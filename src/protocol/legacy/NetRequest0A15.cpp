/*
 * Encodes and decodes request 0x0A15, passing one field table to the shared helpers for both write
 * and read.
 */
#include "protocol/legacy/NetRequest0A15.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Two string codecs meet here: field4 and field5 use s8, field6 uses s32. They are not
// interchangeable in the layout.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A15::field1), legacy::u32(&NetRequest0A15::field2),
    legacy::u32(&NetRequest0A15::field3), legacy::s8(&NetRequest0A15::field4),
    legacy::s8(&NetRequest0A15::field5),  legacy::s32(&NetRequest0A15::field6),
    legacy::u32(&NetRequest0A15::field7), legacy::u32(&NetRequest0A15::field8),
};

} // namespace

int NetRequest0A15::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A15::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
