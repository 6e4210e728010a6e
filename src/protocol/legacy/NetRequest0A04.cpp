/*
 * Encodes and decodes request 0x0A04 through one field table, so write and read agree on the
 * layout.
 */
#include "protocol/legacy/NetRequest0A04.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// field4 uses the s32 codec rather than s8, and a single u8 entry closes the table.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A04::field1), legacy::u32(&NetRequest0A04::field2),
    legacy::u32(&NetRequest0A04::field3), legacy::s32(&NetRequest0A04::field4),
    legacy::u8(&NetRequest0A04::field5),
};

} // namespace

int NetRequest0A04::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A04::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
